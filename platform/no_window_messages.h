#pragma once
// Window messages where no LJ can be reached (a platform without a link, a benchmark, a
// drawing tool): every send goes nowhere and answers 0; own windows get distinct handles.

#include "platform/window_messages.h"

namespace tessaro::platform {

class NoWindowMessages : public WindowMessages {
  public:
    WindowHandle FindWindow(std::string_view) override { return 0; }
    std::int32_t SendMessage(WindowHandle, std::uint32_t, std::int32_t, std::int32_t) override {
        return 0;
    }
    std::int32_t SendCopyData(WindowHandle, WindowHandle, const CopyData&) override { return 0; }
    WindowHandle CreateLocalWindow(std::string_view, WindowReceiver*) override { return ++last_; }
    void DestroyLocalWindow(WindowHandle) override {}
    void PostMessage(WindowHandle, std::uint32_t, std::int32_t, std::int32_t) override {}

  private:
    WindowHandle last_ = 0;
};

}  // namespace tessaro::platform
