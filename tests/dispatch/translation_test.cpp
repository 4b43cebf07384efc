/*
 * Drives the MIDI translation core through HandleMidiEvent, using fixtures that define buttons and
 * faders by status and data byte. Each test then checks what reached LJ, the lights sent back, DMX
 * levels and frames, status labels and learn fields. Each fader on each page has its own threshold
 * state: 0 waits for an up crossing and 1 for a down crossing, and both tests compare twice the
 * MIDI value with the record's thresholds. Within one event the tests fix this order: the monitor
 * label first, buttons in slot order, then faders (state flip, action, position, level, frame),
 * with learn fields after the buttons. An exception ends the event where it arose.
 */
#include <gtest/gtest.h>

#include <string>

#include "dispatch/commands.h"
#include "dispatch/editors.h"
#include "dispatch/midiunit.h"
#include "dispatch/sendto_lj.h"
#include "model/errors.h"
#include "tests/support/core_fixture.h"

namespace tessaro {
namespace {

using testing::Action;
using testing::CoreFixture;
using testing::SentMessage;
using testing::ShortMessage;

// Records which fader actions fired as "U" and "D" through LJ cue numbers 1 and 2.
class FaderFixture : public CoreFixture {
  public:
    // Fader 1 answers to 176/81 on every page, but only page 1's record gets actions, so another
    // page fires nothing unless a test gives its record one.
    FaderFixture() {
        DefineFaders(1, 176, 81);
        TFaderRec& rec = core->show.fader(1, 1);
        rec.action_up = Action("lj", "execcmd", "cue", "", "1");
        rec.action_down = Action("lj", "execcmd", "cue", "", "2");
        core->state.selected_fader = 99;  // keep the editor echo out of these tests
    }
    std::string Fired() const {
        std::string fired;
        // wParam carries the action's cue number, so cue 1 maps to an up crossing and anything
        // else to a down crossing.
        for (const SentMessage& m : ljMessages()) fired += m.wParam == 1 ? "U" : "D";
        return fired;
    }
    // The value is narrowed to one byte, so the values passed here must stay within 0..255.
    void Move(int value) { HandleMidiEvent(*core, 176, 81, static_cast<std::uint8_t>(value)); }
};

// One run of moves on page 1 fader 1. A crossing needs 2 x value strictly above threshold_up while
// armed for up, or strictly below threshold_down while armed for down.
struct HysteresisCase {
    const char* name;
    int up, down;
    std::vector<int> values;
    const char* fired;
};

class HysteresisTest : public ::testing::TestWithParam<HysteresisCase> {};

TEST_P(HysteresisTest, FiresOnStrictCrossings) {
    FaderFixture fx;
    fx.core->show.fader(1, 1).threshold_up = GetParam().up;
    fx.core->show.fader(1, 1).threshold_down = GetParam().down;
    for (int v : GetParam().values) fx.Move(v);
    EXPECT_EQ(fx.Fired(), GetParam().fired);
}

// Traces with 2 x value. StartValues fires U at 1 (2 > 1) and D at the first 0 after it (0 < 1).
// UpAt127 needs 64 (128 > 127). EvenThreshold gives exactly 100 at 50 and fires nothing, while 51
// gives 102 (up) and 49 gives 98 (down). In the inverted band 20..100, each 30 gives 60, which
// passes the up test and then the down test in the same event.
INSTANTIATE_TEST_SUITE_P(
    Cases, HysteresisTest,
    ::testing::Values(HysteresisCase{"StartValues", 1, 1, {0, 1, 5, 9, 0, 0}, "UD"},
                      HysteresisCase{"UpAt127FiresAt64", 127, 1, {10, 63, 64, 100}, "U"},
                      HysteresisCase{"DownAt127FiresAt63", 1, 127, {64, 63}, "UD"},
                      HysteresisCase{"EvenThresholdEqualFiresNothing", 100, 100, {50, 50}, ""},
                      HysteresisCase{"EvenThresholdCrossings", 100, 100, {51, 50, 49}, "UD"},
                      HysteresisCase{"InvertedBandFiresBothInOneEvent", 20, 100, {30, 30}, "UDUD"}),
    [](const auto& info) { return std::string(info.param.name); });

// After the inverted band fires up and down in one event, the state ends at 0, armed for up again.
TEST(Translation, InvertedBandLeavesStateArmedForUp) {
    FaderFixture fx;
    fx.core->show.fader(1, 1).threshold_up = 20;
    fx.core->show.fader(1, 1).threshold_down = 100;
    fx.Move(30);
    EXPECT_EQ(fx.core->state.thresholdState(1, 1), 0);
}

// Page 2 is still armed for up after page 1 fired, so its move fires too. Back on page 1, the
// fader is armed for down, so 2 x 20 cannot fire up again.
TEST(Translation, EachPageKeepsItsOwnThresholdState) {
    FaderFixture fx;
    fx.core->show.fader(2, 1).action_up = Action("lj", "execcmd", "cue", "", "1");
    fx.Move(10);  // up on page 1
    SetPage(*fx.core, 2);
    fx.Move(10);  // page 2 was armed for up: fires again
    SetPage(*fx.core, 1);
    fx.Move(20);  // page 1 already up
    EXPECT_EQ(fx.Fired(), "UU");
    EXPECT_EQ(fx.core->state.thresholdState(1, 1), 1);
    EXPECT_EQ(fx.core->state.thresholdState(2, 1), 1);
}

// With ignorepage on page 1's record, the move uses page 1's record, threshold state and position
// whatever the current page is. Page 6's record and state stay untouched.
TEST(Translation, IgnorePageOnPageOneUsesPageOnesRecordAndState) {
    FaderFixture fx;
    fx.core->show.fader(1, 1).ignorepage = 1;
    SetPage(*fx.core, 6);
    fx.Move(40);
    EXPECT_EQ(fx.Fired(), "U");
    EXPECT_EQ(fx.core->show.fader(1, 1).position, 40);
    EXPECT_EQ(fx.core->show.fader(6, 1).position, 0);
    EXPECT_EQ(fx.core->state.thresholdState(1, 1), 1);
    EXPECT_EQ(fx.core->state.thresholdState(6, 1), 0);
}

// A flag set on page 3's own record redirects nothing: page 3's record takes the move and page 1
// stays at 0.
TEST(Translation, IgnorePageOnAnotherPageChangesNothing) {
    FaderFixture fx;
    SetPage(*fx.core, 3);
    fx.core->show.fader(3, 1).ignorepage = 1;
    fx.Move(40);
    EXPECT_EQ(fx.core->show.fader(3, 1).position, 40);
    EXPECT_EQ(fx.core->show.fader(1, 1).position, 0);
}

// An up action that changes page makes the rest of the same event use the new page. The position,
// the DMX level (2 x 20 = 40 on page 4's channel 20) and the down test all go to page 4. Page 1
// keeps its flipped state 1 and its position 0.
TEST(Translation, PageChangeInAnUpActionMovesTheRestOfTheEventToTheNewPage) {
    FaderFixture fx;
    TFaderRec& page1 = fx.core->show.fader(1, 1);
    page1.action_up = Action("intcmd", "pagechange", "4");
    page1.dmxpatch = 10;
    TFaderRec& page4 = fx.core->show.fader(4, 1);
    page4.threshold_down = 127;  // 2 x 20 < 127: the down test of page 4 would fire...
    page4.dmxpatch = 20;
    page4.action_down = Action("lj", "execcmd", "cue", "", "2");
    fx.core->state.thresholdState(4, 1) = 1;  // ...because page 4 is armed for down
    fx.Move(20);
    EXPECT_EQ(fx.core->state.current_page, 4);
    EXPECT_EQ(fx.Fired(), "D");  // page 4's down action
    EXPECT_EQ(page4.position, 20);
    EXPECT_EQ(page1.position, 0);
    EXPECT_EQ(fx.core->state.dmxLevel(20), 40);
    EXPECT_EQ(fx.core->state.dmxLevel(10), 0);
    EXPECT_EQ(fx.core->state.thresholdState(1, 1), 1);
    EXPECT_EQ(fx.core->state.thresholdState(4, 1), 0);
}

// One press, one release and one fader move are traced through every output. "0042" parses to cue
// 42, and a seq off release carries -1 in both message parameters. With glow 1 the button is lit
// with 127 on press and on release alike. Value 127 gives level 2 x 127 = 254, read back as 255.
TEST(Translation, RawTriplesBecomeLjCommandsLevelsAndLights) {
    CoreFixture fx;
    fx.DefineButtons(2, 176, 73);
    fx.DefineFaders(1, 176, 81);
    TButtonRec& button = fx.core->show.button(1, 1);
    button.press_action = Action("lj", "execcmd", "cue", "", "0042");
    button.release_action = Action("lj", "execcmd", "seq", "off", "9");
    button.glow = 1;
    TFaderRec& fader = fx.core->show.fader(1, 1);
    fader.dmxpatch = 3;
    fader.action_up = Action("lj", "execcmd", "bgcue", "", "5");
    // Selecting a fader other than 1 keeps the echo and the second frame out of the counts below.
    fx.core->state.selected_fader = 9;

    HandleMidiEvent(*fx.core, 176, 73, 127);  // press
    HandleMidiEvent(*fx.core, 176, 73, 0);    // release
    HandleMidiEvent(*fx.core, 176, 81, 127);  // fader to the top

    const std::vector<SentMessage> lj{{7, 2026, 42, 1}, {7, 2028, -1, -1}, {7, 2029, 5, 1}};
    EXPECT_EQ(fx.ljMessages(), lj);
    const std::vector<ShortMessage> lights{{176, 73, 127}, {176, 73, 127}};
    EXPECT_EQ(fx.midi.sent, lights);
    EXPECT_EQ(fx.core->state.dmxLevel(3), 255);
    ASSERT_EQ(fx.windows.copies.size(), 1u);
    // One DMX frame is sent, with dwData 268. Channel c's level sits at byte 575 + c, so channel 3
    // is byte 578.
    EXPECT_EQ(fx.windows.copies[0].dwData, 268u);
    EXPECT_EQ(fx.windows.copies[0].bytes[575 + 3], 255);
    EXPECT_EQ(fx.core->status.lbl_midi_received, "176 - 81 - 127");
    EXPECT_EQ(fx.core->status.lbl_midi_translation, "Fader (1) = 127");
    EXPECT_EQ(fx.core->status.lbl_lj_cmd, "BGCue : 5");
}

// Any value but 127 is a release: 0, 64 and 126 each fire release_action once. With no glow, the
// light goes back as 0.
TEST(Translation, ButtonValuesOtherThan127Release) {
    for (int value : {0, 64, 126}) {
        CoreFixture fx;
        fx.DefineButtons(1);
        fx.core->show.button(1, 1).press_action = Action("lj", "execcmd", "cue", "", "1");
        fx.core->show.button(1, 1).release_action = Action("lj", "execcmd", "cue", "", "2");
        HandleMidiEvent(*fx.core, 176, 73, static_cast<std::uint8_t>(value));
        ASSERT_EQ(fx.ljMessages().size(), 1u);
        EXPECT_EQ(fx.ljMessages()[0].wParam, 2) << value;
        EXPECT_EQ(fx.midi.sent, (std::vector<ShortMessage>{{176, 73, 0}}));
    }
}

// Two slots with the same status and data byte both fire, lowest slot first, and the translation
// label ends on the last match.
TEST(Translation, SameIdentityFiresEveryMatchInSlotOrder) {
    CoreFixture fx;
    fx.DefineButtons(3);
    fx.core->device.button(3) = fx.core->device.button(1);
    fx.core->show.button(1, 1).press_action = Action("lj", "execcmd", "cue", "", "1");
    fx.core->show.button(1, 3).press_action = Action("lj", "execcmd", "cue", "", "3");
    HandleMidiEvent(*fx.core, 176, 73, 127);
    ASSERT_EQ(fx.ljMessages().size(), 2u);
    EXPECT_EQ(fx.ljMessages()[0].wParam, 1);
    EXPECT_EQ(fx.ljMessages()[1].wParam, 3);
    EXPECT_EQ(fx.core->status.lbl_midi_translation, "Button (3) = 127");
}

// buttons.count is one more than the number of defined buttons, so count 2 leaves slot 2 (data 74)
// out. Slot 1's status 176 + 256 = 432 can never equal a received byte, so neither message lights
// or translates anything.
TEST(Translation, SlotsAtOrAboveTheCountAndValuesAbove255NeverMatch) {
    CoreFixture fx;
    fx.DefineButtons(2);
    fx.core->device.buttons.count = 2;  // only button 1 is defined
    fx.core->device.button(1) = {176 + 256, 73, {}};
    HandleMidiEvent(*fx.core, 176, 74, 127);
    HandleMidiEvent(*fx.core, 176, 73, 127);
    EXPECT_TRUE(fx.midi.sent.empty());
    EXPECT_EQ(fx.core->status.lbl_midi_translation, "");
}

// A message with no match still updates the received label and the learn fields. The translation
// label stays as the earlier press left it, and only that press's light was sent.
TEST(Translation, UnmatchedMessageChangesOnlyTheMonitorAndLearnFields) {
    CoreFixture fx;
    fx.DefineButtons(1);
    HandleMidiEvent(*fx.core, 176, 73, 127);
    const std::string translation = fx.core->status.lbl_midi_translation;
    HandleMidiEvent(*fx.core, 144, 60, 100);
    EXPECT_EQ(fx.core->status.lbl_midi_received, "144 - 60 - 100");
    EXPECT_EQ(fx.core->status.lbl_midi_translation, translation);
    EXPECT_EQ(fx.core->learn.txt_add_btn_byte1, "144");
    EXPECT_EQ(fx.core->learn.txt_add_btn_byte2, "60");
    EXPECT_EQ(fx.core->learn.txt_add_fader_byte2, "60");
    EXPECT_EQ(fx.midi.sent.size(), 1u);
}

// With fader learning unticked, only the button learn fields follow the message; the fader fields
// keep 176 and 81.
TEST(Translation, LearnFieldsFollowOnlyWhileTicked) {
    CoreFixture fx;
    fx.core->learn.checkbox_fader_learn = false;
    HandleMidiEvent(*fx.core, 145, 12, 1);
    EXPECT_EQ(fx.core->learn.txt_add_btn_byte1, "145");
    EXPECT_EQ(fx.core->learn.txt_add_btn_byte2, "12");
    EXPECT_EQ(fx.core->learn.txt_add_fader_byte1, "176");
    EXPECT_EQ(fx.core->learn.txt_add_fader_byte2, "81");
}

// Of 35 events, 29 are kept: data 0 to 5 drop out, leaving 6 to 34 with the newest last.
TEST(Translation, InputHistoryKeepsTheLast29OldestFirst) {
    CoreFixture fx;
    for (int i = 0; i < 35; ++i) HandleMidiEvent(*fx.core, 176, static_cast<std::uint8_t>(i), 0);
    const auto& lines = fx.core->status.input_history.lines();
    ASSERT_EQ(lines.size(), 29u);
    EXPECT_EQ(lines.front(), "176 - 6 - 0");
    EXPECT_EQ(lines.back(), "176 - 34 - 0");
}

// Status 240 matches a definition of 240 with data 0, and its light goes back as 240/0/0.
TEST(Translation, SystemExclusiveShowsAsZeroesAndMatchesOnly240And0) {
    CoreFixture fx;
    fx.DefineButtons(1, 240, 0);
    fx.core->show.button(1, 1).press_action = Action("lj", "execcmd", "cue", "", "1");
    HandleMidiEvent(*fx.core, 240, 0, 0);
    EXPECT_EQ(fx.core->status.lbl_midi_received, "240 - 0 - 0");
    EXPECT_EQ(fx.core->status.lbl_midi_translation, "Button (1) = 0");
    EXPECT_EQ(fx.midi.sent, (std::vector<ShortMessage>{{240, 0, 0}}));
}

// While button jump is held, a press of button 3 (data 73 + 2 = 75) only selects it and loads its
// number and caption into the button editor. No action fires, yet the light (0, no glow) is still
// sent.
TEST(Translation, ButtonJumpSelectsWithoutFiringButStillLights) {
    CoreFixture fx;
    fx.DefineButtons(4);
    fx.core->show.button(1, 3).press_action = Action("lj", "execcmd", "cue", "", "1");
    fx.core->show.button(1, 3).caption.assign("Three");
    ButtonJumpPressed(*fx.core);
    HandleMidiEvent(*fx.core, 176, 75, 127);
    ButtonJumpReleased(*fx.core);
    EXPECT_TRUE(fx.ljMessages().empty());
    EXPECT_EQ(fx.core->state.selected_button, 3);
    EXPECT_EQ(fx.core->button_editor.lbl_button_id, "3");
    EXPECT_EQ(fx.core->button_editor.txt_btn_caption, "Three");
    EXPECT_EQ(fx.midi.sent, (std::vector<ShortMessage>{{176, 75, 0}}));
}

// Fader jump selects fader 2 (data 82) without storing 100 or flipping its state. The editor's
// trackbar shows the inverted position 127 - 33 = 94, and releasing jump sends the stored 33 back
// to the fader.
TEST(Translation, FaderJumpSelectsWithoutMovingTheRecord) {
    FaderFixture fx;
    fx.DefineFaders(2, 176, 81);
    fx.core->show.fader(1, 2).position = 33;
    FaderJumpPressed(*fx.core);
    HandleMidiEvent(*fx.core, 176, 82, 100);
    EXPECT_EQ(fx.core->state.selected_fader, 2);
    EXPECT_EQ(fx.core->show.fader(1, 2).position, 33);
    EXPECT_EQ(fx.core->state.thresholdState(1, 2), 0);
    EXPECT_EQ(fx.core->fader_editor.TrackBar2, 127 - 33);
    fx.midi.sent.clear();
    FaderJumpReleased(*fx.core);
    EXPECT_EQ(fx.midi.sent, (std::vector<ShortMessage>{{176, 82, 33}}));
}

// Only the selected fader echoes, and only when the value changed. A move from 10 to 20 echoes 20
// and adds a second frame. Repeating 20 sends a single frame, and another fader also sends a
// single frame with no echo.
TEST(Translation, SelectedFaderIsEchoedWithASecondFrame) {
    FaderFixture fx;
    fx.DefineFaders(2, 176, 81);
    fx.core->state.selected_fader = 1;
    fx.Move(10);
    fx.midi.sent.clear();
    fx.windows.copies.clear();

    fx.Move(20);  // selected: echo and a second frame
    EXPECT_EQ(fx.midi.sent, (std::vector<ShortMessage>{{176, 81, 20}}));
    EXPECT_EQ(fx.windows.copies.size(), 2u);

    fx.midi.sent.clear();
    fx.windows.copies.clear();
    fx.Move(20);  // the same value again: nothing back
    EXPECT_TRUE(fx.midi.sent.empty());
    EXPECT_EQ(fx.windows.copies.size(), 1u);

    fx.windows.copies.clear();
    HandleMidiEvent(*fx.core, 176, 82, 50);  // another fader: one frame, nothing back
    EXPECT_TRUE(fx.midi.sent.empty());
    EXPECT_EQ(fx.windows.copies.size(), 1u);
}

// With no patch no channel changes, yet the move still sends a frame.
TEST(Translation, UnpatchedFaderStillSendsAFrame) {
    FaderFixture fx;
    fx.Move(64);
    EXPECT_EQ(fx.windows.copies.size(), 1u);
    for (int level : fx.core->state.dmx_levels) EXPECT_EQ(level, 0);
}

// Buttons are matched before faders. Button 1's empty cue number throws ConversionError, so button
// 2, the fader pass and the learn fields are never reached. The monitor label, set first, keeps
// the message.
TEST(Translation, AnErrorEndsTheEventWhereItArose) {
    FaderFixture fx;
    fx.DefineButtons(2, 176, 81);  // buttons share the fader's identity
    fx.core->show.button(1, 1).press_action = Action("lj", "execcmd", "cue", "", "");
    fx.core->show.button(1, 2).press_action = Action("lj", "execcmd", "cue", "", "5");
    fx.core->learn.txt_add_btn_byte1 = "old";
    EXPECT_THROW(fx.Move(127), ConversionError);
    EXPECT_TRUE(fx.ljMessages().empty());                            // button 2 never reached
    EXPECT_EQ(fx.core->show.fader(1, 1).position, 0);                // fader pass never ran
    EXPECT_EQ(fx.core->learn.txt_add_btn_byte1, "old");              // no learning
    EXPECT_EQ(fx.core->status.lbl_midi_received, "176 - 81 - 127");  // monitor stays
}

// The state flips to 1 before the up action runs, and the position is stored only after it. A
// failing action therefore leaves state 1 and position 0, and the next crossing has to be a down
// one.
TEST(Translation, FlippedStateStaysWhenTheActionFails) {
    FaderFixture fx;
    fx.core->show.fader(1, 1).action_up = Action("lj", "execcmd", "cue", "", "bad");
    EXPECT_THROW(fx.Move(64), ConversionError);
    EXPECT_EQ(fx.core->state.thresholdState(1, 1), 1);
    EXPECT_EQ(fx.core->show.fader(1, 1).position, 0);
}

}  // namespace
}  // namespace tessaro
