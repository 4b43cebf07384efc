#pragma once
// The sending thread: every send to LJ (the look-up, the seven commands, the DMX-in record,
// list requests and releases) runs here, in the order it was queued, so that the
// user-interface thread never waits on LJ. A command that cannot be handed to LJ within
// kCommandLimit of its press is dropped, never fired late; a DMX-in record that waits
// takes the newest levels instead of queueing behind itself. What changed is reported
// through `reported` (called on the sending thread) and read with TakeReport.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "model/shared_state.h"
#include "platform/window_messages.h"

namespace tessaro {

struct LjSendReport {
    WindowHandle window = 0;  // LJ's window at the last look-up, 0 when not found
    bool lost = false;        // found, but its last send was not answered in time
    bool slow = false;        // answering, but late (or a command waited too long)
    int not_delivered = 0;    // commands dropped or not answered since the start
    // One line per command dropped or not answered since the last report.
    std::vector<std::string> dropped;
};

class LjSender {
  public:
    using Clock = std::chrono::steady_clock;
    // A command not handed to LJ this long after its press is dropped.
    static constexpr std::chrono::milliseconds kCommandLimit{1000};
    // An answer later than this makes LJ "slow".
    static constexpr std::chrono::milliseconds kSlowAnswer{100};
    // While LJ does not answer, a waiting command looks again this often.
    static constexpr std::chrono::milliseconds kLostRetry{10};

    // `windows` is used by the sending thread only; `lj_class` is the class looked up.
    LjSender(platform::WindowMessages& windows, std::string lj_class,
             std::function<void()> reported);
    ~LjSender();  // stops at once; what is still queued is dropped
    LjSender(const LjSender&) = delete;
    LjSender& operator=(const LjSender&) = delete;

    // All of these return at once.
    void LookUp();  // at most one waits
    void Command(std::uint32_t msg, std::int32_t wParam, std::int32_t lParam, std::string text,
                 Clock::time_point pressed);
    // No time limit: list requests and releases.
    void Message(std::uint32_t msg, std::int32_t wParam, std::int32_t lParam);
    // At most one waits; a newer record replaces its bytes in place.
    void Dmx(WindowHandle from, std::uint32_t data_id, std::span<const std::uint8_t> bytes);

    // Waits until everything queued so far has been sent, or `limit` has passed; then the
    // thread ends (after the send in progress, itself bounded by the link's time-out).
    void Finish(std::chrono::milliseconds limit);

    // The state as of the last send; the dropped lines are handed out once.
    LjSendReport TakeReport();

  private:
    enum class Kind { kLookUp, kCommand, kMessage, kDmx };
    struct Item {
        Kind kind = Kind::kMessage;
        std::uint32_t msg = 0;
        std::int32_t wParam = 0, lParam = 0;
        std::string text;
        Clock::time_point pressed{};
    };

    void Run();
    void Push(Item item);  // under the lock
    void Send(const Item& item);
    void SendCommand(const Item& item);
    void Publish(bool changed);
    void Drop(const std::string& line);
    // True when the window answers again before `until`; waits in small steps.
    bool WaitWhileLost(Clock::time_point until);

    platform::WindowMessages& windows_;
    const std::string lj_class_;
    std::function<void()> reported_;

    std::mutex mutex_;
    std::condition_variable wake_;  // the thread: work or the end
    std::condition_variable idle_;  // Finish: the queue is empty
    std::deque<Item> queue_;
    bool lookup_waiting_ = false;
    bool dmx_waiting_ = false;
    WindowHandle dmx_from_ = 0;
    std::uint32_t dmx_id_ = 0;
    std::vector<std::uint8_t> dmx_bytes_;  // the waiting record's bytes, newest levels
    bool busy_ = false;                    // an item is being sent
    bool stopping_ = false;
    LjSendReport report_;  // under the lock

    // The sending thread's own.
    WindowHandle window_ = 0;
    bool lost_ = false;
    bool slow_ = false;
    std::vector<std::uint8_t> sending_dmx_;
    std::vector<std::string> dropped_;
    int not_delivered_ = 0;

    std::thread thread_;  // last: starts when everything above is ready
};

}  // namespace tessaro
