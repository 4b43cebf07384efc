// tessaro: the program an operator starts, uses and closes.
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/no_devices.h"
#include "app/settings_file.h"
#include "app/single_start.h"
#include "platform/instance/instance_lock.h"
#include "platform/uipost_qt/qt_ui_thread.h"
#include "ui/desktop_shell_open.h"
#include "ui/end_signals.h"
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
#ifdef TESSARO_HAVE_OLA
#include "platform/ola/ola_output.h"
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

// Notes which message boxes were already open when the main window was asked to close.
class ClosingMark : public QObject {
  public:
    explicit ClosingMark(tessaro::QtOperatorMessages& messages) : messages_(messages) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close) mark = messages_.Mark();
        return QObject::eventFilter(watched, event);
    }
    long long mark = 0;

  private:
    tessaro::QtOperatorMessages& messages_;
};

}  // namespace

int main(int argc, char* argv[]) {
    tessaro::TessaroApplication application(argc, argv);
    tessaro::QtOperatorMessages messages;
    application.SetErrorReport(&messages);

    // Before any port is opened: a second copy says so and ends.
    const std::unique_ptr<tessaro::platform::InstanceLock> instance =
        tessaro::platform::CreateSystemInstanceLock(tessaro::platform::kTessaroInstanceName);
    if (const long long before = messages.Mark(); !tessaro::StartsAlone(*instance, messages)) {
        std::fprintf(stderr, "%s\n", tessaro::kAlreadyRunning);
        std::fflush(stderr);
        messages.WaitForBoxesSince(before);
        return 0;
    }

    const std::unique_ptr<tessaro::platform::MidiSystem> midi = CreateMidiSystem();
    tessaro::platform::QtUiThread ui;
#if defined(TESSARO_HAVE_WIN32)
    // Qt's event loop dispatches the Windows messages of the link's windows.
    tessaro::platform::win32::Win32WindowMessages windows;
    tessaro::platform::win32::Win32WindowMessages lj_sending;  // the sending thread's
#elif defined(TESSARO_HAVE_LINK)
    tessaro::platform::link::SocketWindowMessages windows;
    tessaro::platform::link::QtLinkNotifier link_events(windows);
    tessaro::platform::link::SocketWindowMessages lj_sending;  // the sending thread's
#else
    tessaro::NoLinkWindowMessages windows;
    tessaro::NoLinkWindowMessages lj_sending;
#endif
    tessaro::DesktopShellOpen shell;

    ClosingMark closing(messages);
    int result = 0;
    bool closed = false;
    {
        tessaro::ProgramServices services{tessaro::DefaultSettingsFolder(), *midi, ui, windows,
                                          messages};
        services.lj_sending = &lj_sending;
#ifdef TESSARO_HAVE_OLA
        services.universe_output = tessaro::platform::CreateOlaOutput;
#endif
        services.port_worker = tessaro::CreateThreadPortWorker;
        tessaro::TessaroProgram program(services, shell);
        program.main_window().installEventFilter(&closing);
        program.Show();
        tessaro::EndSignals end_signals([&program] { program.main_window().close(); },
                                        [&program] { program.main_window().Exit1Click(); });
        ScheduleScreenshot(program.main_window());
        result = application.exec();
        // The closing steps are done: the next copy may start while this one lets go of its
        // ports and waits for its threads.
        instance->Release();
        // Closed by the operator (not "Exit"): the window has gone.
        closed = !program.main_window().isVisible();
    }
    // An error of the closing steps stays on screen until the operator has read it; the
    // program's windows, timers and ports are gone by then.
    if (closed) messages.WaitForBoxesSince(closing.mark);
    return result;
}
