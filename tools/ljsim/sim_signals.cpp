/*
 * Turns SIGTERM, SIGINT and SIGUSR1 into readable events on a signalfd. Drain reads them all and
 * sets the flags, and Wait sleeps until one arrives.
 */
#include "tools/ljsim/sim_signals.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace tessaro::ljsim {

SimSignals::SimSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGUSR1);
    // Blocking must come first: an unblocked SIGTERM would take its default action instead of
    // queuing on the fd.
    sigprocmask(SIG_BLOCK, &set, nullptr);
    fd_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
}

SimSignals::~SimSignals() {
    if (fd_ >= 0) close(fd_);
}

void SimSignals::Drain() {
    signalfd_siginfo info{};
    // The fd is non-blocking, so the loop ends once the queue is empty; two SIGUSR1 in one drain
    // toggle hung back.
    while (read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        if (info.ssi_signo == SIGUSR1) {
            hung = !hung;
            std::fprintf(stderr, "tessaro-ljsim: %s\n", hung ? "hung" : "answering");
        } else {
            terminate = true;
        }
    }
}

void SimSignals::Wait() {
    pollfd p{fd_, POLLIN, 0};
    while (poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
    Drain();
}

}  // namespace tessaro::ljsim
