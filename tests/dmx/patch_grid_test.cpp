/*
 * Tests the patch grid, a text table in which column p is page p and row f is fader f, with row 0
 * and column 0 holding "P: n" and "F: n" headers. SetUpPatchGrid and FollowDeviceDefinition fill
 * one row per defined fader from the show's dmxpatch values. ApplyPatch parses the cells back page
 * by page, fader by fader, and stops at the first cell that is not an integer in 0..512.
 * StepFaderPatch changes the selected fader's patch on the page the page rule picks and redraws
 * the whole grid. No grid operation moves a DMX level; levels follow the next fader move.
 */
#include "dmx/patch_grid.h"

#include <gtest/gtest.h>

#include <string>

#include "dispatch/commands.h"
#include "dispatch/midiunit.h"
#include "model/errors.h"
#include "tests/support/core_fixture.h"

namespace tessaro {
namespace {

using testing::CoreFixture;

// Three faders answer to 176/81..83, with fader 2 selected. Page 2 fader 4 gets a patch but no
// row, so grid operations must leave its 44 alone.
struct PatchFixture : CoreFixture {
    PatchFixture() {
        DefineFaders(3, 176, 81);
        core->state.selected_fader = 2;
        core->show.fader(1, 1).dmxpatch = 5;
        core->show.fader(16, 3).dmxpatch = 512;
        core->show.fader(2, 4).dmxpatch = 44;  // not a defined fader
        SetUpPatchGrid(*core);
    }
    const std::string& Cell(int p, int f) const { return core->patch_grid.cell(p, f); }
    // Fader n answers to data byte 80 + n.
    void Move(int fader, int value) {
        HandleMidiEvent(*core, 176, static_cast<std::uint8_t>(80 + fader),
                        static_cast<std::uint8_t>(value));
    }
};

// Before SetUp the grid has 16 page columns plus the header column, and 10 empty rows.
TEST(PatchGridTest, StartsWith17ColumnsAnd10RowsWithoutHeaders) {
    CoreFixture fx;
    EXPECT_EQ(fx.core->patch_grid.colCount(), 17);
    EXPECT_EQ(fx.core->patch_grid.rowCount(), 10);
    EXPECT_EQ(fx.core->patch_grid.cell(1, 0), "");
}

// DefineFaders(3) gives 4 rows: the header row plus faders 1 to 3. Unpatched cells read "0".
TEST(PatchGridTest, SetUpGivesOneRowPerDefinedFaderWithHeadersAndValues) {
    PatchFixture fx;
    const TextGrid& grid = fx.core->patch_grid;
    EXPECT_EQ(grid.rowCount(), 4);
    EXPECT_EQ(grid.cell(1, 0), "P: 1");
    EXPECT_EQ(grid.cell(16, 0), "P: 16");
    EXPECT_EQ(grid.cell(0, 1), "F: 1");
    EXPECT_EQ(grid.cell(0, 3), "F: 3");
    EXPECT_EQ(fx.Cell(1, 1), "5");
    EXPECT_EQ(fx.Cell(16, 3), "512");
    EXPECT_EQ(fx.Cell(7, 2), "0");
}

// With no defined faders only row 0 remains, still carrying the page headers.
TEST(PatchGridTest, SetUpWithNoFadersKeepsOnlyTheHeaderRow) {
    CoreFixture fx;
    SetUpPatchGrid(*fx.core);
    EXPECT_EQ(fx.core->patch_grid.rowCount(), 1);
    EXPECT_EQ(fx.core->patch_grid.cell(3, 0), "P: 3");
}

// Every cell of rows 1 to 3 is written back, unchanged ones included. Page 2 fader 4 has no row
// and keeps 44.
TEST(PatchGridTest, ApplyStoresEveryCellOfTheDefinedFaders) {
    PatchFixture fx;
    fx.core->patch_grid.setCell(3, 2, "20");
    fx.core->patch_grid.setCell(1, 1, "0");
    ApplyPatch(*fx.core);
    EXPECT_EQ(fx.core->show.fader(3, 2).dmxpatch, 20);
    EXPECT_EQ(fx.core->show.fader(1, 1).dmxpatch, 0);
    EXPECT_EQ(fx.core->show.fader(16, 3).dmxpatch, 512);
    EXPECT_EQ(fx.core->show.fader(2, 4).dmxpatch, 44);
}

// Apply finishes page 1 before page 2, so page 1 fader 3 is stored. The cell at page 2 fader 2
// stops it before page 2 fader 3 and page 3, and the message quotes the cell's text.
TEST(PatchGridTest, ABadCellStopsTheApplyWithTheEarlierCellsApplied) {
    PatchFixture fx;
    fx.core->patch_grid.setCell(1, 3, "7");   // page 1: before the bad cell
    fx.core->patch_grid.setCell(2, 2, "x1");  // page 2, fader 2
    fx.core->patch_grid.setCell(2, 3, "9");   // after it
    fx.core->patch_grid.setCell(3, 1, "9");
    try {
        ApplyPatch(*fx.core);
        FAIL() << "no error";
    } catch (const ConversionError& e) {
        EXPECT_STREQ(e.what(), "'x1' is not a valid integer value");
    }
    EXPECT_EQ(fx.core->show.fader(1, 3).dmxpatch, 7);
    EXPECT_EQ(fx.core->show.fader(2, 3).dmxpatch, 0);
    EXPECT_EQ(fx.core->show.fader(3, 1).dmxpatch, 0);
}

TEST(PatchGridTest, AnEmptyCellIsNotAnInteger) {
    PatchFixture fx;
    fx.core->patch_grid.setCell(1, 2, "");
    EXPECT_THROW(ApplyPatch(*fx.core), ConversionError);
}

// Both 513 and -1 parse as integers but fall outside 0..512. The message names the page, the
// fader, the text and the range. Page 1's earlier cell is applied and the refused one is not.
TEST(PatchGridTest, AnOutOfRangeCellIsRefusedNamingTheCellAndTheRange) {
    for (const char* text : {"513", "-1"}) {
        PatchFixture fx;
        fx.core->patch_grid.setCell(1, 2, "6");
        fx.core->patch_grid.setCell(4, 3, text);
        try {
            ApplyPatch(*fx.core);
            FAIL() << text;
        } catch (const TessaroError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("Page 4, fader 3"), std::string::npos) << message;
            EXPECT_NE(message.find(text), std::string::npos) << message;
            EXPECT_NE(message.find("0..512"), std::string::npos) << message;
        }
        EXPECT_EQ(fx.core->show.fader(1, 2).dmxpatch, 6);
        EXPECT_EQ(fx.core->show.fader(4, 3).dmxpatch, 0);
    }
}

// A patch above 512 put straight into the show, not through the grid, is kept but drives none of
// channels 1 to kDmxChannels.
TEST(PatchGridTest, AnOutOfRangePatchFromAShowDrivesNoChannel) {
    PatchFixture fx;
    fx.core->show.fader(1, 2).dmxpatch = 513;
    fx.Move(2, 100);
    for (int channel = 1; channel <= kDmxChannels; ++channel) {
        ASSERT_EQ(fx.core->state.dmxLevel(channel), 0) << channel;
    }
    EXPECT_EQ(fx.core->show.fader(1, 2).dmxpatch, 513) << "the value is kept";
}

// Level 100 is 2 x 50 on channel 3. Apply changes only the patch: channel 3 keeps 100, and channel
// 4 gets 2 x 60 = 120 only on the next move.
TEST(PatchGridTest, ChangingAPatchLeavesTheOldChannelsLevel) {
    PatchFixture fx;
    fx.core->show.fader(1, 2).dmxpatch = 3;
    fx.Move(2, 50);
    ASSERT_EQ(fx.core->state.dmxLevel(3), 100);
    SetUpPatchGrid(*fx.core);
    fx.core->patch_grid.setCell(1, 2, "4");
    ApplyPatch(*fx.core);
    EXPECT_EQ(fx.core->state.dmxLevel(3), 100);
    EXPECT_EQ(fx.core->state.dmxLevel(4), 0) << "no level moves on apply";
    fx.Move(2, 60);
    EXPECT_EQ(fx.core->state.dmxLevel(3), 100);
    EXPECT_EQ(fx.core->state.dmxLevel(4), 120);
}

// Faders defined after the last show load get their rows at once, and "Apply Patch"
// goes through them; rows that stay keep what was typed.
TEST(PatchGridTest, TheGridFollowsANewDeviceDefinition) {
    PatchFixture fx;
    fx.core->patch_grid.setCell(2, 1, "77");  // typed, not applied yet
    fx.core->show.fader(1, 5).dmxpatch = 9;
    // Growing to 5 faders adds rows 4 and 5 from the show's values, page 1 fader 5 reading 9.
    // Existing rows keep their text, so the unapplied 77 stays and the next Apply stores it.
    fx.DefineFaders(5);
    FollowDeviceDefinition(*fx.core);
    const TextGrid& grid = fx.core->patch_grid;
    ASSERT_EQ(grid.rowCount(), 6);
    EXPECT_EQ(grid.cell(0, 5), "F: 5");
    EXPECT_EQ(fx.Cell(1, 5), "9");
    EXPECT_EQ(fx.Cell(16, 4), "0");
    EXPECT_EQ(fx.Cell(2, 1), "77");
    EXPECT_EQ(fx.Cell(16, 3), "512");

    fx.core->patch_grid.setCell(3, 5, "40");
    ApplyPatch(*fx.core);
    EXPECT_EQ(fx.core->show.fader(3, 5).dmxpatch, 40);
    EXPECT_EQ(fx.core->show.fader(2, 1).dmxpatch, 77);

    // Going back to 2 faders cuts the grid to 3 rows and PatchFaderCount to 2.
    fx.DefineFaders(2);
    FollowDeviceDefinition(*fx.core);
    EXPECT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(PatchFaderCount(*fx.core), 2);
}

// Before any show load the grid has no headers; a definition gives it its rows.
TEST(PatchGridTest, ADefinitionBeforeAnyShowGivesHeadersAndValues) {
    // A 9-fader definition on an empty grid gives 10 rows, both headers, and every value from the
    // show, unpatched ones as "0".
    CoreFixture fx;
    fx.core->show.fader(4, 9).dmxpatch = 33;
    fx.DefineFaders(9);
    FollowDeviceDefinition(*fx.core);
    EXPECT_EQ(fx.core->patch_grid.rowCount(), 10);
    EXPECT_EQ(fx.core->patch_grid.cell(0, 9), "F: 9");
    EXPECT_EQ(fx.core->patch_grid.cell(4, 0), "P: 4");
    EXPECT_EQ(fx.core->patch_grid.cell(4, 9), "33");
    EXPECT_EQ(fx.core->patch_grid.cell(1, 1), "0");
}

struct StepCase {
    const char* name;
    int start;
    int delta;
    int expected;
};

class PatchStepTest : public ::testing::TestWithParam<StepCase> {};

// Page 3 is current and fader 2 selected, so page 3 fader 2 is stepped. The typed text at page 1
// fader 1 becomes "5" again because the step redraws every cell from the show.
TEST_P(PatchStepTest, StepsWithinZeroTo512AndRefreshesTheGrid) {
    PatchFixture fx;
    fx.core->state.current_page = 3;
    fx.core->show.fader(3, 2).dmxpatch = GetParam().start;
    fx.core->patch_grid.setCell(1, 1, "typed");  // a refresh rewrites every value
    StepFaderPatch(*fx.core, GetParam().delta);
    EXPECT_EQ(fx.core->show.fader(3, 2).dmxpatch, GetParam().expected);
    EXPECT_EQ(fx.core->fader_editor.lbl_fader_dmxpatch, GetParam().expected);
    EXPECT_EQ(fx.Cell(3, 2), std::to_string(GetParam().expected));
    EXPECT_EQ(fx.Cell(1, 1), "5");
    EXPECT_EQ(fx.core->patch_grid.rowCount(), 4);
}

// The step is clamped: 512 + 1 stays 512 and 0 - 1 stays 0.
INSTANTIATE_TEST_SUITE_P(Cases, PatchStepTest,
                         ::testing::Values(StepCase{"Up", 7, +1, 8}, StepCase{"Down", 7, -1, 6},
                                           StepCase{"UpAt512", 512, +1, 512},
                                           StepCase{"DownAt0", 0, -1, 0},
                                           StepCase{"UpFrom0", 0, +1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// With ignorepage on page 1's record, the stepper raises page 1 fader 2 from 0 to 1 even though
// page 5 is current.
TEST(PatchGridTest, TheStepperFollowsThePageRule) {
    PatchFixture fx;
    fx.core->state.current_page = 5;
    fx.core->show.fader(1, 2).ignorepage = 1;
    StepFaderPatch(*fx.core, +1);
    EXPECT_EQ(fx.core->show.fader(1, 2).dmxpatch, 1);
    EXPECT_EQ(fx.core->show.fader(5, 2).dmxpatch, 0);
}

}  // namespace
}  // namespace tessaro
