#pragma once
// Drives a SocketWindowMessages from a running Qt event loop: whenever its event fd is
// readable, ProcessPending() runs on the thread that owns this object (the GUI thread).
// No Qt header is pulled in here, so Qt's keyword macros stay out of the core's records.

#include <memory>

#include "platform/link/socket_window_messages.h"

class QSocketNotifier;

namespace tessaro::platform::link {

class QtLinkNotifier {
  public:
    explicit QtLinkNotifier(SocketWindowMessages& link);
    ~QtLinkNotifier();
    QtLinkNotifier(const QtLinkNotifier&) = delete;
    QtLinkNotifier& operator=(const QtLinkNotifier&) = delete;

    // While disabled nothing is read or answered (the link's peers wait or time out).
    void setEnabled(bool enabled);

  private:
    SocketWindowMessages& link_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace tessaro::platform::link
