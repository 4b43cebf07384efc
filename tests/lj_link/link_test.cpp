// The socket link inside one process: two link objects on two threads play two programs.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/link/socket_window_messages.h"
#include "tests/lj_link/ljsim_process.h"

namespace tessaro::testing {
namespace {

using platform::CopyData;
using platform::WindowReceiver;
using platform::link::SocketWindowMessages;

// Logs every copy-data, sent message and posted message that reaches a window. Sends are answered
// through the optional hooks, and the answer is 0 when no hook is set.
struct Recorder : WindowReceiver {
    std::int32_t OnCopyData(WindowHandle sender, const CopyData& data) override {
        // The bytes are copied into the record, so they stay readable after the call returns.
        copies.push_back({sender, data.dwData, {data.bytes.begin(), data.bytes.end()}});
        return on_copy ? on_copy() : 0;
    }
    std::int32_t OnMessage(std::uint32_t msg, std::int32_t wParam, std::int32_t lParam) override {
        messages.push_back({msg, wParam, lParam});
        return on_message ? on_message(msg, wParam, lParam) : 0;
    }
    void OnPosted(std::uint32_t msg, std::int32_t wParam, std::int32_t lParam) override {
        posted.push_back({msg, wParam, lParam});
        // Records which thread delivered each post, so a test can check that posts arrive on the
        // thread that calls ProcessPending.
        posted_on.push_back(std::this_thread::get_id());
    }
    struct Copy {
        WindowHandle sender;
        std::uint32_t dwData;
        std::vector<std::uint8_t> bytes;
    };
    struct Msg {
        std::uint32_t msg;
        std::int32_t wParam, lParam;
    };
    std::vector<Copy> copies;
    std::vector<Msg> messages, posted;
    std::vector<std::thread::id> posted_on;
    std::function<std::int32_t()> on_copy;
    std::function<std::int32_t(std::uint32_t, std::int32_t, std::int32_t)> on_message;
};

// Long enough that a loaded machine never looks like a peer that does not answer.
constexpr std::chrono::milliseconds kPatientTimeout{5000};

// Another "program": its own link and one window of class `class_name`, served on its
// own thread. `setup` runs on that thread with the link and the window's handle.
class Peer {
  public:
    // Creates the link and the window on the new thread, then calls `setup`, then publishes the
    // handle. The constructor spins until `ready_` is no longer 0, so it returns only after the
    // window exists and `setup` has run.
    Peer(std::string dir, std::string class_name,
         std::function<void(SocketWindowMessages&, WindowHandle, Recorder&)> setup = {})
        : thread_([this, dir, class_name, setup] {
              SocketWindowMessages link{{dir, kPatientTimeout}};
              const WindowHandle window = link.CreateLocalWindow(class_name, &receiver);
              if (setup) setup(link, window, receiver);
              ready_.store(window);
              while (true) {
                  // Waits with no timeout on the stop eventfd and the link's event fd together.
                  pollfd fds[2] = {{stop_, POLLIN, 0}, {link.EventFd(), POLLIN, 0}};
                  poll(fds, 2, -1);
                  // The stop fd is checked first, so a stop request ends the loop even when link
                  // work is also pending.
                  if (fds[0].revents != 0) break;
                  // Handles whatever made the link's fd readable, such as incoming frames or
                  // queued posts.
                  link.ProcessPending();
              }
          }) {
        while (ready_.load() == 0) std::this_thread::yield();
    }
    // Writing 1 to the eventfd wakes the peer's poll. The join comes before the close so the
    // thread never polls a closed descriptor.
    ~Peer() {
        const std::uint64_t one = 1;
        (void)!write(stop_, &one, sizeof one);
        thread_.join();
        close(stop_);
    }
    WindowHandle window() const { return ready_.load(); }
    Recorder receiver;  // touched by the peer's thread only while it runs

  private:
    // Declared after `receiver` and before `thread_`. Members are built in declaration order, so
    // the eventfd and `ready_` exist before the thread starts using them.
    int stop_ = eventfd(0, EFD_CLOEXEC);
    std::atomic<WindowHandle> ready_{0};
    std::thread thread_;
};

// Members are built in order: the folder, then the link in it, then the recorder, then a window
// whose receiver is that recorder.
struct LinkTest : ::testing::Test {
    RuntimeDir dir;
    SocketWindowMessages link{{dir.link_dir(), kPatientTimeout}};
    Recorder own;
    WindowHandle own_window = link.CreateLocalWindow("TForm1", &own);
};

TEST_F(LinkTest, SendsReachThePeerAndBringItsAnswerBack) {
    std::vector<std::uint8_t> got;
    Peer peer(dir.link_dir(), "Peer", [](SocketWindowMessages&, WindowHandle, Recorder& r) {
        r.on_message = [](std::uint32_t msg, std::int32_t w, std::int32_t l) {
            return static_cast<std::int32_t>(msg) + w + l;
        };
        r.on_copy = [] { return -7; };
    });
    const WindowHandle to = link.FindWindow("Peer");
    ASSERT_EQ(to, peer.window());
    // The peer answers msg + wParam + lParam, so 1000 + 20 + (-3) = 1017.
    EXPECT_EQ(link.SendMessage(to, 1000, 20, -3), 1017);
    const std::uint8_t block[] = {9, 8, 7};
    EXPECT_EQ(link.SendCopyData(to, own_window, {268, block}), -7);
    // A send to handle 0 answers 0, and TimeoutCount staying 0 shows it is not counted as a
    // timeout.
    EXPECT_EQ(link.SendMessage(0, 1000, 1, 1), 0);
    EXPECT_EQ(link.TimeoutCount(), 0);
}

// Before answering, the peer sends copy-data to our window. The copy is already recorded when
// SendMessage returns, with no call to ProcessPending, so our link handled the incoming frame
// while it waited for the answer.
TEST_F(LinkTest, FramesForOurWindowsAreHandledWhileWeWait) {
    // The peer answers a request by first sending copy-data to the window named in lParam.
    Peer peer(dir.link_dir(), "Peer",
              [](SocketWindowMessages& link, WindowHandle self, Recorder& r) {
                  // Captures the peer's own link by reference. That link lives on the peer thread
                  // for as long as the loop runs.
                  r.on_message = [&link, self](std::uint32_t, std::int32_t w, std::int32_t l) {
                      // The copied block carries wParam's low byte, so a wParam of 42 arrives as
                      // {42}.
                      const std::uint8_t block[] = {static_cast<std::uint8_t>(w)};
                      link.SendCopyData(static_cast<WindowHandle>(l), self, {259, block});
                      return 5;
                  };
              });
    const WindowHandle to = link.FindWindow("Peer");
    int seen_during_send = -1;
    own.on_copy = [&] {
        seen_during_send = static_cast<int>(own.copies.size());
        return 0;
    };
    // Our handle travels in lParam as an int32. Handles stay below 65536, so it fits.
    EXPECT_EQ(link.SendMessage(to, 2624, 42, static_cast<std::int32_t>(own_window)), 5);
    ASSERT_EQ(own.copies.size(), 1u);
    EXPECT_EQ(seen_during_send, 1);
    EXPECT_EQ(own.copies[0].sender, to);
    EXPECT_EQ(own.copies[0].dwData, 259u);
    EXPECT_EQ(own.copies[0].bytes, std::vector<std::uint8_t>{42});
}

// Four threads post 200 messages each. Nothing is delivered until ProcessPending runs, the event
// fd is readable meanwhile, and each thread's messages keep their order.
TEST_F(LinkTest, PostedMessagesFromAnyThreadArriveOnTheLoopThreadInOrder) {
    constexpr int kThreads = 4, kEach = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) link.PostMessage(own_window, 963, t, i);
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_TRUE(own.posted.empty()) << "delivered before the loop asked";
    pollfd p{link.EventFd(), POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 0), 1) << "the loop is not woken";
    link.ProcessPending();
    ASSERT_EQ(own.posted.size(), static_cast<std::size_t>(kThreads * kEach));
    std::vector<int> next(kThreads, 0);
    for (std::size_t i = 0; i < own.posted.size(); ++i) {
        EXPECT_EQ(own.posted_on[i], std::this_thread::get_id());
        const auto& m = own.posted[i];
        // `next[t]` is the index expected next from thread t. Threads may interleave with each
        // other; only each thread's own order is checked.
        EXPECT_EQ(m.lParam, next[m.wParam]++) << "out of order from thread " << m.wParam;
    }
    pollfd after{link.EventFd(), POLLIN, 0};
    // A zero-timeout poll returning 0 shows the fd is no longer readable once the queue is
    // drained.
    EXPECT_EQ(poll(&after, 1, 0), 0) << "still signalled with nothing to deliver";
}

// While a send waits, frames for our windows are handled, but the earlier post stays queued until
// the next ProcessPending.
TEST_F(LinkTest, PostedMessagesWaitWhileASendWaits) {
    Peer peer(dir.link_dir(), "Peer");
    link.PostMessage(own_window, 1024, 0, 0);
    link.SendMessage(link.FindWindow("Peer"), 2026, 1, 1);
    EXPECT_TRUE(own.posted.empty());
    link.ProcessPending();
    EXPECT_EQ(own.posted.size(), 1u);
}

TEST_F(LinkTest, OnlyTheUserCanReachTheWindows) {
    struct stat st {};
    ASSERT_EQ(stat(dir.link_dir().c_str(), &st), 0);
    // The folder must be readable only by its owner (0700), and each window socket only by its
    // owner (0600).
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(lstat((dir.link_dir() + "/window-" + std::to_string(own_window)).c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    RuntimeDir loose;
    // A folder made beforehand with mode 0755 is taken over and narrowed to 0700.
    mkdir(loose.link_dir().c_str(), 0755);
    SocketWindowMessages tightened{{loose.link_dir()}};
    EXPECT_TRUE(tightened.usable());
    ASSERT_EQ(stat(loose.link_dir().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A folder that is a symbolic link (someone else's, perhaps) is not used.
    RuntimeDir other;
    // The new folder path is a symbolic link pointing at the first folder.
    std::filesystem::create_symlink(dir.link_dir(), other.link_dir());
    SocketWindowMessages refused{{other.link_dir()}};
    EXPECT_FALSE(refused.usable());
    EXPECT_EQ(refused.UnavailableReason(),
              "the folder \"" + other.link_dir() + "\" cannot be used: it is a symbolic link");
    // A link whose folder is refused finds no windows, but a local window can still create, post
    // and deliver.
    EXPECT_EQ(refused.FindWindow("TForm1"), 0u);
    Recorder local;
    const WindowHandle w = refused.CreateLocalWindow("Local", &local);
    EXPECT_NE(w, 0u);  // still a window for posted messages
    refused.PostMessage(w, 1, 2, 3);
    refused.ProcessPending();
    EXPECT_EQ(local.posted.size(), 1u);
}

TEST(LinkFolder, AFolderThatCannotBeUsedSaysWhy) {
    struct Case {
        const char* what;
        const char* folder;                             // below the runtime folder
        // The case is skipped when `plant` fails.
        std::function<bool(const std::string&)> plant;  // false: cannot be set up here
        const char* why;
    };
    const Case cases[] = {
        {"a plain file", "tessaro-link",
         [](const std::string& at) { return std::ofstream(at).good(); }, "it is not a folder"},
        {"another user's folder", "tessaro-link",
         [](const std::string& at) {
             // Only a privileged test run can give a folder away.
             return mkdir(at.c_str(), 0700) == 0 && chown(at.c_str(), 65534, 65534) == 0;
         },
         "it belongs to another user"},
        {"a folder below a file", "f/tessaro-link",
         [](const std::string& at) { return std::ofstream(at.substr(0, at.rfind('/'))).good(); },
         "it cannot be made: Not a directory"},
    };
    for (const Case& c : cases) {
        RuntimeDir dir;
        const std::string at = dir.path() + "/" + c.folder;
        if (!c.plant(at)) continue;
        SocketWindowMessages link{{at}};
        EXPECT_FALSE(link.usable()) << c.what;
        EXPECT_EQ(link.UnavailableReason(), "the folder \"" + at + "\" cannot be used: " + c.why)
            << c.what;
    }
    RuntimeDir fine;
    SocketWindowMessages link{{fine.link_dir()}};
    // A usable folder gives an empty reason.
    EXPECT_EQ(link.UnavailableReason(), "");
}

// Two links share one folder. Their handles are nonzero, below 65536 and distinct across both
// links.
TEST_F(LinkTest, HandlesAreSmallDistinctAndTheClassGoesWithItsWindow) {
    Recorder a, b;
    SocketWindowMessages second{{dir.link_dir()}};
    const WindowHandle w1 = link.CreateLocalWindow("Tfrm_ljcmd", &a);
    const WindowHandle w2 = second.CreateLocalWindow("Tfrm_ljcmd", &b);
    for (WindowHandle w : {own_window, w1, w2}) {
        EXPECT_GT(w, 0u);
        EXPECT_LT(w, 65536u);
    }
    EXPECT_NE(own_window, w1);
    EXPECT_NE(w1, w2);
    EXPECT_NE(own_window, w2);
    // The first window of a class is the one found, by both programs.
    EXPECT_EQ(link.FindWindow("Tfrm_ljcmd"), w1);
    // Both links resolve the class to w1, the first window created with it, even though w2 has the
    // same class.
    EXPECT_EQ(second.FindWindow("Tfrm_ljcmd"), w1);
    link.DestroyLocalWindow(w1);
    // Destroying w1 removes the class name entirely, so it is not passed on to w2.
    EXPECT_EQ(second.FindWindow("Tfrm_ljcmd"), 0u);
    EXPECT_EQ(link.FindWindow("No such class"), 0u);
    EXPECT_EQ(link.FindWindow(""), 0u);
    // Empty and 200-character class names answer 0.
    EXPECT_EQ(link.FindWindow(std::string(200, 'x')), 0u);
}

TEST_F(LinkTest, AStaleSocketOfAnEndedProgramIsReplaced) {
    // What a killed program leaves behind: a socket nobody listens on, and its class link.
    WindowHandle stale = 0;
    {
        SocketWindowMessages ended{{dir.link_dir()}};
        Recorder r;
        stale = ended.CreateLocalWindow("TLJMainForm", &r);
        const std::string sock = dir.link_dir() + "/window-" + std::to_string(stale);
        // The socket and class link are moved aside while `ended` is destroyed and put back
        // afterwards, so they outlive their program just as after a kill.
        std::filesystem::rename(sock, sock + ".keep");
        std::filesystem::rename(dir.link_dir() + "/class-TLJMainForm",
                                dir.link_dir() + "/class.keep");
    }
    const std::string sock = dir.link_dir() + "/window-" + std::to_string(stale);
    std::filesystem::rename(sock + ".keep", sock);
    std::filesystem::rename(dir.link_dir() + "/class.keep", dir.link_dir() + "/class-TLJMainForm");
    // A class link naming a socket that no one listens on resolves to 0.
    EXPECT_EQ(link.FindWindow("TLJMainForm"), 0u);

    Recorder fresh;
    SocketWindowMessages next{{dir.link_dir()}};
    const WindowHandle w = next.CreateLocalWindow("TLJMainForm", &fresh);
    EXPECT_NE(w, 0u);
    // A new program's window of the same class replaces the stale entry and is found by the other
    // link.
    EXPECT_EQ(link.FindWindow("TLJMainForm"), w);
}

// What a killed program leaves in the folder: the socket of window `window`, nobody
// listening on it, and the link of its class naming it.
void LeaveDeadWindow(const std::string& link_dir, WindowHandle window,
                     const std::string& class_name) {
    // The folder is created with 0700 if it is absent; an existing folder is left as it is.
    mkdir(link_dir.c_str(), 0700);
    const std::string sock = link_dir + "/window-" + std::to_string(window);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The copy leaves the last byte of sun_path untouched, and the zeroed `addr` keeps that byte
    // 0.
    std::strncpy(addr.sun_path, sock.c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(fd, 1), 0);
    // The socket file stays after the close, but with no listener a connect to it is refused.
    close(fd);  // the file stays
    // The target is relative ("window-N"), so it resolves inside the folder.
    std::filesystem::create_symlink("window-" + std::to_string(window),
                                    link_dir + "/class-" + class_name);
}

// The dead window had number 1, and our new link takes number 1 again for a different class. The
// stale TLJMainForm link now names our own window, but it must resolve to 0 and messages must not
// reach our windows.
TEST(LeftoversOfAKilledProgram, ItsClassNeverResolvesToOurOwnWindowAndReturnsWithIt) {
    RuntimeDir dir;
    LeaveDeadWindow(dir.link_dir(), 1, "TLJMainForm");
    SocketWindowMessages link{{dir.link_dir(), kPatientTimeout}};
    Recorder lists, main;
    const WindowHandle lists_window = link.CreateLocalWindow("Tfrm_ljcmd", &lists);
    link.CreateLocalWindow("TForm1", &main);
    ASSERT_EQ(lists_window, 1u) << "the dead window's number was not taken over";

    EXPECT_EQ(link.FindWindow("TLJMainForm"), 0u);
    // Sends to handle 0, because the lookup gives 0.
    link.SendMessage(link.FindWindow("TLJMainForm"), 2026, 12, 1);
    EXPECT_TRUE(lists.messages.empty());
    EXPECT_TRUE(main.messages.empty());

    // LJ starts again: it is found, and what is sent reaches it.
    Peer lj(dir.link_dir(), "TLJMainForm", [](SocketWindowMessages&, WindowHandle, Recorder& r) {
        r.on_message = [](std::uint32_t, std::int32_t w, std::int32_t) { return w + 1; };
    });
    EXPECT_NE(lj.window(), lists_window);
    ASSERT_EQ(link.FindWindow("TLJMainForm"), lj.window());
    // The peer answers wParam + 1, so 12 gives 13.
    EXPECT_EQ(link.SendMessage(lj.window(), 2026, 12, 1), 13);
    EXPECT_TRUE(lists.messages.empty());
}

// A class link to our own Tfrm_ljcmd window under the name TLJMainForm is ignored, because that
// window's class differs. A real TLJMainForm window then takes the name over.
TEST(LeftoversOfAKilledProgram, AClassLinkToOneOfOurWindowsOfAnotherClassIsNotFollowed) {
    RuntimeDir dir;
    SocketWindowMessages link{{dir.link_dir(), kPatientTimeout}};
    Recorder lists;
    const WindowHandle lists_window = link.CreateLocalWindow("Tfrm_ljcmd", &lists);
    // A link that came to name our window's number some other way.
    std::filesystem::create_symlink("window-" + std::to_string(lists_window),
                                    dir.link_dir() + "/class-TLJMainForm");
    EXPECT_EQ(link.FindWindow("TLJMainForm"), 0u);
    EXPECT_EQ(link.FindWindow("Tfrm_ljcmd"), lists_window);
    Peer lj(dir.link_dir(), "TLJMainForm");
    EXPECT_EQ(link.FindWindow("TLJMainForm"), lj.window());
}

}  // namespace
}  // namespace tessaro::testing
