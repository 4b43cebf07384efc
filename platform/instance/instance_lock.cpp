#include "platform/instance/instance_lock.h"

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#endif

namespace tessaro::platform {
namespace {

#ifdef _WIN32

// "Local\": the mutex lives in the logon session's namespace, so copies in one session meet,
// whoever started them there.
class MutexInstanceLock : public InstanceLock {
  public:
    explicit MutexInstanceLock(std::string name) : name_("Local\\" + std::move(name)) {}
    ~MutexInstanceLock() override { Release(); }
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
    void Release() override {
        if (mutex_ != nullptr) CloseHandle(mutex_);
        mutex_ = nullptr;
    }

  private:
    std::string name_;
    HANDLE mutex_ = nullptr;
};

#else

// A name in the abstract namespace is no file: nothing to leave behind, no folder to agree
// on, and only one socket of the network namespace can be bound to it at a time.
class SocketInstanceLock : public InstanceLock {
  public:
    explicit SocketInstanceLock(std::string name) : name_(std::move(name)) {}
    ~SocketInstanceLock() override { Release(); }
    bool TryAcquire() override {
        if (fd_ >= 0) return true;
        // Close-on-exec: a program we start (a browser, a JACK server) must not hold it on.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return true;  // no lock to be had: start anyway
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::size_t length = std::min(name_.size(), sizeof address.sun_path - 1);
        std::memcpy(address.sun_path + 1, name_.data(), length);  // sun_path[0] stays '\0'
        const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), size) != 0) {
            const int error = errno;
            ::close(fd);
            return error != EADDRINUSE;
        }
        fd_ = fd;
        return true;
    }
    void Release() override {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

  private:
    std::string name_;
    int fd_ = -1;
};

#endif

}  // namespace

std::string InstanceLockName(const std::string& name) {
#ifdef _WIN32
    return name;
#else
    std::string full = name + "-" + std::to_string(::getuid());
    const char* tag = std::getenv(kInstanceTagVariable);
    if (tag != nullptr && tag[0] != '\0') full += "-" + std::string(tag);
    return full;
#endif
}

std::unique_ptr<InstanceLock> CreateSystemInstanceLock(const std::string& name) {
#ifdef _WIN32
    return std::make_unique<MutexInstanceLock>(name);
#else
    return std::make_unique<SocketInstanceLock>(InstanceLockName(name));
#endif
}

}  // namespace tessaro::platform
