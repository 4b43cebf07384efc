// tessaro-screenshots-win: pictures of tessaro.exe as an operator sees it under Wine's X11
// driver: the main window with its status panels (a surface connected on the loop MIDI
// driver, LJ's stand-in online), then the general options window, opened from the menu with
// the keyboard. Each picture is the window with its frame, cut from the screen and written
// as a BMP file (tools/wine/screenshots.sh turns them into PNG files).
//   tessaro-screenshots-win <tessaro.exe> <folder for main-window.bmp, options-window.bmp>
// Prints the system's message font (the font Qt takes for its windows on Windows).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/settings_file.h"
#include "platform/files/native_path.h"
#include "tests/win32/ljsim_win_process.h"
#include "tests/win32/loop_midi_far_end.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr wchar_t kMainCaption[] = L"Tessaro V2.1 - by the Tessaro authors";
constexpr wchar_t kOptionsCaption[] = L"Setup - General Options";

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

HWND VisibleWindow(const wchar_t* caption) {
    const HWND window = FindWindowW(nullptr, caption);
    return window != nullptr && IsWindowVisible(window) ? window : nullptr;
}

// The window with its frame, as the screen shows it, in a 24-bit top-down BMP file.
bool SaveWindow(HWND window, const fs::path& path) {
    RECT r{};
    GetWindowRect(window, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return false;
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ before = SelectObject(memory, bitmap);
    const bool copied = BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY) != FALSE;
    GdiFlush();
    const DWORD stride = (static_cast<DWORD>(w) * 3 + 3) & ~3u;
    const DWORD size = stride * static_cast<DWORD>(h);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof(BITMAPINFOHEADER);
    file.bfSize = file.bfOffBits + size;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof file);
    out.write(reinterpret_cast<const char*>(&info.bmiHeader), sizeof(BITMAPINFOHEADER));
    out.write(static_cast<const char*>(bits), size);
    SelectObject(memory, before);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return copied && out.good();
}

void Key(WORD key) {
    INPUT input[2]{};
    input[0].type = input[1].type = INPUT_KEYBOARD;
    input[0].ki.wVk = input[1].ki.wVk = key;
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof(INPUT));
    Sleep(300);
}

void PrintMessageFont() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return;
    const HDC screen = GetDC(nullptr);
    const HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
    const HGDIOBJ before = SelectObject(screen, font);
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(screen, LF_FACESIZE, face);
    TEXTMETRICW text{};
    GetTextMetricsW(screen, &text);
    SelectObject(screen, before);
    DeleteObject(font);
    std::printf("message font: \"%ls\", %ld px high (%d dpi); drawn with \"%ls\", line %ld px\n",
                metrics.lfMessageFont.lfFaceName, -metrics.lfMessageFont.lfHeight,
                GetDeviceCaps(screen, LOGPIXELSY), face, text.tmHeight + text.tmExternalLeading);
    ReleaseDC(nullptr, screen);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tessaro;
    if (argc != 3) {
        std::fputs("usage: tessaro-screenshots-win <tessaro.exe> <folder>\n", stderr);
        return 2;
    }
    const fs::path exe = platform::PathFromUtf8(argv[1]);
    const fs::path out = platform::PathFromUtf8(argv[2]);
    PrintMessageFont();

    testing::LoopMidiFarEnd surface("Loop surface");
    testing::LjSimWinProcess sim({});
    if (!surface.listening() || !sim.started() ||
        !WaitFor([] { return FindWindowA("TLJMainForm", nullptr) != nullptr; }, 30s)) {
        std::fputs("no surface or no LJ stand-in\n", stderr);
        return 1;
    }

    // The program in a folder of its own, its settings beside it: status panels on.
    const fs::path folder = fs::temp_directory_path() / "tessaro-screenshots";
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy_file(exe, folder / "tessaro.exe");
    Settings settings;
    settings.device = "Loop surface";
    settings.load_last_device = false;
    settings.load_last_tessarofile = false;
    settings.view_showstatus = true;
    SettingsFile(platform::Utf8FromPath(folder)).Save(settings);
    std::wstring command = L"\"" + (folder / "tessaro.exe").wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION program{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &program)) {
        std::fputs("tessaro.exe did not start\n", stderr);
        return 1;
    }
    int status = 1;
    HWND main_window = nullptr;
    if (!WaitFor([&] { return (main_window = VisibleWindow(kMainCaption)) != nullptr; }, 60s) ||
        !WaitFor([&] { return surface.InputConnections() > 0; }, 30s)) {
        std::fputs("no main window, or the surface was not opened\n", stderr);
    } else {
        Sleep(4000);  // the tab area has slid in, LJ was found
        const bool main_saved = SaveWindow(main_window, out / "main-window.bmp");
        RECT r{};
        GetWindowRect(main_window, &r);
        std::printf("main window: %ld x %ld with its frame\n", r.right - r.left, r.bottom - r.top);
        // Setup > General Options, with the keyboard: Alt, the next menu, open it, its
        // second entry.
        SetForegroundWindow(main_window);
        Sleep(500);
        HWND options = nullptr;
        for (WORD key : {VK_MENU, VK_RIGHT, VK_DOWN, VK_DOWN, VK_RETURN}) Key(key);
        WaitFor([&] { return (options = VisibleWindow(kOptionsCaption)) != nullptr; }, 10s);
        bool options_saved = false;
        if (options != nullptr) {
            Sleep(1500);
            options_saved = SaveWindow(options, out / "options-window.bmp");
        } else {
            std::fputs("the general options window did not open\n", stderr);
        }
        status = main_saved && options_saved ? 0 : 1;
    }
    TerminateProcess(program.hProcess, 0);
    WaitForSingleObject(program.hProcess, 10000);
    CloseHandle(program.hThread);
    CloseHandle(program.hProcess);
    std::error_code ec;
    fs::remove_all(folder, ec);
    return status;
}
