#include "platform/instance/instance_lock.h"

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace tessaro::platform {
namespace {

#ifdef _WIN32

class MutexInstanceLock : public InstanceLock {
  public:
    explicit MutexInstanceLock(std::string name) : name_("Local\\" + std::move(name)) {}
    ~MutexInstanceLock() override {
        if (mutex_ != nullptr) CloseHandle(mutex_);
    }
    bool TryAcquire() override {
        if (mutex_ != nullptr) return true;
        HANDLE mutex = CreateMutexA(nullptr, FALSE, name_.c_str());
        if (mutex == nullptr) return true;  // no lock to be had: start anyway
        if (GetLastError() == ERROR_ALREADY_EXISTS) {
            CloseHandle(mutex);
            return false;
        }
        mutex_ = mutex;
        return true;
    }

  private:
    std::string name_;
    HANDLE mutex_ = nullptr;
};

#else

class FileInstanceLock : public InstanceLock {
  public:
    explicit FileInstanceLock(std::string path) : path_(std::move(path)) {}
    ~FileInstanceLock() override {
        if (fd_ >= 0) ::close(fd_);  // the kernel lets go of the lock
    }
    bool TryAcquire() override {
        if (fd_ >= 0) return true;
        const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) return true;  // no lock to be had: start anyway
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            return error != EWOULDBLOCK;
        }
        fd_ = fd;
        return true;
    }

  private:
    std::string path_;
    int fd_ = -1;
};

#endif

}  // namespace

std::string InstanceLockPath(const std::string& name) {
#ifdef _WIN32
    return name;
#else
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') return std::string(runtime) + "/" + name + ".lock";
    const char* tmp = std::getenv("TMPDIR");
    const std::string base = (tmp != nullptr && tmp[0] == '/') ? tmp : "/tmp";
    return base + "/" + name + "-" + std::to_string(::getuid()) + ".lock";
#endif
}

std::unique_ptr<InstanceLock> CreateSystemInstanceLock(const std::string& name) {
#ifdef _WIN32
    return std::make_unique<MutexInstanceLock>(name);
#else
    return std::make_unique<FileInstanceLock>(InstanceLockPath(name));
#endif
}

}  // namespace tessaro::platform
