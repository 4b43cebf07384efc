#pragma once
// Window messages between this program and another desktop application (LJ): find a
// top-level window by class, send it a message and wait for the answer, hand it a block
// of bytes (copy-data), and own local windows that receive copy-data and posted
// private messages on the user-interface thread.
//
// Real implementations: a local stream socket on Linux, the window-message functions on
// Windows. Tests use the real ones against the LJ stand-in, or a recording double.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "model/shared_state.h"  // WindowHandle

namespace tessaro::platform {

inline constexpr std::uint32_t kWmCopyData = 74;  // 0x4A

struct CopyData {
    std::uint32_t dwData = 0;
    std::span<const std::uint8_t> bytes;  // valid only during the call that carries it
};

// A local window's handlers; all run on the user-interface thread.
class WindowReceiver {
  public:
    virtual ~WindowReceiver() = default;
    // A copy-data message sent to this window; the answer goes back to the sender.
    virtual std::int32_t OnCopyData(WindowHandle sender, const CopyData& data) = 0;
    // Any other message sent to this window.
    virtual std::int32_t OnMessage(std::uint32_t msg, std::int32_t wParam, std::int32_t lParam) {
        (void)msg, (void)wParam, (void)lParam;
        return 0;
    }
    // A message posted to this window (by itself or by another thread of this program).
    virtual void OnPosted(std::uint32_t msg, std::int32_t wParam, std::int32_t lParam) {
        (void)msg, (void)wParam, (void)lParam;
    }
};

class WindowMessages {
  public:
    virtual ~WindowMessages() = default;

    // The first top-level window of that class, or 0.
    virtual WindowHandle FindWindow(std::string_view class_name) = 0;
    // Synchronous: returns the receiver's answer, or 0 when the window is gone, does not
    // answer in time or `to` is 0. Never raises.
    virtual std::int32_t SendMessage(WindowHandle to, std::uint32_t msg, std::int32_t wParam,
                                     std::int32_t lParam) = 0;
    // WM_COPYDATA with a COPYDATASTRUCT; `from` is carried as wParam. Same rules as SendMessage.
    virtual std::int32_t SendCopyData(WindowHandle to, WindowHandle from, const CopyData& data) = 0;

    // Own windows. The receiver must outlive the window.
    virtual WindowHandle CreateLocalWindow(std::string_view class_name,
                                           WindowReceiver* receiver) = 0;
    virtual void DestroyLocalWindow(WindowHandle window) = 0;
    // Queues a message to one of our own windows; safe from any thread.
    virtual void PostMessage(WindowHandle own_window, std::uint32_t msg, std::int32_t wParam,
                             std::int32_t lParam) = 0;

    // True while a window that exists does not answer: sends to it give up at once, until
    // a look-up (FindWindow) sees it answer again.
    virtual bool IsLost(WindowHandle window) const {
        (void)window;
        return false;
    }
    // For a thread that only sends: takes in what reaches it through its own queue (on
    // Windows the answers to look-up probes). Never blocks.
    virtual void Pump() {}
    // Why no window can be found or reached at all (the link could not be set up); empty
    // while the link works.
    virtual std::string UnavailableReason() const { return {}; }
};

}  // namespace tessaro::platform
