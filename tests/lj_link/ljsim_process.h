#pragma once
// Test fixtures for the LJ link: a private runtime folder per test, and the LJ stand-in
// as a separate process, started with that folder and stopped by its pid.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace tessaro::testing {

// A fresh folder under /tmp (short, for socket paths), removed with everything in it.
class RuntimeDir : public TempFolder {
  public:
    // Where the link keeps its sockets when XDG_RUNTIME_DIR is this folder.
    std::string link_dir() const { return path() + "/tessaro-link"; }
};

class LjSimProcess {
  public:
    // Starts tessaro-ljsim with XDG_RUNTIME_DIR = runtime_dir and the given arguments.
    LjSimProcess(const std::string& runtime_dir, const std::vector<std::string>& args);
    LjSimProcess(const LjSimProcess&) = delete;
    LjSimProcess& operator=(const LjSimProcess&) = delete;

    pid_t pid() const { return child_.pid(); }
    // The next line it printed on stdout, or nothing when none came within `limit` (a guard
    // against a stuck test, not a speed check).
    std::optional<std::string> NextLine(
        std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        return lines_.Next(limit);
    }
    void Signal(int signal_number) const { child_.Signal(signal_number); }
    // SIGTERM, wait; the exit status (or -1 when it did not exit normally).
    int Stop() { return child_.Stop(); }

  private:
    std::string out_file_;
    ChildProcess child_;  // stopped when the object goes
    LineReader lines_;
};

// Runs tessaro-ljsim with the arguments to completion; its exit status.
int RunLjSim(const std::string& runtime_dir, const std::vector<std::string>& args);

}  // namespace tessaro::testing
