// The LJ link end to end: this process's link against the LJ stand-in, a separate
// process with a private runtime folder.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "dispatch/lj_lists.h"
#include "dispatch/sendto_lj.h"
#include "model/core.h"
#include "platform/link/socket_window_messages.h"
#include "platform/link/wire.h"
#include "tests/lj_link/ljsim_process.h"
#include "tests/support/lj_link_scenarios.h"

namespace tessaro::testing {
namespace {

using platform::link::SocketWindowMessages;

// Serves this process's main window, which the link only needs to exist; every copy-data is
// answered with 0.
struct NullReceiver : platform::WindowReceiver {
    std::int32_t OnCopyData(WindowHandle, const platform::CopyData&) override { return 0; }
};

// Two lowercase digits per byte, high nibble first: {0x01, 0xEE} gives "01ee". This is the form
// the raw lines of the list file use.
std::string ToHex(const std::vector<std::uint8_t>& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string s;
    for (auto b : bytes) {
        s += kDigits[b >> 4];
        s += kDigits[b & 15];
    }
    return s;
}

// A record with a length byte that may claim more than its capacity.
std::vector<std::uint8_t> ListRecord(std::int32_t number, std::uint8_t length, char fill) {
    // The number is copied at offset 0 and the length byte goes at offset 8. The 30 fill bytes
    // start at offset 9, so a length of 255 claims far more name than the record holds.
    std::vector<std::uint8_t> r(ljlist::kListEntrySize, 0);
    std::memcpy(r.data(), &number, 4);
    r[8] = length;
    std::memset(r.data() + 9, fill, 30);
    return r;
}

// Same layout idea with a code at 0, the length at 4 and 35 fill bytes from 5, so a length of 200
// overruns the 35-byte name.
std::vector<std::uint8_t> HotkeyRecord(std::uint32_t code, std::uint8_t length, char fill) {
    std::vector<std::uint8_t> r(ljlist::kHotkeyEntrySize, 0);
    std::memcpy(r.data(), &code, 4);
    r[4] = length;
    std::memset(r.data() + 5, fill, 35);
    return r;
}

std::vector<std::uint8_t> Concat(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// How long this process's link waits for an answer before counting a time-out and treating the
// window as lost.
constexpr std::chrono::milliseconds kPatientTimeout{2000};

class StandInTest : public ::testing::Test {
  protected:
    // Registers the local windows with LjLink and counts only CommandLists notices. Tests compare
    // that count to the rebuilds they expect.
    StandInTest() {
        lj.SetMainWindow(main_window);
        lj.SetCommandListWindow(lists.window());
        core->notices.subscribe([this](Changed what) {
            if (what == Changed::CommandLists) ++list_notices;
        });
    }

    void StartSim(std::vector<std::string> args = {}) {
        // Both sides wait long for answers: a loaded machine must not look like a hung LJ.
        args.insert(args.end(), {"--timeout", "5000"});
        sim = std::make_unique<LjSimProcess>(dir.path(), args);
        for (int i = 0; i < 1000 && link.FindWindow(kLjWindowClass) == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_NE(link.FindWindow(kLjWindowClass), 0u) << "the stand-in did not come up";
    }

    void WriteLists(const std::string& text) { std::ofstream(list_file) << text; }

    // The stand-in's next line, or "(none)".
    std::string Line() { return sim->NextLine().value_or("(none)"); }

    // Look-up tick, and the DMX record it sends.
    void Tick() {
        lj.LookUpTick();
        ASSERT_EQ(core->status.lbl_lj_status, "Online");
        ASSERT_TRUE(Line().starts_with("copydata 268 1088 "));
    }

    // dir is declared first because list_file and link are built from its path. link comes before
    // lj, main_window and lists, which use it. Members are destroyed in reverse, so sim stops the
    // child before the folder is removed.
    RuntimeDir dir;
    std::string list_file = dir.path() + "/lists.txt";
    SocketWindowMessages link{{dir.link_dir(), kPatientTimeout}};
    std::unique_ptr<Core> core = std::make_unique<Core>();
    LjLink lj{*core, link};
    NullReceiver main_receiver;
    WindowHandle main_window = link.CreateLocalWindow("TForm1", &main_receiver);
    LjCommandLists lists{core->notices, link};
    int list_notices = 0;
    std::unique_ptr<LjSimProcess> sim;
};

TEST_F(StandInTest, EachCommandArrivesWithItsParameters) {
    StartSim();
    Tick();
    for (const auto& c : lj_scenarios::kCommands) {
        (lj.*c.send)(c.n);
        EXPECT_EQ(Line(), c.line);
        EXPECT_EQ(core->status.lbl_lj_cmd, c.status);
    }
    // Every command was answered, so no send waited out kPatientTimeout.
    EXPECT_EQ(link.TimeoutCount(), 0);
}

TEST_F(StandInTest, DmxRecordBytes) {
    StartSim();
    Tick();
    // Channels in the scenarios start at 1, the level array at 0: channel 1 goes to index 0.
    for (const auto& c : lj_scenarios::kDmxLevels) core->state.dmx_levels[c.channel - 1] = c.level;
    lj.SendDmxFrame();
    lj_scenarios::ExpectDmxRecord(Line());
}

TEST_F(StandInTest, ListRequestRebuildsListsAndASecondListReplacesTheFirst) {
    WriteLists(lj_scenarios::kListFile);
    StartSim({"--lists", list_file});
    Tick();
    lj.RequestCommandLists();
    for (const std::string& line :
         lj_scenarios::ListRequestLines(static_cast<std::int32_t>(lists.window()))) {
        EXPECT_EQ(Line(), line);
    }
    // The blocks arrived while the requests were waiting; the rows wait for the posts.
    EXPECT_EQ(lists.block(LjList::Sequences).size(),
              lj_scenarios::kListFileSequences * ljlist::kListEntrySize);
    EXPECT_TRUE(lists.rows(LjList::Sequences).empty());
    EXPECT_EQ(list_notices, 0);
    // Delivering the posted messages builds the rows. Five notices follow, one per request in this
    // scenario.
    link.ProcessPending();
    EXPECT_EQ(list_notices, 5);
    lj_scenarios::ExpectListFileRows(lists);
    EXPECT_EQ(lists.rows(LjList::Hotkeys)[1].drag_number, "65578");

    WriteLists("cue 9 Other\n");
    lj.RequestCommandLists();
    // One printed line per request is drained so the next test step starts clean.
    for (int i = 0; i < 5; ++i) Line();
    link.ProcessPending();
    // The second file has one cue, which replaces the first file's cues. Lists the file no longer
    // mentions end up empty.
    EXPECT_EQ(lj_scenarios::RowsOf(lists, LjList::Cues), (lj_scenarios::Rows{{"0009", "Other"}}));
    EXPECT_TRUE(lists.rows(LjList::Sequences).empty());
    EXPECT_EQ(lists.block(LjList::Cues).size(), ljlist::kListEntrySize);
}

TEST_F(StandInTest, OddBlocksPartialRecordsLongLengthBytesAndUnknownIds) {
    const auto seq78 = Concat({ListRecord(1, 1, 'A'), ListRecord(2, 1, 'B')});
    // Two stray bytes follow two whole records, and only the whole records become entries.
    const auto cue80 = Concat({ListRecord(3, 1, 'C'), ListRecord(4, 1, 'D'), {0xEE, 0xEE}});
    // Length bytes beyond the capacity, in a block that ends with the record.
    const auto cuelist = ListRecord(5, 255, 'x');
    const auto hotkey = HotkeyRecord(6, 200, 'y');
    // Raw lines carry the hex bytes built above, so the blocks reach the link exactly as built,
    // odd sizes and bad length bytes included.
    WriteLists("raw 263 259 " + ToHex(seq78) + "\n" + "raw 264 260 " + ToHex(cue80) + "\n" +
               "raw 265 261 " + ToHex(cuelist) + "\n" + "raw 261 257 " + ToHex(hotkey) + "\n" +
               "raw 261 258 " + ToHex(Concat({ListRecord(9, 1, 'Z'), ListRecord(9, 1, 'Z')})) +
               "\n");
    StartSim({"--lists", list_file});
    Tick();
    lj.RequestCommandLists();
    for (int i = 0; i < 5; ++i) Line();
    link.ProcessPending();

    ASSERT_EQ(lists.entries(LjList::Sequences).size(), 2u);
    EXPECT_EQ(lists.entries(LjList::Sequences)[1].name, "B");
    ASSERT_EQ(lists.entries(LjList::Cues).size(), 2u);
    EXPECT_EQ(lists.entries(LjList::Cues)[1].number, 4);
    ASSERT_EQ(lists.entries(LjList::Cuelists).size(), 1u);
    // The length byte says 255, but the name stops at the record's 30 name bytes.
    EXPECT_EQ(lists.entries(LjList::Cuelists)[0].name, std::string(30, 'x'));
    ASSERT_EQ(lists.entries(LjList::Hotkeys).size(), 1u);
    EXPECT_EQ(lists.entries(LjList::Hotkeys)[0].name, std::string(35, 'y'));
    // 258 names no list: every list is as its own block left it.
    EXPECT_EQ(lists.block(LjList::Hotkeys), hotkey);
    EXPECT_TRUE(lists.entries(LjList::BGCues).empty());
    // One rebuild per list block: the built list and the raw one for four requests, the
    // built background cues; none for 258.
    EXPECT_EQ(list_notices, 9);
}

TEST_F(StandInTest, LjAbsentIsOfflineAndSendsAreLostQuietly) {
    lj.LookUpTick();
    EXPECT_EQ(core->status.lbl_lj_status, "Offline");
    EXPECT_EQ(core->state.lj_window, 0u);
    lj.SendCue(5);
    lj.RequestCommandLists();
    EXPECT_EQ(core->status.lbl_lj_cmd, "Cue : 5");
    link.ProcessPending();
    EXPECT_EQ(list_notices, 0);
    EXPECT_EQ(link.TimeoutCount(), 0);
}

TEST_F(StandInTest, LjEndedWhileRunningGoesOfflineAtTheNextLookUp) {
    StartSim();
    Tick();
    EXPECT_EQ(sim->Stop(), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.link_dir() + "/class-TLJMainForm"));
    lj.SendCue(1);  // to the window that was: delivered nowhere, no waiting
    EXPECT_EQ(core->status.lbl_lj_cmd, "Cue : 1");
    lj.LookUpTick();
    EXPECT_EQ(core->status.lbl_lj_status, "Offline");
    EXPECT_EQ(core->state.lj_window, 0u);
    lj.SendCue(2);
    EXPECT_EQ(link.TimeoutCount(), 0);
}

TEST_F(StandInTest, HungLjCostsOneTimeOutThenTheLinkIsLostUntilItAnswersAgain) {
    StartSim({"--hang-after", "1"});
    Tick();  // the first message is still answered
    const WindowHandle lj_window = core->state.lj_window;

    lj.SendCue(1);  // gives up after the time-out
    EXPECT_EQ(link.TimeoutCount(), 1);
    EXPECT_TRUE(link.IsLost(lj_window));
    EXPECT_EQ(core->status.lbl_lj_status, "No answer");
    lj.SendCue(2);
    lj.SendDmxFrame();
    lj.RequestCommandLists();
    lj.LookUpTick();  // found, but still not answering: no second wait
    EXPECT_EQ(core->status.lbl_lj_status, "No answer");
    EXPECT_TRUE(link.IsLost(lj_window));
    EXPECT_EQ(link.TimeoutCount(), 1);
    EXPECT_EQ(core->status.lbl_lj_cmd, "Cue : 2");

    sim->Signal(SIGUSR1);  // answering again: it handles the message it hung on
    EXPECT_EQ(Line(), "message 2026 1 1");
    // Repeated look-ups let the link find the answering window again, polling up to about 10 s.
    for (int i = 0; i < 1000 && link.IsLost(lj_window); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        link.FindWindow(kLjWindowClass);
    }
    ASSERT_FALSE(link.IsLost(lj_window));
    Tick();  // "Online" again
    lj.SendCue(3);
    EXPECT_EQ(Line(), "message 2026 3 1");  // what was sent while lost never arrived
    EXPECT_EQ(link.TimeoutCount(), 1);
}

// Raw bytes to the stand-in's window; true when it closed the connection.
bool ClosedAfter(const std::string& path, const std::vector<std::uint8_t>& bytes, bool end_input) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return false;
    }
    (void)!send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (end_input) shutdown(fd, SHUT_WR);
    bool closed = false;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 10000) <= 0) break;
        char buf[256];
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) {
            closed = true;
            break;
        }
    }
    close(fd);
    return closed;
}

// Each word becomes four bytes, lowest first: Words({20, 9}) gives 14 00 00 00 09 00 00 00.
std::vector<std::uint8_t> Words(std::initializer_list<std::uint32_t> words) {
    std::vector<std::uint8_t> out;
    for (std::uint32_t w : words) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
    }
    return out;
}

TEST_F(StandInTest, HostileFramesCloseTheConnectionAndTheListenerGoesOn) {
    StartSim();
    Tick();
    // One byte more than the largest copy-data length the reader accepts (20 head bytes plus
    // kMaxCopyData).
    const std::uint32_t too_big = 20 + platform::link::kMaxCopyData + 1;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool end_input;
    };
    const Case cases[] = {
        {"frame too large", Words({too_big, 2, 1, 0, 268, too_big - 20}), false},
        {"unknown kind", Words({20, 9, 1, 2026, 1, 1}), false},
        {"message length that lies", Words({8, 1, 1, 2026}), false},
        {"block size disagrees with the length",
         Concat({Words({24, 2, 1, 0, 268, 100}), {1, 2, 3, 4}}), false},
        {"length below any frame", Words({0, 1}), false},
        {"a reply sent to a window", Words({12, 3, 1, 0}), false},
        {"short frame, then the end", Words({20, 1, 1, 2026}), true},
        {"half a length field, then the end", {20, 0}, true},
    };
    const std::string path = dir.link_dir() + "/class-TLJMainForm";
    int n = 100;
    // n starts at 100, so each case's follow-up cue has its own number (101, 102, …). This shows
    // the line read belongs to that case.
    for (const Case& c : cases) {
        EXPECT_TRUE(ClosedAfter(path, c.bytes, c.end_input)) << c.what;
        lj.SendCue(++n);  // still served, and nothing of the hostile bytes was handled
        EXPECT_EQ(Line(), "message 2026 " + std::to_string(n) + " 1") << c.what;
    }
    // A good frame before the bad one is answered first.
    std::vector<std::uint8_t> good;
    platform::link::AppendMessage(good, 7, 2026, 99, 1);
    EXPECT_TRUE(ClosedAfter(path, Concat({good, Words({20, 9})}), false));
    EXPECT_EQ(Line(), "message 2026 99 1");
}

TEST(StandInProgram, ProbeAndCleanEnd) {
    RuntimeDir dir;
    EXPECT_EQ(RunLjSim(dir.path(), {"--probe"}), 1);
    {
        LjSimProcess sim(dir.path(), {});
        SocketWindowMessages link{{dir.link_dir(), kPatientTimeout}};
        for (int i = 0; i < 1000 && link.FindWindow(kLjWindowClass) == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(RunLjSim(dir.path(), {"--probe"}), 0);
        sim.Signal(SIGINT);
        EXPECT_EQ(sim.Stop(), 0);
    }
    EXPECT_EQ(RunLjSim(dir.path(), {"--probe"}), 1);
    EXPECT_TRUE(std::filesystem::is_empty(dir.link_dir()));
    EXPECT_EQ(RunLjSim(dir.path(), {"--hang-after", "x"}), 2);
}

}  // namespace
}  // namespace tessaro::testing

#if TESSARO_LJSIM_WINDOW
namespace tessaro::testing {
namespace {

TEST(StandInProgram, WindowModeAnswersAndEndsCleanly) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);  // inherited by the stand-in
    RuntimeDir dir;
    LjSimProcess sim(dir.path(), {"--window", "--timeout", "5000"});
    SocketWindowMessages link{{dir.link_dir(), kPatientTimeout}};
    for (int i = 0; i < 1000 && link.FindWindow(kLjWindowClass) == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const WindowHandle lj = link.FindWindow(kLjWindowClass);
    ASSERT_NE(lj, 0u);
    link.SendMessage(lj, 2026, 4, 1);
    EXPECT_EQ(sim.NextLine().value_or("(none)"), "message 2026 4 1");
    EXPECT_EQ(sim.Stop(), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.link_dir() + "/class-TLJMainForm"));
}

}  // namespace
}  // namespace tessaro::testing
#endif
