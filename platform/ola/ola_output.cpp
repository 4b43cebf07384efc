/*
 * Sends one DMX universe's levels to olad from a worker thread that owns the select server and the
 * connection. The user-interface thread hands levels to Put, which copies them into a
 * mutex-guarded mailbox and queues at most one wake-up on the select server. The worker then sends
 * the newest levels through SendIfDue, keeping at most one frame unanswered and spacing frames by
 * the frame period. A repeating tick reconnects while the connection is down, and marks the
 * universe NoAnswer when a frame waits past the answer limit. Only the state and the answered
 * count are shared as atomics, readable from any thread.
 */
#include "platform/ola/ola_output.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "platform/ola/ola_connection.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <ola/Callback.h>
#include <ola/Clock.h>
#include <ola/DmxBuffer.h>
#include <ola/client/ClientArgs.h>
#include <ola/client/Result.h>
#pragma GCC diagnostic pop

namespace tessaro::platform {

using Clock = std::chrono::steady_clock;

class OlaOutput::Worker {
  public:
    Worker(const OlaOutputOptions& options, std::function<void()> state_changed)
        : options_(options), state_changed_(std::move(state_changed)) {
        // Started in the body, so every member, including ss_ and connection_, is fully
        // constructed before Run can use it.
        thread_ = std::thread([this] { Run(); });
    }

    ~Worker() {
        // Terminate() before Run() has begun would be lost: ask from inside the loop.
        ss_.Execute(ola::NewSingleCallback(this, &Worker::Stop));
        // Returns only after Run has closed the connection and drained queued callbacks, so none
        // of them runs against a destroyed worker.
        thread_.join();
    }

    // User-interface thread: a copy under a lock that no I/O ever holds.
    void Put(std::span<const std::uint8_t, kUniverseChannels> levels) {
        bool wake = false;
        {
            const std::lock_guard lock(mailbox_mutex_);
            std::copy(levels.begin(), levels.end(), latest_.begin());
            fresh_ = true;
            // Coalesces wake-ups: ten Puts before MailArrived runs queue one callback, and later
            // ones just overwrite latest_. MailArrived clears the flag under the lock, so a Put
            // after that queues a new one.
            wake = !wake_queued_;
            wake_queued_ = true;
        }
        if (wake) ss_.Execute(ola::NewSingleCallback(this, &Worker::MailArrived));
    }

    UniverseState state() const { return state_.load(); }
    std::uint64_t answered() const { return answered_.load(); }

  private:
    void Run() {
        // A write to a daemon that has just gone must not end the program.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

        Connect();
        // Tick returns false once stopped, which ends the repeating timeout.
        ss_.RegisterRepeatingTimeout(static_cast<unsigned>(options_.retry_period.count()),
                                     ola::NewCallback(this, &Worker::Tick));
        ss_.Run();
        // Callbacks still queued (a close notice, mail) find the worker stopped and do
        // nothing; they run here, while the connection they would look at still exists,
        // not later from the select server's destructor.
        stopped_ = true;
        connection_.Close();
        ss_.DrainCallbacks();
    }

    void Stop() {
        stopped_ = true;
        ss_.Terminate();
    }

    void Connect() {
        if (stopped_) return;
        // on_closed fires inside the client's own read handler, so Closed is deferred through
        // Execute rather than closing the connection there.
        connection_.Open(
            options_.port, options_.answer_limit, [this](bool ok) { Opened(ok); },
            [this] { ss_.Execute(ola::NewSingleCallback(this, &Worker::Closed)); });
    }

    void Opened(bool ok) {
        if (stopped_) return;
        if (!ok) {
            SetState(UniverseState::NoDaemon);
            return;
        }
        SetState(UniverseState::Connecting);
        // A frame sent on an earlier connection will never be answered; clearing the flag lets the
        // new connection send. The state stays Connecting until a frame is answered.
        in_flight_ = false;
        {
            // A daemon that comes (back) gets the current levels at once.
            const std::lock_guard lock(mailbox_mutex_);
            fresh_ = true;
        }
        SendIfDue();
    }

    void Closed() {
        if (stopped_) return;
        connection_.Close();
        in_flight_ = false;
        SetState(UniverseState::NoDaemon);
        Connect();
    }

    bool Tick() {
        if (stopped_) return false;
        // While a connect is under way, neither retry nor judge answers.
        if (connection_.connecting()) return true;
        if (!connection_.open()) {
            Connect();
        } else if (in_flight_ && Clock::now() - sent_at_ >= options_.answer_limit) {
            SetState(UniverseState::NoAnswer);
        }
        return true;
    }

    void MailArrived() {
        {
            const std::lock_guard lock(mailbox_mutex_);
            wake_queued_ = false;
        }
        if (!stopped_) SendIfDue();
    }

    void FrameDue() {
        frame_timer_ = ola::thread::INVALID_TIMEOUT;
        if (!stopped_) SendIfDue();
    }

    // One frame in flight at most, one per frame period at most, always the latest levels.
    void SendIfDue() {
        // A pending frame timer means FrameDue will call back, so no second timer is stacked.
        if (!connection_.open() || in_flight_ || frame_timer_ != ola::thread::INVALID_TIMEOUT)
            return;
        const Clock::time_point now = Clock::now();
        if (now < next_frame_at_) {
            const auto wait =
                std::chrono::duration_cast<std::chrono::microseconds>(next_frame_at_ - now);
            // The extra microsecond makes up for the truncating cast: 999.6 µs left becomes 999,
            // then 1000, so FrameDue does not fire just early and reschedule.
            frame_timer_ = ss_.RegisterSingleTimeout(
                ola::TimeInterval(static_cast<std::int64_t>(wait.count()) + 1),
                ola::NewSingleCallback(this, &Worker::FrameDue));
            return;
        }
        {
            const std::lock_guard lock(mailbox_mutex_);
            // With no new levels, nothing is sent and next_frame_at_ is unchanged, so the next Put
            // goes out at once if the period has passed.
            if (!fresh_) return;
            // Copied out so the lock is released before any I/O.
            frame_ = latest_;
            fresh_ = false;
        }
        buffer_.Set(frame_.data(), static_cast<unsigned>(frame_.size()));
        in_flight_ = true;
        sent_at_ = now;
        next_frame_at_ = now + options_.frame_period;
        connection_.client().SendDMX(
            options_.universe, buffer_,
            ola::client::SendDMXArgs(ola::NewSingleCallback(this, &Worker::Answered)));
    }

    void Answered(const ola::client::Result& result) {
        in_flight_ = false;
        // A failed result leaves the state as it was; only success moves it to Online.
        if (stopped_ || !connection_.open()) return;
        if (result.Success()) {
            ++answered_;
            SetState(UniverseState::Online);
        }
        SendIfDue();
    }

    void SetState(UniverseState state) {
        // The exchange makes the callback run only on a real change, and it runs on the worker
        // thread.
        if (state_.exchange(state) != state && state_changed_) state_changed_();
    }

    const OlaOutputOptions options_;
    const std::function<void()> state_changed_;

    std::mutex mailbox_mutex_;
    UniverseLevels latest_{};
    bool fresh_ = false;
    bool wake_queued_ = false;

    std::atomic<UniverseState> state_{UniverseState::Connecting};
    std::atomic<std::uint64_t> answered_{0};

    // The worker thread's own.
    ola::io::SelectServer ss_;
    bool stopped_ = false;
    ola_client::OlaConnection connection_{ss_};
    UniverseLevels frame_{};
    ola::DmxBuffer buffer_;
    bool in_flight_ = false;
    Clock::time_point sent_at_{};
    Clock::time_point next_frame_at_{};
    ola::thread::timeout_id frame_timer_ = ola::thread::INVALID_TIMEOUT;

    std::thread thread_;
};

OlaOutput::OlaOutput(const OlaOutputOptions& options, std::function<void()> state_changed)
    : worker_(std::make_unique<Worker>(options, std::move(state_changed))) {}

OlaOutput::~OlaOutput() = default;

void OlaOutput::SendLevels(std::span<const std::uint8_t, kUniverseChannels> levels) {
    worker_->Put(levels);
}

UniverseState OlaOutput::state() const {
    return worker_->state();
}

std::uint64_t OlaOutput::answered_frames() const {
    return worker_->answered();
}

// Fields other than universe and port keep the OlaOutputOptions defaults.
std::unique_ptr<DmxUniverseOutput> CreateOlaOutput(std::uint32_t universe, std::uint16_t port,
                                                   std::function<void()> state_changed) {
    OlaOutputOptions options;
    options.universe = universe;
    options.port = port;
    return std::make_unique<OlaOutput>(options, std::move(state_changed));
}

}  // namespace tessaro::platform
