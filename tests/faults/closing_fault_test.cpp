// Closing the main window while the surface cannot be reset: the operator reads why, and the
// window closes all the same. A failed autosave, in contrast, keeps it open.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <random>

#include "platform/midi/virtual_midi_system.h"
#include "platform/uipost_qt/qt_ui_thread.h"
#include "tests/support/recording_doubles.h"
#include "ui/qt_operator_messages.h"
#include "ui/tessaro_program.h"

namespace tessaro {
namespace {

namespace fs = std::filesystem;

// Returns the text of each QMessageBox among the top-level widgets that is shown right now. Boxes
// that were closed but not deleted are left out, so the size checks count only what the operator
// would see.
QStringList VisibleBoxTexts() {
    QStringList texts;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
            texts << box->text();
        }
    }
    return texts;
}

// The surface's input opens, but its output is held by another program. Any reset of the surface
// on closing therefore fails. Each test writes its own settings into a fresh folder before the
// program is made.
class ClosingFault : public ::testing::Test {
  protected:
    ClosingFault() {
        midi.AddInput("Surface");
        const unsigned out = midi.AddOutput("Surface");
        midi.SetOutputHeld(out, true);  // another program has the output: it never opens
        fs::create_directories(dir);
    }
    // Deletes the program first, then every message box still among the top-level widgets. Without
    // this, a box left by one test would still be listed by VisibleBoxTexts in the next test of
    // this process.
    ~ClosingFault() override {
        program.reset();
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMessageBox*>(w)) delete w;
        }
        fs::remove_all(dir);
    }
    // The settings file is written before the program is made from that folder. Fader 1 is defined
    // only after Show, as two faders on the core's device.
    void Start(const std::string& settings) {
        std::ofstream(dir / "Tessaro2_GeneralSetup.ini") << settings;
        program = std::make_unique<TessaroProgram>(
            ProgramServices{dir.string(), midi, ui, windows, messages}, shell);
        program->Show();
        TDeviceDef& device = program->core().core.device;
        device.faders.count = 2;
        device.fader(1) = {176, 81, {}};
    }

    // The random number in the name keeps concurrent runs from sharing or removing each other's
    // folder.
    fs::path dir =
        fs::temp_directory_path() / ("tessaro-closing-" + std::to_string(std::random_device()()));
    platform::VirtualMidiSystem midi;
    platform::QtUiThread ui;
    testing::RecordingWindowMessages windows;
    QtOperatorMessages messages;
    platform::RecordingShellOpen shell;
    std::unique_ptr<TessaroProgram> program;
};

TEST_F(ClosingFault, AFailedResetIsShownAndTheWindowCloses) {
    Start("[midi]\ndevice=Surface\n[startup]\nload_last_device=0\n");
    // Mark returns the message count so far. WaitForBoxesSince then waits only for boxes shown
    // after this point.
    const long long before = messages.Mark();

    // close returning true means the close was accepted even though the reset failed.
    EXPECT_TRUE(program->main_window().close());
    EXPECT_FALSE(program->main_window().isVisible());
    ASSERT_EQ(VisibleBoxTexts().size(), 1);

    // The program waits for the operator to read it before it ends.
    bool read = false;
    // The timer stands in for the operator. After 50 ms it records whether a box is still shown
    // and closes it. Since WaitForBoxesSince returns only after that, read being true shows the
    // box stayed up while the program waited.
    QTimer::singleShot(50, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                read = true;
                box->close();
            }
        }
    });
    messages.WaitForBoxesSince(before);
    EXPECT_TRUE(read);
    EXPECT_TRUE(VisibleBoxTexts().isEmpty());
}

// The autosave target lies in a folder that is never created, so saving on exit fails. The close
// is refused, the window stays, and the one box must quote the "Exit" way out.
TEST_F(ClosingFault, AFailedAutosaveKeepsTheWindowOpenAndNamesTheWayOut) {
    const std::string target = (dir / "missing" / "show.tss").string();
    Start("[midi]\ndevice=Surface\n[startup]\nload_last_device=0\nlast_tessarofile=" + target +
          "\n[onexit]\nautosave=1\n");
    EXPECT_FALSE(program->main_window().close());
    EXPECT_TRUE(program->main_window().isVisible());
    ASSERT_EQ(VisibleBoxTexts().size(), 1);
    EXPECT_TRUE(VisibleBoxTexts().front().contains("\"Exit\""))
        << VisibleBoxTexts().front().toStdString();
}

}  // namespace
}  // namespace tessaro

namespace tessaro {
namespace {

// The last show file exists but was never loaded (load_last_tessarofile=0), so the edited show did
// not come from it. Autosave must write beside it under a name starting "other (not saved over, "
// and name both files. With reset_device=0, no reset box competes with this one.
TEST_F(ClosingFault, AShowSavedBesideAFileItDidNotComeFromIsNamedAndTheWindowCloses) {
    const std::string other = (dir / "other.tss").string();
    std::ofstream(other) << "someone else's file";
    Start("[startup]\nload_last_device=0\nload_last_tessarofile=0\nlast_tessarofile=" + other +
          "\n[onexit]\nautosave=1\nreset_device=0\n");
    program->core().core.show.page(1).label.assign("Edited");
    const long long before = messages.Mark();

    EXPECT_TRUE(program->main_window().close());
    EXPECT_FALSE(program->main_window().isVisible());
    ASSERT_EQ(VisibleBoxTexts().size(), 1);
    const std::string said = VisibleBoxTexts().front().toStdString();
    EXPECT_NE(said.find(other), std::string::npos) << said;
    EXPECT_NE(said.find((dir / "other (not saved over, ").string()), std::string::npos) << said;
    // A higher mark after the close shows that the box was recorded as a message.
    EXPECT_GT(messages.Mark(), before);  // the program waits for it to be read before it ends
}

}  // namespace
}  // namespace tessaro
