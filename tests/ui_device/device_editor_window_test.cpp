/*
 * Drives the device editor window through its named child widgets and checks what reaches the
 * shared core: rows added by buttons, cell edits and row drags, OK writing the grids into the
 * device, Cancel, learn fields following incoming MIDI, file save and load, and profile import.
 * Each test builds a WindowFixture, which creates the core, then the editor, then the window bound
 * to both, and shows it. File and profile dialogs are replaced by callbacks that return a chosen
 * path, where an empty string means cancelled. Widgets are found by object name, so renaming one
 * breaks these lookups at run time, not at compile time.
 */
#include "ui/device_editor_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <random>

#include "device/device_editor.h"
#include "dispatch/midiunit.h"
#include "tests/support/core_fixture.h"

namespace tessaro {
namespace {

struct WindowFixture : testing::CoreFixture {
    WindowFixture() {
        // The constructor body runs after both members are built, so the window already exists
        // when it is shown.
        core->state.selected_button = 99;
        window.show();
    }
    template <typename T>
    T* Find(const char* name) {
        T* widget = window.findChild<T*>(name);
        // A missing widget is a non-fatal failure naming the widget, and the caller still receives
        // nullptr.
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    void Click(const char* button) { QTest::mouseClick(Find<QPushButton>(button), Qt::LeftButton); }
    QString Cell(const char* grid, int row, int col) {
        QTableWidgetItem* item = Find<QTableWidget>(grid)->item(row, col);
        return item ? item->text() : QString("<none>");
    }

    // Members are built in declaration order, so the editor must stay above the window that takes
    // a reference to it.
    DeviceEditor editor{*core};
    Tfrm_deviceedit window{*core, editor};
};

TEST(DeviceEditorWindow, AddsThroughItsButtonsAndAppliesOnOk) {
    WindowFixture fx;
    EXPECT_EQ(fx.window.windowTitle(), "DeviceEditor");
    auto* grid = fx.Find<QTableWidget>("StringGrid1");
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "Byte 1");
    EXPECT_EQ(fx.Find<QLineEdit>("txt_add_btn_byte2")->text(), "73");

    // The button byte 2 field starts at 73 and each add takes it and advances it, so the three
    // rows get 73, 74 and 75, the proposal becomes 76 and the next ID is 4.
    for (int i = 0; i < 3; ++i) fx.Click("Button1");
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(fx.Cell("StringGrid1", 2, 0), "3");
    EXPECT_EQ(fx.Cell("StringGrid1", 2, 2), "75");
    EXPECT_FALSE(grid->item(0, 0)->flags() & Qt::ItemIsEditable) << "the ID column is fixed";
    EXPECT_TRUE(grid->item(0, 1)->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(fx.Find<QLabel>("lbl_add_button_id")->text(), "4");
    EXPECT_EQ(fx.Find<QLineEdit>("txt_add_btn_byte2")->text(), "76");

    // The operator types a field and a cell, then drags row 3 to the top.
    QLineEdit* byte1 = fx.Find<QLineEdit>("txt_add_fader_byte1");
    // keyClicks appends to existing text, so the field is emptied first.
    byte1->clear();
    QTest::keyClicks(byte1, "185");
    fx.Click("Button3");
    EXPECT_EQ(fx.Cell("StringGrid2", 0, 1), "185");
    grid->item(1, 2)->setText("90");
    // Visual order after the drag is the old rows 2, 0 and 1. The expectations require the window
    // to move its data to match and to reset the header, so logical and visual indexes agree
    // again.
    grid->verticalHeader()->moveSection(2, 0);
    EXPECT_EQ(fx.Cell("StringGrid1", 0, 2), "75");
    EXPECT_EQ(fx.Cell("StringGrid1", 2, 2), "90");
    EXPECT_EQ(grid->verticalHeader()->logicalIndex(0), 0) << "the grid shows the core's order";

    // BitBtn1 acts as OK. Device buttons are indexed from 1 in the grid's new order, and the count
    // after three rows is expected to be 4.
    fx.Click("BitBtn1");
    EXPECT_FALSE(fx.window.isVisible());
    EXPECT_EQ(fx.core->device.buttons.count, 4);
    EXPECT_EQ(fx.core->device.button(1).data1, 75);
    EXPECT_EQ(fx.core->device.button(3).data1, 90);
    EXPECT_EQ(fx.core->device.fader(1).status, 185);
}

TEST(DeviceEditorWindow, ABadCellKeepsTheWindowOpenAndCancelAppliesNothing) {
    WindowFixture fx;
    fx.Click("Button1");
    fx.Find<QTableWidget>("StringGrid1")->item(0, 1)->setText("b");
    fx.Click("BitBtn1");
    EXPECT_TRUE(fx.window.isVisible());
    // The parse error keeps the window open and is reported once through the fixture's message
    // sink.
    EXPECT_EQ(fx.messages.errors, (std::vector<std::string>{"'b' is not a valid integer value"}));

    fx.Click("Button2");
    EXPECT_EQ(fx.Find<QTableWidget>("StringGrid1")->rowCount(), 1);
    fx.Click("BitBtn2");
    EXPECT_FALSE(fx.window.isVisible());
    // Cancel does not undo the count that the failed OK already stored.
    EXPECT_EQ(fx.core->device.buttons.count, 2) << "only the failed OK's count is in effect";
}

TEST(DeviceEditorWindow, LearnFieldsFollowMessagesWhileHiddenAndTickedOnly) {
    WindowFixture fx;
    fx.window.hide();
    // While the window is hidden, a message with status 144 and data byte 60 still fills the
    // button byte 1 and fader byte 2 fields.
    HandleMidiEvent(*fx.core, 144, 60, 127);
    EXPECT_EQ(fx.Find<QLineEdit>("txt_add_btn_byte1")->text(), "144");
    EXPECT_EQ(fx.Find<QLineEdit>("txt_add_fader_byte2")->text(), "60");

    fx.window.show();
    // Clicking the ticked checkbox clears the core's fader learn flag, after which only the button
    // fields keep following messages.
    QTest::mouseClick(fx.Find<QCheckBox>("checkbox_fader_learn"), Qt::LeftButton);
    EXPECT_FALSE(fx.core->learn.checkbox_fader_learn);
    HandleMidiEvent(*fx.core, 176, 10, 0);
    EXPECT_EQ(fx.Find<QLineEdit>("txt_add_btn_byte2")->text(), "10");
    EXPECT_EQ(fx.Find<QLineEdit>("txt_add_fader_byte2")->text(), "60");
}

TEST(DeviceEditorWindow, SaveAndLoadGoThroughTheChosenFile) {
    WindowFixture fx;
    // A random file name in the temp directory keeps runs from sharing a file.
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("tessaro-ui-" + std::to_string(std::random_device()()) + ".tsd"))
                                 .string();
    int settings_saved = 0;
    // Counts settings saves. The test expects two, one across the successful save and load.
    fx.editor.save_settings = [&] { ++settings_saved; };
    QString answer;
    fx.window.choose_file = [&](bool) { return answer; };

    fx.Click("Button1");
    fx.Click("BitBtn4");  // cancelled dialog
    EXPECT_EQ(fx.core->device.buttons.count, 0);
    answer = QString::fromStdString(path);
    fx.Click("BitBtn4");
    EXPECT_EQ(fx.core->device.buttons.count, 2);
    // The saved size is fixed, so any change to the file format must update this number.
    EXPECT_EQ(std::filesystem::file_size(path), 10492u);

    fx.Click("Button2");
    fx.Click("BitBtn3");
    EXPECT_EQ(fx.Cell("StringGrid1", 0, 2), "73");
    EXPECT_EQ(fx.Find<QLabel>("lbl_add_button_id")->text(), "2");
    // Loading records the chosen path as the core's last device.
    EXPECT_EQ(fx.core->settings.last_device, path);
    EXPECT_EQ(settings_saved, 2);
    std::filesystem::remove(path);
}

TEST(DeviceEditorWindow, KindBoxFollowsLearningAndTheOperatorAndAddTakesIt) {
    WindowFixture fx;
    auto* button_kind = fx.Find<QComboBox>("combo_add_btn_kind");
    auto* fader_kind = fx.Find<QComboBox>("combo_add_fader_kind");
    EXPECT_EQ(button_kind->currentText(), "Standard");
    EXPECT_EQ(button_kind->count(), 3);
    HandleMidiEvent(*fx.core, 145, 60, 127);
    HandleMidiEvent(*fx.core, 129, 60, 0);
    // A note on and note off on status 145 and 129 make the proposed button kind "Note button".
    EXPECT_EQ(button_kind->currentText(), "Note button");
    HandleMidiEvent(*fx.core, 224, 3, 70);
    EXPECT_EQ(fader_kind->currentText(), "Pitch-bend fader");
    EXPECT_EQ(fx.Find<QLineEdit>("txt_add_fader_byte2")->text(), "0");

    // The operator changes the proposal and a light value, then adds.
    fader_kind->activated(fader_kind->findText("14-bit fader"));
    EXPECT_EQ(fx.core->learn.add_fader_kind, ControlKind::FineFader);
    QLineEdit* lit = fx.Find<QLineEdit>("txt_add_btn_lit");
    lit->clear();
    QTest::keyClicks(lit, "33");
    fx.Click("Button3");
    fx.Click("Button1");
    auto* buttons = fx.Find<QTableWidget>("StringGrid1");
    EXPECT_EQ(buttons->horizontalHeaderItem(kKindColumn)->text(), "Kind");
    EXPECT_EQ(fx.Cell("StringGrid2", 0, kKindColumn), "14-bit fader");
    EXPECT_EQ(fx.Cell("StringGrid1", 0, kKindColumn), "Standard")
        << "the last message proposes the standard kind for buttons";
    EXPECT_EQ(fx.Cell("StringGrid1", 0, kLitColumn), "33");
    fx.Click("BitBtn1");
    EXPECT_EQ(ReadControlForm(fx.core->device.button(1)).lit, 33);
    EXPECT_EQ(KindOf(fx.core->device.fader(1)), ControlKind::FineFader);
}

TEST(DeviceEditorWindow, ImportsAQlcProfileFromItsMenu) {
    WindowFixture fx;
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("tessaro-ui-" + std::to_string(std::random_device()()) + ".qxi"))
                                 .string();
    std::ofstream(path)
        << "<?xml version=\"1.0\"?><!DOCTYPE InputProfile><InputProfile>"
           "<Type>MIDI</Type>"
           "<Channel Number=\"129\"><Name>Pad 2</Name><Type>Button</Type></Channel>"
           "<Channel Number=\"513\"><Name>Master</Name><Type>Slider</Type></Channel>"
           "<Channel Number=\"1\"><Name>Jog</Name><Type>Encoder</Type></Channel>"
           "</InputProfile>";
    QString answer;
    // An empty answer cancels the import and leaves the grid at its single row.
    fx.window.choose_profile = [&] { return answer; };
    auto* import = fx.window.findChild<QAction*>("action_import_qlc_profile");
    ASSERT_NE(import, nullptr);
    EXPECT_EQ(import->text(), "Import QLC+ profile...");
    import->trigger();  // cancelled
    EXPECT_EQ(fx.Find<QTableWidget>("StringGrid1")->rowCount(), 1);
    answer = QString::fromStdString(path);
    import->trigger();
    EXPECT_EQ(fx.Cell("StringGrid1", 0, 1), "144");
    EXPECT_EQ(fx.Cell("StringGrid1", 0, 2), "1");
    EXPECT_EQ(fx.Cell("StringGrid1", 0, kKindColumn), "Note button");
    EXPECT_EQ(fx.Cell("StringGrid1", 0, 6), "Pad 2");
    EXPECT_EQ(fx.Cell("StringGrid2", 0, kKindColumn), "Pitch-bend fader");
    EXPECT_EQ(fx.Cell("StringGrid2", 0, 4), "Master");
    ASSERT_EQ(fx.messages.infos.size(), 1u);
    // The encoder channel is named in the only info message.
    EXPECT_NE(fx.messages.infos.front().find("Channel 2 \"Jog\""), std::string::npos);
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace tessaro

int main(int argc, char** argv) {
    // The platform must be set before QApplication is built, so the tests run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
