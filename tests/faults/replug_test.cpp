// The control surface unplugged and plugged in again, on the virtual MIDI system and the
// program's real MIDI components: the system's notices reach the device watch on the
// user-interface thread, which says so and takes the surface up again.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/program_core.h"
#include "platform/midi/virtual_midi_system.h"
#include "platform/uipost/test_ui_thread.h"
#include "tests/support/child_process.h"
#include "tests/support/packed_message.h"
#include "tests/support/recording_doubles.h"

namespace tessaro::testing {
namespace {

class Replug : public ::testing::Test {
  protected:
    Replug() {
        midi.AddInput("Other");  // an input port stays, whatever happens to the surface
        surface_in = midi.AddInput("Surface");
        midi.AddOutput("Other");
        surface_out = midi.AddOutput("Surface");
    }

    MainWindowCore& Start(const std::string& device, bool plugged_in = true) {
        std::ofstream(dir.path() + "/Tessaro2_GeneralSetup.ini")
            << "[midi]\ndevice=" << device << "\n[startup]\nload_last_device=0\n";
        Plug(plugged_in);
        program =
            std::make_unique<ProgramCore>(ProgramServices{dir.path(), midi, ui, windows, messages});
        MainWindowCore& app = program->app;
        program->core.notices.subscribe([this](Changed what) {
            const std::string& now = core().status.lbl_midi_status;
            if (what != Changed::StatusTexts || now == shown) return;
            shown = now;
            statuses.push_back(now);
        });
        app.FormCreate();
        // Two faders and two buttons; page 1 shows fader 1 at 70 and button 2 lit.
        Core& core = app.core();
        core.device.faders.count = 3;
        core.device.fader(1) = {176, 7, {}};
        core.device.fader(2) = {176, 8, {}};
        core.device.buttons.count = 3;
        core.device.button(1) = {144, 60, {}};
        core.device.button(2) = {144, 61, {}};
        core.show.fader(1, 1).position = 70;
        core.show.button(1, 2).glow = 1;
        return app;
    }
    void Plug(bool in) {
        midi.SetInputPresent(surface_in, in);
        midi.SetOutputPresent(surface_out, in);
    }
    Core& core() { return program->app.core(); }
    // The user-interface thread handles the notices posted so far.
    void Settle() { ui.Drain(); }
    std::vector<std::uint32_t> Sent() const { return midi.SentShort(surface_out); }

    TempFolder dir;
    platform::VirtualMidiSystem midi;
    platform::TestUiThread ui;
    RecordingWindowMessages windows;
    RecordingMessages messages;
    unsigned surface_in = 0, surface_out = 0;
    std::unique_ptr<ProgramCore> program;
    std::string shown;
    std::vector<std::string> statuses;  // the MIDI status field, each time it changed
};

const std::vector<std::uint32_t> kPageOne{Pack(176, 7, 70), Pack(176, 8, 0), Pack(144, 60, 0),
                                          Pack(144, 61, 127)};

TEST_F(Replug, UnpluggedIsShownAndPluggedInAgainReconnectsAndRefreshesTheSurface) {
    MainWindowCore& app = Start("Surface");
    ASSERT_EQ(core().status.lbl_midi_status, "Connected");
    app.DeviceWatchTick();  // still there: nothing happens
    Settle();
    EXPECT_EQ(core().status.lbl_midi_status, "Connected");
    EXPECT_TRUE(Sent().empty());

    Plug(false);
    Settle();
    EXPECT_EQ(core().status.lbl_midi_status, "No Device connected");
    EXPECT_FALSE(core().state.midi_connected);
    app.DeviceWatchTick();  // still gone
    Settle();
    EXPECT_EQ(core().status.lbl_midi_status, "No Device connected");

    core().show.fader(1, 2).position = 12;  // the operator goes on editing meanwhile
    Plug(true);
    Settle();
    EXPECT_EQ(core().status.lbl_midi_status, "Connected");
    EXPECT_TRUE(core().state.midi_connected);
    // Faders first, then lights, of the page that applies now.
    EXPECT_EQ(Sent(), (std::vector<std::uint32_t>{Pack(176, 7, 70), Pack(176, 8, 12),
                                                  Pack(144, 60, 0), Pack(144, 61, 127)}));

    // Input is open again by the same name: a press arrives.
    midi.Send(surface_in, Pack(144, 60, 127));
    ASSERT_TRUE(ui.RunUntil([&] { return core().status.lbl_midi_received == "144 - 60 - 127"; }));
    EXPECT_TRUE(messages.errors.empty());
}

TEST_F(Replug, ADeviceMissingAtStartIsTakenUpWhenItArrives) {
    MainWindowCore& app = Start("Surface", /*plugged_in=*/false);
    EXPECT_EQ(core().status.lbl_midi_status, "No Device connected");
    app.DeviceWatchTick();
    Settle();
    EXPECT_EQ(core().status.lbl_midi_status, "No Device connected");
    Plug(true);
    Settle();
    EXPECT_EQ(core().status.lbl_midi_status, "Connected");
    EXPECT_EQ(Sent(), kPageOne);
}

// A system that applies the new connection late drops the first refresh. The watch's next
// tick may come at once, before the connection is in effect: the tick after it, a full
// interval later, sends the page once more, and only once.
TEST_F(Replug, TheSurfaceGetsItsPageOnceMoreAFullTickAfterItWasTakenUpAgain) {
    MainWindowCore& app = Start("Surface");
    Plug(false);
    Settle();
    Plug(true);
    Settle();
    ASSERT_EQ(Sent(), kPageOne);
    app.DeviceWatchTick();
    EXPECT_EQ(Sent(), kPageOne) << "repeated at a tick that may have come at once";
    app.DeviceWatchTick();
    std::vector<std::uint32_t> twice = kPageOne;
    twice.insert(twice.end(), kPageOne.begin(), kPageOne.end());
    EXPECT_EQ(Sent(), twice);
    app.DeviceWatchTick();
    EXPECT_EQ(Sent(), twice) << "the page is repeated only once";
}

// Gone and back before anyone looked: the ports' identities are new, so the surface is
// let go of and taken up again, as after a slow re-plug.
TEST_F(Replug, AQuickUnplugAndReplugIsTakenUpAgain) {
    Start("Surface");
    ASSERT_EQ(core().status.lbl_midi_status, "Connected");
    statuses.clear();
    midi.Replug(surface_in, surface_out);
    Settle();
    EXPECT_EQ(statuses, (std::vector<std::string>{"No Device connected", "Connected"}));
    EXPECT_TRUE(core().state.midi_connected);
    EXPECT_EQ(Sent(), kPageOne);
    midi.Send(surface_in, Pack(144, 60, 127));
    ASSERT_TRUE(ui.RunUntil([&] { return core().status.lbl_midi_received == "144 - 60 - 127"; }));
}

// A look at the ports that finds nothing, while the system has said nothing of the surface
// going: the ports stay open and input keeps flowing.
TEST_F(Replug, AFailedListingNeverClosesThePorts) {
    MainWindowCore& app = Start("Surface");
    ASSERT_EQ(core().status.lbl_midi_status, "Connected");
    statuses.clear();
    midi.SetListingFails(true);
    app.DeviceWatchTick();
    midi.SetInputPresent(0, false);  // another port goes: a notice, the surface is still there
    Settle();
    app.DeviceWatchTick();
    EXPECT_TRUE(statuses.empty());
    EXPECT_TRUE(core().state.midi_connected);
    EXPECT_EQ(core().status.lbl_midi_status, "Connected");
    midi.Send(surface_in, Pack(144, 60, 127));
    ASSERT_TRUE(ui.RunUntil([&] { return core().status.lbl_midi_received == "144 - 60 - 127"; }));
    EXPECT_EQ(midi.Dropped(surface_in), 0u);
}

TEST_F(Replug, WithoutAConfiguredDeviceTheWatchDoesNothing) {
    MainWindowCore& app = Start("");
    EXPECT_EQ(core().status.lbl_midi_status, "No connection");
    Plug(false);
    app.DeviceWatchTick();
    Settle();
    Plug(true);
    app.DeviceWatchTick();
    Settle();
    EXPECT_EQ(core().status.lbl_midi_status, "No connection");
    EXPECT_FALSE(core().state.midi_connected);
    EXPECT_TRUE(Sent().empty());
}

}  // namespace
}  // namespace tessaro::testing
