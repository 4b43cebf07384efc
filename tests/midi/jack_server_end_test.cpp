// The JACK server ends while the surface is connected (SIGTERM: it shuts down; SIGKILL: it
// is gone at once): the program says "No Device connected", calls nothing of a client of
// the server that went, goes on, and takes the surface up again when a server and the
// surface are back.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/program_core.h"
#include "platform/midi/rtmidi_system.h"
#include "platform/midi_presence.h"
#include "platform/uipost/test_ui_thread.h"
#include "tests/midi/jack_surface.h"
#include "tests/midi/private_jack_server.h"
#include "tests/support/child_process.h"
#include "tests/support/packed_message.h"
#include "tests/support/recording_doubles.h"

namespace tessaro {

// Surfaces of a server that ended, kept where the leak checker sees them: libjack can crash
// closing a client whose server has gone. The list itself is never destroyed, so it still
// holds them when the leak checker looks, after the static destructors.
std::vector<testing::JackSurface*>& surfaces_left_behind = *new std::vector<testing::JackSurface*>;

namespace {

using namespace std::chrono_literals;

constexpr const char* kSurfaceClient = "test-surface";
constexpr const char* kSurfaceName = "test-surface:midi";

using testing::Pack;

void Idle(platform::TestUiThread& ui, std::chrono::milliseconds time) {
    ui.RunUntil([] { return false; }, time);
}

class JackServerEnd : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.Start()) << "jackd did not start";
        system = platform::CreateRtMidiSystem("Tessaro");
    }
    void TearDown() override {
        program.reset();
        system.reset();
        if (surface) surfaces_left_behind.push_back(surface.release());
    }

    // A surface of the server there is now, once the program's MIDI system lists it.
    bool PlugSurface() {
        return ui.RunUntil(
            [&] {
                if (!surface || !surface->ok()) {
                    if (surface) surfaces_left_behind.push_back(surface.release());
                    surface = std::make_unique<testing::JackSurface>(kSurfaceClient);
                }
                for (const auto& port : system->Presence()->Ports().inputs) {
                    if (port.name == kSurfaceName) return true;
                }
                return false;
            },
            30s);
    }
    void StartProgram() {
        std::ofstream(dir.path() + "/Tessaro2_GeneralSetup.ini")
            << "[midi]\ndevice=" << kSurfaceName << "\n[startup]\nload_last_device=0\n";
        ProgramServices services{dir.path(), *system, ui, windows, messages};
        services.port_worker = CreateThreadPortWorker;  // as the program opens its ports
        program = std::make_unique<ProgramCore>(services);
        program->app.FormCreate();
        Core& core = program->core;
        core.device.faders.count = 2;
        core.device.fader(1) = {176, 7, {}};
        core.device.buttons.count = 2;
        core.device.button(1) = {144, 60, {}};
        core.show.fader(1, 1).position = 70;
        core.show.button(1, 1).glow = 1;
    }
    const std::string& Status() const { return program->core.status.lbl_midi_status; }
    bool PressArrives() {
        program->core.status.lbl_midi_received.clear();
        for (int attempt = 0; attempt < 20; ++attempt) {
            surface->Send({144, 60, 127});
            if (ui.RunUntil(
                    [&] { return program->core.status.lbl_midi_received == "144 - 60 - 127"; },
                    1s)) {
                return true;
            }
        }
        return false;
    }
    // Fader 1 at 70 reached the surface (the page sent again after a take-up).
    bool PageArrives() {
        for (int tick = 0; tick < 10; ++tick) {
            program->app.DeviceWatchTick();
            if (ui.RunUntil(
                    [&] {
                        for (std::uint32_t m : surface->Received())
                            if (m == Pack(176, 7, 70)) return true;
                        return false;
                    },
                    1s)) {
                return true;
            }
        }
        return false;
    }

    const std::string name = "tessaro-end-" + std::to_string(getpid());
    testing::DefaultJackServer server_name{name};
    testing::PrivateJackServer server{name};
    testing::TempFolder dir;
    std::unique_ptr<platform::MidiSystem> system;
    platform::TestUiThread ui;
    testing::RecordingWindowMessages windows;
    testing::RecordingMessages messages;
    std::unique_ptr<testing::JackSurface> surface;
    std::unique_ptr<ProgramCore> program;
};

TEST_P(JackServerEnd, TheProgramGoesOnAndTakesTheSurfaceUpWhenItIsBack) {
    ASSERT_TRUE(PlugSurface()) << "the surface was never listed";
    StartProgram();
    ASSERT_TRUE(ui.RunUntil([&] { return Status() == "Connected" && surface->Connected(); }, 30s))
        << Status();
    ASSERT_TRUE(PressArrives());

    server.Stop(GetParam());
    EXPECT_TRUE(ui.RunUntil([&] { return Status() == "No Device connected"; }, 30s)) << Status();
    // Long enough for a call into a client of the ended server to have done its harm.
    Idle(ui, 3s);
    EXPECT_EQ(Status(), "No Device connected");
    surfaces_left_behind.push_back(surface.release());

    ASSERT_TRUE(server.Start()) << "jackd did not start again";
    ASSERT_TRUE(PlugSurface()) << "the surface of the new server was never listed";
    EXPECT_TRUE(ui.RunUntil([&] { return Status() == "Connected" && surface->Connected(); }, 30s))
        << Status();
    EXPECT_TRUE(PageArrives()) << "the surface never got its page";
    EXPECT_TRUE(PressArrives()) << "no press reached the program after the take-up";
    EXPECT_TRUE(messages.errors.empty()) << ::testing::PrintToString(messages.errors);
}

INSTANTIATE_TEST_SUITE_P(Signals, JackServerEnd, ::testing::Values(SIGTERM, SIGKILL),
                         [](const auto& info) {
                             return std::string(info.param == SIGTERM ? "Sigterm" : "Sigkill");
                         });

}  // namespace
}  // namespace tessaro
