/*
 * Checks the control-kind model from end to end: how a control's form (kind, light values, name)
 * is packed into and read from a TControlDef's reserved bytes, and how incoming MIDI bytes are
 * matched to a stored control and read as a press or a fader level. It also checks which messages
 * go back to light a button or place a fader, and what KindLearner proposes after watching a
 * control's messages. Most cases are parameter tables, so a new rule is usually a new row.
 */
#include "model/control_kind.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "model/kind_learning.h"

namespace tessaro {
namespace {

using K = ControlKind;
using P = ControlPart;

// The empty braces value-initialise every reserved byte to zero, so each test starts from a slot
// that reads as the default standard form.
TControlDef Def(std::int32_t status, std::int32_t data1) {
    return TControlDef{status, data1, {}};
}

// --- the reserved bytes ---------------------------------------------------------------

TEST(ControlForm, ZeroBytesAndForeignBytesReadAsTheStandardKind) {
    TControlDef zero = Def(176, 1);
    EXPECT_EQ(ReadControlForm(zero), ControlForm{});
    EXPECT_EQ(KindOf(zero), K::Standard);

    // Whatever an older writer left after the length byte, without the tag it means nothing.
    TControlDef foreign = Def(176, 1);
    // Byte i gets 0x30 + i, so the tag byte (index 1, where the writer puts 0x4B below) holds 0x31
    // instead, and the slot must still read as the default form.
    for (std::size_t i = 0; i < sizeof foreign.reserved; ++i)
        foreign.reserved[i] = static_cast<std::uint8_t>(0x30 + i);
    EXPECT_EQ(ReadControlForm(foreign), ControlForm{});

    // A tag with a kind this program does not know reads as standard too.
    TControlDef unknown = Def(176, 1);
    unknown.reserved[kFormTagByte] = kFormTag;
    unknown.reserved[kFormKindByte] = 9;
    EXPECT_EQ(KindOf(unknown), K::Standard);
}

TEST(ControlForm, WritesTheDocumentedBytesAndReadsThemBack) {
    TControlDef def = Def(144, 36);
    def.reserved[0] = 7;  // the length byte is not the form's
    ControlForm form{K::NoteButton, 5, 1, "Pad 1"};
    // The layout checked below is: byte 0 untouched, then the tag, the kind number, a flag for
    // non-default light values, the on value, the off value, the name's length, and the name's
    // bytes from index 7.
    WriteControlForm(def, form);
    EXPECT_EQ(def.reserved[0], 7);
    EXPECT_EQ(def.reserved[1], 0x4B);
    EXPECT_EQ(def.reserved[2], 1);
    EXPECT_EQ(def.reserved[3], 1) << "light values set";
    EXPECT_EQ(def.reserved[4], 5);
    EXPECT_EQ(def.reserved[5], 1);
    EXPECT_EQ(def.reserved[6], 5);
    EXPECT_EQ(std::memcmp(&def.reserved[7], "Pad 1", 5), 0);
    // Reading gives back exactly what was written, so nothing is lost for a name this short.
    EXPECT_EQ(ReadControlForm(def), form);

    // Default light values are not stored: zero bytes mean 127/0.
    WriteControlForm(def, ControlForm{K::PitchBendFader, 127, 0, ""});
    EXPECT_EQ(def.reserved[3], 0);
    EXPECT_EQ(def.reserved[4], 0);
    // The kind still reads back even though both light bytes were left at zero.
    EXPECT_EQ(ReadControlForm(def).kind, K::PitchBendFader);
}

TEST(ControlForm, DefaultFormKeepsAnOlderSlotByteForByteAndClearsAFormedOne) {
    TControlDef old = Def(176, 1);
    old.reserved[1] = 'q';
    old.reserved[20] = 0xEE;
    const TControlDef before = old;
    // A default form written to a slot without the tag leaves every byte as it was, stray ones
    // included, so saving an unformed control never rewrites bytes another writer left.
    WriteControlForm(old, ControlForm{});
    EXPECT_EQ(std::memcmp(&old, &before, sizeof old), 0);

    TControlDef formed = Def(176, 1);
    WriteControlForm(formed, ControlForm{K::FineFader, 127, 0, "F"});
    // Once the tag has been written, the default form wipes bytes 1 onward to zero instead of
    // keeping the old kind and name.
    WriteControlForm(formed, ControlForm{});
    EXPECT_EQ(ReadControlForm(formed), ControlForm{});
    // Starts at 1 because byte 0 is the length byte, which the form never owns.
    for (std::size_t i = 1; i < sizeof formed.reserved; ++i) EXPECT_EQ(formed.reserved[i], 0) << i;
}

TEST(ControlForm, LongNameIsCutToItsBytesWithoutSplittingACharacter) {
    TControlDef def = Def(176, 1);
    // 24 ASCII bytes, then a two-byte character that would end at byte 26.
    const std::string name = std::string(24, 'a') + "\xC3\xA9" + "z";
    // After 24 a's the name has room for one more byte only, so the two bytes of é do not fit; the
    // whole character is dropped, and the z after it goes too.
    WriteControlForm(def, ControlForm{K::Standard, 127, 0, name});
    EXPECT_EQ(ReadControlForm(def).name, std::string(24, 'a'));
}

// Every kind's display name parses back to the same kind; parsing ignores case and surrounding
// spaces, treats an empty string as standard, and returns nullopt for a word that names no kind.
TEST(ControlKindNames, ParseTheEditorsNames) {
    for (int k = 0; k < kControlKindCount; ++k) {
        const auto kind = static_cast<K>(k);
        EXPECT_EQ(ParseKind(KindName(kind)), kind);
    }
    EXPECT_EQ(ParseKind(""), K::Standard);
    EXPECT_EQ(ParseKind("  note BUTTON "), K::NoteButton);
    EXPECT_EQ(ParseKind("slider"), std::nullopt);
}

// --- matching and reading ------------------------------------------------------------

struct MatchCase {
    K kind;
    // The def_ values are the stored control's bytes, held as int32 like TControlDef so values
    // above 255 can be tried; status and data1 are the incoming message's bytes.
    std::int32_t def_status, def_data1;
    std::uint8_t status, data1;
    // Which half of the control the message feeds, or None when it does not match.
    P part;
};

class MatchTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MatchTest, MatchesTheControlsMessages) {
    const MatchCase& c = GetParam();
    EXPECT_EQ(MatchControl(Def(c.def_status, c.def_data1), c.kind, c.status, c.data1), c.part);
}

// The rows show the rules. Standard matches both bytes exactly. A note button on a note-on or
// note-off status also takes the other of the pair with the same channel and note (144 and 128 are
// channel 0, 129 is channel 1), while a non-note status stays exact. A pitch-bend fader matches
// any data1 on its status. A fine fader's controller n pairs with n + 32 as its LSB, so 7 and 39
// match, but 40 has no LSB because pairing stops above 31.
INSTANTIATE_TEST_SUITE_P(
    Cases, MatchTest,
    ::testing::Values(MatchCase{K::Standard, 176, 81, 176, 81, P::Whole},
                      MatchCase{K::Standard, 144, 60, 128, 60,
                                P::None},  // a note-off is not the control
                      MatchCase{K::Standard, 432, 81, 176, 81, P::None},  // above 255 never matches
                      MatchCase{K::NoteButton, 144, 60, 144, 60, P::Whole},
                      MatchCase{K::NoteButton, 144, 60, 128, 60, P::Whole},
                      MatchCase{K::NoteButton, 128, 60, 144, 60, P::Whole},
                      MatchCase{K::NoteButton, 144, 60, 129, 60, P::None},  // other channel
                      MatchCase{K::NoteButton, 144, 60, 144, 61, P::None},
                      MatchCase{K::NoteButton, 176, 60, 176, 60, P::Whole},  // not a note: exact
                      MatchCase{K::VelocityButton, 153, 36, 137, 36, P::Whole},
                      MatchCase{K::PitchBendFader, 224, 0, 224, 93, P::Whole},
                      MatchCase{K::PitchBendFader, 224, 0, 225, 0, P::None},
                      MatchCase{K::FineFader, 176, 7, 176, 7, P::Msb},
                      MatchCase{K::FineFader, 176, 7, 176, 39, P::Lsb},
                      MatchCase{K::FineFader, 176, 7, 177, 39, P::None},
                      MatchCase{K::FineFader, 176, 40, 176, 72, P::None}));  // no pair above 31

struct PressCase {
    K kind;
    std::uint8_t status, data2;
    // The expected answer: true for a press, false for a release.
    bool press;
};

class PressTest : public ::testing::TestWithParam<PressCase> {};

TEST_P(PressTest, TellsPressFromRelease) {
    const PressCase& c = GetParam();
    EXPECT_EQ(IsPress(c.kind, c.status, c.data2), c.press);
}

// The rows show three rules. A standard control presses only at 127. A note button presses on any
// note-on velocity above 0 and releases on velocity 0 or a note-off. A velocity button presses on
// any non-zero value except a note-off, which releases whatever velocity it carries.
INSTANTIATE_TEST_SUITE_P(Cases, PressTest,
                         ::testing::Values(PressCase{K::Standard, 176, 127, true},
                                           PressCase{K::Standard, 176, 100, false},
                                           PressCase{K::Standard, 144, 0, false},
                                           PressCase{K::NoteButton, 144, 127, true},
                                           PressCase{K::NoteButton, 144, 1, true},
                                           PressCase{K::NoteButton, 144, 0, false},
                                           PressCase{K::NoteButton, 128, 64, false},
                                           PressCase{K::VelocityButton, 144, 100, true},
                                           PressCase{K::VelocityButton, 176, 1, true},
                                           PressCase{K::VelocityButton, 176, 0, false},
                                           PressCase{K::VelocityButton, 128, 100, false}));

struct FaderStep {
    P part;
    std::uint8_t data1, data2;
    // The expected 7-bit fader position and 0 to 255 output level after this step.
    std::int32_t position, level;
};

struct FaderCase {
    const char* name;
    K kind;
    std::vector<FaderStep> steps;
};

class FaderReadTest : public ::testing::TestWithParam<FaderCase> {};

TEST_P(FaderReadTest, ReadsPositionAndLevel) {
    // One FineFaderState is shared by all steps of a case, so a fine fader's LSB step refines the
    // value its earlier MSB step left.
    FineFaderState fine;
    for (const FaderStep& s : GetParam().steps) {
        const FaderReading r = ReadFader(GetParam().kind, s.part, s.data1, s.data2, fine);
        EXPECT_EQ(r.position, s.position) << int(s.data1) << "/" << int(s.data2);
        EXPECT_EQ(r.level, s.level) << int(s.data1) << "/" << int(s.data2);
    }
}

// A standard fader's level is twice data2 (64 gives 128, 127 gives 254, never 255). For the 14-bit
// kinds each expected level agrees with value × 255 / 16383 rounded to nearest. Pitch bend's value
// is data2 × 128 + data1 and its position is data2: 8192 gives 127.5, so 128, and 16306 gives
// 253.8, so 254. A fine fader's MSB sets value to MSB × 128 with LSB 0, then its LSB fills the low
// 7 bits: 64 then 127 makes 8319, which gives 129.49, so 129.
INSTANTIATE_TEST_SUITE_P(
    Cases, FaderReadTest,
    ::testing::Values(
        FaderCase{
            "Standard", K::Standard, {{P::Whole, 81, 64, 64, 128}, {P::Whole, 81, 127, 127, 254}}},
        FaderCase{"PitchBend",
                  K::PitchBendFader,
                  {{P::Whole, 0, 0, 0, 0},
                   {P::Whole, 127, 127, 127, 255},
                   {P::Whole, 0, 64, 64, 128},       // 8192
                   {P::Whole, 127, 126, 126, 253},   // 16255
                   {P::Whole, 50, 127, 127, 254}}},  // 16306: 254 is kept, not made 255
        FaderCase{"FinePairs",
                  K::FineFader,
                  {{P::Msb, 7, 64, 64, 128},       // the MSB alone, LSB 0
                   {P::Lsb, 39, 127, 64, 129},     // refined: 8319
                   {P::Msb, 7, 127, 127, 253},     // 16256
                   {P::Lsb, 39, 127, 127, 255}}},  // 16383
        FaderCase{"FineLsbBeforeAnyMsb", K::FineFader, {{P::Lsb, 39, 100, 0, 2}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The stored 14-bit value is kept only while it agrees with the given position (8319 / 128 = 64).
// Otherwise the answer is position × 129, which spreads 0 to 127 over exactly 0 to 16383 (127 ×
// 129 = 16383).
TEST(FineValue, FollowsTheStoredPositionOnlyWhileItAgrees) {
    FineFaderState fine;
    fine.value = 8319;  // position 64
    EXPECT_EQ(FineValue(64, fine), 8319);
    EXPECT_EQ(FineValue(65, fine), 65 * 129);
    EXPECT_EQ(FineValue(127, FineFaderState{}), 16383);
    EXPECT_EQ(FineValue(0, FineFaderState{}), 0);
}

// --- messages back -------------------------------------------------------------------

TEST(ControlMessages, LightsInTheControlsForm) {
    const ControlForm standard;
    EXPECT_EQ(LightMessage(Def(176, 73), standard, true), (ControlMessage{176, 73, 127}));
    // Stored bytes above 255 go out as their low byte: 432 becomes 176 and 329 becomes 73. A
    // standard control lights with 127 and goes dark with 0.
    EXPECT_EQ(LightMessage(Def(432, 329), standard, false), (ControlMessage{176, 73, 0}));
    const ControlForm colours{K::NoteButton, 45, 3, ""};
    // A note button always lights with the note-on status, here turning a stored 128 into 144, and
    // sends the form's on value 45 or off value 3 as data2.
    EXPECT_EQ(LightMessage(Def(128, 36), colours, true), (ControlMessage{144, 36, 45}));
    EXPECT_EQ(LightMessage(Def(144, 36), colours, false), (ControlMessage{144, 36, 3}));
    // Resetting a button sends its off message.
    EXPECT_EQ(ButtonResetMessages(Def(144, 36), colours).message[0], (ControlMessage{144, 36, 3}));
}

TEST(ControlMessages, PositionsInTheControlsForm) {
    FineFaderState fine;
    // Standard sends one message carrying the position's low byte: 300 − 256 = 44.
    ControlMessages m = PositionMessages(Def(176, 81), K::Standard, 300, fine);
    ASSERT_EQ(m.count, 1);
    EXPECT_EQ(m.message[0], (ControlMessage{176, 81, 44}));  // low byte of 300

    fine.value = 8319;
    // Pitch bend uses the stored 8319 because it agrees with position 64: 8319 = 64 × 128 + 127,
    // so data1 is 127 and data2 is 64, on the stored status 225.
    m = PositionMessages(Def(225, 0), K::PitchBendFader, 64, fine);
    ASSERT_EQ(m.count, 1);
    EXPECT_EQ(m.message[0], (ControlMessage{225, 127, 64}));

    // A fine fader sends its MSB on controller 7 and its LSB on 7 + 32 = 39, both taken from the
    // same stored 8319.
    m = PositionMessages(Def(176, 7), K::FineFader, 64, fine);
    ASSERT_EQ(m.count, 2);
    EXPECT_EQ(m.message[0], (ControlMessage{176, 7, 64}));
    EXPECT_EQ(m.message[1], (ControlMessage{176, 39, 127}));

    // A reset sends zero on every message the kind uses: two for a fine fader, one for a standard
    // control.
    m = FaderResetMessages(Def(176, 7), K::FineFader);
    ASSERT_EQ(m.count, 2);
    EXPECT_EQ(m.message[0], (ControlMessage{176, 7, 0}));
    EXPECT_EQ(m.message[1], (ControlMessage{176, 39, 0}));
    m = FaderResetMessages(Def(176, 81), K::Standard);
    ASSERT_EQ(m.count, 1);
    EXPECT_EQ(m.message[0], (ControlMessage{176, 81, 0}));
}

// --- learning ------------------------------------------------------------------------

struct LearnCase {
    const char* name;
    std::vector<ControlMessage> sent;
    // The proposals expected for the button role and the fader role; byte1 is a status and byte2 a
    // data1, as the rows show.
    LearnProposal button, fader;
};

class KindLearningTest : public ::testing::TestWithParam<LearnCase> {};

TEST_P(KindLearningTest, ProposesFromWhatTheControlSent) {
    // A fresh learner is fed every message in order, and only the final proposals are checked, so
    // each row tests the state the whole sequence leaves.
    KindLearner learner;
    for (const ControlMessage& m : GetParam().sent) learner.Take(m.status, m.data1, m.data2);
    // Compares only the kind and the two bytes, the fields each row sets.
    const auto same = [](const LearnProposal& a, const LearnProposal& b) {
        return a.kind == b.kind && a.byte1 == b.byte1 && a.byte2 == b.byte2;
    };
    EXPECT_TRUE(same(learner.button(), GetParam().button))
        << KindName(learner.button().kind) << " " << learner.button().byte1 << "/"
        << learner.button().byte2;
    EXPECT_TRUE(same(learner.fader(), GetParam().fader))
        << KindName(learner.fader().kind) << " " << learner.fader().byte1 << "/"
        << learner.fader().byte2;
}

// The rows show the learner's rules. A note-on then a note-off of the same note proposes a note
// button on the note-on status, but a note-on with velocity 0 as its release stays standard. A
// note-off that carries a velocity proposes a velocity button. A different note starts over from
// the last message. Pitch bend proposes a fader with data1 0. Controller n followed by n + 32
// proposes a fine fader on n, while 39 after 8 does not. Otherwise both proposals are the last
// message, as standard.
INSTANTIATE_TEST_SUITE_P(Cases, KindLearningTest,
                         ::testing::Values(LearnCase{"ControlChangeButton",
                                                     {{176, 73, 127}, {176, 73, 0}},
                                                     {K::Standard, 176, 73},
                                                     {K::Standard, 176, 73}},
                                           LearnCase{"NoteOnThenNoteOff",
                                                     {{145, 60, 127}, {129, 60, 0}},
                                                     {K::NoteButton, 145, 60},
                                                     {K::Standard, 129, 60}},
                                           LearnCase{"NoteButtonStaysOnTheNextPress",
                                                     {{144, 60, 127}, {128, 60, 0}, {144, 60, 127}},
                                                     {K::NoteButton, 144, 60},
                                                     {K::Standard, 144, 60}},
                                           LearnCase{"NoteOnZeroReleaseStaysStandard",
                                                     {{144, 60, 127}, {144, 60, 0}},
                                                     {K::Standard, 144, 60},
                                                     {K::Standard, 144, 60}},
                                           LearnCase{"VelocityPad",
                                                     {{153, 36, 100}, {137, 36, 64}},
                                                     {K::VelocityButton, 153, 36},
                                                     {K::Standard, 137, 36}},
                                           LearnCase{"AnotherNoteStartsAfresh",
                                                     {{153, 36, 100}, {153, 37, 127}},
                                                     {K::Standard, 153, 37},
                                                     {K::Standard, 153, 37}},
                                           LearnCase{"PitchBend",
                                                     {{226, 93, 40}},
                                                     {K::Standard, 226, 93},
                                                     {K::PitchBendFader, 226, 0}},
                                           LearnCase{"FinePair",
                                                     {{176, 7, 64}, {176, 39, 5}},
                                                     {K::Standard, 176, 39},
                                                     {K::FineFader, 176, 7}},
                                           LearnCase{"FinePairStaysOnItsMsb",
                                                     {{176, 7, 64}, {176, 39, 5}, {176, 7, 65}},
                                                     {K::Standard, 176, 7},
                                                     {K::FineFader, 176, 7}},
                                           LearnCase{"LsbWithoutItsMsb",
                                                     {{176, 8, 64}, {176, 39, 5}},
                                                     {K::Standard, 176, 39},
                                                     {K::Standard, 176, 39}},
                                           LearnCase{"SevenBitFader",
                                                     {{176, 81, 10}, {176, 81, 11}},
                                                     {K::Standard, 176, 81},
                                                     {K::Standard, 176, 81}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessaro
