/*
 * Tests the patch wizard, which writes DMX channel numbers into the patch grid only; ApplyPatch is
 * what stores them in the show. Its six text fields hold a fader range, a page range, a start
 * channel and a maximum. BitBtn1Click numbers the cells page by page and fader by fader,
 * BitBtn4Click writes 0 into the ranges, and BitBtn3Click zeroes every cell. BitBtn1Click and
 * BitBtn4Click return false and record one message when a field they need is not an integer,
 * leaving the grid as it was.
 */
#include "dmx/patch_wizard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dmx/patch_grid.h"
#include "tests/support/core_fixture.h"

namespace tessaro {
namespace {

using testing::CoreFixture;

// Every page-and-fader cell is set to "-" after SetUp, so a cell the wizard writes stands out from
// one it skips. The wizard member is built before this body runs, over the same core.
struct WizardFixture : CoreFixture {
    explicit WizardFixture(int faders = 8) {
        DefineFaders(faders);
        SetUpPatchGrid(*core);  // every cell "0"
        for (int p = 1; p <= kPageCount; ++p)
            for (int f = 1; f <= faders; ++f) core->patch_grid.setCell(p, f, "-");
    }
    // Fields in order: first and last fader, first and last page, start channel, maximum channel.
    void Fields(const char* f1, const char* f2, const char* p1, const char* p2, const char* k,
                const char* m) {
        wizard.Edit1 = f1;
        wizard.Edit2 = f2;
        wizard.Edit3 = p1;
        wizard.Edit4 = p2;
        wizard.Edit5 = k;
        wizard.Edit6 = m;
    }
    // Cells of faders 1..n on page p joined by spaces.
    std::string Page(int p, int n = 8) const {
        std::string out;
        for (int f = 1; f <= n; ++f) out += (f > 1 ? " " : "") + core->patch_grid.cell(p, f);
        return out;
    }
    PatchWizard wizard{*core};
};

// FormShow sets only Edit2, to the defined fader count (5 here); Edit1 keeps what was typed.
TEST(PatchWizardTest, FormShowSetsTheEndFaderToTheDefinedFaders) {
    WizardFixture fx(5);
    fx.wizard.Edit1 = "3";
    fx.wizard.FormShow();
    EXPECT_EQ(fx.wizard.Edit2, "5");
    EXPECT_EQ(fx.wizard.Edit1, "3");
}

// With the fields FormShow leaves, 8 faders over 16 pages take channels 1 to 128, counting on from
// one page to the next: page 2 starts at 9 and page 16 at 121.
TEST(PatchWizardTest, InitialFieldsNumberPageByPage) {
    WizardFixture fx;
    fx.wizard.FormShow();
    ASSERT_TRUE(fx.wizard.BitBtn1Click());
    EXPECT_EQ(fx.Page(1), "1 2 3 4 5 6 7 8");
    EXPECT_EQ(fx.Page(2), "9 10 11 12 13 14 15 16");
    EXPECT_EQ(fx.Page(16), "121 122 123 124 125 126 127 128");
    EXPECT_EQ(fx.core->show.fader(1, 1).dmxpatch, 0) << "only the grid changes";
}

struct NumberCase {
    const char* name;
    const char* f1;
    const char* f2;
    const char* p1;
    const char* p2;
    const char* k;
    const char* m;
    std::vector<std::string> pages;  // pages 1, 2, 3 after the wizard
};

class WizardNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(WizardNumberTest, WritesTheExpectedCells) {
    const NumberCase& c = GetParam();
    WizardFixture fx;
    fx.Fields(c.f1, c.f2, c.p1, c.p2, c.k, c.m);
    ASSERT_TRUE(fx.wizard.BitBtn1Click());
    EXPECT_TRUE(fx.messages.errors.empty());
    EXPECT_EQ((std::vector<std::string>{fx.Page(1), fx.Page(2), fx.Page(3)}), c.pages);
}

// Traces. With maximum 105, page 1 faders 1-4 get 100..103, page 2 gets 104 and 105, and the count
// stops. Channel 512 ends the count even when the maximum is 9999. Faders 9 and 10 have no cells
// but still take channels 3 and 4, so page 2 starts at 5. A first fader above the last writes
// nothing. A start below 1 is limited to the grid, so page 1 fader 1 still gets channel 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, WizardNumberTest,
    ::testing::Values(NumberCase{"StopsAtTheMaximum",
                                 "1",
                                 "4",
                                 "1",
                                 "2",
                                 "100",
                                 "105",
                                 {"100 101 102 103 - - - -", "104 105 - - - - - -",
                                  "- - - - - - - -"}},
                      NumberCase{"StopsAfter512",
                                 "1",
                                 "8",
                                 "1",
                                 "1",
                                 "510",
                                 "512",
                                 {"510 511 512 - - - - -", "- - - - - - - -", "- - - - - - - -"}},
                      NumberCase{"MaximumAbove512StopsAt512",
                                 "6",
                                 "8",
                                 "1",
                                 "2",
                                 "511",
                                 "9999",
                                 {"- - - - - 511 512 -", "- - - - - - - -", "- - - - - - - -"}},
                      NumberCase{"StartAboveTheMaximumWritesNothing",
                                 "1",
                                 "8",
                                 "1",
                                 "3",
                                 "20",
                                 "19",
                                 {"- - - - - - - -", "- - - - - - - -", "- - - - - - - -"}},
                      NumberCase{"FadersBeyondTheGridUseUpChannels",
                                 "7",
                                 "10",
                                 "1",
                                 "2",
                                 "1",
                                 "512",
                                 {"- - - - - - 1 2", "- - - - - - 5 6", "- - - - - - - -"}},
                      NumberCase{"EmptyRangeWritesNothing",
                                 "5",
                                 "4",
                                 "1",
                                 "3",
                                 "1",
                                 "512",
                                 {"- - - - - - - -", "- - - - - - - -", "- - - - - - - -"}},
                      NumberCase{"StartBelowOneIsLimitedToTheGrid",
                                 "-2",
                                 "2",
                                 "0",
                                 "2",
                                 "1",
                                 "512",
                                 {"1 2 - - - - - -", "3 4 - - - - - -", "- - - - - - - -"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Pages 17 and 18 do not write over page 16, which keeps 1 and 2 as if the range ended there.
TEST(PatchWizardTest, PagesBeyond16LeaveTheRealCellsOfPage16) {
    WizardFixture fx;
    fx.Fields("1", "2", "16", "18", "1", "512");
    ASSERT_TRUE(fx.wizard.BitBtn1Click());
    EXPECT_EQ(fx.Page(16), "1 2 - - - - - -");
}

// On page 1, faders 9 onward have no cells but use up channels 9 to 512, so the count ends without
// reaching page 2. Clearing the same huge range still reaches every real cell of page 16.
TEST(PatchWizardTest, AHugeRangeEndsOnceTheChannelsAreUsedUp) {
    WizardFixture fx;
    fx.Fields("1", "2147483647", "1", "2147483647", "1", "512");
    ASSERT_TRUE(fx.wizard.BitBtn1Click());
    EXPECT_EQ(fx.Page(1), "1 2 3 4 5 6 7 8");
    EXPECT_TRUE(fx.wizard.BitBtn4Click());
    EXPECT_EQ(fx.Page(16), "0 0 0 0 0 0 0 0");
}

// "1O", with a letter O, in any of the six fields is refused with one message. BitBtn1Click
// returns false and no cell changes.
TEST(PatchWizardTest, ANonIntegerFieldWritesNothingAndKeepsTheWizardOpen) {
    for (int field = 0; field < 6; ++field) {
        WizardFixture fx;
        fx.Fields("1", "8", "1", "16", "1", "512");
        std::string* edits[] = {&fx.wizard.Edit1, &fx.wizard.Edit2, &fx.wizard.Edit3,
                                &fx.wizard.Edit4, &fx.wizard.Edit5, &fx.wizard.Edit6};
        *edits[field] = "1O";
        EXPECT_FALSE(fx.wizard.BitBtn1Click()) << field;
        EXPECT_EQ(fx.messages.errors,
                  (std::vector<std::string>{"'1O' is not a valid integer value"}));
        EXPECT_EQ(fx.Page(1), "- - - - - - - -") << field;
    }
}

// Clearing ignores the channel fields, so x and y raise no error. Only faders 2-3 of pages 2-3
// become 0, and the headers stay. An empty last page is refused like any other non-integer.
TEST(PatchWizardTest, ClearSelWritesZeroIntoTheRangeAndIgnoresTheDmxFields) {
    WizardFixture fx;
    fx.Fields("2", "3", "2", "3", "x", "y");
    ASSERT_TRUE(fx.wizard.BitBtn4Click());
    EXPECT_EQ(fx.Page(1), "- - - - - - - -");
    EXPECT_EQ(fx.Page(2), "- 0 0 - - - - -");
    EXPECT_EQ(fx.Page(3), "- 0 0 - - - - -");
    EXPECT_EQ(fx.core->patch_grid.cell(0, 2), "F: 2");

    fx.wizard.Edit4 = "";
    EXPECT_FALSE(fx.wizard.BitBtn4Click());
    EXPECT_EQ(fx.messages.errors, (std::vector<std::string>{"'' is not a valid integer value"}));
}

// Faders 4 and 5 carry patches 40 + p and 50 + p but have no rows with 3 faders defined. Zeroing
// every cell and applying therefore unpatches faders 1 to 3 only.
TEST(PatchWizardTest, ClearAllThenApplyUnpatchesTheDefinedFadersOnly) {
    WizardFixture fx(3);
    for (int p = 1; p <= kPageCount; ++p)
        for (int f = 1; f <= 5; ++f) fx.core->show.fader(p, f).dmxpatch = 10 * f + p;
    ASSERT_TRUE(fx.wizard.BitBtn3Click());
    ApplyPatch(*fx.core);
    for (int p = 1; p <= kPageCount; ++p) {
        for (int f = 1; f <= 3; ++f)
            EXPECT_EQ(fx.core->show.fader(p, f).dmxpatch, 0) << p << "/" << f;
        EXPECT_EQ(fx.core->show.fader(p, 4).dmxpatch, 40 + p);
        EXPECT_EQ(fx.core->show.fader(p, 5).dmxpatch, 50 + p);
    }
}

}  // namespace
}  // namespace tessaro
