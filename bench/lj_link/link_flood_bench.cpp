// What abusive peers cost a program that listens on the link.
//
// 1. A peer sends requests back to back (and reads its answers) for a second. Figure: the
//    median turn of the program's event loop (one ProcessPending) meanwhile (its 99th
//    percentile is printed too; on a shared machine it is mostly scheduling). Baseline,
//    measured in the same run: the median turn that answers one request. Goal: a turn under
//    the flood costs at most 4 * kFramesPerTurn single-request turns, so input and timers
//    wait a bounded time whatever a peer sends. Also printed: the most requests answered
//    in one turn.
// 2. 150 peers each send half of a 4 MiB copy-data frame. Figure: the memory held for
//    their unfinished frames. Baseline: one such half-sent frame. Goal: at most 8 times
//    the baseline (the shared allowance is 4 such frames, plus small per-connection buffers).
//
// Usage: link_flood_bench

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/link/socket_window_messages.h"
#include "platform/link/wire.h"

namespace {

using Clock = std::chrono::steady_clock;
using tessaro::WindowHandle;
using tessaro::platform::link::SocketWindowMessages;

struct Quiet : tessaro::platform::WindowReceiver {
    std::int32_t OnCopyData(WindowHandle, const tessaro::platform::CopyData&) override { return 0; }
    std::int32_t OnMessage(std::uint32_t, std::int32_t, std::int32_t) override {
        ++handled;
        return 0;
    }
    long handled = 0;
};

// A non-blocking connection, or -1 while the listen queue is full.
int Connect(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

double Micros(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

// One turn of the loop, timed.
double TimedTurn(SocketWindowMessages& link) {
    pollfd p{link.EventFd(), POLLIN, 0};
    poll(&p, 1, 10);
    const auto start = Clock::now();
    link.ProcessPending();
    return Micros(Clock::now() - start);
}

struct Figures {
    double single_turn_us = 0;                   // median
    double flood_turn_us = 0, flood_p99_us = 0;  // median, 99th percentile
    long flood_handled = 0, most_in_one_turn = 0;
};

Figures MeasureFlood(SocketWindowMessages& link, Quiet& quiet, const std::string& path) {
    Figures f;
    // Baseline: one request at a time, answered before the next is written.
    {
        const int fd = Connect(path);
        std::vector<double> turns;
        std::vector<std::uint8_t> frame;
        tessaro::platform::link::AppendMessage(frame, 1, 2026, 1, 1);
        for (int i = 0; i < 2000; ++i) {
            (void)!write(fd, frame.data(), frame.size());
            const long before = quiet.handled;
            while (quiet.handled == before) turns.push_back(TimedTurn(link));
            char reply[16];
            pollfd p{fd, POLLIN, 0};
            poll(&p, 1, 1000);
            (void)!read(fd, reply, sizeof reply);
        }
        close(fd);
        std::sort(turns.begin(), turns.end());
        f.single_turn_us = turns[turns.size() / 2];
    }
    // A second of requests written back to back by another thread.
    std::atomic<bool> stop{false};
    std::thread flood([&] {
        const int fd = Connect(path);
        std::vector<std::uint8_t> batch;
        for (int i = 0; i < 4096; ++i) {
            tessaro::platform::link::AppendMessage(batch, static_cast<std::uint32_t>(i + 1), 2026,
                                                   i, 1);
        }
        std::vector<char> replies(1 << 16);
        std::size_t at = 0;
        while (!stop.load()) {
            pollfd p[1] = {{fd, POLLIN | POLLOUT, 0}};
            poll(p, 1, 10);
            if ((p[0].revents & POLLOUT) != 0) {
                const ssize_t n =
                    send(fd, batch.data() + at, batch.size() - at, MSG_DONTWAIT | MSG_NOSIGNAL);
                if (n > 0) at = (at + static_cast<std::size_t>(n)) % batch.size();
            }
            if ((p[0].revents & POLLIN) != 0) {
                (void)!recv(fd, replies.data(), replies.size(), MSG_DONTWAIT);
            }
        }
        close(fd);
    });
    const long before = quiet.handled;
    std::vector<double> turns;
    const auto end = Clock::now() + std::chrono::seconds(1);
    while (Clock::now() < end) {
        const long start = quiet.handled;
        turns.push_back(TimedTurn(link));
        f.most_in_one_turn = std::max(f.most_in_one_turn, quiet.handled - start);
    }
    f.flood_handled = quiet.handled - before;
    std::sort(turns.begin(), turns.end());
    f.flood_turn_us = turns[turns.size() / 2];
    f.flood_p99_us = turns[turns.size() * 99 / 100];
    stop = true;
    flood.join();
    for (int i = 0; i < 100; ++i) link.ProcessPending();
    return f;
}

// Peers that each send the first half of a 4 MiB copy-data frame; the bytes held then.
std::size_t HeldByHalfFrames(const std::string& dir, int peers) {
    SocketWindowMessages link{{dir}};
    Quiet quiet;
    const WindowHandle window = link.CreateLocalWindow("Bench", &quiet);
    const std::string path = dir + "/window-" + std::to_string(window);
    std::vector<std::uint8_t> half;
    tessaro::platform::link::AppendCopyData(
        half, 1, 0, 259, std::vector<std::uint8_t>(tessaro::platform::link::kMaxCopyData));
    half.resize(24 + tessaro::platform::link::kMaxCopyData / 2);
    std::vector<int> fds;
    std::vector<std::size_t> sent;
    while (static_cast<int>(fds.size()) < peers) {
        const int fd = Connect(path);
        if (fd < 0) {
            link.ProcessPending();
            continue;
        }
        fds.push_back(fd);
        sent.push_back(0);
    }
    for (int round = 0; round < 100000; ++round) {
        bool busy = false;
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (sent[i] == half.size()) continue;
            const ssize_t n = send(fds[i], half.data() + sent[i], half.size() - sent[i],
                                   MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n > 0) {
                sent[i] += static_cast<std::size_t>(n);
                busy = true;
            } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                sent[i] = half.size();  // closed by the link
            } else {
                busy = busy || sent[i] < half.size();
            }
        }
        link.ProcessPending();
        if (!busy) break;
    }
    for (int i = 0; i < 100; ++i) link.ProcessPending();
    const std::size_t held = link.HeldInputBytes();
    for (int fd : fds) close(fd);
    return held;
}

}  // namespace

int main() {
    char dir_name[] = "/tmp/tslfb-XXXXXX";
    if (mkdtemp(dir_name) == nullptr) return 1;
    const std::string dir = std::string(dir_name) + "/tessaro-link";

    Figures f;
    {
        SocketWindowMessages link{{dir}};
        Quiet quiet;
        const WindowHandle window = link.CreateLocalWindow("Bench", &quiet);
        f = MeasureFlood(link, quiet, dir + "/window-" + std::to_string(window));
    }
    const double turn_ratio = f.flood_turn_us / f.single_turn_us;
    const double turn_goal = 4.0 * SocketWindowMessages::kFramesPerTurn;
    std::printf("one request's turn (median): %.1f us\n", f.single_turn_us);
    std::printf(
        "turn during a 1 s flood (%ld requests answered, at most %ld in one turn): "
        "median %.1f us, 99th percentile %.1f us\n",
        f.flood_handled, f.most_in_one_turn, f.flood_turn_us, f.flood_p99_us);
    std::printf("ratio median flood turn / one request's turn: %.1f (goal <= %.0f)\n", turn_ratio,
                turn_goal);

    const std::size_t one = HeldByHalfFrames(dir, 1);
    const std::size_t many = HeldByHalfFrames(dir, 150);
    const double memory_ratio = static_cast<double>(many) / static_cast<double>(one);
    std::printf("held for 1 half-sent 4 MiB frame: %.1f MiB\n", one / 1048576.0);
    std::printf("held for 150 half-sent 4 MiB frames: %.1f MiB\n", many / 1048576.0);
    std::printf("ratio 150 / 1: %.1f (goal <= 8)\n", memory_ratio);

    std::error_code ec;
    std::filesystem::remove_all(dir_name, ec);
    return turn_ratio <= turn_goal && memory_ratio <= 8.0 ? 0 : 1;
}
