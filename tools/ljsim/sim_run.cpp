/*
 * Plain event loop: polls the signal fd and the link's event fd with no timeout until a SIGTERM or
 * SIGINT sets terminate.
 */
#include "tools/ljsim/sim_run.h"

#include <poll.h>

#include <array>
#include <cerrno>

namespace tessaro::ljsim {

void RunPlain(SimContext& context) {
    while (!context.signals.terminate) {
        std::array<pollfd, 2> fds{
            {{context.signals.fd(), POLLIN, 0}, {context.link.EventFd(), POLLIN, 0}}};
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[0].revents != 0) context.signals.Drain();
        // Signals are drained first, so a terminate that arrives together with link events skips
        // processing them.
        if (fds[1].revents != 0 && !context.signals.terminate) context.link.ProcessPending();
    }
}

}  // namespace tessaro::ljsim
