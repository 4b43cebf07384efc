#include "tests/lj_link/ljsim_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>

namespace tessaro::testing {
namespace {

pid_t Spawn(const std::string& runtime_dir, const std::vector<std::string>& args, int out_fd) {
    std::vector<std::string> argv_strings{TESSARO_LJSIM_PATH};
    argv_strings.insert(argv_strings.end(), args.begin(), args.end());
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlive a crashed test
        if (out_fd >= 0) dup2(out_fd, STDOUT_FILENO);
        setenv("XDG_RUNTIME_DIR", runtime_dir.c_str(), 1);
        std::vector<char*> argv;
        for (auto& s : argv_strings) argv.push_back(s.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

int WaitExit(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

RuntimeDir::RuntimeDir() {
    char name[] = "/tmp/tslj-XXXXXX";
    if (mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = name;
}

RuntimeDir::~RuntimeDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

LjSimProcess::LjSimProcess(const std::string& runtime_dir, const std::vector<std::string>& args) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    pid_ = Spawn(runtime_dir, args, fds[1]);
    close(fds[1]);
    out_fd_ = fds[0];
}

LjSimProcess::~LjSimProcess() {
    Stop();
    if (out_fd_ >= 0) close(out_fd_);
}

std::optional<std::string> LjSimProcess::NextLine(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
            std::string line = buffer_.substr(0, nl);
            buffer_.erase(0, nl + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd p{out_fd_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char chunk[4096];
        const ssize_t n = read(out_fd_, chunk, sizeof chunk);
        if (n <= 0) return std::nullopt;
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
}

void LjSimProcess::Signal(int signal_number) const {
    if (pid_ > 0) kill(pid_, signal_number);
}

int LjSimProcess::Stop() {
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    const int status = WaitExit(pid_);
    pid_ = -1;
    return status;
}

int RunLjSim(const std::string& runtime_dir, const std::vector<std::string>& args) {
    return WaitExit(Spawn(runtime_dir, args, -1));
}

}  // namespace tessaro::testing
