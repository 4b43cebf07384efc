#pragma once
// The Windows LJ stand-in as a separate process: started with its stdout in a file,
// stopped by its process handle.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/win32_api.h"

namespace tessaro::testing {

class LjSimWinProcess {
  public:
    explicit LjSimWinProcess(const std::vector<std::string>& args);
    ~LjSimWinProcess();  // ends the process and waits for it
    LjSimWinProcess(const LjSimWinProcess&) = delete;
    LjSimWinProcess& operator=(const LjSimWinProcess&) = delete;

    bool started() const { return process_.hProcess != nullptr; }
    DWORD id() const { return process_.dwProcessId; }
    // The next line it printed, or nothing when none came within `limit` (a guard against
    // a stuck test, not a speed check).
    std::optional<std::string> NextLine(std::chrono::milliseconds limit = std::chrono::seconds(10));
    void Stop();
    // Ends a --hang-after hang.
    void Resume() const;

  private:
    PROCESS_INFORMATION process_{};
    std::string out_path_;
    std::size_t read_ = 0;
    std::string buffer_;
};

// A Windows path for a path of the build machine ("/a/b" is Wine's "Z:\a\b").
std::string WindowsPath(const std::string& path);
// A fresh temporary file name.
std::string TempFile(const char* prefix);

}  // namespace tessaro::testing
