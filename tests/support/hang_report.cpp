// Linked into the test programs that start JACK servers and programs of their own. A test
// that runs past its limit prints the stacks of every thread of this process and of the
// processes it started (jackd, tessaro), then ends the program as failed. CTest's timeout
// would kill it without a word, and a hang that comes once in many runs could not be told
// apart from a slow run. The limit is TESSARO_HANG_REPORT_SECONDS, 150 s unless set: below
// the tests' CTest timeouts.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace tessaro::testing {
namespace {

using namespace std::chrono_literals;

std::chrono::seconds Limit() {
    const char* text = std::getenv("TESSARO_HANG_REPORT_SECONDS");
    const int seconds = text != nullptr ? std::atoi(text) : 0;
    return std::chrono::seconds(seconds > 0 ? seconds : 150);
}

std::string ReadLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// The processes `pid` started, and theirs.
void Descendants(pid_t pid, std::vector<pid_t>& out) {
    namespace fs = std::filesystem;
    std::error_code error;
    for (const auto& task :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream children(task.path() / "children");
        for (pid_t child; children >> child;) {
            out.push_back(child);
            Descendants(child, out);
        }
    }
}

// Without gdb: each thread's name, where it sleeps in the kernel and its system call.
void KernelView(pid_t pid) {
    namespace fs = std::filesystem;
    std::error_code error;
    const std::string proc = "/proc/" + std::to_string(pid);
    for (const auto& task : fs::directory_iterator(proc + "/task", error)) {
        const std::string t = task.path().string();
        std::fprintf(stderr, "  thread %s (%s): wchan %s, syscall %s\n",
                     task.path().filename().c_str(), ReadLine(t + "/comm").c_str(),
                     ReadLine(t + "/wchan").c_str(), ReadLine(t + "/syscall").c_str());
    }
}

// gdb's stacks of every thread of `pid`, written to stderr; false when gdb could not run.
// posix_spawn rather than ChildProcess's fork: a thread of this hung process may hold the
// allocator's lock, and a forked child that allocates before its exec would wait on it.
bool GdbStacks(pid_t pid) {
    const std::string target = std::to_string(pid);
    const char* argv[] = {
        "gdb", "-nx", "-batch", "-p", target.c_str(), "-ex", "thread apply all bt 30", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t gdb = 0;
    const int failed =
        posix_spawnp(&gdb, "gdb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) return false;
    int status = 0;
    for (int i = 0; i < 600; ++i) {  // gdb itself gets a minute
        if (waitpid(gdb, &status, WNOHANG) == gdb)
            return WIFEXITED(status) && WEXITSTATUS(status) != 127;
        std::this_thread::sleep_for(100ms);
    }
    kill(gdb, SIGKILL);
    waitpid(gdb, nullptr, 0);
    return true;
}

void Report(pid_t pid) {
    std::fprintf(stderr, "---- process %d: %s\n", static_cast<int>(pid),
                 ReadLine("/proc/" + std::to_string(pid) + "/comm").c_str());
    std::fflush(stderr);
    if (!GdbStacks(pid)) KernelView(pid);
    std::fflush(stderr);
}

class HangReport : public ::testing::EmptyTestEventListener {
  public:
    HangReport() : limit_(Limit()), thread_([this] { Watch(); }) {}
    ~HangReport() override {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    void OnTestStart(const ::testing::TestInfo& info) override {
        std::lock_guard lock(mutex_);
        name_ = std::string(info.test_suite_name()) + "." + info.name();
        deadline_ = std::chrono::steady_clock::now() + limit_;
        running_ = true;
        wake_.notify_all();
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        std::lock_guard lock(mutex_);
        running_ = false;
        wake_.notify_all();
    }

  private:
    void Watch() {
        std::unique_lock lock(mutex_);
        while (!stop_) {
            if (!running_) {
                wake_.wait(lock);
                continue;
            }
            const auto deadline = deadline_;
            if (wake_.wait_until(lock, deadline) != std::cv_status::timeout) continue;
            if (!running_ || stop_ || deadline_ != deadline) continue;
            std::fprintf(stderr, "\n==== %s still runs after %lld s: the stacks of its processes\n",
                         name_.c_str(), static_cast<long long>(limit_.count()));
            lock.unlock();
            std::vector<pid_t> processes{getpid()};
            Descendants(getpid(), processes);
            for (pid_t pid : processes) Report(pid);
            std::fprintf(stderr, "==== end of the stacks\n");
            std::fflush(stderr);
            std::_Exit(EXIT_FAILURE);
        }
    }

    const std::chrono::seconds limit_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::string name_;
    std::chrono::steady_clock::time_point deadline_{};
    bool running_ = false;
    bool stop_ = false;
    std::thread thread_;  // last: starts when everything above exists
};

// Google Test owns and deletes the listener at the end of the program.
const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new HangReport);
    return true;
}();

}  // namespace
}  // namespace tessaro::testing
