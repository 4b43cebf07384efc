/*
 * Implements WindowMessages with Win32 messages. Sends go through Deliver, which uses
 * SendMessageTimeoutA and marks a window lost on a timeout, after which further sends to it return
 * 0 at once. FindWindow forgets lost windows that no longer exist. For a lost window it finds, it
 * starts an asynchronous WM_NULL probe, and the probe's callback, run from this thread's message
 * loop, removes the window from lost_. Local windows carry a LocalWindow record, and
 * LocalWindowProc turns copy-data, the registered posted message and WM_USER-range messages into
 * WindowReceiver calls.
 */
#include "platform/win32/win32_window_messages.h"

#include <string>

#include "platform/win32/win32_api.h"
#include "platform/win32/win32_handles.h"

namespace tessaro::platform::win32 {
namespace {

static_assert(sizeof(LPARAM) >= 8, "a posted message packs both 32-bit parameters into lParam");

// Our own posts travel as one registered message, so that they cannot be mistaken for a
// message another program sends with the same number.
UINT PostedMessageId() {
    static const UINT id = RegisterWindowMessageA("Tessaro.PostedMessage");
    return id;
}

// A heap record passed to CreateWindowExA; the window owns it and deletes it on WM_NCDESTROY.
struct LocalWindow {
    WindowReceiver* receiver;
};

LRESULT CALLBACK LocalWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        return DefWindowProcA(window, msg, wParam, lParam);
    }
    auto* local = reinterpret_cast<LocalWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (msg == WM_NCDESTROY) {
        // The user data is cleared before the delete, so no later message reads the freed record.
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        delete local;
        return DefWindowProcA(window, msg, wParam, lParam);
    }
    // Messages that arrive before WM_NCCREATE or after WM_NCDESTROY find user data 0 and go to
    // DefWindowProcA.
    if (local == nullptr) return DefWindowProcA(window, msg, wParam, lParam);

    if (msg == WM_COPYDATA) {
        const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (copy == nullptr) return 0;
        CopyData data;
        data.dwData = static_cast<std::uint32_t>(copy->dwData);
        // A COPYDATASTRUCT with null lpData leaves bytes empty.
        if (copy->lpData != nullptr) {
            data.bytes = {static_cast<const std::uint8_t*>(copy->lpData), copy->cbData};
        }
        // wParam carries the sender's window handle, narrowed to 32 bits.
        return local->receiver->OnCopyData(ToHandle(reinterpret_cast<HWND>(wParam)), data);
    }
    if (msg == PostedMessageId()) {
        // Reverses PostMessage's packing, with wParam in the upper 32 bits and lParam in the
        // lower: 0xFFFFFFFF00000005 unpacks to -1 and 5.
        const auto packed = static_cast<std::uint64_t>(lParam);
        local->receiver->OnPosted(static_cast<std::uint32_t>(wParam),
                                  static_cast<std::int32_t>(packed >> 32),
                                  static_cast<std::int32_t>(packed & 0xFFFFFFFFu));
        return 0;
    }
    // Messages below WM_USER, other than those handled above, go to DefWindowProcA.
    if (msg >= WM_USER) {
        return local->receiver->OnMessage(msg, static_cast<std::int32_t>(wParam),
                                          static_cast<std::int32_t>(lParam));
    }
    return DefWindowProcA(window, msg, wParam, lParam);
}

bool EnsureClass(const std::string& name) {
    WNDCLASSA window_class{};
    window_class.lpfnWndProc = LocalWindowProc;
    window_class.hInstance = GetModuleHandleA(nullptr);
    window_class.lpszClassName = name.c_str();
    // A class already registered by an earlier call counts as success.
    return RegisterClassA(&window_class) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

Win32WindowMessages::Win32WindowMessages(std::chrono::milliseconds timeout) : timeout_(timeout) {}

// A look-up's probe of a lost window; answered on this thread's message loop.
struct Win32WindowMessages::Probe {
    Win32WindowMessages* owner;  // null once the owner is gone or no longer waits
    WindowHandle window;
};

// Runs when the probe's answer is dispatched. A null owner means the owner was destroyed or
// stopped waiting, so only the probe is freed. After a successful SendMessageCallbackA this is the
// only place the probe is deleted.
void Win32WindowMessages::ProbeAnswered(Probe* probe) {
    if (probe->owner != nullptr) {
        probe->owner->lost_.erase(probe->window);
        probe->owner->probes_.erase(probe->window);
    }
    delete probe;
}

Win32WindowMessages::~Win32WindowMessages() {
    // Outstanding probes are only detached, not freed, because their callbacks may still arrive
    // and will delete them.
    for (auto& [window, probe] : probes_) probe->owner = nullptr;
    for (WindowHandle window : own_) DestroyWindow(ToHwnd(window));
}

WindowHandle Win32WindowMessages::FindWindow(std::string_view class_name) {
    const HWND found = FindWindowA(std::string(class_name).c_str(), nullptr);
    const WindowHandle handle = ToHandle(found);
    // Lost windows that no longer exist are forgotten, and their probes are detached, so an answer
    // that still arrives only frees the probe.
    for (auto it = lost_.begin(); it != lost_.end();) {
        if (IsWindow(ToHwnd(*it))) {
            ++it;
            continue;
        }
        if (auto probe = probes_.find(*it); probe != probes_.end()) {
            probe->second->owner = nullptr;
            probes_.erase(probe);
        }
        it = lost_.erase(it);
    }
    // A probe is started only for the window this look-up found, only if that window is lost, and
    // only if no probe for it is already pending.
    if (handle != 0 && lost_.count(handle) != 0 && probes_.count(handle) == 0) {
        // A window that stopped answering counts again once it answers a probe. The probe
        // does not wait: its answer arrives through the message loop, so a look-up of a
        // still hung LJ costs nothing.
        auto* probe = new Probe{this, handle};
        const SENDASYNCPROC answered = [](HWND, UINT, ULONG_PTR data, LRESULT) {
            ProbeAnswered(reinterpret_cast<Probe*>(data));
        };
        // If the send fails, the callback never runs, so the probe is deleted here; the window
        // stays lost until a later look-up probes it again.
        if (SendMessageCallbackA(found, WM_NULL, 0, 0, answered,
                                 reinterpret_cast<ULONG_PTR>(probe))) {
            probes_[handle] = probe;
        } else {
            delete probe;
        }
    }
    return handle;
}

std::int32_t Win32WindowMessages::Deliver(WindowHandle to, std::uint32_t msg, std::uintptr_t wParam,
                                          std::intptr_t lParam) {
    // A target of 0, or a lost one, returns 0 without sending.
    if (to == 0 || lost_.count(to) != 0) return 0;
    DWORD_PTR result = 0;
    // Cleared first so that after a failure ERROR_TIMEOUT can be told apart: only a timeout marks
    // the window lost, and a vanished window or other failure just returns 0.
    SetLastError(ERROR_SUCCESS);
    // No SMTO_BLOCK: LJ answers a list request by sending copy-data to one of our windows
    // while we still wait, and those messages must be handled meanwhile.
    if (SendMessageTimeoutA(ToHwnd(to), msg, wParam, lParam, SMTO_ABORTIFHUNG,
                            static_cast<UINT>(timeout_.count()), &result) == 0) {
        if (GetLastError() == ERROR_TIMEOUT) {
            ++timeouts_;
            lost_.insert(to);
        }
        return 0;
    }
    // The answer is truncated to 32 bits.
    return static_cast<std::int32_t>(result);
}

// lParam also widens from int32 to intptr by sign extension.
std::int32_t Win32WindowMessages::SendMessage(WindowHandle to, std::uint32_t msg,
                                              std::int32_t wParam, std::int32_t lParam) {
    // Sign-extended, as a 32-bit sender's -1 arrives as -1.
    return Deliver(to, msg, static_cast<std::uintptr_t>(static_cast<std::intptr_t>(wParam)),
                   lParam);
}

// copy lives on the stack only for the synchronous send, during which the system copies the bytes
// to the receiver.
std::int32_t Win32WindowMessages::SendCopyData(WindowHandle to, WindowHandle from,
                                               const CopyData& data) {
    COPYDATASTRUCT copy{};
    copy.dwData = data.dwData;
    copy.cbData = static_cast<DWORD>(data.bytes.size());
    copy.lpData = const_cast<std::uint8_t*>(data.bytes.data());
    return Deliver(to, WM_COPYDATA, reinterpret_cast<std::uintptr_t>(ToHwnd(from)),
                   reinterpret_cast<std::intptr_t>(&copy));
}

WindowHandle Win32WindowMessages::CreateLocalWindow(std::string_view class_name,
                                                    WindowReceiver* receiver) {
    const std::string name(class_name);
    if (receiver == nullptr || !EnsureClass(name)) return 0;
    auto* local = new LocalWindow{receiver};
    // Hidden and top-level (not message-only), so that FindWindowA finds it by its class.
    const HWND window = CreateWindowExA(0, name.c_str(), "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                        GetModuleHandleA(nullptr), local);
    if (window == nullptr) {
        delete local;
        return 0;
    }
    // Recorded so that DestroyLocalWindow and the destructor destroy only windows made here.
    own_.insert(ToHandle(window));
    return ToHandle(window);
}

void Win32WindowMessages::DestroyLocalWindow(WindowHandle window) {
    // Handles not made by this object are ignored.
    if (own_.erase(window) != 0) DestroyWindow(ToHwnd(window));
}

// Both 32-bit values go into lParam so that msg can travel in wParam: wParam 2 and lParam -1 pack
// as 0x00000002FFFFFFFF.
void Win32WindowMessages::PostMessage(WindowHandle own_window, std::uint32_t msg,
                                      std::int32_t wParam, std::int32_t lParam) {
    const std::uint64_t packed =
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(wParam)) << 32) |
        static_cast<std::uint32_t>(lParam);
    PostMessageA(ToHwnd(own_window), PostedMessageId(), msg, static_cast<LPARAM>(packed));
}

void Win32WindowMessages::ProcessPending() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        // WM_QUIT is posted again and the loop stops, so an outer loop still sees the quit
        // request.
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

}  // namespace tessaro::platform::win32
