/*
 * Creates PostTarget objects that deliver (msg, param) pairs to a handler on the thread that
 * created them. Each Target registers a shared window class, then creates a message-only window
 * whose creation parameter is the address of its own handler_. TargetProc stores that address in
 * the window's user data on WM_NCCREATE. Post sends one registered message with msg as wParam and
 * param as lParam, and TargetProc calls the handler when the message loop dispatches that message.
 */
#include "platform/win32/win32_ui_thread.h"

#include <stdexcept>

#include "platform/win32/win32_api.h"

namespace tessaro::platform::win32 {
namespace {

constexpr char kClassName[] = "TessaroPostTarget";

// Registered once per process through the function-local static, and the same for every target, so
// TargetProc can tell its posts from other messages.
UINT PostId() {
    static const UINT id = RegisterWindowMessageA("Tessaro.PostTarget");
    return id;
}

LRESULT CALLBACK TargetProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    } else if (msg == PostId()) {
        auto* handler =
            reinterpret_cast<UiThread::Handler*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        // An empty std::function is skipped rather than called.
        if (handler != nullptr && *handler) {
            (*handler)(static_cast<std::uint32_t>(wParam), static_cast<std::uintptr_t>(lParam));
        }
        return 0;
    }
    return DefWindowProcA(window, msg, wParam, lParam);
}

class Target : public PostTarget {
  public:
    // handler_ is filled before the window is made, so the creation parameter points at the
    // member, which lives as long as the Target.
    explicit Target(UiThread::Handler handler) : handler_(std::move(handler)) {
        WNDCLASSA window_class{};
        window_class.lpfnWndProc = TargetProc;
        window_class.hInstance = GetModuleHandleA(nullptr);
        window_class.lpszClassName = kClassName;
        // A second Target finds the class already registered, and that is accepted.
        if (RegisterClassA(&window_class) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
            throw std::runtime_error("cannot register the post target's window class");
        }
        // The HWND_MESSAGE parent makes a message-only window, which is never shown and which
        // FindWindowA does not find.
        window_ = CreateWindowExA(0, kClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleA(nullptr), &handler_);
        if (window_ == nullptr) throw std::runtime_error("cannot create the post target's window");
    }
    ~Target() override { DestroyWindow(window_); }

    // PostMessageA's result is ignored, which keeps the noexcept contract; a post that fails is
    // lost.
    void Post(std::uint32_t msg, std::uintptr_t param) noexcept override {
        PostMessageA(window_, PostId(), msg, static_cast<LPARAM>(param));
    }

  private:
    UiThread::Handler handler_;
    HWND window_ = nullptr;
};

}  // namespace

std::unique_ptr<PostTarget> Win32UiThread::CreateTarget(Handler handler) {
    return std::make_unique<Target>(std::move(handler));
}

}  // namespace tessaro::platform::win32
