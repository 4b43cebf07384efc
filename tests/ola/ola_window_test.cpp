// The windows' share of the OLA output: the "OLA" tab of the general options window edits the
// [ola] settings, a refused value shows its message and keeps the window open, and "OLA
// Status:" in the status panels follows the output's state.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "platform/midi/virtual_midi_system.h"
#include "platform/ola/recording_universe.h"
#include "platform/uipost_qt/qt_ui_thread.h"
#include "tests/support/recording_doubles.h"
#include "ui/qt_operator_messages.h"
#include "ui/tessaro_application.h"
#include "ui/tessaro_program.h"

namespace tessaro {
namespace {

namespace fs = std::filesystem;
using platform::RecordingUniverse;

// Runs the real windows over a recording universe output: every output the program asks for is a
// RecordingUniverse, whose state the test sets itself.
class OlaWindows : public ::testing::Test {
  protected:
    OlaWindows() { fs::create_directories(dir); }
    // The program is reset first, then any message boxes still open at top level are deleted, so
    // that a box one test left showing is not counted by Boxes in the next.
    ~OlaWindows() override {
        program.reset();
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMessageBox*>(w)) delete w;
        }
        fs::remove_all(dir);
    }
    TessaroProgram& Start(const std::string& settings) {
        std::ofstream(dir / "Tessaro2_GeneralSetup.ini") << settings;
        ProgramServices services{dir.string(), midi, ui, windows, messages};
        // The factory stands in for the OLA output. It ignores the port, records each universe
        // asked for, and keeps the newest output in current so that a test can drive its state.
        services.universe_output =
            [this](std::uint32_t universe, std::uint16_t,
                   std::function<void()> changed) -> std::unique_ptr<platform::DmxUniverseOutput> {
            auto output = std::make_unique<RecordingUniverse>(std::move(changed));
            universes.push_back(universe);
            current = output.get();
            return output;
        };
        program = std::make_unique<TessaroProgram>(services, shell);
        program->Show();
        return *program;
    }
    // The status texts are redrawn once per display frame.
    QString Status() { return program->main_window().findChild<QLabel*>("lbl_ola_status")->text(); }
    // Polls every 10 ms, letting Qt handle events meanwhile, for at most 2000 tries (about 20
    // seconds).
    bool StatusBecomes(const QString& text) {
        for (int i = 0; i < 2000 && Status() != text; ++i) QTest::qWait(10);
        return Status() == text;
    }
    // Collects the texts of the message boxes now on screen; hidden ones are left out.
    QStringList Boxes() {
        QStringList texts;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                texts << box->text();
        }
        return texts;
    }

    // A random folder name for each fixture.
    fs::path dir =
        fs::temp_directory_path() / ("tessaro-ola-ui-" + std::to_string(std::random_device()()));
    platform::VirtualMidiSystem midi;
    platform::QtUiThread ui;
    testing::RecordingWindowMessages windows;
    QtOperatorMessages messages;
    platform::RecordingShellOpen shell;
    std::unique_ptr<TessaroProgram> program;
    std::vector<std::uint32_t> universes;
    RecordingUniverse* current = nullptr;
};

// The defaults 1 and 9010 show with the box unchecked. After BitBtn1 the window is gone and
// exactly one output, for universe 4, was asked for. The state is set from another thread, as the
// output's own thread would set it, and that thread is joined before the status is awaited.
TEST_F(OlaWindows, TheOlaTabSwitchesTheOutputOnAndTheStatusPanelFollowsItsState) {
    TessaroProgram& p = Start("[view]\nview_showstatus=1\n");
    EXPECT_TRUE(StatusBecomes("Off"));
    p.main_window().GeneralOptions1Click();
    Tfrm_generaloptions& options = p.general_options();
    auto* enabled = options.findChild<QCheckBox*>("check_setup_ola_enabled");
    auto* universe = options.findChild<QLineEdit*>("txt_setup_ola_universe");
    auto* port = options.findChild<QLineEdit*>("txt_setup_ola_port");
    ASSERT_TRUE(enabled && universe && port);
    EXPECT_FALSE(enabled->isChecked());
    EXPECT_EQ(universe->text(), "1");
    EXPECT_EQ(port->text(), "9010");

    enabled->setChecked(true);
    universe->setText("4");
    QTest::mouseClick(options.findChild<QPushButton*>("BitBtn1"), Qt::LeftButton);
    EXPECT_FALSE(options.isVisible());
    EXPECT_EQ(universes, std::vector<std::uint32_t>{4});
    EXPECT_TRUE(StatusBecomes("Connecting"));
    std::thread([&] { current->SetState(platform::UniverseState::NoDaemon); }).join();
    EXPECT_TRUE(StatusBecomes("No olad"));
    std::thread([&] { current->SetState(platform::UniverseState::Online); }).join();
    EXPECT_TRUE(StatusBecomes("Online"));
}

// An empty settings file gives the defaults. The refused port's box carries only the rule, and no
// output is ever asked for.
TEST_F(OlaWindows, ARefusedPortIsShownAndTheWindowStaysOpenWithNothingSaved) {
    TessaroProgram& p = Start("");
    p.main_window().GeneralOptions1Click();
    Tfrm_generaloptions& options = p.general_options();
    options.findChild<QCheckBox*>("check_setup_ola_enabled")->setChecked(true);
    options.findChild<QLineEdit*>("txt_setup_ola_port")->setText("90100");
    QTest::mouseClick(options.findChild<QPushButton*>("BitBtn1"), Qt::LeftButton);
    EXPECT_EQ(Boxes(), QStringList{"OLA port '90100' refused: olad's RPC port is a number from 1 "
                                   "to 65535."});
    EXPECT_TRUE(options.isVisible());
    EXPECT_TRUE(universes.empty());
    EXPECT_TRUE(StatusBecomes("Off"));
}

}  // namespace
}  // namespace tessaro

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The offscreen platform is used unless the caller chose another, so the widgets need no
    // display. The application must exist before any test builds widgets.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    tessaro::TessaroApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
