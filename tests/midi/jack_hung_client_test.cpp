// Another JACK client hangs (stopped with SIGSTOP): every port registration on the server
// waits for it. Opening the surface's ports then holds up only the port worker: the
// user-interface thread goes on handling its events, and the open completes once the
// client runs again.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/program_core.h"
#include "platform/midi/rtmidi_system.h"
#include "platform/midi_presence.h"
#include "platform/uipost/test_ui_thread.h"
#include "tests/midi/jack_surface.h"
#include "tests/midi/private_jack_server.h"
#include "tests/support/child_process.h"
#include "tests/support/recording_doubles.h"

namespace tessaro {
namespace {

using namespace std::chrono_literals;

constexpr const char* kSurfaceA = "test-surface-a:midi";
constexpr const char* kSurfaceB = "test-surface-b:midi";

// True only for an exact match of the full "client:port" name among the input ports the presence
// has seen.
bool Listed(platform::MidiSystem& system, const std::string& name) {
    for (const auto& port : system.Presence()->Ports().inputs) {
        if (port.name == name) return true;
    }
    return false;
}

// Posts to the user-interface thread every few milliseconds from a thread of its own, as
// the window's timers and the DMX-in records would: each post handled is progress.
class Ticker {
  public:
    // target_ and stop_ are declared before thread_, so both exist before the thread's lambda
    // first uses them.
    Ticker(platform::UiThread& ui, std::function<void()> on_tick)
        : target_(ui.CreateTarget(
              [on_tick = std::move(on_tick)](std::uint32_t, std::uintptr_t) { on_tick(); })),
          thread_([this] {
              while (!stop_.load()) {
                  target_->Post(0);
                  std::this_thread::sleep_for(5ms);
              }
          }) {}
    // Joining before the members are destroyed keeps the thread from posting through target_ once
    // it is gone.
    ~Ticker() {
        stop_.store(true);
        thread_.join();
    }

  private:
    std::unique_ptr<platform::PostTarget> target_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST(JackHungClient, ASwitchOfDeviceLeavesTheUserInterfaceThreadFreeAndCompletesLater) {
    // The process id keeps this server's name apart from any other run's.
    const std::string name = "tessaro-hung-" + std::to_string(getpid());
    testing::DefaultJackServer server_name(name);
    testing::PrivateJackServer server(name);
    ASSERT_TRUE(server.Start()) << "jackd did not start";
    testing::TempFolder dir;
    platform::TestUiThread ui;
    testing::RecordingWindowMessages windows;
    testing::RecordingMessages messages;
    auto system = platform::CreateRtMidiSystem("Tessaro");
    testing::JackSurface a("test-surface-a"), b("test-surface-b");
    ASSERT_TRUE(a.ok() && b.ok());
    ASSERT_TRUE(
        ui.RunUntil([&] { return Listed(*system, kSurfaceA) && Listed(*system, kSurfaceB); }));

    // Names surface A as the device and turns off loading the last device, so FormCreate connects
    // to A.
    std::ofstream(dir.path() + "/Tessaro2_GeneralSetup.ini")
        << "[midi]\ndevice=" << kSurfaceA << "\n[startup]\nload_last_device=0\n";
    ProgramServices services{dir.path(), *system, ui, windows, messages};
    // The threaded worker runs port opens away from the user-interface thread, which is what this
    // test measures.
    services.port_worker = CreateThreadPortWorker;
    ProgramCore program(services);
    MainWindowCore& app = program.app;
    app.FormCreate();
    const std::string& status = program.core.status.lbl_midi_status;
    ASSERT_TRUE(ui.RunUntil([&] { return status == "Connected" && a.Connected(); }, 30s));

    // The dump client joins the private server through the environment variable; its output goes
    // to a log in the temporary folder.
    testing::ChildProcess hung({"/usr/bin/jack_midi_dump"}, {{"JACK_DEFAULT_SERVER", name}},
                               dir.path() + "/dump.log");
    // Waits until its port is listed, so the client is registered before it is stopped.
    ASSERT_TRUE(ui.RunUntil([&] {
        for (const auto& port : system->Presence()->Ports().outputs)
            if (port.name.find("midi-monitor") != std::string::npos) return true;
        return false;
    })) << "the other client never appeared";
    // From here every port registration on the server waits for this client.
    hung.Signal(SIGSTOP);

    int ticks_while_opening = 0;
    // A tick counts only while the open is pending, so 20 ticks means the user-interface thread
    // handled 20 posts, about 100 ms at 5 ms each, while the worker waited.
    Ticker ticker(ui, [&] { ticks_while_opening += app.PortsBusy() ? 1 : 0; });
    program.core.settings.device = kSurfaceB;  // the options window's "OK" with another device
    app.ConnectMidi();
    // The wait also ends if the open finished early; the next check then fails.
    EXPECT_TRUE(ui.RunUntil([&] { return ticks_while_opening >= 20 || !app.PortsBusy(); }, 60s));
    EXPECT_GE(ticks_while_opening, 20) << "the user-interface thread waited for the open";

    // Resuming the client lets the pending registration, and with it the open, complete.
    hung.Signal(SIGCONT);
    EXPECT_TRUE(ui.RunUntil([&] { return status == "Connected" && !app.PortsBusy(); }, 60s))
        << status;
    EXPECT_TRUE(ui.RunUntil([&] { return b.Connected(); }, 30s));
    bool arrived = false;
    // Up to 20 presses, one second each: a send can be missed while JACK is still applying the new
    // connection.
    for (int attempt = 0; attempt < 20 && !arrived; ++attempt) {
        b.Send({144, 60, 127});
        arrived = ui.RunUntil(
            [&] { return program.core.status.lbl_midi_received == "144 - 60 - 127"; }, 1s);
    }
    EXPECT_TRUE(arrived) << "no press of the new device arrived";
    EXPECT_TRUE(messages.errors.empty()) << ::testing::PrintToString(messages.errors);
}

}  // namespace
}  // namespace tessaro
