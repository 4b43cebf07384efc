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
#include "tests/support/lj_link_scenarios.h"
#include "tests/win32/ljsim_win_process.h"

namespace tessaro::testing {
namespace {

using platform::win32::Win32WindowMessages;

// The main window created in the fixture hands its copy-data messages to this receiver, which
// answers each of them with 0.
struct NullReceiver : platform::WindowReceiver {
    std::int32_t OnCopyData(WindowHandle, const platform::CopyData&) override { return 0; }
};

class LjLinkWin32Test : public ::testing::Test {
  protected:
    // Gives the link the local main window and the command-list window. Only CommandLists notices
    // are counted, so `list_notices` counts list rebuilds and nothing else.
    LjLinkWin32Test() {
        lj.SetMainWindow(main_window);
        lj.SetCommandListWindow(lists.window());
        core->notices.subscribe([this](Changed what) {
            if (what == Changed::CommandLists) ++list_notices;
        });
    }
    // GetTempFileNameA already created this file, so it is deleted even when a test never wrote to
    // it.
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

    // Members are built in declaration order. `core` must precede `lj` and `lists`, which take it
    // by reference, and `windows` must precede `main_window`.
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
    for (const auto& c : lj_scenarios::kCommands) {
        (lj.*c.send)(c.n);
        EXPECT_EQ(Line(), c.line);
        EXPECT_EQ(core->status.lbl_lj_cmd, c.status);
    }
    // No send had to wait out a time-out.
    EXPECT_EQ(windows.TimeoutCount(), 0);
}

TEST_F(LjLinkWin32Test, DmxRecordBytes) {
    StartSim();
    Tick();
    // Scenario channels are 1-based, while dmx_levels is indexed from 0.
    for (const auto& c : lj_scenarios::kDmxLevels) core->state.dmx_levels[c.channel - 1] = c.level;
    lj.SendDmxFrame();
    lj_scenarios::ExpectDmxRecord(Line());
}

TEST_F(LjLinkWin32Test, ListRequestIsAnsweredWhileItWaitsAndTheRowsFollowThePosts) {
    std::ofstream(list_file) << lj_scenarios::kListFile;
    StartSim({"--lists", WindowsPath(list_file)});
    Tick();
    lj.RequestCommandLists();
    // The expected lines carry the command-list window handle as a 32-bit integer.
    for (const std::string& line :
         lj_scenarios::ListRequestLines(static_cast<std::int32_t>(lists.window()))) {
        EXPECT_EQ(Line(), line);
    }
    // The blocks came in during the requests; the rows wait for the posted rebuilds.
    EXPECT_EQ(lists.block(LjList::Sequences).size(),
              lj_scenarios::kListFileSequences * ljlist::kListEntrySize);
    // The blocks are filled while the requests are answered, but the rows stay empty and no notice
    // fires until the posted rebuilds are processed.
    EXPECT_TRUE(lists.rows(LjList::Sequences).empty());
    EXPECT_EQ(list_notices, 0);
    // Runs the posted rebuilds; only after this do the five CommandLists notices and the rows
    // appear.
    Win32WindowMessages::ProcessPending();
    EXPECT_EQ(list_notices, 5);
    lj_scenarios::ExpectListFileRows(lists);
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
    // The next look-up finds no window and clears lj_window back to 0.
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
    // The first unanswered send costs exactly one time-out and marks the window as lost, which
    // sets the status to "No answer".
    EXPECT_EQ(windows.TimeoutCount(), 1);
    EXPECT_TRUE(windows.IsLost(lj_window));
    EXPECT_EQ(core->status.lbl_lj_status, "No answer");
    // While the window is lost, these sends and the request return without waiting, so the
    // time-out count stays at 1.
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
    // Repeats the look-up and drains posted messages every 10 ms, up to 1000 times, until the
    // window is no longer marked lost.
    for (int i = 0; i < 1000 && windows.IsLost(lj_window); ++i) {
        windows.FindWindow(kLjWindowClass);
        Win32WindowMessages::ProcessPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(windows.IsLost(lj_window));
    Tick();  // "Online" again
    lj.SendCue(3);
    EXPECT_EQ(Line(), "message 2026 3 1");  // what was sent while lost never arrived
    // Recovering the link cost no further time-out.
    EXPECT_EQ(windows.TimeoutCount(), 1);
}

}  // namespace
}  // namespace tessaro::testing
