// Which ports there are, from JACK's own notices, and the program's device watch on them:
// a surface left alone stays connected, one unplugged and plugged in again at once is taken
// up again, counting the ports opens no client, and a missing ALSA sequencer hides nothing.

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/general_options.h"
#include "app/program_core.h"
#include "platform/midi/alsa_port_watch.h"
#include "platform/midi/jack_port_watch.h"
#include "platform/midi/port_table.h"
#include "platform/midi/rtmidi_system.h"
#include "platform/midi_presence.h"
#include "platform/uipost/test_ui_thread.h"
#include "tests/midi/jack_observer.h"
#include "tests/midi/jack_surface.h"
#include "tests/midi/private_jack_server.h"
#include "tests/support/child_process.h"
#include "tests/support/packed_message.h"
#include "tests/support/recording_doubles.h"

namespace tessaro {

// A test's surface left unclosed, kept where the leak checker sees it.
testing::JackSurface* left_surface = nullptr;

namespace {

using namespace std::chrono_literals;

constexpr const char* kSurfaceClient = "test-surface";
constexpr const char* kSurfaceName = "test-surface:midi";  // its ports midi_out and midi_in

using testing::Pack;

// The identity of the port by that name, if one is listed.
std::optional<std::uint64_t> Find(const std::vector<platform::PresentPort>& ports,
                                  const std::string& name) {
    for (const auto& port : ports) {
        if (port.name == name) return port.identity;
    }
    return std::nullopt;
}

// Lets the test's thread be the user-interface thread for a while.
void Idle(platform::TestUiThread& ui, std::chrono::milliseconds time) {
    ui.RunUntil([] { return false; }, time);
}

// The port table fed by one JACK watch, without the rest of the MIDI system.
class JackPresence : public ::testing::Test {
  protected:
    platform::PortTable table{"Tessaro"};
    platform::JackPortWatch watch{table, "Tessaro-watch"};
    platform::TestUiThread ui;
    int changes = 0;
    std::unique_ptr<platform::PostTarget> target =
        ui.CreateTarget([this](std::uint32_t, std::uintptr_t) { ++changes; });

    void SetUp() override {
        ASSERT_TRUE(watch.Connected()) << "no JACK server (the test fixture starts one)";
        table.SetWatcher(target.get(), 0);
    }
    void TearDown() override { table.SetWatcher(nullptr, 0); }
    std::uint64_t SurfaceInput() { return Find(table.Ports().inputs, kSurfaceName).value_or(0); }
};

TEST_F(JackPresence, ASurfaceComesAndGoesByJacksNoticesWithANewIdentityEachTime) {
    auto surface = std::make_unique<testing::JackSurface>(kSurfaceClient);
    ASSERT_TRUE(ui.RunUntil([&] { return SurfaceInput() != 0; })) << "never announced";
    const std::uint64_t first = SurfaceInput();
    EXPECT_TRUE(Find(table.Ports().outputs, kSurfaceName).has_value());
    // The table is filled on JACK's thread; its notice reaches this thread after.
    EXPECT_TRUE(ui.RunUntil([&] { return changes > 0; })) << "the change was never posted";

    surface.reset();
    ASSERT_TRUE(ui.RunUntil([&] { return SurfaceInput() == 0; })) << "never reported gone";
    EXPECT_FALSE(Find(table.Ports().outputs, kSurfaceName).has_value());

    surface = std::make_unique<testing::JackSurface>(kSurfaceClient);
    ASSERT_TRUE(ui.RunUntil([&] { return SurfaceInput() != 0; }));
    EXPECT_NE(SurfaceInput(), first);  // the same name, another port
}

TEST_F(JackPresence, APortThereBeforeTheWatchIsListedOnce) {
    testing::JackSurface surface(kSurfaceClient);
    platform::PortTable late_table("Tessaro");
    platform::JackPortWatch late(late_table, "Tessaro-watch");
    ASSERT_TRUE(
        ui.RunUntil([&] { return Find(late_table.Ports().inputs, kSurfaceName).has_value(); }));
    int listed = 0;
    for (const auto& port : late_table.Ports().inputs) listed += port.name == kSurfaceName;
    EXPECT_EQ(listed, 1);
}

// A JACK server of this test's own that goes away and comes back: its ports go with it and
// the watch finds the new server by itself.
TEST(JackServerRestart, PortsGoWithTheServerAndTheWatchFindsTheNextOne) {
    const std::string name = "tessaro-restart-" + std::to_string(getpid());
    testing::DefaultJackServer server_name(name);
    testing::PrivateJackServer server(name);
    platform::TestUiThread ui;
    platform::PortTable table("Tessaro");
    platform::JackPortWatch watch(table, "Tessaro-watch", 200ms);  // no server yet
    EXPECT_FALSE(watch.Connected());

    ASSERT_TRUE(server.Start());
    std::unique_ptr<testing::JackSurface> surface;
    ASSERT_TRUE(ui.RunUntil([&] {
        if (!surface || !surface->ok())
            surface = std::make_unique<testing::JackSurface>(kSurfaceClient);
        return surface->ok() && Find(table.Ports().inputs, kSurfaceName).has_value();
    })) << "the watch never found the server";

    server.Stop();
    EXPECT_TRUE(ui.RunUntil([&] { return !Find(table.Ports().inputs, kSurfaceName).has_value(); }))
        << "the ports stayed after the server went";
    // libjack can crash closing this client once its server has gone (another client of the
    // process is there too): the test's surface is left as it is, still reachable.
    left_surface = surface.release();

    ASSERT_TRUE(server.Start());
    EXPECT_TRUE(ui.RunUntil([&] {
        if (!surface || !surface->ok())
            surface = std::make_unique<testing::JackSurface>(kSurfaceClient);
        return surface->ok() && Find(table.Ports().inputs, kSurfaceName).has_value();
    })) << "the watch never found the new server";
    surface.reset();
}

// The MIDI system and the program's components on a real JACK server.
class JackDeviceWatch : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(observer.ok()) << "no JACK server (the test fixture starts one)";
        surface = std::make_unique<testing::JackSurface>(kSurfaceClient);
        ASSERT_TRUE(surface->ok());
        ASSERT_TRUE(SurfaceListed()) << "the surface's ports never appeared";
    }
    bool SurfaceListed() {
        platform::MidiPresence* presence = system->Presence();
        return presence != nullptr && ui.RunUntil([&] {
            return Find(presence->Ports().inputs, kSurfaceName).has_value() &&
                   Find(presence->Ports().outputs, kSurfaceName).has_value();
        });
    }
    MainWindowCore& Start() {
        std::ofstream(dir.path() + "/Tessaro2_GeneralSetup.ini")
            << "[midi]\ndevice=" << kSurfaceName << "\n[startup]\nload_last_device=0\n";
        program = std::make_unique<ProgramCore>(
            ProgramServices{dir.path(), *system, ui, windows, messages});
        program->core.notices.subscribe([this](Changed what) {
            const std::string& now = program->core.status.lbl_midi_status;
            if (what != Changed::StatusTexts || now == shown) return;
            shown = now;
            statuses.push_back(now);
        });
        MainWindowCore& app = program->app;
        app.FormCreate();
        Core& core = app.core();
        core.device.faders.count = 2;
        core.device.fader(1) = {176, 7, {}};
        core.device.buttons.count = 2;
        core.device.button(1) = {144, 60, {}};
        core.show.fader(1, 1).position = 70;
        core.show.button(1, 1).glow = 1;
        return app;
    }
    // Presses on the surface until one reaches the program.
    bool PressArrives(testing::JackSurface& from) {
        for (int attempt = 0; attempt < 20; ++attempt) {
            from.Send({144, 60, 127});
            if (ui.RunUntil(
                    [&] { return program->core.status.lbl_midi_received == "144 - 60 - 127"; },
                    1s)) {
                return true;
            }
        }
        return false;
    }

    testing::TempFolder dir;
    testing::JackObserver observer{kSurfaceClient};
    std::unique_ptr<testing::JackSurface> surface;
    std::unique_ptr<platform::MidiSystem> system = platform::CreateRtMidiSystem("Tessaro");
    platform::TestUiThread ui;
    testing::RecordingWindowMessages windows;
    testing::RecordingMessages messages;
    std::unique_ptr<ProgramCore> program;
    std::string shown;
    std::vector<std::string> statuses;
};

TEST_F(JackDeviceWatch, ASurfaceLeftAloneForAMinuteIsNeverDisconnected) {
    MainWindowCore& app = Start();
    ASSERT_EQ(program->core.status.lbl_midi_status, "Connected");
    ASSERT_TRUE(ui.RunUntil([&] { return surface->Connected(); }));
    observer.Reset();
    statuses.clear();
    // As the running program: the window's device watch timer ticks every second.
    for (int second = 0; second < 60; ++second) {
        Idle(ui, 1s);
        app.DeviceWatchTick();
    }
    EXPECT_EQ(observer.disconnects(), 0);
    EXPECT_EQ(observer.connects(), 0);
    EXPECT_EQ(observer.clients_registered(), 0) << "a client was opened while nothing changed";
    EXPECT_TRUE(statuses.empty()) << ::testing::PrintToString(statuses);
    EXPECT_EQ(program->core.status.lbl_midi_status, "Connected");
    EXPECT_TRUE(surface->Connected());
    EXPECT_TRUE(PressArrives(*surface));
}

TEST_F(JackDeviceWatch, AQuickUnplugAndReplugIsTakenUpAgain) {
    Start();
    ASSERT_EQ(program->core.status.lbl_midi_status, "Connected");
    ASSERT_TRUE(ui.RunUntil([&] { return surface->Connected(); }));
    statuses.clear();
    // Gone and back by the same name before the user-interface thread has looked.
    surface.reset();
    surface = std::make_unique<testing::JackSurface>(kSurfaceClient);
    ASSERT_TRUE(surface->ok());
    ASSERT_TRUE(ui.RunUntil([&] { return surface->Connected(); })) << "not taken up again";
    EXPECT_EQ(statuses, (std::vector<std::string>{"No Device connected", "Connected"}));
    // The surface shows the show again: fader 1 at 70, button 1 lit. JACK may apply the new
    // connection cycles after the first refresh, the more so on a loaded machine. As the
    // running program at its worst: the watch's timer ticks at once, then a second later.
    program->app.DeviceWatchTick();
    Idle(ui, std::chrono::milliseconds(kDeviceWatchInterval));
    program->app.DeviceWatchTick();
    const std::vector<std::uint32_t> page{Pack(176, 7, 70), Pack(144, 60, 127)};
    ASSERT_TRUE(ui.RunUntil([&] { return surface->Received().size() >= 2; }));
    const std::vector<std::uint32_t> received = surface->Received();
    for (std::size_t i = 0; i < received.size(); ++i) {
        EXPECT_EQ(received[i], page[i % 2]) << "message " << i << " is not the page's";
    }
    EXPECT_TRUE(PressArrives(*surface));
}

TEST_F(JackDeviceWatch, CountingThePortsOpensNoClient) {
    observer.Reset();
    for (int n = 0; n < 20; ++n) {
        system->InputCount();
        system->OutputCount();
    }
    Idle(ui, 500ms);  // the server's notices of any client have arrived
    EXPECT_EQ(observer.clients_registered(), 0);
}

// The options window lists every input port and opens the configured one again, from the
// ports already known and on clients already there.
TEST_F(JackDeviceWatch, ShowingTheOptionsWindowOpensNoClient) {
    Start();
    ASSERT_EQ(program->core.status.lbl_midi_status, "Connected");
    Idle(ui, 300ms);
    observer.Reset();
    GeneralOptionsFields fields;
    GeneralOptionsShow(program->app, fields);
    Idle(ui, 500ms);
    EXPECT_EQ(observer.clients_registered(), 0);
    EXPECT_NE(std::find(fields.device_list.begin(), fields.device_list.end(), kSurfaceName),
              fields.device_list.end());
    EXPECT_EQ(fields.ComboBox1, kSurfaceName);
    EXPECT_TRUE(PressArrives(*surface));
}

// Without an ALSA sequencer its watch gives up quietly and the JACK ports are still there;
// with one, a port of a sequencer client comes and goes like a JACK port.
TEST(AlsaPresence, TheSequencersPortsOrNothingQuietly) {
    struct stat device {};
    const bool have_sequencer = stat("/dev/snd/seq", &device) == 0;
    testing::JackSurface surface(kSurfaceClient);
    ::testing::internal::CaptureStderr();
    platform::PortTable table("Tessaro");
    platform::AlsaPortWatch alsa(table, "Tessaro-watch");
    platform::JackPortWatch jack(table, "Tessaro-watch");
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(alsa.Running(), have_sequencer);
    EXPECT_EQ(said, "");
    platform::TestUiThread ui;
    EXPECT_TRUE(ui.RunUntil([&] { return Find(table.Ports().inputs, kSurfaceName).has_value(); }));
    if (!have_sequencer) return;

    snd_seq_t* seq = nullptr;
    ASSERT_GE(snd_seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, 0), 0);
    snd_seq_set_client_name(seq, "test-alsa-surface");
    const int port =
        snd_seq_create_simple_port(seq, "knobs", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                   SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    ASSERT_GE(port, 0);
    EXPECT_TRUE(ui.RunUntil(
        [&] { return Find(table.Ports().inputs, "test-alsa-surface:knobs").has_value(); }));
    snd_seq_delete_simple_port(seq, port);
    EXPECT_TRUE(ui.RunUntil(
        [&] { return !Find(table.Ports().inputs, "test-alsa-surface:knobs").has_value(); }));
    snd_seq_close(seq);
}

}  // namespace
}  // namespace tessaro
