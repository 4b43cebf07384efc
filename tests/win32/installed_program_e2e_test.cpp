// The installed Windows program end to end, as an operator meets it: tessaro.exe from the
// installer's folder starts with a settings file beside it that loads a show file and a
// device file (in a folder with a non-ASCII name), sends that show's DMX-in record to the
// LJ stand-in, fills the LJ command list from the stand-in when "Update" is clicked, and at
// its end saves the show and tells LJ that its lists are released.
//
// With a control surface on the loop MIDI driver (installed into the prefix by the script),
// the surface's presses and fader moves reach the stand-in as LJ commands and the DMX-in
// record, and a page change sends the page's lights and fader positions back.
//
// Run by tools/wine/installer-e2e.sh after a silent install:
//   TESSARO_INSTALLED_EXE=<Windows path of the installed tessaro.exe> win32_installed_e2e_tests
// Clicks are posted mouse messages to the program's windows: Wine's null graphics driver
// has no screen to click on.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <thread>

#include "app/settings_file.h"
#include "device/device_file.h"
#include "model/show.h"
#include "platform/files/native_path.h"
#include "platform/files/safe_file.h"
#include "tests/support/core_fixture.h"
#include "tests/win32/ljsim_win_process.h"
#include "tests/win32/loop_midi_far_end.h"

namespace tessaro::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr wchar_t kMainCaption[] = L"Tessaro V2.1 - by the Tessaro authors";
constexpr wchar_t kLjCommandListCaption[] = L"LJ commandlist";
constexpr char kSurface[] = "Loop surface";

// Waits for something that another process does, with a generous guard against a stuck
// test (not a speed check).
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 60s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

HWND VisibleWindow(const wchar_t* caption) {
    const HWND window = FindWindowW(nullptr, caption);
    return window != nullptr && IsWindowVisible(window) ? window : nullptr;
}

// A left click at a point of the window's client area: mouse messages posted to the
// window, or (`as_input`) mouse input at that point of the screen.
void Click(HWND window, int x, int y, bool as_input) {
    if (!as_input) {
        const LPARAM at = MAKELPARAM(x, y);
        PostMessageW(window, WM_MOUSEMOVE, 0, at);
        PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageW(window, WM_LBUTTONUP, 0, at);
        return;
    }
    SetForegroundWindow(window);
    POINT at{x, y};
    ClientToScreen(window, &at);
    INPUT input[3]{};
    for (INPUT& i : input) {
        i.type = INPUT_MOUSE;
        i.mi.dx = at.x * 65535 / std::max(1, GetSystemMetrics(SM_CXSCREEN) - 1);
        i.mi.dy = at.y * 65535 / std::max(1, GetSystemMetrics(SM_CYSCREEN) - 1);
    }
    input[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    input[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_ABSOLUTE;
    input[2].mi.dwFlags = MOUSEEVENTF_LEFTUP | MOUSEEVENTF_ABSOLUTE;
    SendInput(3, input, sizeof(INPUT));
}

std::uint8_t ChannelOf(const std::string& dmx_line, int channel) {
    // "copydata 268 1088 <hex>": the levels of channels 1..512 start at byte 576.
    const std::size_t hex = dmx_line.find(' ', std::string("copydata 268 ").size()) + 1;
    const std::size_t at = hex + 2 * (575 + static_cast<std::size_t>(channel));
    return static_cast<std::uint8_t>(std::stoi(dmx_line.substr(at, 2), nullptr, 16));
}

class InstalledProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        const wchar_t* exe = _wgetenv(L"TESSARO_INSTALLED_EXE");
        ASSERT_NE(exe, nullptr) << "TESSARO_INSTALLED_EXE names the installed tessaro.exe";
        program = exe;
        ASSERT_TRUE(fs::is_regular_file(program)) << platform::Utf8FromPath(program);

        // "Bühne 舞台": only the wide-character file functions reach it.
        work = fs::temp_directory_path() / fs::path(u8"tessaro-e2e B\u00fchne \u821e\u53f0");
        fs::remove_all(work);
        fs::create_directories(work);
        show_path = platform::Utf8FromPath(work / fs::path(u8"Sh\u00f6w.tss"));
        device_path = platform::Utf8FromPath(work / fs::path(u8"Ger\u00e4t.tsd"));
        // The stand-in reads its lists with the narrow file functions: a plain name.
        lists_path = platform::Utf8FromPath(fs::temp_directory_path() / "tessaro-e2e-lists.txt");

        show.page(1).label.assign("Opening");
        show.fader(1, 1).dmxpatch = 5;
        show.fader(1, 1).position = 100;  // channel 5 at 200
        show.fader(2, 2).dmxpatch = 7;    // a fader that the device file defines
        show.fader(2, 2).position = 30;   // channel 7 at 60
        // The surface's page 1: button 1 fires cue 12 and is lit, button 2 goes to page 2,
        // fader 2 fires cuelist 3 above 100. Page 2: other lights and positions.
        show.button(1, 1).press_action = Action("lj", "execcmd", "cue", "", "12", "Blackout");
        show.button(1, 1).glow = 1;
        show.button(1, 2).press_action = Action("intcmd", "pagechange", "2", "", "", "Page 2");
        show.fader(1, 2).threshold_up = 100;
        show.fader(1, 2).action_up = Action("lj", "execcmd", "cuelist", "", "3", "Act one");
        show.button(2, 1).glow = 1;
        show.fader(2, 1).position = 90;
        platform::WriteFileReplacing(show_path, show.bytes());

        TDeviceDef device{};
        device.faders.count = 3;
        device.faders.slot[0] = {176, 1, {}};
        device.faders.slot[1] = {176, 2, {}};
        device.buttons.count = 3;
        device.buttons.slot[0] = {144, 60, {}};
        device.buttons.slot[1] = {144, 61, {}};
        SaveDeviceFile(device, device_path);

        // The settings file beside the program, as the operator's last run left it.
        settings.load_last_tessarofile = true;
        settings.last_tessarofile = show_path;
        settings.load_last_device = true;
        settings.last_device = device_path;
        settings.autosave = true;
        settings.reset_device = true;
        SettingsFile(platform::Utf8FromPath(program.parent_path())).Save(settings);

        std::ofstream(platform::PathFromUtf8(lists_path))
            << "seq 12 Twelve\ncue 5 Warm wash\ncuelist 2 Act two\nbgcue 3 Stars\n"
               "hotkey 300 Flash\n";
    }

    void TearDown() override {
        if (tessaro.hProcess != nullptr) {
            if (WaitForSingleObject(tessaro.hProcess, 0) == WAIT_TIMEOUT) {
                TerminateProcess(tessaro.hProcess, 1);
            }
            CloseHandle(tessaro.hProcess);
            CloseHandle(tessaro.hThread);
        }
        sim.reset();
        std::error_code ec;
        fs::remove_all(work, ec);
        fs::remove(platform::PathFromUtf8(lists_path), ec);
        if (HasFailure()) {
            std::cerr << "the stand-in received:\n" << seen.str();
        }
    }

    // Whether the surface received the short message since `from` (a byte offset).
    bool SurfaceGot(std::uint8_t status, std::uint8_t data1, std::uint8_t data2,
                    std::size_t from = 0) const {
        const std::vector<std::uint8_t> got = surface->Received();
        for (std::size_t i = 0; i + 2 < got.size(); ++i) {
            if (got[i] == status && got[i + 1] == data1 && got[i + 2] == data2 && i >= from)
                return true;
        }
        return false;
    }

    void StartProgram() {
        std::wstring command = L"\"" + program.wstring() + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        const std::wstring folder = program.parent_path().wstring();
        ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   folder.c_str(), &startup, &tessaro));
    }

    // The stand-in's next line that `wanted` accepts; every line is kept for the report.
    std::optional<std::string> NextLine(const std::function<bool(const std::string&)>& wanted,
                                        std::chrono::milliseconds limit = 60s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            const auto line = sim->NextLine(1s);
            if (!line) continue;
            seen << "  " << line->substr(0, 60) << (line->size() > 60 ? "..." : "") << "\n";
            if (wanted(*line)) return line;
        }
        return std::nullopt;
    }
    std::optional<std::string> NextMessage(const std::string& prefix) {
        return NextLine([&](const std::string& l) { return l.starts_with(prefix); });
    }

    fs::path program;
    fs::path work;
    std::string show_path, device_path, lists_path;
    Show show;
    Settings settings;
    std::unique_ptr<LoopMidiFarEnd> surface;  // made before the program starts
    std::unique_ptr<LjSimWinProcess> sim;
    PROCESS_INFORMATION tessaro{};
    std::ostringstream seen;
};

TEST_F(InstalledProgram, StartsWithTheShowFeedsLjUpdatesItsListsAndEndsAsTheOperatorEndsIt) {
    sim = std::make_unique<LjSimWinProcess>(std::vector<std::string>{"--lists", lists_path});
    ASSERT_TRUE(sim->started());
    ASSERT_TRUE(WaitFor([] { return FindWindowA("TLJMainForm", nullptr) != nullptr; }));
    StartProgram();

    // The show's DMX-in record: the settings made the start timer load the show.
    const auto frame = NextLine([](const std::string& l) {
        // Each level set while the show loads may send its own record: the one with both.
        return l.starts_with("copydata 268 1088 ") && ChannelOf(l, 5) != 0 && ChannelOf(l, 7) != 0;
    });
    ASSERT_TRUE(frame) << "no DMX-in record of the show";
    EXPECT_EQ(ChannelOf(*frame, 5), 200);
    EXPECT_EQ(ChannelOf(*frame, 7), 60);
    EXPECT_EQ(ChannelOf(*frame, 6), 0);

    // "LJ commandlist" in the main window's top panel, then "Update" in that window.
    HWND main_window = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (main_window = VisibleWindow(kMainCaption)) != nullptr; }));
    HWND lists_window = nullptr;
    // Posted mouse messages first; mouse input if the program's Qt does not take those.
    bool as_input = false;
    for (int attempt = 0; attempt < 20 && lists_window == nullptr; ++attempt) {
        as_input = attempt >= 10;
        Click(main_window, 80, 42,
              as_input);  // the button spans 8..158 and 6..34 below the menu bar
        WaitFor([&] { return (lists_window = VisibleWindow(kLjCommandListCaption)) != nullptr; },
                1s);
    }
    ASSERT_NE(lists_window, nullptr) << "the LJ command list did not open";
    std::cerr << "clicks as " << (as_input ? "mouse input" : "posted mouse messages") << "\n";
    RECT client{};
    GetClientRect(lists_window, &client);
    // "Update" is the left one of the two buttons at the bottom right.
    Click(lists_window, client.right - 11 - 75 - 6 - 37, client.bottom - 11 - 11, as_input);
    const auto first = NextMessage("message 2624 ");
    ASSERT_TRUE(first) << "\"Update\" sent no list request";
    const std::string handle = first->substr(first->rfind(' ') + 1);
    EXPECT_EQ(*first, "message 2624 263 " + handle);
    for (const char* code : {"264", "265", "266", "261"}) {
        EXPECT_EQ(NextMessage("message 2624 ").value_or("(none)"),
                  std::string("message 2624 ") + code + " " + handle);
    }

    // Autosave on: the show in memory goes back to the show file at the end.
    platform::WriteFileReplacing(show_path, std::vector<std::uint8_t>(16, 0));

    // The operator closes the main window.
    PostMessageW(main_window, WM_SYSCOMMAND, SC_CLOSE, 0);
    for (const char* code : {"310", "311", "312", "313", "314"}) {
        const auto release = NextMessage("message 2624 ");
        EXPECT_EQ(release.value_or("(none)"), std::string("message 2624 ") + code + " " + handle)
            << "LJ is told at program end that the command lists are released";
        if (!release) break;  // none came: the rest will not come either
    }
    ASSERT_EQ(WaitForSingleObject(tessaro.hProcess, 60000), WAIT_OBJECT_0)
        << "the program did not end";
    DWORD code = 1;
    GetExitCodeProcess(tessaro.hProcess, &code);
    EXPECT_EQ(code, 0u);
    const auto saved = platform::ReadFilePrefix(show_path, kShowImageSize);
    EXPECT_TRUE(std::equal(saved.begin(), saved.end(), show.bytes().begin()))
        << "autosave wrote the show back";
    // No surface in this run: the reset of the controller has nowhere to go.
}

// The surface on the loop driver, played through the installed program: the program
// opens both its ports (the MIDI status then reads "Connected"), shows page 1 on the
// surface, and turns presses and fader moves into LJ's commands and DMX-in records.
TEST_F(InstalledProgram, TheSurfacesPressesAndFadersReachLjAndAPageChangeComesBack) {
    settings.device = kSurface;
    settings.disableout = false;
    SettingsFile(platform::Utf8FromPath(program.parent_path())).Save(settings);
    surface = std::make_unique<LoopMidiFarEnd>(kSurface);
    ASSERT_TRUE(surface->listening());
    sim = std::make_unique<LjSimWinProcess>(std::vector<std::string>{"--lists", lists_path});
    ASSERT_TRUE(sim->started());
    ASSERT_TRUE(WaitFor([] { return FindWindowA("TLJMainForm", nullptr) != nullptr; }));
    StartProgram();

    // Both ports open: the program's MIDI status is "Connected" only when both opened.
    ASSERT_TRUE(WaitFor([&] {
        return surface->InputConnections() >= 1 && surface->OutputConnections() >= 1;
    })) << "the program did not open the surface's ports";
    ASSERT_TRUE(WaitFor([&] { return SurfaceGot(176, 1, 100) && SurfaceGot(144, 60, 127); }))
        << "page 1 never reached the surface";
    ASSERT_TRUE(NextLine([](const std::string& l) { return l.starts_with("copydata 268 1088 "); }))
        << "LJ was never found";
    // The settings' device is taken up again once the show has loaded: the ports open now
    // are the ones the surface plays to from here on.
    const int inputs = surface->InputConnections(), outputs = surface->OutputConnections();

    std::size_t mark = surface->Received().size();
    ASSERT_TRUE(surface->Play({144, 60, 127}));
    EXPECT_TRUE(NextLine([](const std::string& l) { return l == "message 2026 12 1"; }))
        << "the cue never reached LJ";
    EXPECT_TRUE(WaitFor([&] { return SurfaceGot(144, 60, 127, mark); }))
        << "the button's light did not come back";

    ASSERT_TRUE(surface->Play({176, 1, 64}));  // channel 5 to 128
    EXPECT_TRUE(NextLine([](const std::string& l) {
        return l.starts_with("copydata 268 1088 ") && ChannelOf(l, 5) == 128;
    })) << "the fader's level never reached the DMX-in record";
    ASSERT_TRUE(surface->Play({176, 2, 64}));  // 2 x 64 = 128 > 100
    EXPECT_TRUE(NextLine([](const std::string& l) { return l == "message 2025 3 1"; }))
        << "the fader's cuelist never reached LJ";

    mark = surface->Received().size();
    ASSERT_TRUE(surface->Play({144, 61, 127}));  // to page 2
    EXPECT_TRUE(WaitFor([&] {
        return SurfaceGot(176, 1, 90, mark) && SurfaceGot(176, 2, 30, mark) &&
               SurfaceGot(144, 60, 127, mark) && SurfaceGot(144, 61, 0, mark);
    })) << "page 2 did not reach every fader and light";
    // The ports stayed open throughout.
    EXPECT_EQ(surface->InputConnections(), inputs);
    EXPECT_EQ(surface->OutputConnections(), outputs);

    PostMessageW(VisibleWindow(kMainCaption), WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_EQ(WaitForSingleObject(tessaro.hProcess, 60000), WAIT_OBJECT_0)
        << "the program did not end";
}

}  // namespace
}  // namespace tessaro::testing
