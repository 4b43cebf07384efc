/*
 * Drives DeviceEditor through its add, clear, edit, move and OK handlers and checks both its grids
 * and the core's device definition. Button1Click adds a button row and Button3Click a fader row,
 * each taken from the learn fields in core->learn, which then step their second byte. Button2Click
 * empties the button list. BitBtn1Click (OK) writes the grid rows into core->device. EditorFixture
 * feeds messages through HandleMidiEvent, both to fill the learn fields and to press defined
 * buttons, whose reaction shows up in lbl_midi_translation.
 */
#include "device/device_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dispatch/midiunit.h"
#include "tests/support/core_fixture.h"

namespace tessaro {
namespace {

using testing::CoreFixture;

struct EditorFixture : CoreFixture {
    // Members are initialized before the constructor body runs, so the editor is built before
    // selected_button is set to 99.
    EditorFixture() { core->state.selected_button = 99; }
    DeviceEditor editor{*core};

    std::vector<std::string> Row(const TextGrid& grid, int r) const {
        return {grid.cell(0, r), grid.cell(1, r), grid.cell(2, r)};
    }
    // A press always sends status 176 with data2 127, and data1 is cast to one byte, so a value
    // above 255 wraps.
    void Press(int data1) { HandleMidiEvent(*core, 176, static_cast<std::uint8_t>(data1), 127); }
    // Buttons that reacted, as their lbl_midi_translation texts.
    std::string Translation() const { return core->status.lbl_midi_translation; }
};

TEST(DeviceEditorTest, StartsWithHeadersOneEmptyRowAndNextIdOne) {
    EditorFixture fx;
    for (const TextGrid* grid : {&fx.editor.StringGrid1, &fx.editor.StringGrid2}) {
        EXPECT_EQ(grid->rowCount(), 2);
        EXPECT_EQ(fx.Row(*grid, 0), (std::vector<std::string>{"ID", "Byte 1", "Byte 2"}));
        EXPECT_EQ(fx.Row(*grid, 1), (std::vector<std::string>{"", "", ""}));
    }
    // Button and fader IDs both start at 1.
    EXPECT_EQ(fx.editor.next_button_id, 1);
    EXPECT_EQ(fx.editor.lbl_add_fader_id, "1");
    EXPECT_EQ(fx.core->device.buttons.count, 0);
}

TEST(DeviceEditorTest, ThreeAddButtonPressesNumberTheDataByte) {
    EditorFixture fx;
    for (int i = 0; i < 3; ++i) fx.editor.Button1Click();
    const TextGrid& grid = fx.editor.StringGrid1;
    ASSERT_EQ(grid.rowCount(), 4);
    // Rows start at 176/73, the default learn fields. Each add raises the second byte by one,
    // leaving 76 for the next add.
    EXPECT_EQ(fx.Row(grid, 1), (std::vector<std::string>{"1", "176", "73"}));
    EXPECT_EQ(fx.Row(grid, 2), (std::vector<std::string>{"2", "176", "74"}));
    EXPECT_EQ(fx.Row(grid, 3), (std::vector<std::string>{"3", "176", "75"}));
    EXPECT_EQ(fx.editor.lbl_add_button_id, "4");
    EXPECT_EQ(fx.core->learn.txt_add_btn_byte2, "76");
    EXPECT_EQ(fx.core->learn.txt_add_btn_byte1, "176");
    EXPECT_EQ(fx.core->device.buttons.count, 0) << "nothing applied before OK";

    // buttons.count ends one above the number of entries. Three rows give 4, and the untouched
    // fader list, with its one empty row, gives 1.
    ASSERT_TRUE(fx.editor.BitBtn1Click());
    EXPECT_EQ(fx.core->device.buttons.count, 4);
    EXPECT_EQ(fx.core->device.button(3).status, 176);
    EXPECT_EQ(fx.core->device.button(3).data1, 75);
    EXPECT_EQ(fx.core->device.faders.count, 1);
    fx.Press(74);
    // IDs are 1-based: data1 74 is the second entry, Button (2).
    EXPECT_EQ(fx.Translation(), "Button (2) = 127");
}

TEST(DeviceEditorTest, AutoIncreaseOffKeepsTheFieldAndFaderAddUsesItsOwnFields) {
    EditorFixture fx;
    // With auto increase off, the fader byte stays at 81 for both adds while the ID still
    // advances.
    fx.core->learn.checkbox_fader_auto = false;
    fx.editor.Button3Click();
    fx.editor.Button3Click();
    EXPECT_EQ(fx.Row(fx.editor.StringGrid2, 2), (std::vector<std::string>{"2", "176", "81"}));
    EXPECT_EQ(fx.core->learn.txt_add_fader_byte2, "81");
    EXPECT_EQ(fx.editor.next_fader_id, 3);
    EXPECT_EQ(fx.editor.StringGrid1.rowCount(), 2) << "the button grid is not touched";
}

TEST(DeviceEditorTest, AutoIncreaseHasNoUpperBound) {
    EditorFixture fx;
    fx.core->learn.txt_add_btn_byte2 = "127";
    fx.editor.Button1Click();
    // There is no cap at 127: the field simply goes to 128.
    EXPECT_EQ(fx.core->learn.txt_add_btn_byte2, "128");
}

TEST(DeviceEditorTest, AutoIncreaseOnTextAddsTheEntryAndReportsTheField) {
    EditorFixture fx;
    fx.core->learn.txt_add_btn_byte2 = "x7";
    // A non-number still becomes a row and advances the ID. Only the increment fails, leaving the
    // field as typed and raising one error.
    fx.editor.Button1Click();
    EXPECT_EQ(fx.editor.StringGrid1.cell(2, 1), "x7");
    EXPECT_EQ(fx.editor.next_button_id, 2);
    EXPECT_EQ(fx.core->learn.txt_add_btn_byte2, "x7");
    EXPECT_EQ(fx.messages.errors, (std::vector<std::string>{"'x7' is not a valid integer value"}));
}

TEST(DeviceEditorTest, A129thAddChangesNothingAndSaysTheListIsFull) {
    EditorFixture fx;
    // 128 adds fill the list without any message.
    for (int i = 0; i < 128; ++i) fx.editor.Button1Click();
    EXPECT_TRUE(fx.messages.infos.empty());
    const std::string field = fx.core->learn.txt_add_btn_byte2;
    // The 129th add is refused: no row and no ID change, the field kept, and one info naming the
    // limit 128.
    fx.editor.Button1Click();
    EXPECT_EQ(fx.editor.next_button_id, 129);
    EXPECT_EQ(fx.editor.StringGrid1.rowCount(), 129);
    EXPECT_EQ(fx.core->learn.txt_add_btn_byte2, field);
    ASSERT_EQ(fx.messages.infos.size(), 1u);
    EXPECT_NE(fx.messages.infos[0].find("128"), std::string::npos);
    ASSERT_TRUE(fx.editor.BitBtn1Click());
    EXPECT_EQ(fx.core->device.buttons.count, 129);
    // The 128th entry's byte is 73 raised 127 times, which is 200, and 128 entries give a count of
    // 129.
    EXPECT_EQ(fx.core->device.button(128).data1, 73 + 127);
}

TEST(DeviceEditorTest, OkWithAnEmptyListDefinesNothingAndKeepsTheSlots) {
    EditorFixture fx;
    // DefineButtons(2) puts 73 and 74 in the first two slots. Clearing and then pressing OK sets
    // the count to 1, which defines no button, though the slots keep their bytes.
    fx.DefineButtons(2);
    fx.editor.Button2Click();
    ASSERT_TRUE(fx.editor.BitBtn1Click());
    EXPECT_EQ(fx.core->device.buttons.count, 1);
    EXPECT_EQ(fx.core->device.button(1).data1, 73) << "slots beyond the count keep their contents";
    EXPECT_EQ(fx.core->device.button(2).data1, 74);
    fx.Press(73);
    EXPECT_EQ(fx.Translation(), "") << "no button is defined";
}

TEST(DeviceEditorTest, ClearListLeavesOneEmptyRowAndTheLiveDefinition) {
    EditorFixture fx;
    fx.editor.Button1Click();
    fx.editor.Button1Click();
    ASSERT_TRUE(fx.editor.BitBtn1Click());
    fx.editor.Button2Click();
    EXPECT_EQ(fx.editor.StringGrid1.rowCount(), 2);
    EXPECT_EQ(fx.Row(fx.editor.StringGrid1, 1), (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(fx.editor.lbl_add_button_id, "1");
    // Clearing touches only the grid; the applied definition keeps its count of 3 until the next
    // OK.
    EXPECT_EQ(fx.core->device.buttons.count, 3);
}

TEST(DeviceEditorTest, ACellTyped300IsStoredAndNeverMatches) {
    EditorFixture fx;
    fx.editor.Button1Click();
    // Column 2 of row 1 is the second byte.
    fx.editor.EditCell(DeviceGrid::Buttons, 2, 1, "300");
    ASSERT_TRUE(fx.editor.BitBtn1Click());
    EXPECT_EQ(fx.core->device.button(1).data1, 300);
    // 300 is stored as typed. As one byte it would be 44, so a press of 44 is tried along with 73
    // and 127, and none of them matches.
    for (int data1 : {300 - 256, 73, 127}) fx.Press(data1);
    EXPECT_EQ(fx.Translation(), "");
}

TEST(DeviceEditorTest, ReorderedRowsTakeTheirIdsFromTheirPosition) {
    EditorFixture fx;
    for (int i = 0; i < 3; ++i) fx.editor.Button1Click();
    fx.editor.MoveRow(DeviceGrid::Buttons, 3, 1);  // 75 first, then 73, 74
    EXPECT_EQ(fx.editor.StringGrid1.cell(0, 1), "3") << "the ID cell is only a label";
    // OK numbers the entries by row position, whatever the ID cell says.
    ASSERT_TRUE(fx.editor.BitBtn1Click());
    EXPECT_EQ(fx.core->device.button(1).data1, 75);
    EXPECT_EQ(fx.core->device.button(2).data1, 73);
    EXPECT_EQ(fx.core->device.button(3).data1, 74);
    fx.Press(75);
    EXPECT_EQ(fx.Translation(), "Button (1) = 127");
}

TEST(DeviceEditorTest, TheIdColumnAndHeaderAreNotEditable) {
    EditorFixture fx;
    fx.editor.Button1Click();
    // Edits to the ID column or the header row, and a move of the header row, are all ignored.
    fx.editor.EditCell(DeviceGrid::Buttons, 0, 1, "9");
    fx.editor.EditCell(DeviceGrid::Buttons, 1, 0, "x");
    fx.editor.MoveRow(DeviceGrid::Buttons, 0, 1);
    EXPECT_EQ(fx.editor.StringGrid1.cell(0, 1), "1");
    EXPECT_EQ(fx.editor.StringGrid1.cell(1, 0), "Byte 1");
}

TEST(DeviceEditorTest, ANonIntegerCellStopsTheApplyWithTheEarlierEntriesInEffect) {
    EditorFixture fx;
    // The earlier definition has status 144 and bytes 10, 11 and 12.
    fx.DefineButtons(3, 144, 10);  // what was in effect before
    for (int i = 0; i < 3; ++i) fx.editor.Button1Click();
    fx.editor.Button3Click();
    fx.editor.EditCell(DeviceGrid::Buttons, 1, 2, "17x");
    // OK stops at the bad cell, row 2's first byte, and returns false. The count is already 4 and
    // row 1 is applied, but rows from 2 on keep their old values and the fader list is never
    // reached.
    EXPECT_FALSE(fx.editor.BitBtn1Click());
    EXPECT_EQ(fx.messages.errors, (std::vector<std::string>{"'17x' is not a valid integer value"}));
    EXPECT_EQ(fx.core->device.buttons.count, 4);
    EXPECT_EQ(fx.core->device.button(1).data1, 73);    // before the cell: applied
    EXPECT_EQ(fx.core->device.button(2).status, 144);  // the bad cell and after: as before
    EXPECT_EQ(fx.core->device.button(3).data1, 12);
    EXPECT_EQ(fx.core->device.faders.count, 0) << "the faders come after the buttons";
}

TEST(DeviceEditorTest, ApplyClearsTheLengthByteOfTheReservedTextOnly) {
    EditorFixture fx;
    // reserved[0] holds a length byte and reserved[1] text; OK zeroes only the first.
    fx.core->device.button(1).reserved[0] = 5;
    fx.core->device.button(1).reserved[1] = 'q';
    fx.editor.Button1Click();
    ASSERT_TRUE(fx.editor.BitBtn1Click());
    EXPECT_EQ(fx.core->device.button(1).reserved[0], 0);
    EXPECT_EQ(fx.core->device.button(1).reserved[1], 'q');
}

// Holds the learn checkbox settings and the four learn fields expected after one 144/60/100
// message.
struct LearnCase {
    const char* name;
    bool button_learn, fader_learn;
    const char* btn1;
    const char* btn2;
    const char* fader1;
    const char* fader2;
};

class LearnTest : public ::testing::TestWithParam<LearnCase> {};

TEST_P(LearnTest, ReceivedMessagesFillTheTickedGroups) {
    const LearnCase& c = GetParam();
    EditorFixture fx;
    fx.core->learn.checkbox_button_learn = c.button_learn;
    fx.core->learn.checkbox_fader_learn = c.fader_learn;
    fx.core->learn.txt_add_btn_byte2 = "typed";
    fx.core->learn.txt_add_fader_byte2 = "typed";
    // Ticked groups take 144 and 60; unticked ones keep the default 176 and the typed second byte.
    HandleMidiEvent(*fx.core, 144, 60, 100);
    EXPECT_EQ(fx.core->learn.txt_add_btn_byte1, c.btn1);
    EXPECT_EQ(fx.core->learn.txt_add_btn_byte2, c.btn2);
    EXPECT_EQ(fx.core->learn.txt_add_fader_byte1, c.fader1);
    EXPECT_EQ(fx.core->learn.txt_add_fader_byte2, c.fader2);
    // Learning only fills the fields; an Add then takes them.
    EXPECT_EQ(fx.editor.StringGrid1.cell(1, 1), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LearnTest,
    ::testing::Values(LearnCase{"Both", true, true, "144", "60", "144", "60"},
                      LearnCase{"ButtonsOnly", true, false, "144", "60", "176", "typed"},
                      LearnCase{"FadersOnly", false, true, "176", "typed", "144", "60"},
                      LearnCase{"Neither", false, false, "176", "typed", "176", "typed"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeviceEditorTest, LearntFieldsGoIntoTheNextAdd) {
    EditorFixture fx;
    // Button learning is on by default, so the message fills the add fields. The next add uses
    // them and then steps the byte to 61.
    HandleMidiEvent(*fx.core, 144, 60, 100);
    fx.editor.Button1Click();
    EXPECT_EQ(fx.Row(fx.editor.StringGrid1, 1), (std::vector<std::string>{"1", "144", "60"}));
    EXPECT_EQ(fx.core->learn.txt_add_btn_byte2, "61");
}

}  // namespace
}  // namespace tessaro
