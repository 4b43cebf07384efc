/*
 * Runs a test's helper program in a forked child whose stdout, and optionally stderr, is appended
 * to a file, and stops or waits for it by its pid. Stop, WaitForExit, Kill and Wait all go through
 * Reap, which polls waitpid every 10 ms up to a deadline. Each of them sets pid_ to -1 once the
 * child is reaped, so a later call or the destructor does nothing. LineReader follows the output
 * file by rereading it from its last offset, and WaitFor polls any condition at the same 10 ms
 * step.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace tessaro::testing {

TempFolder::TempFolder() {
    // mkdtemp replaces the six X's in place, so the name must be a writable array, not a string
    // literal.
    char name[] = "/tmp/tsft-XXXXXX";
    if (mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = name;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // The error_code overload keeps a removal failure from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

ChildProcess::ChildProcess(std::vector<std::string> argv, const Env& env,
                           const std::string& out_file, Stderr err) {
    // Copies of the program started by this test meet each other's instance lock, never one
    // of a Tessaro the developer has open or of another test running at the same time.
    const std::string instance_tag = std::to_string(getpid());
    // O_CLOEXEC keeps this descriptor out of the started program, while the dup2 copies on stdout
    // and stderr stay open across execv; O_APPEND lets several children write to one file.
    const int out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (out < 0) throw std::runtime_error("cannot open " + out_file);
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive a crashed test
        dup2(out, STDOUT_FILENO);
        if (err == Stderr::kWithStdout) dup2(out, STDERR_FILENO);
        // Overwrite flag 0 keeps a tag already set in the environment, but an entry of `env` with
        // the same name still replaces it below, since those calls overwrite.
        setenv("TESSARO_INSTANCE_TAG", instance_tag.c_str(), 0);
        for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> args;
        // execv takes non-const char*, so the pointers come from the child's own copy of argv,
        // whose strings live until the exec.
        for (auto& s : argv) args.push_back(s.data());
        args.push_back(nullptr);
        // execv does not search PATH, so argv[0] must be a path to the program.
        execv(args[0], args.data());
        // Reached only when execv failed; _exit skips the atexit handlers and stdio buffers
        // inherited from the test, and Reap then reports 127 as the exit status.
        _exit(127);
    }
    // The parent keeps no copy; the child holds the file through its own stdout.
    close(out);
}

ChildProcess::~ChildProcess() {
    Stop();
}

void ChildProcess::Signal(int signal_number) const {
    if (pid_ > 0) kill(pid_, signal_number);
}

bool ChildProcess::Running() {
    if (pid_ <= 0) return false;
    int status = 0;
    return waitpid(pid_, &status, WNOHANG) == 0;
}

namespace {
// Waits for the child; its exit status, -1 after a signal, -2 when still running at `until`.
int Reap(pid_t pid, std::chrono::steady_clock::time_point until) {
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        // Example: a child that calls exit(3) gives 3; one ended by SIGTERM gives -1, as does any
        // waitpid error other than EINTR.
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (r < 0 && errno != EINTR) return -1;
        // The deadline is checked only after a poll, so a zero grace or limit still gets one
        // waitpid attempt.
        if (std::chrono::steady_clock::now() >= until) return -2;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
}  // namespace

int ChildProcess::Stop(std::chrono::milliseconds grace) {
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    int status = Reap(pid_, std::chrono::steady_clock::now() + grace);
    // A child still running after the grace gets SIGKILL, and the second Reap waits without limit,
    // so the status is then -1.
    if (status == -2) {
        kill(pid_, SIGKILL);
        status = Reap(pid_, std::chrono::steady_clock::time_point::max());
    }
    pid_ = -1;
    return status;
}

std::optional<int> ChildProcess::WaitForExit(std::chrono::milliseconds limit) {
    if (pid_ <= 0) return std::nullopt;
    const int status = Reap(pid_, std::chrono::steady_clock::now() + limit);
    // A timeout leaves pid_ as it was, so the test may wait again or Stop the child.
    if (status == -2) return std::nullopt;
    pid_ = -1;
    return status;
}

void ChildProcess::Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    // Waiting without limit after SIGKILL leaves no zombie behind.
    Reap(pid_, std::chrono::steady_clock::time_point::max());
    pid_ = -1;
}

int ChildProcess::Wait() {
    if (pid_ <= 0) return -1;
    const int status = Reap(pid_, std::chrono::steady_clock::time_point::max());
    pid_ = -1;
    return status;
}

std::optional<std::string> LineReader::Next(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // Lines already buffered are handed out before the file is read again; the newline is
        // dropped, and a trailing partial line stays in buffer_ until its newline arrives.
        if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
            std::string line = buffer_.substr(0, nl);
            buffer_.erase(0, nl + 1);
            return line;
        }
        // The file is reopened on each pass so that whatever the child appended since is seen; a
        // file not yet created counts as no new data.
        std::ifstream in(path_, std::ios::binary);
        if (in) {
            in.seekg(static_cast<std::streamoff>(offset_));
            std::string chunk((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
            offset_ += chunk.size();
            buffer_ += chunk;
            // New data may complete a line, so the loop looks in the buffer again before any
            // deadline check or sleep.
            if (!chunk.empty()) continue;
        }
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::optional<std::string> LineReader::NextMatching(
    const std::function<bool(const std::string&)>& match, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // Each Next gets only what remains of the overall limit, so skipped lines do not extend
        // the wait: with 20 s and 5 s spent on skipped lines, the next Next gets about 15 s.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        auto line = Next(left);
        if (!line) return std::nullopt;
        if (match(*line)) return line;
    }
}

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (done()) return true;
        // done is asked once more at the deadline, so a condition that became true during the last
        // sleep still counts.
        if (std::chrono::steady_clock::now() >= deadline) return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace tessaro::testing
