#pragma once
// A program the test starts itself: its own environment additions, stdout into a file that
// the test reads line by line, stopped by its pid.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tessaro::testing {

// A fresh folder under /tmp (short, for socket paths), removed with everything in it.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

class ChildProcess {
  public:
    using Env = std::vector<std::pair<std::string, std::string>>;
    // Where the child's stderr goes: with its stdout, or to this process's stderr (so that
    // notes on stderr do not come between the lines a test reads).
    enum class Stderr { kWithStdout, kOurs };
    // Starts argv[0] with `env` added to this process's environment; stdout (and stderr)
    // go to `out_file` (appended).
    ChildProcess(std::vector<std::string> argv, const Env& env, const std::string& out_file,
                 Stderr err = Stderr::kWithStdout);
    ~ChildProcess();  // Stop()
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    void Signal(int signal_number) const;
    bool Running();
    // SIGTERM, then SIGKILL when it has not ended after `grace`; its exit status, or -1 when
    // it ended by a signal.
    int Stop(std::chrono::milliseconds grace = std::chrono::seconds(5));
    // Waits up to `limit` for it to end by itself; its exit status (-1 when it ended by a
    // signal), or none while it still runs.
    std::optional<int> WaitForExit(std::chrono::milliseconds limit);
    // SIGKILL and wait.
    void Kill();
    // Waits until it ends by itself; its exit status, or -1 when it ended by a signal.
    int Wait();

  private:
    pid_t pid_ = -1;
};

// Reads a growing text file line by line.
class LineReader {
  public:
    explicit LineReader(std::string path) : path_(std::move(path)) {}
    // The next complete line, or none when none came before `limit` (a guard against a
    // stuck test, not a speed check).
    std::optional<std::string> Next(std::chrono::milliseconds limit = std::chrono::seconds(20));
    // Skips lines until one satisfies `match`; that line, or none.
    std::optional<std::string> NextMatching(
        const std::function<bool(const std::string&)>& match,
        std::chrono::milliseconds limit = std::chrono::seconds(20));

  private:
    std::string path_;
    std::size_t offset_ = 0;
    std::string buffer_;
};

// Polls `done` every 10 ms until it holds or `limit` passes; its last answer.
bool WaitFor(const std::function<bool()>& done,
             std::chrono::milliseconds limit = std::chrono::seconds(20));

}  // namespace tessaro::testing
