// "Load Tessaro file" with a name typed without ".tss": the file is found, as "Save" finds
// it, instead of the dialog answering "File not found".

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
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

// Plays the operator at a dialog: types `typed` into the open dialog's name field and
// presses its accept button; any box the dialog answers with is noted and closed, and a
// dialog that stays open afterwards is cancelled.
class DialogOperator : public QObject {
  public:
    explicit DialogOperator(QString typed) : typed_(std::move(typed)) {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { Step(); });
        timer_.start();
    }
    QStringList answers;  // texts of the boxes the dialog showed

  private:
    void Step() {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            answers << box->text();
            box->done(QMessageBox::Ok);
            return;
        }
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (dialog == nullptr) return;
        if (typed_done_) {
            dialog->reject();
            return;
        }
        typed_done_ = true;
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(typed_);
        // Queued: the dialog may answer with a box of its own, which a later step closes.
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    }

    QString typed_;
    bool typed_done_ = false;
    QTimer timer_;
};

class ShowFileDialog : public ::testing::Test {
  protected:
    ShowFileDialog() {
        fs::create_directories(dir);
        std::ofstream(dir / "Tessaro2_GeneralSetup.ini") << "[startup]\nload_last_device=0\n";
    }
    ~ShowFileDialog() override {
        program.reset();
        fs::remove_all(dir);
    }
    void Start() {
        program = std::make_unique<TessaroProgram>(
            ProgramServices{dir.string(), midi, ui, windows, messages}, shell);
    }
    Core& core() { return program->core().core; }

    fs::path dir =
        fs::temp_directory_path() / ("tessaro-dialog-" + std::to_string(std::random_device()()));
    platform::VirtualMidiSystem midi;
    platform::QtUiThread ui;
    testing::RecordingWindowMessages windows;
    QtOperatorMessages messages;
    platform::RecordingShellOpen shell;
    std::unique_ptr<TessaroProgram> program;
};

TEST_F(ShowFileDialog, LoadFindsANameTypedWithoutTheExtension) {
    Start();
    const fs::path show = dir / "tonight.tss";
    core().show.button(2, 3).caption.assign("On disk");
    program->core().app.SaveShowFile(show.string());
    core().show.button(2, 3).caption.assign("In memory");

    DialogOperator at_the_dialog(QString::fromStdString((dir / "tonight").string()));
    program->main_window().LoadTessaroFile1Click();

    EXPECT_TRUE(at_the_dialog.answers.isEmpty()) << at_the_dialog.answers.join("|").toStdString();
    EXPECT_EQ(core().show.button(2, 3).caption.str(), "On disk");
    EXPECT_EQ(core().settings.last_tessarofile, show.string());
}

TEST_F(ShowFileDialog, SaveAddsTheExtensionToANameTypedWithoutIt) {
    Start();
    core().show.button(2, 3).caption.assign("Saved");

    DialogOperator at_the_dialog(QString::fromStdString((dir / "later").string()));
    program->main_window().SaveTessaroFile1Click();

    EXPECT_TRUE(at_the_dialog.answers.isEmpty()) << at_the_dialog.answers.join("|").toStdString();
    EXPECT_TRUE(fs::exists(dir / "later.tss"));
    EXPECT_FALSE(fs::exists(dir / "later"));
    EXPECT_EQ(core().settings.last_tessarofile, (dir / "later.tss").string());
}

}  // namespace
}  // namespace tessaro
