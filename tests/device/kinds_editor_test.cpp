// The device editor's kind, light and name columns: add, apply, save, load, import.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "device/device_editor.h"
#include "device/device_file.h"
#include "dispatch/midiunit.h"
#include "model/control_kind.h"
#include "tests/device/temp_dir.h"
#include "tests/support/core_fixture.h"

namespace tessaro {
namespace {

using testing::CoreFixture;
using testing::TempDir;

struct KindsEditorFixture : CoreFixture {
    KindsEditorFixture() { core->state.selected_button = 99; }
    DeviceEditor editor{*core};
    TempDir dir;
    // Passes one MIDI message to the dispatcher as if it came from the surface; learning the add
    // fields happens there.
    void Receive(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
        HandleMidiEvent(*core, status, data1, data2);
    }
};

// Name is column 6 in the button grid but column 4 in the fader grid.
TEST(DeviceEditorKinds, GridsShowKindLightsAndNameColumns) {
    KindsEditorFixture fx;
    const TextGrid& buttons = fx.editor.StringGrid1;
    const TextGrid& faders = fx.editor.StringGrid2;
    EXPECT_EQ(buttons.cell(kKindColumn, 0), "Kind");
    EXPECT_EQ(buttons.cell(kLitColumn, 0), "Lit");
    EXPECT_EQ(buttons.cell(kUnlitColumn, 0), "Unlit");
    EXPECT_EQ(buttons.cell(6, 0), "Name");
    EXPECT_EQ(faders.cell(kKindColumn, 0), "Kind");
    EXPECT_EQ(faders.cell(4, 0), "Name");
}

TEST(DeviceEditorKinds, LearningProposesTheKindAndAddTakesIt) {
    KindsEditorFixture fx;
    // Note on and note off on MIDI channel 2, then pitch bend on channel 3: the button proposal
    // follows the last message and reads Standard, while the fader proposal becomes a pitch-bend
    // fader with second byte 0.
    fx.Receive(145, 60, 127);
    fx.Receive(129, 60, 0);
    fx.Receive(226, 11, 70);
    EXPECT_EQ(fx.core->learn.add_btn_kind, ControlKind::Standard) << "the last message";
    EXPECT_EQ(fx.core->learn.add_fader_kind, ControlKind::PitchBendFader);
    EXPECT_EQ(fx.core->learn.txt_add_fader_byte2, "0");
    fx.editor.Button3Click();
    EXPECT_EQ(fx.editor.StringGrid2.cell(kKindColumn, 1), "Pitch-bend fader");

    // A note on followed by its note off proposes a note button and keeps the note-on status 145
    // as byte 1.
    fx.Receive(145, 60, 127);
    fx.Receive(129, 60, 0);
    EXPECT_EQ(fx.core->learn.add_btn_kind, ControlKind::NoteButton);
    EXPECT_EQ(fx.core->learn.txt_add_btn_byte1, "145");
    // The operator changes the proposal before adding.
    fx.core->learn.add_btn_kind = ControlKind::VelocityButton;
    fx.core->learn.txt_add_btn_lit = "60";
    // Unlit defaults to 0, and column 2 shows the note number 60.
    fx.editor.Button1Click();
    EXPECT_EQ(fx.editor.StringGrid1.cell(kKindColumn, 1), "Velocity button");
    EXPECT_EQ(fx.editor.StringGrid1.cell(kLitColumn, 1), "60");
    EXPECT_EQ(fx.editor.StringGrid1.cell(kUnlitColumn, 1), "0");
    EXPECT_EQ(fx.editor.StringGrid1.cell(2, 1), "60");
}

TEST(DeviceEditorKinds, ApplySaveAndLoadKeepKindsLightsAndNames) {
    KindsEditorFixture fx;
    fx.editor.Button1Click();
    // Each text column is typed in as an operator would, before anything is applied.
    fx.editor.EditCell(DeviceGrid::Buttons, kKindColumn, 1, "Note button");
    fx.editor.EditCell(DeviceGrid::Buttons, kLitColumn, 1, "45");
    fx.editor.EditCell(DeviceGrid::Buttons, kUnlitColumn, 1, "3");
    fx.editor.EditCell(DeviceGrid::Buttons, 6, 1, "Go");
    fx.editor.Button3Click();
    // The grid text "14-bit fader" is stored as ControlKind::FineFader; this fader then reads back
    // with lit 127 and unlit 0.
    fx.editor.EditCell(DeviceGrid::Faders, kKindColumn, 1, "14-bit fader");
    fx.editor.EditCell(DeviceGrid::Faders, 4, 1, "Master");
    const std::string path = fx.dir.file("kinds.tsd");
    // Applies the grids to the device and writes the file in one step.
    fx.editor.BitBtn4Click(path);
    ASSERT_TRUE(fx.messages.errors.empty()) << fx.messages.errors.front();
    EXPECT_EQ(ReadControlForm(fx.core->device.button(1)),
              (ControlForm{ControlKind::NoteButton, 45, 3, "Go"}));

    KindsEditorFixture other;
    // A second, fresh fixture loads the file, so every value checked below came from disk.
    other.editor.BitBtn3Click(path);
    EXPECT_EQ(ReadControlForm(other.core->device.button(1)),
              (ControlForm{ControlKind::NoteButton, 45, 3, "Go"}));
    EXPECT_EQ(ReadControlForm(other.core->device.fader(1)),
              (ControlForm{ControlKind::FineFader, 127, 0, "Master"}));
    EXPECT_EQ(other.editor.StringGrid1.cell(kKindColumn, 1), "Note button");
    EXPECT_EQ(other.editor.StringGrid1.cell(kLitColumn, 1), "45");
    EXPECT_EQ(other.editor.StringGrid1.cell(6, 1), "Go");
    EXPECT_EQ(other.editor.StringGrid2.cell(kKindColumn, 1), "14-bit fader");
    // The same file again, byte for byte.
    const std::string again = fx.dir.file("again.tsd");
    // Saving the loaded device again must give the same bytes.
    other.editor.BitBtn4Click(again);
    std::ifstream a(path, std::ios::binary), b(again, std::ios::binary);
    EXPECT_TRUE(
        std::equal(std::istreambuf_iterator<char>(a), {}, std::istreambuf_iterator<char>(b)));
}

TEST(DeviceEditorKinds, AnOlderFileLoadsAsStandardAndSavesUnchanged) {
    KindsEditorFixture fx;
    // An older file: counts, controls and whatever its reserved bytes hold, no tag.
    TDeviceDef def{};
    def.buttons.count = 3;
    def.faders.count = 2;
    def.button(1) = {176, 73, {}};
    def.button(2) = {144, 60, {}};
    def.fader(1) = {176, 81, {}};
    // Arbitrary reserved bytes in every slot check that loading and applying leave them as they
    // are.
    for (int i = 1; i <= kControlCount; ++i) {
        def.button(i).reserved[2] = 0x55;
        def.fader(i).reserved[9] = static_cast<std::uint8_t>(i);
    }
    const std::string path = fx.dir.file("old.tsd");
    SaveDeviceFile(def, path);
    fx.editor.BitBtn3Click(path);
    // An untagged button reads as Standard with lit 127.
    EXPECT_EQ(fx.editor.StringGrid1.cell(kKindColumn, 2), "Standard");
    EXPECT_EQ(fx.editor.StringGrid1.cell(kLitColumn, 2), "127");
    EXPECT_EQ(KindOf(fx.core->device.button(2)), ControlKind::Standard);
    fx.editor.BitBtn1Click();  // OK applies the grids again
    // Applying again writes no tag into untagged controls, so the device still equals def byte for
    // byte.
    EXPECT_EQ(std::memcmp(&fx.core->device, &def, sizeof def), 0);
}

// Each case gets a fresh fixture with one button row and one fader row, edits a single cell, and
// expects OK to fail with exactly that one error: a fader kind in the button grid, a button kind
// in the fader grid, an unknown kind, a light above 127, or text that is no integer.
TEST(DeviceEditorKinds, ApplyRefusesAKindOfTheOtherGridAndBadLightValues) {
    struct Case {
        DeviceGrid grid;
        int col;
        const char* text;
        const char* message;
    };
    for (const Case& c :
         {Case{DeviceGrid::Buttons, kKindColumn, "Pitch-bend fader",
               "'Pitch-bend fader' is not a kind of button"},
          Case{DeviceGrid::Faders, kKindColumn, "Note button",
               "'Note button' is not a kind of fader"},
          Case{DeviceGrid::Buttons, kKindColumn, "knob", "'knob' is not a kind of button"},
          Case{DeviceGrid::Buttons, kLitColumn, "128", "'128' is not a valid light value (0..127)"},
          Case{DeviceGrid::Buttons, kUnlitColumn, "x", "'x' is not a valid integer value"}}) {
        KindsEditorFixture fx;
        fx.editor.Button1Click();
        fx.editor.Button3Click();
        fx.editor.EditCell(c.grid, c.col, 1, c.text);
        EXPECT_FALSE(fx.editor.BitBtn1Click()) << c.text;
        ASSERT_EQ(fx.messages.errors.size(), 1u) << c.text;
        EXPECT_EQ(fx.messages.errors.front(), c.message);
    }
}

TEST(DeviceEditorKinds, ImportAppendsInOrderAndListsWhatIsLeftOut) {
    KindsEditorFixture fx;
    fx.editor.Button1Click();  // an entry already there stays
    ProfileImport profile;
    profile.controls.push_back({true, 144, 36, {ControlKind::NoteButton, 127, 0, "Pad 1"}});
    profile.controls.push_back({false, 224, 0, {ControlKind::PitchBendFader, 127, 0, "Fader 1"}});
    profile.controls.push_back({true, 176, 20, {ControlKind::Standard, 127, 0, "Play"}});
    // The reason for each control that could not be imported ends up in a single info message.
    profile.unusable.push_back("Channel 513 \"Jog\": channel aftertouch has no control number");
    fx.editor.ImportControls(profile);
    // Controls are appended in profile order: Pad 1 and Play take button rows 2 and 3, so the next
    // button id is 4, and the pitch-bend fader takes fader row 1.
    EXPECT_EQ(fx.editor.next_button_id, 4);
    EXPECT_EQ(fx.editor.next_fader_id, 2);
    EXPECT_EQ(fx.editor.StringGrid1.cell(1, 2), "144");
    EXPECT_EQ(fx.editor.StringGrid1.cell(kKindColumn, 2), "Note button");
    EXPECT_EQ(fx.editor.StringGrid1.cell(6, 2), "Pad 1");
    EXPECT_EQ(fx.editor.StringGrid1.cell(6, 3), "Play");
    EXPECT_EQ(fx.editor.StringGrid2.cell(1, 1), "224");
    EXPECT_EQ(fx.editor.StringGrid2.cell(kKindColumn, 1), "Pitch-bend fader");
    ASSERT_EQ(fx.messages.infos.size(), 1u);
    EXPECT_NE(fx.messages.infos.front().find("Channel 513 \"Jog\""), std::string::npos);
    EXPECT_EQ(fx.core->device.buttons.count, 0) << "nothing applied before OK";
}

TEST(DeviceEditorKinds, ImportBeyondTheTableIsListedNotDropped) {
    KindsEditorFixture fx;
    ProfileImport profile;
    // kControlCount + 2 buttons overflow the table by two; i % 128 keeps data1 a valid MIDI data
    // byte.
    for (int i = 0; i < kControlCount + 2; ++i)
        profile.controls.push_back(
            {true, 176, i % 128, {ControlKind::Standard, 127, 0, "B" + std::to_string(i)}});
    fx.editor.ImportControls(profile);
    // The table fills to kControlCount rows, and the two controls that do not fit are named in the
    // info message instead of being dropped silently.
    EXPECT_EQ(fx.editor.next_button_id, kControlCount + 1);
    ASSERT_EQ(fx.messages.infos.size(), 1u);
    EXPECT_NE(fx.messages.infos.front().find("\"B128\""), std::string::npos);
    EXPECT_NE(fx.messages.infos.front().find("\"B129\""), std::string::npos);
}

}  // namespace
}  // namespace tessaro
