#include "platform/instance/instance_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "app/single_start.h"
#include "platform/instance/test_instance_lock.h"
#include "tests/support/recording_doubles.h"

namespace tessaro::platform {
namespace {

namespace fs = std::filesystem;

// A runtime folder of this test's own, so that parallel runs (and a Tessaro the developer
// has open) never meet this test's lock.
class InstanceLockTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("tessaro-instance-" + std::to_string(std::random_device()()));
        fs::create_directories(dir_);
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        if (old != nullptr) old_runtime_ = old;
        had_runtime_ = old != nullptr;
        ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    }
    void TearDown() override {
        if (had_runtime_) {
            ::setenv("XDG_RUNTIME_DIR", old_runtime_.c_str(), 1);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
        fs::remove_all(dir_);
    }

    // Another copy of the program: a child process that takes the lock, says whether it got
    // it through the pipe, then waits to be ended.
    struct Copy {
        pid_t pid;
        bool got;
        Copy(pid_t p, bool g) : pid(p), got(g) {}
        Copy(const Copy&) = delete;
        Copy& operator=(const Copy&) = delete;
        ~Copy() {
            if (pid > 0) End(pid, SIGKILL);
        }
    };
    static Copy StartCopy() {
        int pipe_fds[2];
        EXPECT_EQ(::pipe(pipe_fds), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(pipe_fds[0]);
            auto lock = CreateSystemInstanceLock(kTessaroInstanceName);
            const char got = lock->TryAcquire() ? 1 : 0;
            (void)!::write(pipe_fds[1], &got, 1);
            for (;;) ::pause();
        }
        ::close(pipe_fds[1]);
        char got = 0;
        EXPECT_EQ(::read(pipe_fds[0], &got, 1), 1);
        ::close(pipe_fds[0]);
        return Copy(pid, got == 1);
    }
    static void End(pid_t& pid, int signal_number) {
        ::kill(pid, signal_number);
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = 0;
    }

    fs::path dir_;
    std::string old_runtime_;
    bool had_runtime_ = false;
};

TEST_F(InstanceLockTest, TheLockLivesInTheUsersRuntimeFolder) {
    EXPECT_EQ(fs::path(InstanceLockPath(kTessaroInstanceName)).parent_path(), dir_);
}

TEST_F(InstanceLockTest, ASecondCopyIsRefusedWhileTheFirstRuns) {
    Copy first = StartCopy();
    ASSERT_TRUE(first.got);
    auto lock = CreateSystemInstanceLock(kTessaroInstanceName);
    EXPECT_FALSE(lock->TryAcquire());
    End(first.pid, SIGTERM);
}

TEST_F(InstanceLockTest, ACopyThatCrashedNeverBlocksTheNextStart) {
    Copy crashed = StartCopy();
    ASSERT_TRUE(crashed.got);
    End(crashed.pid, SIGKILL);  // no clean-up of its own; the lock file stays behind
    ASSERT_TRUE(fs::exists(InstanceLockPath(kTessaroInstanceName)));

    auto lock = CreateSystemInstanceLock(kTessaroInstanceName);
    EXPECT_TRUE(lock->TryAcquire());
    // And while this one holds it, the next copy is refused.
    Copy next = StartCopy();
    EXPECT_FALSE(next.got);
}

TEST_F(InstanceLockTest, NoRuntimeFolderToLockInDoesNotKeepTheProgramFromStarting) {
    ::setenv("XDG_RUNTIME_DIR", (dir_ / "gone").c_str(), 1);
    auto lock = CreateSystemInstanceLock(kTessaroInstanceName);
    EXPECT_TRUE(lock->TryAcquire());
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
