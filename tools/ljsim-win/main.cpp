// tessaro-ljsim-win: LJ's stand-in on Windows. The same stand-in as tessaro-ljsim (same
// output lines, same lists and list file), on a real "TLJMainForm" window: FindWindowA,
// SendMessageA and WM_COPYDATA reach it as they would reach LJ.
//
// It runs until it is ended (Ctrl+C, or the process is terminated). With --hang-after N it
// handles N messages, then hangs inside the next one, like an application whose
// user-interface thread is stuck, until the event "TessaroLjSimResume-<its process id>" is
// set; then it handles that message and answers again.
//
// Built with Qt, --window also shows the last commands and the DMX-in levels in the same
// window as tessaro-ljsim's; Qt's event loop then dispatches the link's messages.

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>

#include "platform/win32/win32_api.h"
#include "platform/win32/win32_window_messages.h"
#include "tools/ljsim/sim_options.h"
#include "tools/ljsim/stand_in.h"

#ifdef TESSARO_LJSIM_WINDOW
#include <QApplication>

#include "tools/ljsim/sim_window.h"
#endif

namespace {

constexpr char kClass[] = "TLJMainForm";

tessaro::ljsim::SimCommandLine CommandLine() {
    return {.program = "tessaro-ljsim-win",
#ifdef TESSARO_LJSIM_WINDOW
            .has_window = true,
#endif
            .resume_note =
                ", until the event\n                  TessaroLjSimResume-<process id> is set",
            .probe_note = "a TLJMainForm window exists"};
}

DWORD main_thread = 0;

BOOL WINAPI OnConsoleControl(DWORD) {
    PostThreadMessageA(main_thread, WM_QUIT, 0, 0);
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tessaro;
    const auto options = ljsim::ParseSimOptions(CommandLine(), argc, argv);
    if (!options) {
        std::fputs(ljsim::SimUsage(CommandLine()).c_str(), stderr);
        return 2;
    }
    if (options->probe) return FindWindowA(kClass, nullptr) != nullptr ? 0 : 1;

    // "\n", not "\r\n": the lines are the same as the other platforms' stand-in writes.
    _setmode(_fileno(stdout), _O_BINARY);

    platform::win32::Win32WindowMessages windows;
    ljsim::StandIn stand_in(windows, stdout);
    if (!options->lists.empty()) {
        std::string error;
        auto lists = ljsim::LoadLists(options->lists, &error);
        if (!lists) {
            std::fprintf(stderr, "tessaro-ljsim-win: %s\n", error.c_str());
            return 2;
        }
        stand_in.SetLists(std::move(*lists));
        stand_in.SetListFile(options->lists);
    }
    int hang_after = options->hang_after;
    const std::string resume_name = "TessaroLjSimResume-" + std::to_string(GetCurrentProcessId());
    const HANDLE resume = CreateEventA(nullptr, FALSE, FALSE, resume_name.c_str());
    stand_in.before_handling = [&] {
        if (hang_after >= 0 && stand_in.handled() >= hang_after) {
            hang_after = -1;
            std::fputs("tessaro-ljsim-win: hung\n", stderr);
            std::fflush(stderr);
            // Nothing is dispatched meanwhile: no message, sent or posted, is handled.
            WaitForSingleObject(resume, INFINITE);
        }
    };

    if (FindWindowA(kClass, nullptr) != nullptr) {
        std::fputs("tessaro-ljsim-win: another TLJMainForm window is already running\n", stderr);
    }
    const WindowHandle window = windows.CreateLocalWindow(kClass, &stand_in);
    if (window == 0) {
        std::fputs("tessaro-ljsim-win: cannot open the TLJMainForm window\n", stderr);
        return 2;
    }
    stand_in.SetWindow(window);

    main_thread = GetCurrentThreadId();
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
#ifdef TESSARO_LJSIM_WINDOW
    if (options->window) {
        // Ctrl+C's WM_QUIT ends Qt's loop as it ends the plain one.
        QApplication app(argc, argv);
        ljsim::SimWindow sim_window(stand_in);
        stand_in.changed = [&] { sim_window.Refresh(); };
        sim_window.Show();
        app.exec();
        stand_in.changed = nullptr;
        windows.DestroyLocalWindow(window);
        return 0;
    }
#endif
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    windows.DestroyLocalWindow(window);
    return 0;
}
