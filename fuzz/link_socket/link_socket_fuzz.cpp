// Bytes from any local process written to a live listening socket of the link: the
// command list window (LJ's lists) accepts the connection, reads, answers and rebuilds its
// rows, all through ProcessPending as the program's event loop drives it. Whatever was
// written, every answer that comes back must be a well-formed reply frame.
//
// Input: the bytes to write, sent in pieces (a first byte gives the piece size) so frames
// are also split across reads.

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dispatch/lj_lists.h"
#include "fuzz/common/fuzz_input.h"
#include "platform/link/link_paths.h"
#include "platform/link/socket_window_messages.h"
#include "platform/link/wire.h"

using namespace tessaro;
using namespace tessaro::platform::link;

namespace {

const std::string& LinkDir() {
    static const std::string dir = [] {
        std::string pattern = "/tmp/tessaro-fuzz-link-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        return pattern;
    }();
    return dir;
}

int Connect(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    FUZZ_CHECK(path.size() < sizeof addr.sun_path);
    std::memcpy(addr.sun_path, path.data(), path.size());
    FUZZ_CHECK(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0);
    return fd;
}

// Serves the link and reads its answers until neither side has anything waiting. Local
// sockets hand bytes over at once, so a short wait is only needed after the last write.
void Pump(SocketWindowMessages& link, int fd, std::vector<std::uint8_t>& answers, bool& closed,
          int wait_ms) {
    for (int idle = 0; idle < 2 && !closed;) {
        pollfd fds[2] = {{link.EventFd(), POLLIN, 0}, {fd, POLLIN, 0}};
        poll(fds, 2, idle == 0 ? 0 : wait_ms);
        bool busy = false;
        if (fds[0].revents != 0) {
            link.ProcessPending();
            busy = true;
        }
        if (fds[1].revents != 0) {
            std::uint8_t buf[4096];
            const ssize_t n = read(fd, buf, sizeof buf);
            if (n > 0) {
                answers.insert(answers.end(), buf, buf + n);
                busy = true;
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                closed = true;
            }
        }
        idle = busy ? 0 : idle + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput in(data, size);
    const std::size_t piece = in.U8() + 1u;

    SocketWindowMessages link({LinkDir(), std::chrono::milliseconds(50)});
    FUZZ_CHECK(link.usable());
    ChangeNotices notices;
    LjCommandLists lists(notices, link);
    FUZZ_CHECK(lists.window() != 0);
    const int fd = Connect(LinkDir() + "/" + WindowSocketName(lists.window()));

    std::vector<std::uint8_t> answers;
    bool closed = false;
    while (!in.empty() && !closed) {
        auto part = in.Take(piece);
        while (!part.empty()) {
            const ssize_t n = send(fd, part.data(), part.size(), MSG_NOSIGNAL);
            if (n < 0 && errno != EAGAIN && errno != EINTR) {
                closed = true;  // the link hung up on bad bytes
                break;
            }
            if (n > 0) part = part.subspan(static_cast<std::size_t>(n));
            Pump(link, fd, answers, closed, 0);
        }
    }
    shutdown(fd, SHUT_WR);
    Pump(link, fd, answers, closed, 20);
    close(fd);
    link.ProcessPending();

    std::span<const std::uint8_t> rest(answers);
    while (!rest.empty()) {
        const ParseResult r = ParseFrame(rest);
        if (r.status == ParseStatus::kNeedMore) break;  // the rest was still on its way
        FUZZ_CHECK(r.status == ParseStatus::kFrame && r.frame.kind == FrameKind::kReply);
        rest = rest.subspan(r.consumed);
    }
    return 0;
}
