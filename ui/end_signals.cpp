/*
 * Routes the end signals to the user-interface thread through a connected socket pair. The
 * constructor installs the handler for all three signals and a notifier on the read end. The
 * handler writes one byte per signal, and Take drains the bytes and calls close or exit. If the
 * pair cannot be made, no handler is installed and the destructor does nothing.
 */
#include "ui/end_signals.h"

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

namespace tessaro {
namespace {

int g_pair[2] = {-1, -1};  // [0] written by the handler, [1] read on the UI thread
constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

void OnSignal(int number) {
    // The write may change errno, which the interrupted code may still be about to read.
    const int saved = errno;
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const ssize_t n = ::write(g_pair[0], &byte, 1);
    errno = saved;
}

}  // namespace

EndSignals::EndSignals(std::function<void()> close, std::function<void()> exit)
    : close_(std::move(close)), exit_(std::move(exit)) {
    // Both ends are made non-blocking: a full socket drops the byte instead of blocking inside the
    // handler, and Take's read loop ends once the socket is empty.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pair) != 0) return;
    ::fcntl(g_pair[0], F_SETFL, O_NONBLOCK);
    ::fcntl(g_pair[1], F_SETFL, O_NONBLOCK);
    notifier_ = new QSocketNotifier(g_pair[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &EndSignals::Take);
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : kSignals) ::sigaction(number, &action, nullptr);
}

EndSignals::~EndSignals() {
    if (notifier_ == nullptr) return;
    for (int number : kSignals) ::signal(number, SIG_DFL);
    delete notifier_;
    ::close(g_pair[0]);
    ::close(g_pair[1]);
    g_pair[0] = g_pair[1] = -1;
}

void EndSignals::Take() {
    char byte = 0;
    while (::read(g_pair[1], &byte, 1) == 1) {
        if (byte == SIGINT) {
            exit_();
        } else {
            close_();
        }
    }
}

}  // namespace tessaro

#else

namespace tessaro {
// Windows ends a program through its main window's own messages.
EndSignals::EndSignals(std::function<void()>, std::function<void()>) {}
EndSignals::~EndSignals() = default;
void EndSignals::Take() {}
}  // namespace tessaro

#endif
