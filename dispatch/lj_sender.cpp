/*
 * Sends commands, messages, window look-ups and DMX frames to LJ's window from one worker thread.
 * Callers queue items under mutex_, and Run takes them one at a time and calls Send with the lock
 * released. The LJ window handle and the lost and slow flags are read and written only on the
 * worker thread. When something changed, Publish copies them, with any dropped commands, into
 * report_ under the lock and calls the reported callback, which can fetch them through TakeReport.
 * At most one look-up and one DMX item wait in the queue at a time.
 */
#include "dispatch/lj_sender.h"

#include <utility>

namespace tessaro {

LjSender::LjSender(platform::WindowMessages& windows, std::string lj_class,
                   std::function<void()> reported)
    : windows_(windows), lj_class_(std::move(lj_class)), reported_(std::move(reported)) {
    thread_ = std::thread([this] { Run(); });
}

LjSender::~LjSender() {
    // A zero limit stops without waiting: items still queued are never sent, while an item already
    // being sent finishes before join returns.
    Finish(std::chrono::milliseconds(0));
}

// Every caller holds mutex_ here.
void LjSender::Push(Item item) {
    queue_.push_back(std::move(item));
    wake_.notify_one();
}

void LjSender::LookUp() {
    std::lock_guard lock(mutex_);
    // A look-up already waiting absorbs this one; Run clears the flag when it takes the item.
    if (lookup_waiting_ || stopping_) return;
    lookup_waiting_ = true;
    Item item;
    item.kind = Kind::kLookUp;
    Push(std::move(item));
}

void LjSender::Command(std::uint32_t msg, std::int32_t wParam, std::int32_t lParam,
                       std::string text, Clock::time_point pressed) {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    Push(Item{Kind::kCommand, msg, wParam, lParam, std::move(text), pressed});
}

void LjSender::Message(std::uint32_t msg, std::int32_t wParam, std::int32_t lParam) {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    Item item;
    item.msg = msg;
    item.wParam = wParam;
    item.lParam = lParam;
    Push(std::move(item));
}

void LjSender::Dmx(WindowHandle from, std::uint32_t data_id, std::span<const std::uint8_t> bytes) {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    // Newer frames overwrite the waiting one: if three frames arrive before the worker reaches the
    // item, only the third is sent.
    dmx_from_ = from;
    dmx_id_ = data_id;
    dmx_bytes_.assign(bytes.begin(), bytes.end());  // the same size each time: no allocation
    if (dmx_waiting_) return;                       // it keeps its place in the queue
    dmx_waiting_ = true;
    Item item;
    item.kind = Kind::kDmx;
    Push(std::move(item));
}

void LjSender::Finish(std::chrono::milliseconds limit) {
    {
        std::unique_lock lock(mutex_);
        // Once the thread has been joined, a later call returns at once.
        if (!thread_.joinable()) return;
        // Waits at most limit for an empty queue and an idle worker, then stops regardless.
        idle_.wait_for(lock, limit, [&] { return queue_.empty() && !busy_; });
        stopping_ = true;
        wake_.notify_all();
    }
    // Joined outside the lock, which Run needs in order to see stopping_.
    thread_.join();
}

LjSendReport LjSender::TakeReport() {
    std::lock_guard lock(mutex_);
    LjSendReport report = report_;
    // Only the dropped lines are cleared; the other fields keep their last values.
    report_.dropped.clear();
    return report;
}

void LjSender::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        // Stopping wins over queued items, which are left unsent.
        if (stopping_) return;
        Item item = std::move(queue_.front());
        queue_.pop_front();
        WindowHandle dmx_from = 0;
        std::uint32_t dmx_id = 0;
        // Clearing the flags as the item is taken lets a new look-up or frame queue while this one
        // is sent.
        if (item.kind == Kind::kLookUp) lookup_waiting_ = false;
        if (item.kind == Kind::kDmx) {
            dmx_waiting_ = false;
            // The bytes move into sending_dmx_, so Dmx can refill the other buffer under the lock
            // while this one is sent without it.
            sending_dmx_.swap(dmx_bytes_);
            dmx_from = dmx_from_;
            dmx_id = dmx_id_;
        }
        busy_ = true;
        lock.unlock();
        if (item.kind == Kind::kDmx) {
            item.wParam = static_cast<std::int32_t>(dmx_from);
            item.msg = dmx_id;
        }
        Send(item);
        lock.lock();
        busy_ = false;
        // Wakes Finish once the queue has drained.
        if (queue_.empty()) idle_.notify_all();
    }
}

void LjSender::Send(const Item& item) {
    // A snapshot, so that only a change or dropped lines are published.
    const bool was_lost = lost_, was_slow = slow_;
    const WindowHandle was_window = window_;
    switch (item.kind) {
        case Kind::kLookUp:
            windows_.Pump();  // answers to earlier look-ups' probes
            window_ = windows_.FindWindow(lj_class_);
            // A window that is not found never counts as lost.
            lost_ = window_ != 0 && windows_.IsLost(window_);
            break;
        case Kind::kCommand:
            SendCommand(item);
            break;
        case Kind::kMessage:
            windows_.SendMessage(window_, item.msg, item.wParam, item.lParam);
            lost_ = window_ != 0 && windows_.IsLost(window_);
            break;
        case Kind::kDmx: {
            if (window_ == 0 || lost_) break;  // the next record brings newer levels anyway
            const auto start = Clock::now();
            windows_.SendCopyData(window_, static_cast<WindowHandle>(item.wParam),
                                  {item.msg, sending_dmx_});
            lost_ = windows_.IsLost(window_);
            // The answer time counts only when LJ answered.
            if (!lost_) slow_ = Clock::now() - start > kSlowAnswer;
            break;
        }
    }
    Publish(was_lost != lost_ || was_slow != slow_ || was_window != window_);
}

void LjSender::SendCommand(const Item& item) {
    if (window_ == 0) {
        // No LJ: the status says "Offline", as it did when nothing was queued.
        return;
    }
    // The limit runs from the press, not from queueing: a command waiting behind slow sends can
    // already be late when it is tried.
    const auto deadline = item.pressed + kCommandLimit;
    lost_ = windows_.IsLost(window_);
    // While LJ is lost, waits until it answers again, stopping begins or the deadline passes.
    if (lost_ && !WaitWhileLost(deadline)) {
        Drop("Not sent to LJ (no answer): " + item.text);
        return;
    }
    const auto start = Clock::now();
    // Starting after the deadline also marks LJ slow.
    if (start > deadline) {
        slow_ = true;
        Drop("Not sent to LJ (too late): " + item.text);
        return;
    }
    windows_.SendMessage(window_, item.msg, item.wParam, item.lParam);
    lost_ = windows_.IsLost(window_);
    if (lost_) {
        Drop("LJ did not answer: " + item.text);
        return;
    }
    slow_ = Clock::now() - start > kSlowAnswer;
}

bool LjSender::WaitWhileLost(Clock::time_point until) {
    for (;;) {
        windows_.Pump();
        // A look-up takes the late answer in and ends the lost state.
        window_ = windows_.FindWindow(lj_class_);
        lost_ = window_ != 0 && windows_.IsLost(window_);
        // Returns true only with a window that was found and answers.
        if (!lost_) return window_ != 0;
        std::unique_lock lock(mutex_);
        if (stopping_ || Clock::now() >= until) return false;
        // Sleeps at most kLostRetry and never past the deadline; only stopping wakes it early.
        wake_.wait_until(lock, std::min(until, Clock::now() + kLostRetry),
                         [&] { return stopping_; });
    }
}

void LjSender::Drop(const std::string& line) {
    // The count only grows; the lines wait in dropped_ until the next Publish.
    ++not_delivered_;
    dropped_.push_back(line);
}

void LjSender::Publish(bool changed) {
    if (!changed && dropped_.empty()) return;
    {
        std::lock_guard lock(mutex_);
        report_.window = window_;
        report_.lost = lost_;
        report_.slow = slow_;
        report_.not_delivered = not_delivered_;
        for (std::string& line : dropped_) report_.dropped.push_back(std::move(line));
    }
    dropped_.clear();
    // The callback runs outside the lock, so it can call TakeReport, which takes mutex_.
    if (reported_) reported_();
}

}  // namespace tessaro
