// Translation, feedback and the closing reset of controls of every kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dispatch/editors.h"
#include "dispatch/feedback.h"
#include "dispatch/midiunit.h"
#include "model/control_kind.h"
#include "tests/support/core_fixture.h"

namespace tessaro {
namespace {

using testing::Action;
using testing::CoreFixture;
using testing::SentMessage;
using Sent = testing::ShortMessage;

// Selecting 99 keeps both selections off the controls set up here, so the selected-control echo
// adds nothing to the sent messages.
struct KindFixture : CoreFixture {
    KindFixture() {
        core->state.selected_fader = 99;  // keep the editor echo out unless a test wants it
        core->state.selected_button = 99;
    }
    // Sets button b's slot and form and raises the count to b+1 so that b is defined. Its page 1
    // record gets a press action of cue 1 and a release action of cue 2.
    void Button(int b, std::int32_t status, std::int32_t data1, ControlForm form) {
        core->device.buttons.count = std::max(core->device.buttons.count, b + 1);
        core->device.button(b) = {status, data1, {}};
        WriteControlForm(core->device.button(b), form);
        core->show.button(1, b).press_action = Action("lj", "execcmd", "cue", "", "1");
        core->show.button(1, b).release_action = Action("lj", "execcmd", "cue", "", "2");
    }
    // Does the same for fader f, using a 127/0 form of the given kind. The fader is patched to
    // channel dmx, with cue 1 as its up action and cue 2 as its down action.
    void Fader(int f, std::int32_t status, std::int32_t data1, ControlKind kind, int dmx = 10) {
        core->device.faders.count = std::max(core->device.faders.count, f + 1);
        core->device.fader(f) = {status, data1, {}};
        WriteControlForm(core->device.fader(f), ControlForm{kind, 127, 0, ""});
        TFaderRec& rec = core->show.fader(1, f);
        rec.dmxpatch = dmx;
        rec.action_up = Action("lj", "execcmd", "cue", "", "1");
        rec.action_down = Action("lj", "execcmd", "cue", "", "2");
    }
    // Feeds each message through HandleMidiEvent in order, as though it had been received.
    void Send(const std::vector<Sent>& messages) {
        for (const Sent& m : messages)
            HandleMidiEvent(*core, static_cast<std::uint8_t>(m.status),
                            static_cast<std::uint8_t>(m.data1), static_cast<std::uint8_t>(m.data2));
    }
    // Press actions as "P", release actions as "R" (LJ cue numbers 1 and 2).
    std::string Fired() const {
        std::string fired;
        // Only LJ messages are read, so the lights sent back never show in the string.
        for (const SentMessage& m : ljMessages()) {
            if (m.wParam == 1) fired += "P";
            if (m.wParam == 2) fired += "R";
        }
        return fired;
    }
};

// One button-kind case: slot and form, whether the page 1 record glows, the messages received, the
// expected press/release string, and the lights sent back.
struct ButtonCase {
    const char* name;
    std::int32_t status, data1;
    ControlForm form;
    bool glow;
    std::vector<Sent> received;
    const char* fired;
    std::vector<Sent> lights;
};

class ButtonKindTest : public ::testing::TestWithParam<ButtonCase> {};

// In every case there are as many lights as letters in fired: one light per press or release.
TEST_P(ButtonKindTest, PressReleaseAndLight) {
    const ButtonCase& c = GetParam();
    KindFixture fx;
    fx.Button(1, c.status, c.data1, c.form);
    fx.core->show.button(1, 1).glow = c.glow ? 1 : 0;
    fx.Send(c.received);
    EXPECT_EQ(fx.Fired(), c.fired);
    EXPECT_EQ(fx.midi.sent, c.lights);
}

// Forms read as kind, lit value and unlit value, so ColouredLight sends 45 and ColouredLightUnlit
// sends 3. A note button releases on a note-off of any velocity or on a note-on of 0. A note
// button given by its note-off slot 129/61 listens on note-on 145. A velocity button presses on
// any nonzero value, 1 included.
INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonKindTest,
    ::testing::Values(
        // The standard kind as always: 127 presses, every other value releases, a note-off
        // is another control.
        ButtonCase{"Standard",
                   144,
                   60,
                   {},
                   true,
                   {{144, 60, 127}, {144, 60, 100}, {128, 60, 0}},
                   "PR",
                   {{144, 60, 127}, {144, 60, 127}}},
        ButtonCase{"NoteButtonReleasesOnNoteOff",
                   144,
                   60,
                   {ControlKind::NoteButton, 127, 0, ""},
                   false,
                   {{144, 60, 127}, {128, 60, 64}, {144, 60, 90}, {144, 60, 0}},
                   "PRPR",
                   {{144, 60, 0}, {144, 60, 0}, {144, 60, 0}, {144, 60, 0}}},
        ButtonCase{"NoteButtonGivenByItsNoteOff",
                   129,
                   61,
                   {ControlKind::NoteButton, 127, 0, ""},
                   true,
                   {{145, 61, 127}, {129, 61, 0}},
                   "PR",
                   {{145, 61, 127}, {145, 61, 127}}},
        ButtonCase{"VelocityPad",
                   153,
                   36,
                   {ControlKind::VelocityButton, 127, 0, ""},
                   false,
                   {{153, 36, 100}, {137, 36, 100}, {153, 36, 1}, {153, 36, 0}},
                   "PRPR",
                   {{153, 36, 0}, {153, 36, 0}, {153, 36, 0}, {153, 36, 0}}},
        ButtonCase{"VelocityControlChange",
                   176,
                   20,
                   {ControlKind::VelocityButton, 127, 0, ""},
                   true,
                   {{176, 20, 64}, {176, 20, 0}},
                   "PR",
                   {{176, 20, 127}, {176, 20, 127}}},
        ButtonCase{"ColouredLight",
                   144,
                   60,
                   {ControlKind::NoteButton, 45, 3, ""},
                   true,
                   {{144, 60, 127}, {128, 60, 0}},
                   "PR",
                   {{144, 60, 45}, {144, 60, 45}}},
        ButtonCase{"ColouredLightUnlit",
                   176,
                   73,
                   {ControlKind::Standard, 45, 3, ""},
                   false,
                   {{176, 73, 127}},
                   "P",
                   {{176, 73, 3}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Pitch bend data1 holds the low 7 bits and data2 the high 7, so 127, 63 is 8191, whose top seven
// bits give position 63. 8191 gives level 127 and 8192 gives level 128. Later, data2 of 9 gives
// position 9, below threshold_down 20, and fires the release.
TEST(FaderKinds, PitchBendFaderThresholdsPositionAndFullLevel) {
    KindFixture fx;
    fx.Fader(1, 226, 0, ControlKind::PitchBendFader, 10);
    TFaderRec& rec = fx.core->show.fader(1, 1);
    rec.threshold_up = 127;  // fires above position 63
    rec.threshold_down = 20;
    fx.Send({{226, 127, 63}});  // 8191: position 63
    EXPECT_EQ(fx.Fired(), "");
    EXPECT_EQ(rec.position, 63);
    EXPECT_EQ(fx.core->state.dmxLevel(10), 127);
    fx.Send({{226, 0, 64}});  // 8192: position 64
    EXPECT_EQ(fx.Fired(), "P");
    EXPECT_EQ(fx.core->state.dmxLevel(10), 128);
    fx.Send({{226, 127, 127}});
    EXPECT_EQ(fx.core->state.dmxLevel(10), 255);
    fx.Send({{226, 50, 127}});  // 16306
    EXPECT_EQ(fx.core->state.dmxLevel(10), 254) << "a fine level of 254 stays 254";
    fx.Send({{226, 0, 9}});
    EXPECT_EQ(fx.Fired(), "PR");
    EXPECT_EQ(rec.position, 9);
    EXPECT_EQ(fx.core->status.lbl_midi_translation, "Fader (1) = 9");
    // Status 227 differs from the slot's 226, so it reaches another control.
    fx.Send({{227, 0, 100}});
    EXPECT_EQ(rec.position, 9) << "another channel's pitch bend is another control";
}

// Controller 7's LSB partner is 7 + 32 = 39. MSB 64 sets position 64 and level 128. LSB 127 lifts
// the level to 129 without moving the position. A standard fader defined on 39 still gets its own
// 127.
TEST(FaderKinds, FineFaderPairsMsbThenLsb) {
    KindFixture fx;
    fx.Fader(1, 176, 7, ControlKind::FineFader, 3);
    fx.Fader(2, 176, 39, ControlKind::Standard, 4);  // a standard control on the LSB's number
    fx.Send({{176, 7, 64}});
    EXPECT_EQ(fx.core->show.fader(1, 1).position, 64);
    EXPECT_EQ(fx.core->state.dmxLevel(3), 128);
    fx.Send({{176, 39, 127}});
    EXPECT_EQ(fx.core->show.fader(1, 1).position, 64);
    EXPECT_EQ(fx.core->state.dmxLevel(3), 129) << "the LSB refines the level";
    EXPECT_EQ(fx.core->state.dmxLevel(4), 255) << "the standard control on 39 still acts";
    // MSB 0 followed by LSB 1 is the smallest nonzero pair and still gives level 0.
    fx.Send({{176, 7, 0}, {176, 39, 1}});
    EXPECT_EQ(fx.core->state.dmxLevel(3), 0);
}

// With fader 1 selected, the MSB moves the on-screen fader, which sends the position back as MSB
// 64 and LSB 0. The LSB that follows changes only the level, to 129.
TEST(FaderKinds, SelectedFaderEchoesInItsOwnFormAndKeepsItsFineLevel) {
    KindFixture fx;
    fx.Fader(1, 176, 7, ControlKind::FineFader, 3);
    fx.Fader(2, 225, 0, ControlKind::PitchBendFader, 4);
    fx.core->state.selected_fader = 1;
    ShowFaderDetails(*fx.core);
    fx.Send({{176, 7, 64}, {176, 39, 127}});
    // The MSB moved the on-screen fader: its position goes back as MSB and LSB, and the
    // level keeps the fine value once the LSB came.
    EXPECT_EQ(fx.midi.sent, (std::vector<Sent>{{176, 7, 64}, {176, 39, 0}}));
    EXPECT_EQ(fx.core->state.dmxLevel(3), 129);

    fx.core->state.selected_fader = 2;
    ShowFaderDetails(*fx.core);  // showing another fader sends its place once
    fx.midi.sent.clear();
    fx.Send({{225, 5, 100}});  // 12805
    EXPECT_EQ(fx.midi.sent, (std::vector<Sent>{{225, 5, 100}}));
    EXPECT_EQ(fx.core->state.dmxLevel(4), 199);
}

// Each fader goes out in its kind's form: a standard fader as one controller value, pitch bend
// position 127 as both bytes 127, and a fine fader as MSB on 7 and LSB on 39. The note button
// given by note-off 128/36 lights on note-on 144 with its lit value 21.
TEST(FaderKinds, RefreshSendsEveryControlInItsOwnForm) {
    KindFixture fx;
    fx.Fader(1, 176, 81, ControlKind::Standard);
    fx.Fader(2, 224, 0, ControlKind::PitchBendFader);
    fx.Fader(3, 176, 7, ControlKind::FineFader);
    fx.Button(1, 128, 36, {ControlKind::NoteButton, 21, 5, ""});
    fx.core->show.fader(1, 1).position = 10;
    fx.core->show.fader(1, 2).position = 127;
    fx.core->show.fader(1, 3).position = 1;
    fx.core->show.button(1, 1).glow = 1;
    RefreshFaderPositions(*fx.core);
    RefreshButtonLeds(*fx.core);
    EXPECT_EQ(fx.midi.sent,
              (std::vector<Sent>{
                  {176, 81, 10}, {224, 127, 127}, {176, 7, 1}, {176, 39, 1}, {144, 36, 21}}));
}

// Faders go to 0 in their own form, the standard button to 0, and the note button to its unlit
// value 5.
TEST(FaderKinds, ClosingResetSendsEachControlsRestingMessage) {
    KindFixture fx;
    fx.Fader(1, 176, 81, ControlKind::Standard);
    fx.Fader(2, 224, 0, ControlKind::PitchBendFader);
    fx.Fader(3, 176, 7, ControlKind::FineFader);
    fx.Button(1, 176, 73, {});
    fx.Button(2, 144, 36, {ControlKind::NoteButton, 21, 5, ""});
    ResetSurface(*fx.core);
    EXPECT_EQ(
        fx.midi.sent,
        (std::vector<Sent>{
            {176, 81, 0}, {224, 0, 0}, {176, 7, 0}, {176, 39, 0}, {176, 73, 0}, {144, 36, 5}}));
}

// MSB 10 sets position 10. In jump mode MSB 100 leaves the pair alone, so the later LSB 64 pairs
// with 10, giving 10 * 128 + 64 = 1344, and the position stays 10.
TEST(FaderKinds, JumpModeLeavesAPairsStateAlone) {
    KindFixture fx;
    fx.Fader(1, 176, 7, ControlKind::FineFader, 3);
    fx.Send({{176, 7, 10}});
    fx.core->state.fader_jump = true;
    fx.Send({{176, 7, 100}});
    fx.core->state.fader_jump = false;
    fx.Send({{176, 39, 64}});
    EXPECT_EQ(fx.core->state.fine_faders[0].value, 10 * 128 + 64);
    EXPECT_EQ(fx.core->show.fader(1, 1).position, 10);
}

}  // namespace
}  // namespace tessaro
