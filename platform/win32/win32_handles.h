#pragma once
// Window handles cross the interface as 32 bits. Windows keeps the upper half of a 64-bit
// window handle a sign extension of the lower half (so 32- and 64-bit programs can share
// handles): truncating is safe, and widening sign-extends.

#include <cstdint>

#include "model/shared_state.h"
#include "platform/win32/win32_api.h"

namespace tessaro::platform::win32 {

inline HWND ToHwnd(WindowHandle handle) {
    return reinterpret_cast<HWND>(static_cast<std::intptr_t>(static_cast<std::int32_t>(handle)));
}

inline WindowHandle ToHandle(HWND window) {
    return static_cast<WindowHandle>(reinterpret_cast<std::uintptr_t>(window));
}

}  // namespace tessaro::platform::win32
