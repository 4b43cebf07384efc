#pragma once
// Posting to the user-interface thread with Qt: each target is a QObject living on the
// thread that created it; a post is a queued invocation on it, so its handler runs in
// that thread's event loop. Deleting the target discards the posts not yet handled.
//
// A wake-up is an eventfd that the event loop watches with a socket notifier: raising it
// is one write(2) of eight bytes, with no lock and no allocation, so a realtime thread
// may raise it. The handler reads the count back to zero, then runs.

#include "platform/ui_post.h"

namespace tessaro::platform {

class QtUiThread : public UiThread {
  public:
    // Call on the thread that runs the Qt event loop.
    std::unique_ptr<PostTarget> CreateTarget(Handler handler) override;
    std::unique_ptr<WakeTarget> CreateWake(std::function<void()> handler) override;
};

}  // namespace tessaro::platform
