// The Qt driver: a running Qt event loop answers frames for our windows and delivers
// messages posted from other threads, on the loop's thread.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <thread>

#include "platform/link/qt_link_notifier.h"
#include "tests/lj_link/ljsim_process.h"

namespace tessaro::testing {
namespace {

using platform::link::SocketWindowMessages;

// Records the thread each handler ran on, so the test can check that both ran on the thread
// running the Qt loop.
struct LoopReceiver : platform::WindowReceiver {
    std::int32_t OnCopyData(WindowHandle, const platform::CopyData& data) override {
        // The answer is the block's length, so the peer's three-byte block comes back as 3.
        return static_cast<std::int32_t>(data.bytes.size());
    }
    std::int32_t OnMessage(std::uint32_t, std::int32_t wParam, std::int32_t) override {
        answered_on = std::this_thread::get_id();
        // Doubling makes the peer's wParam of 21 come back as 42, which the test expects.
        return wParam * 2;
    }
    void OnPosted(std::uint32_t msg, std::int32_t, std::int32_t) override {
        posted = msg;
        posted_on = std::this_thread::get_id();
        // The post is the peer's last action, so its delivery ends app.exec() and lets the test
        // check what it got.
        QCoreApplication::quit();
    }
    std::thread::id answered_on, posted_on;
    std::uint32_t posted = 0;
};

TEST(QtLinkNotifier, TheQtLoopAnswersFramesAndDeliversPosts) {
    int argc = 1;
    char name[] = "lj_link_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    RuntimeDir dir;
    const std::chrono::milliseconds patient{5000};
    SocketWindowMessages link{{dir.link_dir(), patient}};
    LoopReceiver receiver;
    const WindowHandle window = link.CreateLocalWindow("TForm1", &receiver);
    platform::link::QtLinkNotifier notifier(link);

    // Written on the peer thread while the main thread is inside the Qt loop.
    std::atomic<std::int32_t> answer{0}, copy_answer{0};
    // The peer has its own link on the same folder. Its sends block until the loop on the main
    // thread answers, so they only succeed if the notifier drives frames through that loop.
    std::thread peer([&] {
        SocketWindowMessages other{{dir.link_dir(), patient}};
        const WindowHandle to = other.FindWindow("TForm1");
        answer = other.SendMessage(to, 2026, 21, 1);
        const std::uint8_t block[] = {1, 2, 3};
        copy_answer = other.SendCopyData(to, 0, {259, block});
        link.PostMessage(window, 1024, 0, 0);  // from this thread, as the MIDI thread would
    });
    // If the post is never delivered, this ends the loop after 20 s so the checks below can fail
    // instead of hanging.
    QTimer::singleShot(20000, &app, &QCoreApplication::quit);  // guard against a stuck test
    app.exec();
    peer.join();

    EXPECT_EQ(answer.load(), 42);
    EXPECT_EQ(copy_answer.load(), 3);
    EXPECT_EQ(receiver.posted, 1024u);
    // Comparing with this thread shows that the answer was made on the loop's thread, not on the
    // peer's.
    EXPECT_EQ(receiver.answered_on, std::this_thread::get_id());
    EXPECT_EQ(receiver.posted_on, std::this_thread::get_id());
}

}  // namespace
}  // namespace tessaro::testing
