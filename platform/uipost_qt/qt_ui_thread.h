#pragma once
// Posting to the user-interface thread with Qt: each target is a QObject living on the
// thread that created it; a post is a queued invocation on it, so its handler runs in
// that thread's event loop. Deleting the target discards the posts not yet handled.

#include "platform/ui_post.h"

namespace tessaro::platform {

class QtUiThread : public UiThread {
  public:
    // Call on the thread that runs the Qt event loop.
    std::unique_ptr<PostTarget> CreateTarget(Handler handler) override;
};

}  // namespace tessaro::platform
