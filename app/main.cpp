// tessaro: the program an operator starts, uses and closes.
#include <QTimer>
#include <cstdlib>
#include <memory>

#include "app/no_devices.h"
#include "app/settings_file.h"
#include "platform/uipost_qt/qt_ui_thread.h"
#include "ui/desktop_shell_open.h"
#include "ui/qt_operator_messages.h"
#include "ui/tessaro_application.h"
#include "ui/tessaro_program.h"

#ifdef TESSARO_HAVE_WIN32
#include "platform/win32/win32_midi_system.h"
#include "platform/win32/win32_window_messages.h"
#endif
#ifdef TESSARO_HAVE_RTMIDI
#include "platform/midi/rtmidi_system.h"
#endif
#ifdef TESSARO_HAVE_LINK
#include "platform/link/qt_link_notifier.h"
#include "platform/link/socket_window_messages.h"
#endif

namespace {

std::unique_ptr<tessaro::platform::MidiSystem> CreateMidiSystem() {
#if defined(TESSARO_HAVE_WIN32)
    return std::make_unique<tessaro::platform::win32::Win32MidiSystem>();
#elif defined(TESSARO_HAVE_RTMIDI)
    return tessaro::platform::CreateRtMidiSystem("Tessaro");
#else
    return std::make_unique<tessaro::NoPortsMidiSystem>();
#endif
}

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

    const std::unique_ptr<tessaro::platform::MidiSystem> midi = CreateMidiSystem();
    tessaro::platform::QtUiThread ui;
#if defined(TESSARO_HAVE_WIN32)
    // Qt's event loop dispatches the Windows messages of the link's windows.
    tessaro::platform::win32::Win32WindowMessages windows;
#elif defined(TESSARO_HAVE_LINK)
    tessaro::platform::link::SocketWindowMessages windows;
    tessaro::platform::link::QtLinkNotifier link_events(windows);
#else
    tessaro::NoLinkWindowMessages windows;
#endif
    tessaro::DesktopShellOpen shell;

    tessaro::TessaroProgram program(
        tessaro::ProgramServices{tessaro::DefaultSettingsFolder(), *midi, ui, windows, messages},
        shell);
    program.Show();
    ScheduleScreenshot(program.main_window());
    return application.exec();
}
