/*
 * Qt's way to post to the user-interface thread. CreateTarget wraps each handler in a target whose
 * posts become queued calls on its own QObject, so they run in that object's event loop. On Linux,
 * CreateWake makes a non-blocking eventfd watched by a socket notifier: each raise adds one to its
 * counter, and one read takes the whole count and runs the handler once.
 */
#include "platform/uipost_qt/qt_ui_thread.h"

#include <QMetaObject>
#include <QObject>

#ifdef __linux__
#include <sys/eventfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cstdint>
#endif

namespace tessaro::platform {

namespace {

class QtTarget : public PostTarget {
  public:
    explicit QtTarget(UiThread::Handler handler) : handler_(std::move(handler)) {}
    void Post(std::uint32_t msg, std::uintptr_t param) noexcept override {
        QMetaObject::invokeMethod(
            &object_, [this, msg, param] { handler_(msg, param); }, Qt::QueuedConnection);
    }

  private:
    UiThread::Handler handler_;
    // Declared last, so it is destroyed before handler_, which the queued lambdas call.
    QObject object_;  // queued calls die with it
};

#ifdef __linux__
class EventFdWake : public WakeTarget {
  public:
    EventFdWake(int fd, std::function<void()> handler)
        : fd_(fd), handler_(std::move(handler)), notifier_(fd, QSocketNotifier::Read) {
        QObject::connect(&notifier_, &QSocketNotifier::activated, [this] {
            std::uint64_t count = 0;
            // Non-blocking: a second activation for the same raises finds nothing to read.
            if (read(fd_, &count, sizeof count) != sizeof count) return;
            handler_();
        });
    }
    ~EventFdWake() override {
        // Stops the event loop watching the descriptor before it is closed.
        notifier_.setEnabled(false);
        close(fd_);
    }
    void Raise() noexcept override {
        const std::uint64_t one = 1;
        // Cannot fill up: the count would need 2^64 - 2 raises without a read.
        [[maybe_unused]] const ssize_t written = write(fd_, &one, sizeof one);
    }

  private:
    const int fd_;
    std::function<void()> handler_;
    QSocketNotifier notifier_;
};
#endif

}  // namespace

std::unique_ptr<PostTarget> QtUiThread::CreateTarget(Handler handler) {
    return std::make_unique<QtTarget>(std::move(handler));
}

std::unique_ptr<WakeTarget> QtUiThread::CreateWake(std::function<void()> handler) {
#ifdef __linux__
    // Without an eventfd, the base's posted wake-up below is used.
    const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd >= 0) return std::make_unique<EventFdWake>(fd, std::move(handler));
#endif
    return UiThread::CreateWake(std::move(handler));
}

}  // namespace tessaro::platform
