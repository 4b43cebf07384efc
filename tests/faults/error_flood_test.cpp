// A button whose action holds a bad number, pressed a thousand times during a show: the
// operator gets one error box that counts, not a thousand boxes, and the presses behind it
// are still handled.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "platform/midi/virtual_midi_system.h"
#include "platform/uipost_qt/qt_ui_thread.h"
#include "tests/support/core_fixture.h"
#include "tests/support/qt_eventually.h"
#include "tests/support/recording_doubles.h"
#include "ui/qt_operator_messages.h"
#include "ui/tessaro_application.h"
#include "ui/tessaro_program.h"

namespace tessaro {
namespace {

namespace fs = std::filesystem;

QList<QMessageBox*> VisibleBoxes() {
    QList<QMessageBox*> boxes;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) boxes << box;
    }
    return boxes;
}

// Returns the text when exactly one box is shown; otherwise it returns, for example, "0 boxes" or
// "3 boxes", so a failed check shows the count.
QString OnlyBoxText() {
    const QList<QMessageBox*> boxes = VisibleBoxes();
    return boxes.size() == 1 ? boxes.front()->text() : QString("%1 boxes").arg(boxes.size());
}

// Both surface ports open here, and the settings are written at construction. Each test makes the
// program itself.
class ErrorFlood : public ::testing::Test {
  protected:
    ErrorFlood() {
        midi.AddInput("Surface");
        midi.AddOutput("Surface");
        fs::create_directories(dir);
        std::ofstream(dir / "Tessaro2_GeneralSetup.ini")
            << "[midi]\ndevice=Surface\n[startup]\nload_last_device=0\n";
    }
    ~ErrorFlood() override {
        program.reset();
        for (QMessageBox* box : VisibleBoxes()) delete box;
        fs::remove_all(dir);
    }

    fs::path dir =
        fs::temp_directory_path() / ("tessaro-flood-" + std::to_string(std::random_device()()));
    platform::VirtualMidiSystem midi;
    platform::QtUiThread ui;
    testing::RecordingWindowMessages windows;
    QtOperatorMessages messages;
    platform::RecordingShellOpen shell;
    std::unique_ptr<TessaroProgram> program;
};

TEST_F(ErrorFlood, ARepeatedErrorIsOneBoxWithACountAndLaterPressesAreHandled) {
    program = std::make_unique<TessaroProgram>(
        ProgramServices{dir.string(), midi, ui, windows, messages}, shell);
    program->Show();
    Core& core = program->core().core;
    core.device.buttons.count = 2;
    core.device.button(1) = {176, 73, {}};
    // The press action carries "x1" where an integer is wanted, so every press of button 1 raises
    // the same error.
    core.show.button(1, 1).press_action = testing::Action("lj", "execcmd", "cue", "", "x1");

    // Each word packs status | data1 << 8 | data2 << 16. Here that is 176, 73, 127, matching
    // button 1 as defined above, repeated 1000 times.
    std::vector<std::uint32_t> presses(1000, 176u | 73u << 8 | 127u << 16);
    // This message is shown as "144 - 1 - 2" once handled. Because it comes after all 1000
    // presses, seeing it proves the flood did not stall the input.
    presses.push_back(144u | 1u << 8 | 2u << 16);  // a good message behind them
    midi.Stream(0, presses, 0);
    midi.Flush(0);
    auto* received = program->main_window().findChild<QLabel*>("lbl_midi_received");
    ASSERT_TRUE(test_support::EventuallyTrue([&] { return received->text() == "144 - 1 - 2"; }))
        << received->text().toStdString();

    // Per the CountedText test below, a count of 1000 appends "\n\n(1000 times)" to the error
    // text.
    const QString expected =
        QString::fromStdString(CountedText("'x1' is not a valid integer value", 1000));
    EXPECT_TRUE(test_support::EventuallyTrue([&] { return OnlyBoxText() == expected; }, 2000))
        << OnlyBoxText().toStdString();
    ASSERT_EQ(VisibleBoxes().size(), 1);

    // Counting a repeat creates nothing; the box catches up with the event loop.
    const auto widgets = QApplication::allWidgets().size();
    for (int i = 0; i < 5; ++i) messages.ShowError("'x1' is not a valid integer value");
    EXPECT_EQ(QApplication::allWidgets().size(), widgets);
    const QString later =
        QString::fromStdString(CountedText("'x1' is not a valid integer value", 1005));
    EXPECT_TRUE(test_support::EventuallyTrue([&] { return OnlyBoxText() == later; }, 2000))
        << OnlyBoxText().toStdString();

    // Once the operator has closed it, the next error opens a box of its own again.
    VisibleBoxes().front()->close();
    ASSERT_TRUE(test_support::EventuallyTrue([] { return VisibleBoxes().isEmpty(); }, 2000));
    messages.ShowError("'x1' is not a valid integer value");
    ASSERT_EQ(VisibleBoxes().size(), 1);
    EXPECT_EQ(VisibleBoxes().front()->text(), "'x1' is not a valid integer value");
}

// A count of 1 leaves the text unchanged. From 2 on, "\n\n(N times)" is appended.
TEST(CountedText, NamesTheCountFromTheSecondTime) {
    EXPECT_EQ(CountedText("Stream read error", 1), "Stream read error");
    EXPECT_EQ(CountedText("Stream read error", 2), "Stream read error\n\n(2 times)");
}

}  // namespace
}  // namespace tessaro

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Unless the environment names a platform, Qt runs offscreen so no display is needed. This
    // must be set before the application object is made, because Qt picks the platform then.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // One application serves all the tests. It exists before RUN_ALL_TESTS, because widgets and
    // boxes need it.
    tessaro::TessaroApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
