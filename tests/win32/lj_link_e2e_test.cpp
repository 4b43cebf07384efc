// The LJ link end to end on Windows: this process's window messages against the Windows
// LJ stand-in in a separate process (two Wine processes on the build machine).

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <thread>

#include "dispatch/lj_lists.h"
#include "dispatch/sendto_lj.h"
#include "model/core.h"
#include "platform/win32/win32_handles.h"
#include "platform/win32/win32_window_messages.h"
#include "tests/win32/ljsim_win_process.h"

namespace tessaro::testing {
namespace {

using platform::win32::Win32WindowMessages;

struct NullReceiver : platform::WindowReceiver {
    std::int32_t OnCopyData(WindowHandle, const platform::CopyData&) override { return 0; }
};

std::vector<std::uint8_t> FromHex(std::string_view hex) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(
            static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return bytes;
}

class LjLinkWin32Test : public ::testing::Test {
  protected:
    LjLinkWin32Test() {
        lj.SetMainWindow(main_window);
        lj.SetCommandListWindow(lists.window());
        core->notices.subscribe([this](Changed what) {
            if (what == Changed::CommandLists) ++list_notices;
        });
    }
    ~LjLinkWin32Test() override { DeleteFileA(list_file.c_str()); }

    void StartSim(std::vector<std::string> args = {}) {
        sim = std::make_unique<LjSimWinProcess>(args);
        ASSERT_TRUE(sim->started());
        // Its own window, not one left by someone else.
        for (int i = 0; i < 1000; ++i) {
            const WindowHandle found = windows.FindWindow(kLjWindowClass);
            DWORD owner = 0;
            if (found != 0) GetWindowThreadProcessId(platform::win32::ToHwnd(found), &owner);
            if (owner == sim->id()) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        FAIL() << "the stand-in did not come up";
    }

    std::string Line() { return sim->NextLine().value_or("(none)"); }

    void Tick() {
        lj.LookUpTick();
        ASSERT_EQ(core->status.lbl_lj_status, "Online");
        ASSERT_TRUE(Line().starts_with("copydata 268 1088 "));
    }

    std::string list_file = TempFile("ljl");
    Win32WindowMessages windows;
    std::unique_ptr<Core> core = std::make_unique<Core>();
    LjLink lj{*core, windows};
    NullReceiver main_receiver;
    WindowHandle main_window = windows.CreateLocalWindow("TForm1", &main_receiver);
    LjCommandLists lists{core->notices, windows};
    int list_notices = 0;
    std::unique_ptr<LjSimWinProcess> sim;
};

TEST_F(LjLinkWin32Test, EachCommandArrivesWithItsParameters) {
    StartSim();
    Tick();
    struct Case {
        void (LjLink::*send)(std::int32_t);
        std::int32_t n;
        const char* line;
        const char* status;
    };
    const Case cases[] = {
        {&LjLink::SendCuelist, 3, "message 2025 3 1", "Cuelist : 3"},
        {&LjLink::SendCue, 12, "message 2026 12 1", "Cue : 12"},
        {&LjLink::SendSeqOn, 5, "message 2028 5 1", "Seq on : 5"},
        {&LjLink::SendSeqOff, 7, "message 2028 -1 -1", "Seq off : 7"},
        {&LjLink::SendBGCue, -3, "message 2029 -3 1", "BGCue : -3"},
        {&LjLink::SendHotkeyDown, 300, "message 2030 300 0", "Hotkey down : 300"},
        {&LjLink::SendHotkeyUp, 65578, "message 2031 65578 0", "Hotkey up : 65578"},
    };
    for (const Case& c : cases) {
        (lj.*c.send)(c.n);
        EXPECT_EQ(Line(), c.line);
        EXPECT_EQ(core->status.lbl_lj_cmd, c.status);
    }
    EXPECT_EQ(windows.TimeoutCount(), 0);
}

TEST_F(LjLinkWin32Test, DmxRecordBytes) {
    StartSim();
    Tick();
    core->state.dmx_levels[0] = 255;
    core->state.dmx_levels[1] = -1;
    core->state.dmx_levels[99] = 128;
    core->state.dmx_levels[511] = 300;
    lj.SendDmxFrame();
    const std::string line = Line();
    const std::string prefix = "copydata 268 1088 ";
    ASSERT_TRUE(line.starts_with(prefix)) << line;
    const auto bytes = FromHex(std::string_view(line).substr(prefix.size()));
    ASSERT_EQ(bytes.size(), 1088u);
    for (std::size_t i = 0; i < 64; ++i) EXPECT_EQ(bytes[i], 0) << "offset " << i;
    for (std::size_t i = 64; i < 576; ++i) EXPECT_EQ(bytes[i], 1) << "offset " << i;
    for (std::size_t k = 1; k <= 512; ++k) {
        const int expected = k == 1 ? 255 : k == 2 ? 255 : k == 100 ? 128 : k == 512 ? 44 : 0;
        EXPECT_EQ(bytes[575 + k], expected) << "channel " << k;
    }
}

TEST_F(LjLinkWin32Test, ListRequestIsAnsweredWhileItWaitsAndTheRowsFollowThePosts) {
    std::ofstream(list_file) << "seq 12 Twelve\nseq 7 Intro\n"
                                "cue 5 Warm wash\n"
                                "cuelist 2 Act two\n"
                                "bgcue 3 Stars\n"
                                "hotkey 300 Flash\nhotkey 0x1002A Strobe\n";
    StartSim({"--lists", WindowsPath(list_file)});
    Tick();
    lj.RequestCommandLists();
    const std::string window = std::to_string(static_cast<std::int32_t>(lists.window()));
    for (const char* code : {"263", "264", "265", "266", "261"}) {
        EXPECT_EQ(Line(), std::string("message 2624 ") + code + " " + window);
    }
    // The blocks came in during the requests; the rows wait for the posted rebuilds.
    EXPECT_EQ(lists.block(LjList::Sequences).size(), 2 * ljlist::kListEntrySize);
    EXPECT_TRUE(lists.rows(LjList::Sequences).empty());
    EXPECT_EQ(list_notices, 0);
    Win32WindowMessages::ProcessPending();
    EXPECT_EQ(list_notices, 5);

    using Rows = std::vector<std::pair<std::string, std::string>>;
    auto rows = [&](LjList list) {
        Rows out;
        for (const auto& r : lists.rows(list)) out.emplace_back(r.number, r.name);
        return out;
    };
    EXPECT_EQ(rows(LjList::Sequences), (Rows{{"0007", "Intro"}, {"0012", "Twelve"}}));
    EXPECT_EQ(rows(LjList::Cues), (Rows{{"0005", "Warm wash"}}));
    EXPECT_EQ(rows(LjList::Cuelists), (Rows{{"0002", "Act two"}}));
    EXPECT_EQ(rows(LjList::BGCues), (Rows{{"0003", "Stars"}}));
    EXPECT_EQ(rows(LjList::Hotkeys), (Rows{{"300", "Flash"}, {"($0001002A)", "Strobe"}}));
    EXPECT_EQ(windows.TimeoutCount(), 0);
}

TEST_F(LjLinkWin32Test, LjAbsentIsOfflineAndSendsAreLostQuietly) {
    lj.LookUpTick();
    EXPECT_EQ(core->status.lbl_lj_status, "Offline");
    EXPECT_EQ(core->state.lj_window, 0u);
    lj.SendCue(5);
    lj.RequestCommandLists();
    EXPECT_EQ(core->status.lbl_lj_cmd, "Cue : 5");
    Win32WindowMessages::ProcessPending();
    EXPECT_EQ(list_notices, 0);
    EXPECT_EQ(windows.TimeoutCount(), 0);
}

TEST_F(LjLinkWin32Test, LjEndedWhileRunningGoesOfflineAtTheNextLookUp) {
    StartSim();
    Tick();
    sim->Stop();
    lj.SendCue(1);  // to the window that was: delivered nowhere, no waiting
    EXPECT_EQ(core->status.lbl_lj_cmd, "Cue : 1");
    lj.LookUpTick();
    EXPECT_EQ(core->status.lbl_lj_status, "Offline");
    EXPECT_EQ(core->state.lj_window, 0u);
    EXPECT_EQ(windows.TimeoutCount(), 0);
}

TEST_F(LjLinkWin32Test, HungLjCostsOneTimeOutThenTheLinkIsLostUntilItAnswersAgain) {
    StartSim({"--hang-after", "1"});
    Tick();  // the first message is still answered
    const WindowHandle lj_window = core->state.lj_window;

    lj.SendCue(1);  // gives up after the time-out
    EXPECT_EQ(core->status.lbl_lj_cmd, "Cue : 1");
    EXPECT_EQ(windows.TimeoutCount(), 1);
    EXPECT_TRUE(windows.IsLost(lj_window));
    EXPECT_EQ(core->status.lbl_lj_status, "No answer");
    lj.SendCue(2);
    lj.SendDmxFrame();
    lj.RequestCommandLists();
    lj.LookUpTick();  // found, but its probe is not answered: no second wait
    Win32WindowMessages::ProcessPending();
    EXPECT_EQ(core->status.lbl_lj_status, "No answer");
    EXPECT_TRUE(windows.IsLost(lj_window));
    EXPECT_EQ(windows.TimeoutCount(), 1);
    EXPECT_EQ(core->status.lbl_lj_cmd, "Cue : 2");

    sim->Resume();  // answering again: it handles the message it hung on
    EXPECT_EQ(Line(), "message 2026 1 1");
    for (int i = 0; i < 1000 && windows.IsLost(lj_window); ++i) {
        windows.FindWindow(kLjWindowClass);
        Win32WindowMessages::ProcessPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(windows.IsLost(lj_window));
    Tick();  // "Online" again
    lj.SendCue(3);
    EXPECT_EQ(Line(), "message 2026 3 1");  // what was sent while lost never arrived
    EXPECT_EQ(windows.TimeoutCount(), 1);
}

}  // namespace
}  // namespace tessaro::testing
