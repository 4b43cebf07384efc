#include "platform/instance/instance_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "app/single_start.h"
#include "platform/instance/test_instance_lock.h"
#include "tests/support/recording_doubles.h"

namespace tessaro::platform {
namespace {

namespace fs = std::filesystem;

// A lock name of this test's own (the tag), so that parallel runs (and a Tessaro the developer
// has open) never meet this test's lock; and a runtime folder of its own that each copy may
// change.
class InstanceLockTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("tessaro-instance-" + std::to_string(std::random_device()()));
        fs::create_directories(dir_);
        Keep("XDG_RUNTIME_DIR");
        Keep("TMPDIR");
        Keep(kInstanceTagVariable);
        ::setenv(kInstanceTagVariable, dir_.filename().c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    }
    void TearDown() override {
        for (const auto& [name, value] : kept_) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
        fs::remove_all(dir_);
    }
    void Keep(const char* name) {
        const char* old = std::getenv(name);
        kept_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    }

    // Another copy of the program: a child process that takes the lock (in the runtime and
    // temporary folders given, when given), says whether it got it through the pipe, then
    // starts `then` (a program of its own, if any) and waits to be ended, or ends at once
    // when `leave` is set.
    struct Copy {
        pid_t pid;
        bool got;
        pid_t started;  // the program it started and left running; 0: none
        Copy(pid_t p, bool g, pid_t s = 0) : pid(p), got(g), started(s) {}
        Copy(const Copy&) = delete;
        Copy& operator=(const Copy&) = delete;
        ~Copy() {
            if (pid > 0) End(pid, SIGKILL);
            if (started > 0) ::kill(started, SIGKILL);
        }
    };
    static Copy StartCopy(const char* runtime = nullptr, const char* tmp = nullptr,
                          bool start_program_and_leave = false) {
        int pipe_fds[2];
        EXPECT_EQ(::pipe(pipe_fds), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(pipe_fds[0]);
            if (runtime != nullptr) ::setenv("XDG_RUNTIME_DIR", runtime, 1);
            if (tmp != nullptr) ::setenv("TMPDIR", tmp, 1);
            auto lock = CreateSystemInstanceLock(kTessaroInstanceName);
            const char got = lock->TryAcquire() ? 1 : 0;
            if (start_program_and_leave) {
                // A program it starts (a browser, a JACK server) outlives it.
                const pid_t started = ::fork();
                if (started == 0) {
                    ::execl("/bin/sleep", "sleep", "600", nullptr);
                    ::_exit(127);
                }
                (void)!::write(pipe_fds[1], &got, 1);
                (void)!::write(pipe_fds[1], &started, sizeof started);
                ::_exit(0);
            }
            (void)!::write(pipe_fds[1], &got, 1);
            for (;;) ::pause();
        }
        ::close(pipe_fds[1]);
        char got = 0;
        EXPECT_EQ(::read(pipe_fds[0], &got, 1), 1);
        pid_t started = 0;
        if (start_program_and_leave) {
            EXPECT_EQ(::read(pipe_fds[0], &started, sizeof started), ssize_t(sizeof started));
        }
        ::close(pipe_fds[0]);
        return Copy(pid, got == 1, started);
    }
    static void End(pid_t& pid, int signal_number) {
        ::kill(pid, signal_number);
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = 0;
    }

    fs::path dir_;
    std::vector<std::pair<std::string, std::optional<std::string>>> kept_;
};

TEST_F(InstanceLockTest, TheLockIsTheUsersWhateverTheRuntimeAndTemporaryFolders) {
    const std::string uid = std::to_string(::getuid());
    EXPECT_EQ(InstanceLockName(kTessaroInstanceName),
              "tessaro-" + uid + "-" + dir_.filename().string());

    // A copy started over ssh or by a desktop entry: other folders, or none at all.
    fs::create_directories(dir_ / "a");
    Copy first = StartCopy((dir_ / "a").c_str(), (dir_ / "a").c_str());
    ASSERT_TRUE(first.got);
    ::setenv("XDG_RUNTIME_DIR", (dir_ / "gone").c_str(), 1);
    ::unsetenv("TMPDIR");
    auto lock = CreateSystemInstanceLock(kTessaroInstanceName);
    EXPECT_FALSE(lock->TryAcquire());
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_FALSE(CreateSystemInstanceLock(kTessaroInstanceName)->TryAcquire());
    // Nothing of it is a file.
    EXPECT_TRUE(fs::is_empty(dir_ / "a"));
    End(first.pid, SIGTERM);
    EXPECT_TRUE(lock->TryAcquire());
}

TEST_F(InstanceLockTest, ASecondCopyIsRefusedWhileTheFirstRunsAndStartsOnceItLetGo) {
    auto lock = CreateSystemInstanceLock(kTessaroInstanceName);
    ASSERT_TRUE(lock->TryAcquire());
    Copy second = StartCopy();
    EXPECT_FALSE(second.got);
    End(second.pid, SIGKILL);  // forked without a new program, it held our socket too
    lock->Release();           // the first one ends, still waiting for its threads
    Copy third = StartCopy();
    EXPECT_TRUE(third.got);
}

TEST_F(InstanceLockTest, ACopyThatCrashedNeverBlocksTheNextStart) {
    Copy crashed = StartCopy();
    ASSERT_TRUE(crashed.got);
    End(crashed.pid, SIGKILL);  // no clean-up of its own

    auto lock = CreateSystemInstanceLock(kTessaroInstanceName);
    EXPECT_TRUE(lock->TryAcquire());
    // And while this one holds it, the next copy is refused.
    Copy next = StartCopy();
    EXPECT_FALSE(next.got);
}

TEST_F(InstanceLockTest, AProgramACopyStartedDoesNotHoldTheLockAfterIt) {
    Copy left = StartCopy(nullptr, nullptr, true);
    ASSERT_TRUE(left.got);
    int status = 0;
    ::waitpid(left.pid, &status, 0);
    left.pid = 0;
    ASSERT_GT(left.started, 0);
    // Until it runs the new program it is a fork of the copy, with the copy's socket.
    const auto runs_sleep = [&] {
        std::ifstream comm("/proc/" + std::to_string(left.started) + "/comm");
        std::string name;
        return std::getline(comm, name) && name == "sleep";
    };
    for (int i = 0; i < 2000 && !runs_sleep(); ++i) ::usleep(5000);
    ASSERT_TRUE(runs_sleep()) << "the program the copy started never ran";
    // The kernel names the new program a moment before it closes the close-on-exec files, so
    // the lock comes free shortly after; a socket that were inherited stays held for 600 s.
    auto lock = CreateSystemInstanceLock(kTessaroInstanceName);
    bool got = false;
    for (int i = 0; i < 2000 && !(got = lock->TryAcquire()); ++i) ::usleep(5000);
    EXPECT_TRUE(got) << "the program the copy started holds the lock";
    EXPECT_EQ(::kill(left.started, 0), 0) << "the program ended before the check";
}

TEST(SingleStart, TheSecondCopyTellsTheOperatorAndEndsTheFirstRunsOn) {
    auto held = std::make_shared<bool>(false);
    testing::RecordingMessages messages;
    auto first = std::make_unique<TestInstanceLock>(held);
    EXPECT_TRUE(StartsAlone(*first, messages));
    EXPECT_TRUE(messages.infos.empty());

    TestInstanceLock second(held);
    EXPECT_FALSE(StartsAlone(second, messages));
    EXPECT_EQ(messages.infos, std::vector<std::string>{kAlreadyRunning});

    first.reset();  // the first copy ends
    TestInstanceLock third(held);
    EXPECT_TRUE(StartsAlone(third, messages));
}

}  // namespace
}  // namespace tessaro::platform
