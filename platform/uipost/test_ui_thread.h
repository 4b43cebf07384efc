#pragma once
// The user-interface thread of a test: posts from any thread wait in one queue until the
// test's thread drains it; handlers run on the draining thread, in the order posted.
// Wake-ups are flags that any thread raises without a lock; the draining thread finds
// them on its next pass (it looks at least once a millisecond while it waits).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/ui_post.h"

namespace tessaro::platform {

class TestUiThread : public UiThread {
  public:
    std::unique_ptr<PostTarget> CreateTarget(Handler handler) override;
    std::unique_ptr<WakeTarget> CreateWake(std::function<void()> handler) override;

    // Runs every handler posted or raised so far (and those they post); returns how many
    // ran. A wake-up raised again by its own handler runs again in the next Drain.
    std::size_t Drain();
    // Drains until `done` holds or the deadline passes; returns `done`'s last answer.
    bool RunUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds deadline = std::chrono::seconds(10));
    // Posts and raised wake-ups waiting, not yet handled.
    std::size_t Waiting() const;

  private:
    class Target;
    class Wake;
    struct Entry {
        Target* target;
        std::uint32_t msg;
        std::uintptr_t param;
    };
    void Push(const Entry& entry);
    void Forget(Target* target);
    void Forget(Wake* wake);
    std::size_t RunRaised();

    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<Entry> queue_;
    std::vector<Wake*> wakes_;  // changed only on the test's thread
    std::atomic<bool> any_raised_{false};
    int waiting_ = 0;  // threads in RunUntil's wait
};

}  // namespace tessaro::platform
