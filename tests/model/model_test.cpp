/*
 * Checks the show model and its helpers: a fresh Show's defaults and file image offsets, reset,
 * ShortString's bounded reads and writes, integer parsing and its error text, the page-one
 * override for buttons and faders, and how a device definition's counts become usable control
 * counts.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "model/core.h"
#include "model/errors.h"
#include "model/int_text.h"
#include "model/show.h"

namespace tessaro {
namespace {

TEST(Show, StartsEmptyWithBothThresholdsOneOnEveryFader) {
    Show show;
    for (int p = 1; p <= kPageCount; ++p) {
        EXPECT_TRUE(show.page(p).label.empty());
        for (int c = 1; c <= kControlCount; ++c) {
            EXPECT_TRUE(show.button(p, c).caption.empty());
            EXPECT_TRUE(show.button(p, c).press_action.kind.empty());
            EXPECT_EQ(show.fader(p, c).threshold_up, 1);
            EXPECT_EQ(show.fader(p, c).threshold_down, 1);
            EXPECT_EQ(show.fader(p, c).position, 0);
            EXPECT_EQ(show.fader(p, c).dmxpatch, 0);
        }
    }
}

// The image is a fixed 1466944 bytes. The caption's length byte and first character sit at 92472
// and 92473, and the last fader's dmxpatch fills the final four bytes low byte first, so 0x04
// comes before 0x01.
TEST(Show, FileImageOffsetsMatchTheRecords) {
    Show show;
    show.button(2, 3).caption.assign("Go");
    show.fader(16, 128).dmxpatch = 0x01020304;
    const auto bytes = show.bytes();
    EXPECT_EQ(bytes.size(), 1466944u);
    EXPECT_EQ(bytes[92472], 2);  // length byte of button 3's caption on page 2
    EXPECT_EQ(bytes[92473], 'G');
    EXPECT_EQ(bytes[1466940], 0x04);  // little-endian, the file's last four bytes
    EXPECT_EQ(bytes[1466943], 0x01);
}

TEST(Show, ResetClearsEditsAndRestoresThresholds) {
    Show show;
    show.fader(5, 9).threshold_up = 90;
    show.button(1, 1).glow = 1;
    show.reset();
    EXPECT_EQ(show.fader(5, 9).threshold_up, 1);
    EXPECT_EQ(show.button(1, 1).glow, 0);
}

TEST(ShortString, NeverReadsPastItsFieldWhenTheLengthByteLies) {
    struct {
        ShortString<20> field;
        char guard[4] = {'X', 'X', 'X', 'X'};
    } layout{};
    std::memset(layout.field.chars, 'a', 20);
    // The guard bytes sit right after the field, so a read that trusted the length of 200 would
    // run into them; view() stops at the 20-byte capacity instead.
    layout.field.length = 200;
    EXPECT_EQ(layout.field.view().size(), 20u);
    EXPECT_EQ(layout.field.str(), std::string(20, 'a'));
}

TEST(ShortString, AssignKeepsTheBytesPastTheNewLength) {
    ShortString<35> s{};
    s.assign("Long caption");
    // assign overwrites only as many characters as the new text has and sets the length, so the
    // old tail stays in chars.
    s.assign("Hi");
    EXPECT_EQ(s.str(), "Hi");
    EXPECT_EQ(std::string(s.chars, 12), "Hing caption");
}

TEST(ShortString, AssignCutsToTheLimitAndTheCapacity) {
    ShortString<35> s{};
    // The limit argument cuts the text to 30 here; without it the cut falls at the field's 35-byte
    // capacity.
    s.assign(std::string(40, 'c'), kEditorTextLimit);
    EXPECT_EQ(s.length, 30);
    s.assign(std::string(40, 'c'));
    EXPECT_EQ(s.length, 35);
}

struct IntCase {
    const char* text;
    std::optional<std::int32_t> value;
};

class ParseIntTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(ParseIntTest, ReadsSignedDecimal) {
    EXPECT_EQ(ParseInt(GetParam().text), GetParam().value) << GetParam().text;
}

// Leading zeros and either sign are accepted, and the int32 range is enforced at both ends. Empty
// text, a lone sign, and any other character before or after the digits, a space included, give
// nullopt.
INSTANTIATE_TEST_SUITE_P(Cases, ParseIntTest,
                         ::testing::Values(IntCase{"0012", 12}, IntCase{"-3", -3}, IntCase{"+7", 7},
                                           IntCase{"2147483647", 2147483647},
                                           IntCase{"-2147483648", INT32_MIN},
                                           IntCase{"2147483648", std::nullopt},
                                           IntCase{"99999999999999999999", std::nullopt},
                                           IntCase{"", std::nullopt}, IntCase{"-", std::nullopt},
                                           IntCase{"1a", std::nullopt}, IntCase{" 1", std::nullopt},
                                           IntCase{"$10", std::nullopt}));

TEST(StrToInt, FailsWithTheOperatorMessage) {
    try {
        StrToInt("12x");
        FAIL() << "no error";
    } catch (const ConversionError& e) {
        EXPECT_STREQ(e.what(), "'12x' is not a valid integer value");
    }
}

TEST(PageRule, OnlyPageOnesFlagRoutesToPageOne) {
    Core core;
    // ButtonPage and FaderPage answer the current page unless page 1's record for that control
    // number has ignorepage set; the flag on any other page is ignored.
    core.state.current_page = 7;
    EXPECT_EQ(core.ButtonPage(5), 7);
    core.show.button(3, 5).ignorepage = 1;  // not page 1: no effect
    EXPECT_EQ(core.ButtonPage(5), 7);
    core.show.button(1, 5).ignorepage = 1;
    EXPECT_EQ(core.ButtonPage(5), 1);
    EXPECT_EQ(core.ButtonPage(6), 7);
    core.show.fader(1, 2).ignorepage = 1;
    EXPECT_EQ(core.FaderPage(2), 1);
    EXPECT_EQ(core.FaderPage(3), 7);
}

// Counts of 0 or 1 define nothing, a count of 9 defines 8, and the result is capped at 128.
TEST(DeviceDef, CountsBelowTwoDefineNothingAndLargeCountsStopAt128) {
    TDeviceDef def{};
    EXPECT_EQ(def.definedButtons(), 0);
    def.buttons.count = 1;
    EXPECT_EQ(def.definedButtons(), 0);
    def.buttons.count = 9;
    EXPECT_EQ(def.definedButtons(), 8);
    def.faders.count = 5000;
    EXPECT_EQ(def.definedFaders(), 128);
}

}  // namespace
}  // namespace tessaro
