#pragma once
// "Post to the user-interface thread": a target (the role of a hidden window) that any
// thread may post a message to; its handler runs later on the user-interface thread,
// once per post, in the order posted.
//
// Real implementation: Qt queued invocation (platform/uipost_qt). Tests use a queue that
// the test's own thread drains (platform/uipost).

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

class UiThread {
  public:
    using Handler = std::function<void(std::uint32_t msg, std::uintptr_t param)>;
    virtual ~UiThread() = default;
    // Called on the user-interface thread.
    virtual std::unique_ptr<PostTarget> CreateTarget(Handler handler) = 0;
};

}  // namespace tessaro::platform
