#pragma once
// Posting to the user-interface thread the Windows way: each target is a hidden
// message-only window of the thread that created it, and a post is PostMessageA to it, so
// the handler runs when that thread's message loop (Qt's, or ProcessPending) dispatches
// it. Destroying the target destroys the window, and Windows drops its waiting posts.

#include "platform/ui_post.h"

namespace tessaro::platform::win32 {

class Win32UiThread : public UiThread {
  public:
    // Call on the thread whose message loop runs the handlers.
    std::unique_ptr<PostTarget> CreateTarget(Handler handler) override;
};

}  // namespace tessaro::platform::win32
