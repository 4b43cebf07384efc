// The sending thread on its own, against a link double whose sends can be held: order, the
// one-second limit of a command, DMX-in records merged while a send waits, a lost LJ.

#include "dispatch/lj_sender.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tessaro::testing {
namespace {

// Waits for a condition the sending thread brings about; the limit only guards a stuck test.
bool WaitFor(const std::function<bool()>& done) {
    // Polls every millisecond and gives up after 20 seconds.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

using namespace std::chrono_literals;
using Clock = LjSender::Clock;
// FindWindow always answers this handle.
constexpr WindowHandle kLj = 7;

// Records every send as a line; a closed gate holds each send until it opens.
class GatedWindows : public platform::WindowMessages {
  public:
    WindowHandle FindWindow(std::string_view) override { return kLj; }
    std::int32_t SendMessage(WindowHandle to, std::uint32_t msg, std::int32_t wParam,
                             std::int32_t) override {
        // The line holds msg and wParam; lParam is not recorded.
        Record(to, "message " + std::to_string(msg) + " " + std::to_string(wParam));
        return 0;
    }
    std::int32_t SendCopyData(WindowHandle to, WindowHandle,
                              const platform::CopyData& data) override {
        Record(to, "copydata " + std::to_string(data.dwData) + " " +
                       std::to_string(data.bytes.empty() ? -1 : data.bytes[0]));
        return 0;
    }
    WindowHandle CreateLocalWindow(std::string_view, platform::WindowReceiver*) override {
        return 0;
    }
    void DestroyLocalWindow(WindowHandle) override {}
    void PostMessage(WindowHandle, std::uint32_t, std::int32_t, std::int32_t) override {}
    bool IsLost(WindowHandle) const override { return lost; }

    void Close() {
        std::lock_guard lock(mutex_);
        open_ = false;
    }
    void Open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        gate_.notify_all();
    }
    std::vector<std::string> Sent() const {
        std::lock_guard lock(mutex_);
        return sent_;
    }
    int held() const { return held_; }
    std::atomic<bool> lost{false};

  private:
    // Runs on the sending thread. It logs the line and then blocks while the gate is closed, so a
    // closed gate stalls the sender partway through a send. `held_` counts the sends blocked in
    // the gate.
    void Record(WindowHandle to, std::string line) {
        // Sends to any handle but kLj are not logged and never wait.
        if (to != kLj) return;  // not found: nothing goes out
        std::unique_lock lock(mutex_);
        sent_.push_back(std::move(line));
        ++held_;
        // The wait releases the mutex, so Open and Sent can still take it.
        gate_.wait(lock, [&] { return open_; });
        --held_;
    }
    mutable std::mutex mutex_;
    std::condition_variable gate_;
    bool open_ = true;
    std::atomic<int> held_{0};
    std::vector<std::string> sent_;
};

class LjSenderTest : public ::testing::Test {
  protected:
    // Starts the window lookup. Tests that need the window found wait until a report names kLj.
    LjSenderTest() { sender.LookUp(); }
    // Runs before the members are destroyed, and `sender` is destroyed before `windows`. Opening
    // the gate here frees any send still held, so the sending thread does not stay blocked in the
    // gate.
    ~LjSenderTest() override { windows.Open(); }

    // Each DMX-in record is copy-data 268 whose first byte is `first`, so the logged line shows
    // which record went out.
    void Dmx(std::uint8_t first) {
        const std::uint8_t bytes[4] = {first, 0, 0, 0};
        sender.Dmx(101, 268, bytes);
    }
    // Waits until the thread has reported `lines` commands not delivered in all.
    LjSendReport ReportWith(int not_delivered) {
        LjSendReport all;
        EXPECT_TRUE(WaitFor([&] {
            LjSendReport r = sender.TakeReport();
            for (auto& line : r.dropped) all.dropped.push_back(line);
            all.window = r.window;
            all.lost = r.lost;
            all.not_delivered = r.not_delivered;
            return r.not_delivered >= not_delivered;
        }));
        return all;
    }

    GatedWindows windows;
    std::atomic<int> reports{0};
    LjSender sender{windows, "TLJMainForm", [this] { ++reports; }};
};

TEST_F(LjSenderTest, SendsEverythingInTheOrderItWasQueued) {
    sender.Message(2624, 263, 0);
    sender.Command(2026, 12, 1, "Cue : 12", Clock::now());
    Dmx(1);
    sender.Command(2025, 3, 1, "Cuelist : 3", Clock::now());
    sender.Finish(10s);
    // Messages, commands and DMX records go out in one queue, in the order they were given.
    EXPECT_EQ(windows.Sent(), (std::vector<std::string>{"message 2624 263", "message 2026 12",
                                                        "copydata 268 1", "message 2025 3"}));
    EXPECT_EQ(sender.TakeReport().not_delivered, 0);
}

TEST_F(LjSenderTest, ACommandPressedMoreThanASecondAgoIsDroppedNotSent) {
    // Pressed 1 ms more than kCommandLimit ago, so this command is dropped with a "too late" line
    // and never sent.
    sender.Command(2026, 1, 1, "Cue : 1", Clock::now() - LjSender::kCommandLimit - 1ms);
    sender.Command(2026, 2, 1, "Cue : 2", Clock::now());
    const LjSendReport report = ReportWith(1);
    sender.Finish(10s);
    EXPECT_EQ(windows.Sent(), (std::vector<std::string>{"message 2026 2"}));
    EXPECT_EQ(report.not_delivered, 1);
    EXPECT_EQ(report.dropped, (std::vector<std::string>{"Not sent to LJ (too late): Cue : 1"}));
}

TEST_F(LjSenderTest, RecordsWaitingBehindASlowSendMergeIntoTheNewest) {
    // Waits until the window is found, so the first record goes straight to the gate.
    ASSERT_TRUE(WaitFor([&] { return sender.TakeReport().window == kLj; }));
    windows.Close();
    Dmx(1);
    ASSERT_TRUE(WaitFor([&] { return windows.held() == 1; }));  // record 1 is on its way
    // Records 2 to 50 queue while record 1 is held. Only the newest, 50, goes out, so two
    // copy-data lines are sent in all.
    for (std::uint8_t level = 2; level <= 50; ++level) Dmx(level);
    windows.Open();
    sender.Finish(10s);
    EXPECT_EQ(windows.Sent(), (std::vector<std::string>{"copydata 268 1", "copydata 268 50"}));
}

TEST_F(LjSenderTest, WhileLjIsLostACommandWaitsItsSecondThenIsDropped) {
    ASSERT_TRUE(WaitFor([&] { return sender.TakeReport().window == kLj; }));
    windows.lost = true;
    // With 50 ms of its limit left while LJ is lost, the command is dropped with a "no answer"
    // line, and the report shows LJ as lost.
    sender.Command(2026, 1, 1, "Cue : 1", Clock::now() - LjSender::kCommandLimit + 50ms);
    const LjSendReport report = ReportWith(1);
    EXPECT_TRUE(report.lost);
    EXPECT_EQ(report.dropped, (std::vector<std::string>{"Not sent to LJ (no answer): Cue : 1"}));
    // LJ answers again within a command's second: the command goes out.
    sender.Command(2026, 2, 1, "Cue : 2", Clock::now());
    // The new command was queued while LJ was lost. It goes out once LJ answers again, still
    // within its second.
    windows.lost = false;
    sender.Finish(10s);
    EXPECT_EQ(windows.Sent(), (std::vector<std::string>{"message 2026 2"}));
}

}  // namespace
}  // namespace tessaro::testing
