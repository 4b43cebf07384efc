#pragma once
// The user-interface thread of a test: posts from any thread wait in one queue until the
// test's thread drains it; handlers run on the draining thread, in the order posted.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/ui_post.h"

namespace tessaro::platform {

class TestUiThread : public UiThread {
  public:
    std::unique_ptr<PostTarget> CreateTarget(Handler handler) override;

    // Runs every handler posted so far (and those they post); returns how many ran.
    std::size_t Drain();
    // Drains until `done` holds or the deadline passes; returns `done`'s last answer.
    bool RunUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds deadline = std::chrono::seconds(10));
    // Posts waiting, not yet handled.
    std::size_t Waiting() const;

  private:
    class Target;
    struct Entry {
        Target* target;
        std::uint32_t msg;
        std::uintptr_t param;
    };
    void Push(const Entry& entry);
    void Forget(Target* target);

    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<Entry> queue_;
    int waiting_ = 0;  // threads in RunUntil's wait
};

}  // namespace tessaro::platform
