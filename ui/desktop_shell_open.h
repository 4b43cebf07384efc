#pragma once
// The desktop's "open" action through Qt: the default mail program or browser.

#include "platform/shell/shell_open.h"

namespace tessaro {

class DesktopShellOpen : public platform::ShellOpen {
  public:
    void Open(const std::string& target) override;
};

}  // namespace tessaro
