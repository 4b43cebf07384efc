#pragma once
// The desktop's "open" action: a mailto: address opens a new mail in the user's mail
// program, a web address opens in the browser. The result is left to the desktop.

#include <string>
#include <vector>

namespace tessaro::platform {

class ShellOpen {
  public:
    virtual ~ShellOpen() = default;
    virtual void Open(const std::string& target) = 0;
};

// Records what would have been opened.
class RecordingShellOpen : public ShellOpen {
  public:
    void Open(const std::string& target) override { opened.push_back(target); }
    std::vector<std::string> opened;
};

}  // namespace tessaro::platform
