/*
 * Runs port jobs one at a time on a dedicated thread and hands each job's follow-up back to the
 * user-interface thread through a post target. Jobs and finished follow-ups sit in two queues
 * under one mutex. Each finished job posts once, and each post runs the oldest follow-up.
 */
#include "app/port_worker.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace tessaro {
namespace {

class ThreadPortWorker : public PortWorker {
  public:
    explicit ThreadPortWorker(platform::UiThread& ui)
        : target_(ui.CreateTarget([this](std::uint32_t, std::uintptr_t) { Done(); })),
          thread_([this] { Loop(); }) {}

    ~ThreadPortWorker() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

    void Run(std::function<void()> work, std::function<void()> done) override {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back({std::move(work), std::move(done)});
        }
        wake_.notify_one();
    }

  private:
    struct Job {
        std::function<void()> work, done;
    };

    void Loop() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // With stopping_ set, this returns only once the queue is empty, so jobs still queued
            // at shutdown still run.
            if (jobs_.empty()) return;
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            // The lock is released while the job runs, so Run can queue more work meanwhile.
            lock.unlock();
            job.work();
            lock.lock();
            finished_.push_back(std::move(job.done));
            // After stopping, no post is made, so the follow-ups of jobs finished then are dropped
            // with the queue.
            if (!stopping_) target_->Post(0);
        }
    }

    // The user-interface thread: one finished job's follow-up per post, in order.
    void Done() {
        std::function<void()> done;
        {
            std::lock_guard lock(mutex_);
            if (finished_.empty()) return;
            done = std::move(finished_.front());
            finished_.pop_front();
        }
        // An empty follow-up is skipped.
        if (done) done();
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::deque<std::function<void()>> finished_;
    bool stopping_ = false;
    std::unique_ptr<platform::PostTarget> target_;
    std::thread thread_;  // last: starts when everything above exists
};

class InlinePortWorker : public PortWorker {
  public:
    void Run(std::function<void()> work, std::function<void()> done) override {
        work();
        // Both steps run before Run returns, on the caller's thread.
        if (done) done();
    }
};

}  // namespace

std::unique_ptr<PortWorker> CreateThreadPortWorker(platform::UiThread& ui) {
    return std::make_unique<ThreadPortWorker>(ui);
}

std::unique_ptr<PortWorker> CreateInlinePortWorker() {
    return std::make_unique<InlinePortWorker>();
}

}  // namespace tessaro
