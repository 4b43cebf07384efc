#include "platform/uipost/test_ui_thread.h"

#include <algorithm>

namespace tessaro::platform {

class TestUiThread::Target : public PostTarget {
  public:
    Target(TestUiThread& owner, Handler handler) : owner_(owner), handler_(std::move(handler)) {}
    ~Target() override { owner_.Forget(this); }
    void Post(std::uint32_t msg, std::uintptr_t param) noexcept override {
        owner_.Push({this, msg, param});
    }
    void Handle(std::uint32_t msg, std::uintptr_t param) { handler_(msg, param); }

  private:
    TestUiThread& owner_;
    Handler handler_;
};

class TestUiThread::Wake : public WakeTarget {
  public:
    Wake(TestUiThread& owner, std::function<void()> handler)
        : owner_(owner), handler_(std::move(handler)) {}
    ~Wake() override { owner_.Forget(this); }
    void Raise() noexcept override {
        raised_.store(true);
        owner_.any_raised_.store(true);
    }
    // The exchange pairs with Raise, so that the handler sees what was done before it.
    bool TakeRaise() { return raised_.exchange(false); }
    bool Raised() const { return raised_.load(); }
    void Handle() { handler_(); }

  private:
    TestUiThread& owner_;
    std::function<void()> handler_;
    std::atomic<bool> raised_{false};
};

std::unique_ptr<PostTarget> TestUiThread::CreateTarget(Handler handler) {
    return std::make_unique<Target>(*this, std::move(handler));
}

std::unique_ptr<WakeTarget> TestUiThread::CreateWake(std::function<void()> handler) {
    auto wake = std::make_unique<Wake>(*this, std::move(handler));
    wakes_.push_back(wake.get());
    return wake;
}

void TestUiThread::Push(const Entry& entry) {
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(entry);
        wake = waiting_ > 0;  // a busy drainer finds the entry without being woken
    }
    if (wake) posted_.notify_all();
}

void TestUiThread::Forget(Target* target) {
    std::lock_guard lock(mutex_);
    std::erase_if(queue_, [target](const Entry& e) { return e.target == target; });
}

void TestUiThread::Forget(Wake* wake) {
    std::erase(wakes_, wake);
}

std::size_t TestUiThread::RunRaised() {
    if (!any_raised_.exchange(false)) return 0;
    // Each wake-up raised so far runs once; one raised again meanwhile waits for the next
    // pass. A handler may destroy wake-ups, so the list is looked at afresh each time.
    std::vector<Wake*> raised;
    for (Wake* wake : wakes_)
        if (wake->Raised()) raised.push_back(wake);
    std::size_t ran = 0;
    for (Wake* wake : raised) {
        if (std::find(wakes_.begin(), wakes_.end(), wake) == wakes_.end()) continue;
        if (!wake->TakeRaise()) continue;
        wake->Handle();
        ++ran;
    }
    return ran;
}

std::size_t TestUiThread::Drain() {
    std::size_t ran = 0;
    for (;;) {
        Entry entry{};
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty()) break;
            entry = queue_.front();
            queue_.pop_front();
        }
        entry.target->Handle(entry.msg, entry.param);
        ++ran;
    }
    ran += RunRaised();
    // Posts made by the wake-ups' handlers.
    for (;;) {
        Entry entry{};
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty()) return ran;
            entry = queue_.front();
            queue_.pop_front();
        }
        entry.target->Handle(entry.msg, entry.param);
        ++ran;
    }
}

bool TestUiThread::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        Drain();
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        // Short waits: `done` may also turn true without a post, and a raise wakes no one.
        std::unique_lock lock(mutex_);
        ++waiting_;
        posted_.wait_for(lock, std::chrono::milliseconds(1),
                         [this] { return !queue_.empty() || any_raised_.load(); });
        --waiting_;
    }
}

std::size_t TestUiThread::Waiting() const {
    std::size_t raised = 0;
    for (const Wake* wake : wakes_) raised += wake->Raised() ? 1 : 0;
    std::lock_guard lock(mutex_);
    return queue_.size() + raised;
}

}  // namespace tessaro::platform
