// tessaro: the program an operator starts, uses and closes.
#include <QTimer>
#include <cstdlib>

#include "app/no_devices.h"
#include "app/settings_file.h"
#include "platform/uipost_qt/qt_ui_thread.h"
#include "ui/desktop_shell_open.h"
#include "ui/qt_operator_messages.h"
#include "ui/tessaro_application.h"
#include "ui/tessaro_program.h"

namespace {

// Developer aid for tools/screenshot.sh: TESSARO_SCREENSHOT=<file.png> saves a picture of the
// main window once it has settled, then ends the program as "Exit" does.
void ScheduleScreenshot(tessaro::TForm1& window) {
    const char* path = std::getenv("TESSARO_SCREENSHOT");
    if (path == nullptr || *path == '\0') return;
    QTimer::singleShot(3000, &window, [&window, file = QString::fromLocal8Bit(path)] {
        window.grab().save(file, "PNG");
        window.Exit1Click();
    });
}

}  // namespace

int main(int argc, char* argv[]) {
    tessaro::TessaroApplication application(argc, argv);
    tessaro::QtOperatorMessages messages;
    application.SetErrorReport(&messages);

    tessaro::NoPortsMidiSystem midi;
    tessaro::platform::QtUiThread ui;
    tessaro::NoLinkWindowMessages windows;
    tessaro::DesktopShellOpen shell;

    tessaro::TessaroProgram program(
        tessaro::ProgramServices{tessaro::DefaultSettingsFolder(), midi, ui, windows, messages},
        shell);
    program.Show();
    ScheduleScreenshot(program.main_window());
    return application.exec();
}
