#pragma once
// Opening and closing MIDI ports may wait on the system for seconds (a JACK client that hangs
// makes every port registration wait for it), so that work runs on a thread of its own, one
// job after another in the order given; what follows each job runs back on the
// user-interface thread, in the same order.

#include <functional>
#include <memory>

#include "platform/ui_post.h"

namespace tessaro {

class PortWorker {
  public:
    virtual ~PortWorker() = default;
    // Called on the user-interface thread: `work` runs on the worker after every job given
    // before, then `done` (if any) on the user-interface thread. A job still waiting when
    // the worker goes is run before it goes; its `done` is dropped.
    virtual void Run(std::function<void()> work, std::function<void()> done = {}) = 0;
};

// The program's: a thread of its own.
std::unique_ptr<PortWorker> CreateThreadPortWorker(platform::UiThread& ui);
// For tests that need every step done when the call returns: runs both at once.
std::unique_ptr<PortWorker> CreateInlinePortWorker();

}  // namespace tessaro
