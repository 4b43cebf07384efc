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

std::unique_ptr<PostTarget> TestUiThread::CreateTarget(Handler handler) {
    return std::make_unique<Target>(*this, std::move(handler));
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

std::size_t TestUiThread::Drain() {
    std::size_t ran = 0;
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
        // Short waits: `done` may also turn true without a post.
        std::unique_lock lock(mutex_);
        ++waiting_;
        posted_.wait_for(lock, std::chrono::milliseconds(5), [this] { return !queue_.empty(); });
        --waiting_;
    }
}

std::size_t TestUiThread::Waiting() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

}  // namespace tessaro::platform
