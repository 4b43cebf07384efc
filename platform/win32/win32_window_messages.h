#pragma once
// Window messages on the Windows API: FindWindowA, SendMessageTimeoutA (WM_COPYDATA with a
// COPYDATASTRUCT for copy-data), PostMessageA, and hidden top-level windows whose window
// procedure hands messages to a WindowReceiver.
//
// A send waits for the answer but not for ever: a window that does not answer within the
// time-out (or that Windows already considers hung) gives 0, and further sends to it are
// dropped at once until a look-up (FindWindow) finds it answering again, so that a hung LJ
// cannot stall the user-interface thread on every fader move. The look-up's probe does not
// wait either; its answer arrives through the message loop. Messages sent to our own
// windows by other programs are handled while we wait, as with SendMessageA.
//
// Everything except PostMessage runs on one thread: the one that made the object, whose
// message loop (Qt's, or ProcessPending) delivers posted messages, or for an object that
// only sends (no windows of its own), the one thread that sends through it and calls Pump.

#include <chrono>
#include <cstdint>
#include <map>
#include <set>

#include "platform/window_messages.h"

namespace tessaro::platform::win32 {

class Win32WindowMessages : public WindowMessages {
  public:
    // The same bound as the socket link of the other platforms.
    static constexpr std::chrono::milliseconds kDefaultTimeout{300};

    explicit Win32WindowMessages(std::chrono::milliseconds timeout = kDefaultTimeout);
    ~Win32WindowMessages() override;
    Win32WindowMessages(const Win32WindowMessages&) = delete;
    Win32WindowMessages& operator=(const Win32WindowMessages&) = delete;

    WindowHandle FindWindow(std::string_view class_name) override;
    std::int32_t SendMessage(WindowHandle to, std::uint32_t msg, std::int32_t wParam,
                             std::int32_t lParam) override;
    std::int32_t SendCopyData(WindowHandle to, WindowHandle from, const CopyData& data) override;
    WindowHandle CreateLocalWindow(std::string_view class_name, WindowReceiver* receiver) override;
    void DestroyLocalWindow(WindowHandle window) override;
    void PostMessage(WindowHandle own_window, std::uint32_t msg, std::int32_t wParam,
                     std::int32_t lParam) override;

    // Dispatches every message waiting for this thread, then returns; never blocks.
    // For programs without another message loop (the LJ stand-in, tests).
    static void ProcessPending();
    // A thread that only sends (LJ's sending thread) takes its probes' answers in here.
    void Pump() override { ProcessPending(); }

    // True while sends to `window` are dropped at once (see above).
    bool IsLost(WindowHandle window) const override { return lost_.count(window) != 0; }
    // How many sends have given up waiting since this object was made.
    int TimeoutCount() const { return timeouts_; }
    std::chrono::milliseconds timeout() const { return timeout_; }

  private:
    // Sends one message through SendMessageTimeoutA; `lParam` is already the wire value.
    std::int32_t Deliver(WindowHandle to, std::uint32_t msg, std::uintptr_t wParam,
                         std::intptr_t lParam);

    struct Probe;
    static void ProbeAnswered(Probe* probe);

    std::chrono::milliseconds timeout_;
    std::set<WindowHandle> lost_;
    std::map<WindowHandle, Probe*> probes_;  // unanswered probes of lost windows
    std::set<WindowHandle> own_;
    int timeouts_ = 0;
};

}  // namespace tessaro::platform::win32
