#pragma once
// "Post to the user-interface thread": a target (the role of a hidden window) that any
// thread may post a message to; its handler runs later on the user-interface thread,
// once per post, in the order posted. And a wake-up: raised from any thread without a
// lock, an allocation or a wait, its handler runs once for one or more raises.
//
// Real implementation: Qt queued invocation and an eventfd watched by the event loop
// (platform/uipost_qt). Tests use a queue that the test's own thread drains
// (platform/uipost).

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace tessaro::platform {

class PostTarget {
  public:
    // Posts not yet handled are dropped with the target.
    virtual ~PostTarget() = default;
    // Any thread; returns at once.
    virtual void Post(std::uint32_t msg, std::uintptr_t param = 0) noexcept = 0;
};

class WakeTarget {
  public:
    // A raise not yet handled is dropped with the target.
    virtual ~WakeTarget() = default;
    // Any thread, also a realtime one: no lock, no allocation, no wait. The handler runs
    // on the user-interface thread after this call, once for all raises before it starts.
    virtual void Raise() noexcept = 0;
};

class UiThread {
  public:
    using Handler = std::function<void(std::uint32_t msg, std::uintptr_t param)>;
    virtual ~UiThread() = default;
    // Called on the user-interface thread.
    virtual std::unique_ptr<PostTarget> CreateTarget(Handler handler) = 0;
    // Called on the user-interface thread. This one posts once per batch of raises, for
    // systems whose post is itself the lock-free way in (a window message).
    virtual std::unique_ptr<WakeTarget> CreateWake(std::function<void()> handler);
};

namespace detail {

class PostedWake : public WakeTarget {
  public:
    PostedWake(UiThread& ui, std::function<void()> handler) : handler_(std::move(handler)) {
        target_ = ui.CreateTarget([this](std::uint32_t, std::uintptr_t) {
            raised_.store(false);
            handler_();
        });
    }
    void Raise() noexcept override {
        if (!raised_.exchange(true)) target_->Post(0);
    }

  private:
    std::function<void()> handler_;
    std::atomic<bool> raised_{false};
    std::unique_ptr<PostTarget> target_;
};

}  // namespace detail

inline std::unique_ptr<WakeTarget> UiThread::CreateWake(std::function<void()> handler) {
    return std::make_unique<detail::PostedWake>(*this, std::move(handler));
}

}  // namespace tessaro::platform
