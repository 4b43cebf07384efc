/*
 * Checks what creating the app does with or without a settings file, and how its timers and MIDI
 * input drain behave afterwards. Each test builds an AppFixture, optionally given the MIDI port
 * names it offers, and writes any settings text to f.SettingsPath(). Only then does it call
 * f.Create(), because creation reads the settings. The fixture records message boxes, errors,
 * device loads, window copies and view geometry, and the tests compare those records with what
 * each step should produce.
 */
#include <gtest/gtest.h>

#include "dispatch/sendto_lj.h"
#include "tests/app/app_fixture.h"

namespace tessaro::testing {
namespace {

TEST(Startup, WithoutSettingsFileNothingIsConnectedAndTheStartTimerLoadsOnlyTheDevice) {
    AppFixture f;
    f.Create();
    // With no settings file no device is named, yet the MIDI input component is still created.
    EXPECT_EQ(f.core->status.lbl_midi_status, "No connection");
    EXPECT_FALSE(f.core->state.midi_connected);
    EXPECT_TRUE(f.core->state.midi_input_created);
    EXPECT_EQ(f.view.height, kHeightWithoutStatus);

    f.app->StartTimerTick();
    // Both loads are on by default with empty paths: the device file load is asked for
    // "" (and reports the missing file itself); the show load does nothing at all.
    EXPECT_EQ(f.device_loads, std::vector<std::string>{""});
    EXPECT_TRUE(f.messages.boxes.empty());
    EXPECT_EQ(f.core->status.lbl_status, "Status : Running");
    EXPECT_EQ(f.grid_setups, 0);
    // The start timer loads but does not save, so no settings file appears.
    EXPECT_FALSE(std::filesystem::exists(f.SettingsPath()));
}

TEST(Startup, StartTimerLoadsTheLastShowWhenAsked) {
    AppFixture f;
    // Device loading is turned off and the show path points at a file that is never made. The show
    // load stays on, so its missing-file message is the only effect.
    WriteText(f.SettingsPath(), "[startup]\nload_last_device=0\nlast_tessarofile=" +
                                    f.Path("gone.tss").string() + "\n");
    f.Create();
    f.app->StartTimerTick();
    EXPECT_TRUE(f.device_loads.empty());
    EXPECT_EQ(f.messages.boxes,
              std::vector<std::string>{"Device Error: Could not find Tessaro File"});
}

TEST(Startup, CreationSetsThresholdsCountsAndSelections) {
    AppFixture f;
    f.core->show.fader(7, 100).threshold_up = 90;
    f.core->device.buttons.count = 9;
    f.core->state.current_page = 4;
    f.core->state.selected_fader = 3;
    f.Create();
    // Creation overwrites values set before it. The checked faders' thresholds become 1, including
    // page 16 fader 128. The button count becomes 0, and the page and fader selections become 1.
    EXPECT_EQ(f.core->show.fader(7, 100).threshold_up, 1);
    EXPECT_EQ(f.core->show.fader(16, 128).threshold_down, 1);
    EXPECT_EQ(f.core->device.buttons.count, 0);
    EXPECT_EQ(f.core->state.current_page, 1);
    EXPECT_EQ(f.core->state.selected_fader, 1);
    EXPECT_EQ(f.view.tops.front(), kSlideStart);
}

// One row of the connection table: the settings text, the port names offered, and the expected
// status text, connection, output state and window height.
struct ConnectCase {
    const char* name;
    std::string settings;
    std::vector<std::string> ports;
    const char* status;
    bool connected;
    bool output_opened;
    int height;
};

class ConnectMidi : public ::testing::TestWithParam<ConnectCase> {};

TEST_P(ConnectMidi, SetsStatusConnectionAndHeight) {
    const ConnectCase& c = GetParam();
    AppFixture f(c.ports);
    WriteText(f.SettingsPath(), c.settings);
    f.Create();
    EXPECT_EQ(f.core->status.lbl_midi_status, c.status);
    EXPECT_EQ(f.core->state.midi_connected, c.connected);
    EXPECT_EQ(f.output.open, c.output_opened);
    EXPECT_EQ(f.view.height, c.height);
    // The app's own height must agree with the view's.
    EXPECT_EQ(f.app->window_height(), c.height);
    if (c.connected) {
        EXPECT_TRUE(f.input->started);
        EXPECT_EQ(f.input->opened_name, "Surface B");
    }
    EXPECT_TRUE(f.messages.errors.empty());
}

// Heights are 500 without the status panels and 588 when view_showstatus is set, whether to 1 or
// to 7. An unknown device and an empty port list both report "No Device connected".
INSTANTIATE_TEST_SUITE_P(Cases, ConnectMidi,
                         ::testing::Values(
                             ConnectCase{
                                 "NoDevice", "", {"Surface A"}, "No connection", false, false, 500},
                             ConnectCase{"Installed",
                                         "[midi]\ndevice=Surface B\n",
                                         {"Surface A", "Surface B"},
                                         "Connected",
                                         true,
                                         true,
                                         500},
                             ConnectCase{"OutputDisabled",
                                         "[midi]\ndevice=Surface B\ndisableout=1\n",
                                         {"Surface A", "Surface B"},
                                         "Connected",
                                         true,
                                         false,
                                         500},
                             ConnectCase{"NotInstalled",
                                         "[midi]\ndevice=Surface C\n[view]\nview_showstatus=1\n",
                                         {"Surface A", "Surface B"},
                                         "No Device connected",
                                         false,
                                         false,
                                         588},
                             ConnectCase{"NoInputComponent",
                                         "[midi]\ndevice=Surface B\n",
                                         {},
                                         "No Device connected",
                                         false,
                                         false,
                                         500},
                             ConnectCase{"StatusPanels",
                                         "[view]\nview_showstatus=7\n",
                                         {"Surface A"},
                                         "No connection",
                                         false,
                                         false,
                                         588}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Startup, NoInputPortLeavesNoInputComponentAndMidiSilent) {
    // An empty port list gives no input component at all, so the drain below has to cope with a
    // null midi_input().
    AppFixture f(std::vector<std::string>{});
    WriteText(f.SettingsPath(), "[midi]\ndevice=Surface B\n");
    f.Create();
    EXPECT_FALSE(f.core->state.midi_input_created);
    EXPECT_EQ(f.app->midi_input(), nullptr);
    f.app->MidiInput1MidiInput();  // nothing to drain, nothing raised
    EXPECT_TRUE(f.messages.errors.empty());
}

TEST(Startup, SlideInMovesTheTabAreaFromAboveToRestAt50In39Ticks) {
    AppFixture f;
    f.Create();
    int ticks = 0;
    while (f.app->SlideTick()) ++ticks;
    // SlideTick returned false on its last tick, which the loop did not count, so that tick is
    // added here.
    ++ticks;
    EXPECT_EQ(ticks, 39);
    EXPECT_EQ(f.app->tab_top(), 50);
    // tops records each position the view is moved to: kSlideStart first, -330 second, and the
    // rest position 50 last.
    EXPECT_EQ(f.view.tops[1], -330);
    EXPECT_EQ(f.view.tops.back(), 50);
}

TEST(Startup, LjTimerLooksUpLjAndSendsTheDmxRecord) {
    AppFixture f;
    f.Create();
    // The window handle is set after creation, so it is the timer tick, not Create, that finds it.
    f.windows.lj_window = 9;
    f.app->LjTimerTick();
    EXPECT_EQ(f.core->state.lj_window, 9u);
    EXPECT_EQ(f.core->status.lbl_lj_status, "Online");
    EXPECT_EQ(f.windows.copies.size(), 1u);
}

TEST(Startup, ALinkThatCannotWorkIsReportedOnceByTheLjTimer) {
    AppFixture f;
    f.windows.unavailable = "the folder \"/x\" cannot be used: it is a symbolic link";
    f.windows.lj_window = 0;  // such a link finds nothing
    f.Create();
    f.app->LjTimerTick();
    // Two ticks give one error: the reason is reported once, with the "LJ cannot be reached: "
    // prefix and a closing full stop.
    f.app->LjTimerTick();
    EXPECT_EQ(f.core->status.lbl_lj_status, "Offline");
    EXPECT_EQ(
        f.messages.errors,
        std::vector<std::string>{
            "LJ cannot be reached: the folder \"/x\" cannot be used: it is a symbolic link."});
}

TEST(Drain, EveryWaitingEventReachesTranslationInOrderAndAnErrorEndsOnlyItsEvent) {
    AppFixture f;
    WriteText(f.SettingsPath(), "[midi]\ndevice=Surface A\n");
    f.Create();
    f.DefineButtons(1, 176, 73);
    f.core->show.button(1, 1).press_action = Action("lj", "execcmd", "cue", "", "x1");
    // With on_input cleared, the three Receive calls only queue, so one drain call has to handle
    // all of them.
    f.input->on_input = nullptr;  // queue three events, then signal once
    f.input->Receive(144, 1, 2);
    f.input->Receive(176, 73, 127);  // its action carries a bad number
    f.input->Receive(128, 5, 6);
    f.app->MidiInput1MidiInput();
    const auto& lines = f.core->status.input_history.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "144 - 1 - 2");
    EXPECT_EQ(lines[1], "176 - 73 - 127");
    EXPECT_EQ(lines[2], "128 - 5 - 6");
    // The second event's bad number raises one error, yet the third event still reaches the
    // history.
    EXPECT_EQ(f.messages.errors, std::vector<std::string>{"'x1' is not a valid integer value"});
    EXPECT_EQ(f.input->PendingCount(), 0);
}

TEST(Drain, TheInputComponentsNotificationIsBoundToTheDrain) {
    AppFixture f;
    WriteText(f.SettingsPath(), "[midi]\ndevice=Surface A\n");
    f.Create();
    // Here on_input is left as Create bound it, so Receive drains at once and the label shows the
    // event.
    f.input->Receive(176, 7, 100);
    EXPECT_EQ(f.core->status.lbl_midi_received, "176 - 7 - 100");
    EXPECT_EQ(f.input->PendingCount(), 0);
}

}  // namespace
}  // namespace tessaro::testing
