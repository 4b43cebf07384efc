/*
 * Exercises Win32WindowMessages against windows made in this process. Each test creates a window
 * by class name with a receiver, then checks class lookup, synchronous sends, copy-data transfers,
 * and cross-thread posts that arrive only when ProcessPending pumps the queue. It also checks the
 * send timeout that marks a window lost. Recorder stores every call it gets and returns fixed or
 * computed values, so the sender's return shows which receiver answered. HangingWindow runs its
 * window on a thread of its own and blocks its handler on one message until released.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/win32/win32_window_messages.h"

namespace tessaro::platform::win32 {
namespace {

using namespace std::chrono_literals;

struct Recorder : WindowReceiver {
    std::int32_t OnCopyData(WindowHandle sender, const CopyData& data) override {
        copies.push_back({sender, data.dwData, {data.bytes.begin(), data.bytes.end()}});
        // 77 stands apart from the 0 a missing window answers, so a return of 77 proves the
        // receiver ran.
        return 77;
    }
    std::int32_t OnMessage(std::uint32_t msg, std::int32_t wParam, std::int32_t lParam) override {
        sent.emplace_back(msg, wParam, lParam);
        // Returns the sum so the sender's result can be traced: -1 and -1 give -2.
        return wParam + lParam;
    }
    void OnPosted(std::uint32_t msg, std::int32_t wParam, std::int32_t lParam) override {
        posted.emplace_back(msg, wParam, lParam);
    }
    struct Copy {
        WindowHandle sender;
        std::uint32_t dwData;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Copy> copies;
    std::vector<std::tuple<std::uint32_t, std::int32_t, std::int32_t>> sent, posted;
};

TEST(Win32WindowMessages, FindsItsWindowByClassAndDeliversSignedParameters) {
    Win32WindowMessages windows;
    Recorder receiver;
    const WindowHandle window = windows.CreateLocalWindow("TessaroTestFind", &receiver);
    ASSERT_NE(window, 0u);
    EXPECT_EQ(windows.FindWindow("TessaroTestFind"), window);
    EXPECT_EQ(windows.FindWindow("TessaroTestNoSuchClass"), 0u);

    EXPECT_EQ(windows.SendMessage(window, 2028, -1, -1), -2);
    // The window handle is passed as a signed 32-bit lParam, and the sum comes back unchanged.
    EXPECT_EQ(windows.SendMessage(window, 2624, 263, static_cast<std::int32_t>(window)),
              263 + static_cast<std::int32_t>(window));
    ASSERT_EQ(receiver.sent.size(), 2u);
    EXPECT_EQ(receiver.sent[0], std::make_tuple(2028u, -1, -1));
    EXPECT_EQ(std::get<0>(receiver.sent[1]), 2624u);
}

TEST(Win32WindowMessages, CopyDataCarriesIdBytesAndSender) {
    Win32WindowMessages windows;
    Recorder receiver, other;
    const WindowHandle window = windows.CreateLocalWindow("TessaroTestCopy", &receiver);
    const WindowHandle sender = windows.CreateLocalWindow("TessaroTestCopySender", &other);
    const std::vector<std::uint8_t> bytes{0, 1, 254, 255, 7};
    EXPECT_EQ(windows.SendCopyData(window, sender, {268, bytes}), 77);
    // An empty payload is still delivered, as an empty byte vector.
    EXPECT_EQ(windows.SendCopyData(window, sender, {259, {}}), 77);
    ASSERT_EQ(receiver.copies.size(), 2u);
    EXPECT_EQ(receiver.copies[0].sender, sender);
    EXPECT_EQ(receiver.copies[0].dwData, 268u);
    EXPECT_EQ(receiver.copies[0].bytes, bytes);
    EXPECT_EQ(receiver.copies[1].dwData, 259u);
    EXPECT_TRUE(receiver.copies[1].bytes.empty());
    // The sender window only names the source; its own receiver gets nothing.
    EXPECT_TRUE(other.copies.empty());
}

TEST(Win32WindowMessages, NoWindowOrAGoneWindowAnswersZero) {
    Win32WindowMessages windows;
    Recorder receiver;
    const WindowHandle window = windows.CreateLocalWindow("TessaroTestGone", &receiver);
    windows.DestroyLocalWindow(window);
    EXPECT_EQ(windows.FindWindow("TessaroTestGone"), 0u);
    const std::uint8_t byte = 1;
    // Both the zero handle and a destroyed one answer 0 without reaching the receiver.
    for (WindowHandle to : {WindowHandle{0}, window}) {
        EXPECT_EQ(windows.SendMessage(to, 2026, 5, 1), 0);
        EXPECT_EQ(windows.SendCopyData(to, 0, {268, {&byte, 1}}), 0);
    }
    EXPECT_TRUE(receiver.sent.empty());
    EXPECT_EQ(windows.TimeoutCount(), 0);  // a missing window is not a hung one
}

TEST(Win32WindowMessages, PostsFromOtherThreadsArriveInOrderOnTheWindowsThread) {
    Win32WindowMessages windows;
    Recorder receiver;
    const WindowHandle window = windows.CreateLocalWindow("TessaroTestPost", &receiver);
    std::thread poster([&] {
        // Negative values check that signed parameters survive the post.
        for (int i = 0; i < 100; ++i) windows.PostMessage(window, 963, i, -i);
        // The two extreme values check that no bits are lost either way.
        windows.PostMessage(window, 1024, INT32_MIN, INT32_MAX);
    });
    poster.join();
    EXPECT_TRUE(receiver.posted.empty());  // nothing runs before the loop does
    Win32WindowMessages::ProcessPending();
    ASSERT_EQ(receiver.posted.size(), 101u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(receiver.posted[i], std::make_tuple(963u, i, -i));
    EXPECT_EQ(receiver.posted[100], std::make_tuple(1024u, INT32_MIN, INT32_MAX));
    // Posts reach OnPosted only, never OnMessage.
    EXPECT_TRUE(receiver.sent.empty());
}

// A window on its own thread whose handler can be made to hang.
class HangingWindow {
  public:
    // The window lives on its own thread; the promise hands its handle back, and get() blocks
    // until that thread has created it.
    HangingWindow() {
        thread_ = std::thread([this] {
            // The messages object and the receiver belong to that thread, whose loop pumps every 1
            // ms until stop_.
            Win32WindowMessages windows;
            Receiver receiver{this};
            handle_.set_value(windows.CreateLocalWindow("TessaroTestHung", &receiver));
            while (!stop_) {
                Win32WindowMessages::ProcessPending();
                std::this_thread::sleep_for(1ms);
            }
        });
        window = handle_.get_future().get();
    }
    ~HangingWindow() {
        // Release comes first: a handler stuck waiting would otherwise keep the loop from ever
        // seeing stop_, and join would hang.
        Release();
        stop_ = true;
        thread_.join();
    }
    void Release() {
        // exchange makes Release safe to call twice, since setting a promise's value a second time
        // throws.
        if (!released_.exchange(true)) release_.set_value();
    }
    WindowHandle window = 0;

  private:
    struct Receiver : WindowReceiver {
        HangingWindow* owner;
        explicit Receiver(HangingWindow* o) : owner(o) {}
        std::int32_t OnCopyData(WindowHandle, const CopyData&) override { return 0; }
        std::int32_t OnMessage(std::uint32_t msg, std::int32_t wParam, std::int32_t) override {
            // Only message 2030 blocks; the shared future lets the handler wait again after
            // release without blocking.
            if (msg == 2030) owner->release_future_.wait();
            return wParam;
        }
    };
    std::promise<WindowHandle> handle_;
    std::promise<void> release_;
    // Initialised from release_, which must be declared above it for this to work.
    std::shared_future<void> release_future_ = release_.get_future().share();
    std::atomic<bool> released_{false}, stop_{false};
    std::thread thread_;
};

TEST(Win32WindowMessages, AWindowThatStopsAnsweringIsGivenUpAndFoundAgainWhenItAnswers) {
    HangingWindow hung;
    // A 100 ms limit, so the hung send below gives up quickly.
    Win32WindowMessages windows(100ms);
    EXPECT_EQ(windows.SendMessage(hung.window, 2026, 9, 1), 9);
    // The handler blocks, so the send returns 0 after the limit and the window is marked lost.
    EXPECT_EQ(windows.SendMessage(hung.window, 2030, 5, 0), 0);  // hangs: the send gives up
    EXPECT_EQ(windows.TimeoutCount(), 1);
    EXPECT_TRUE(windows.IsLost(hung.window));
    // Further sends are dropped without waiting again.
    EXPECT_EQ(windows.SendMessage(hung.window, 2026, 9, 1), 0);
    const std::uint8_t byte = 1;
    EXPECT_EQ(windows.SendCopyData(hung.window, 0, {268, {&byte, 1}}), 0);
    // The dropped sends did not wait, so the timeout count is still 1.
    EXPECT_EQ(windows.TimeoutCount(), 1);

    // A look-up while it still hangs neither waits nor counts as answering.
    EXPECT_EQ(windows.FindWindow("TessaroTestHung"), hung.window);
    Win32WindowMessages::ProcessPending();
    EXPECT_TRUE(windows.IsLost(hung.window));
    EXPECT_EQ(windows.TimeoutCount(), 1);

    hung.Release();
    // Polls up to 1000 times, each turn looking the window up again, as the test expects a look-up
    // to clear the lost mark once the window answers.
    for (int i = 0; i < 1000 && windows.IsLost(hung.window); ++i) {
        EXPECT_EQ(windows.FindWindow("TessaroTestHung"), hung.window);
        Win32WindowMessages::ProcessPending();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_FALSE(windows.IsLost(hung.window));
    // Once found again, sends are answered normally.
    EXPECT_EQ(windows.SendMessage(hung.window, 2026, 12, 1), 12);
}

}  // namespace
}  // namespace tessaro::platform::win32
