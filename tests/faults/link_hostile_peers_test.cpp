// Peers that abuse the link: a flood of requests on one connection, more connections than
// the program can hold, no file descriptor left, and large frames sent only half-way. The
// program's thread must stay its own, its memory bounded, and the link must go on serving.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/link/socket_window_messages.h"
#include "platform/link/wire.h"
#include "tests/support/child_process.h"

namespace tessaro::testing {
namespace {

using platform::link::AppendCopyData;
using platform::link::AppendMessage;
using platform::link::kMaxCopyData;
using platform::link::SocketWindowMessages;

// A peer of the test's own: a raw connection to one window, written to without waiting,
// its answers left unread.
class RawPeer {
  public:
    explicit RawPeer(const std::string& socket_path) {
        fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const int big = 1 << 20;
        setsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, socket_path.c_str(), sizeof addr.sun_path - 1);
        if (connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            close(fd_);  // the listen queue is full
            fd_ = -1;
        }
    }
    ~RawPeer() {
        if (fd_ >= 0) close(fd_);
    }
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    bool connected() const { return fd_ >= 0; }
    // Writes what the socket takes now of `bytes` from `offset`; the new offset.
    std::size_t WriteSome(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
        while (offset < bytes.size() && !broken_) {
            const ssize_t n = send(fd_, bytes.data() + offset, bytes.size() - offset, MSG_NOSIGNAL);
            if (n > 0) {
                offset += static_cast<std::size_t>(n);
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                break;
            } else if (n < 0 && errno != EINTR) {
                broken_ = true;
            }
        }
        return offset;
    }
    // True once the link has closed the connection (answers waiting before that are read).
    bool ClosedByLink() {
        if (broken_) return true;
        char buf[4096];
        for (;;) {
            const ssize_t n = recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
            if (n > 0) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
            if (n < 0 && errno == EINTR) continue;
            broken_ = true;
            return true;
        }
    }

  private:
    int fd_ = -1;
    bool broken_ = false;
};

struct Counter : platform::WindowReceiver {
    std::int32_t OnCopyData(WindowHandle, const platform::CopyData& data) override {
        copy_sizes.push_back(data.bytes.size());
        return 0;
    }
    std::int32_t OnMessage(std::uint32_t msg, std::int32_t wParam, std::int32_t) override {
        (msg == kFloodMsg ? flood : others).push_back(wParam);
        return 0;
    }
    static constexpr std::uint32_t kFloodMsg = 2026;
    std::vector<std::int32_t> flood, others;
    std::vector<std::size_t> copy_sizes;
};

std::vector<std::uint8_t> Message(std::uint32_t msg, std::int32_t wParam) {
    std::vector<std::uint8_t> frame;
    AppendMessage(frame, 1, msg, wParam, 0);
    return frame;
}

class HostilePeers : public ::testing::Test {
  protected:
    std::string SocketPath() const {
        return dir.path() + "/tessaro-link/window-" + std::to_string(window);
    }
    // Turns of the event loop until `done` (a guard against a stuck test, not a speed check).
    bool Pump(const std::function<bool()>& done, int turns = 20000) {
        for (int i = 0; i < turns; ++i) {
            if (done()) return true;
            pollfd p{link.EventFd(), POLLIN, 0};
            poll(&p, 1, 10);
            link.ProcessPending();
        }
        return done();
    }
    // `n` connections, the link taking them from its listen queue as it fills up.
    std::vector<std::unique_ptr<RawPeer>> ConnectMany(std::size_t n) {
        std::vector<std::unique_ptr<RawPeer>> peers;
        for (int guard = 0; peers.size() < n && guard < 100000; ++guard) {
            auto peer = std::make_unique<RawPeer>(SocketPath());
            if (peer->connected()) {
                peers.push_back(std::move(peer));
            } else {
                link.ProcessPending();
            }
        }
        return peers;
    }
    // Nothing more waits for the loop.
    bool Settled() {
        pollfd p{link.EventFd(), POLLIN, 0};
        return poll(&p, 1, 0) == 0;
    }

    TempFolder dir;
    SocketWindowMessages link{{dir.path() + "/tessaro-link"}};
    Counter own;
    WindowHandle window = link.CreateLocalWindow("Tfrm_ljcmd", &own);
};

TEST_F(HostilePeers, AFloodIsServedABoundedAmountPerTurnAndInOrder) {
    RawPeer flood(SocketPath()), press(SocketPath());
    ASSERT_TRUE(flood.connected() && press.connected());
    link.ProcessPending();
    constexpr int kFlood = 4000;
    std::vector<std::uint8_t> frames;
    for (int i = 0; i < kFlood; ++i) AppendMessage(frames, i + 1, Counter::kFloodMsg, i, 1);
    ASSERT_EQ(flood.WriteSome(frames, 0), frames.size()) << "the whole flood must be waiting";
    const auto one = Message(2030, -5);
    ASSERT_EQ(press.WriteSome(one, 0), one.size());

    link.ProcessPending();  // one turn of the program's event loop
    EXPECT_LE(own.flood.size(), static_cast<std::size_t>(SocketWindowMessages::kFramesPerTurn));
    EXPECT_EQ(own.others, std::vector<std::int32_t>{-5}) << "the other peer was not served";
    EXPECT_FALSE(Settled()) << "the rest of the flood is not announced to the loop";

    ASSERT_TRUE(Pump([&] { return own.flood.size() == kFlood; }));
    for (int i = 0; i < kFlood; ++i) ASSERT_EQ(own.flood[static_cast<std::size_t>(i)], i);
    EXPECT_FALSE(flood.ClosedByLink());
}

TEST_F(HostilePeers, ConnectionsBeyondTheCapAreClosedAndNewOnesAreTakenWhenOthersLeave) {
    const std::size_t many = 3 * SocketWindowMessages::kMaxConnections;
    auto peers = ConnectMany(many);
    ASSERT_EQ(peers.size(), many);
    ASSERT_TRUE(Pump([&] { return Settled(); }));
    EXPECT_EQ(link.ConnectionCount(), SocketWindowMessages::kMaxConnections);
    const auto closed =
        std::count_if(peers.begin(), peers.end(), [](const auto& p) { return p->ClosedByLink(); });
    EXPECT_EQ(static_cast<std::size_t>(closed), many - SocketWindowMessages::kMaxConnections);
    // The connections kept are served.
    for (auto& p : peers) {
        if (!p->ClosedByLink()) {
            p->WriteSome(Message(2030, 1), 0);
            break;
        }
    }
    ASSERT_TRUE(Pump([&] { return own.others.size() == 1; }));

    peers.clear();
    ASSERT_TRUE(Pump([&] { return link.ConnectionCount() == 0; }));
    RawPeer late(SocketPath());
    ASSERT_TRUE(late.connected());
    late.WriteSome(Message(2030, 2), 0);
    ASSERT_TRUE(Pump([&] { return own.others.size() == 2; })) << "a new peer is not taken";
    EXPECT_FALSE(late.ClosedByLink());
}

TEST_F(HostilePeers, WithNoDescriptorLeftTheLinkWaitsInsteadOfSpinningAndRecovers) {
    RawPeer waiting(SocketPath());  // in the listen queue until the link accepts it
    ASSERT_TRUE(waiting.connected());

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    const int lowest_free = open("/dev/null", O_RDONLY | O_CLOEXEC);
    close(lowest_free);
    rlimit low = saved;
    low.rlim_cur = static_cast<rlim_t>(lowest_free + 8);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> fillers;
    for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) fillers.push_back(fd);

    link.ProcessPending();  // the connection cannot be accepted
    const bool settled = Settled();
    for (int fd : fillers) close(fd);
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_TRUE(settled) << "the loop would be woken again at once, for ever";

    link.FindWindow("TLJMainForm");  // the next look-up tick tries again
    waiting.WriteSome(Message(2030, 3), 0);
    ASSERT_TRUE(Pump([&] { return own.others.size() == 1; }));
    EXPECT_FALSE(waiting.ClosedByLink());
}

TEST_F(HostilePeers, HalfSentLargeFramesHoldBoundedMemoryAndTheLinkGoesOn) {
    constexpr int kPeers = 24;
    constexpr std::size_t kHalf = 1u << 20;  // sent of a 4 MiB block
    std::vector<std::uint8_t> whole;
    AppendCopyData(whole, 1, 0, 259, std::vector<std::uint8_t>(kMaxCopyData, 0x5A));
    const std::vector<std::uint8_t> half(whole.begin(), whole.begin() + 24 + kHalf);

    auto peers = ConnectMany(kPeers);
    ASSERT_EQ(peers.size(), static_cast<std::size_t>(kPeers));
    std::vector<std::size_t> sent(kPeers, 0);
    ASSERT_TRUE(Pump([&] {
        bool all = true;
        for (int i = 0; i < kPeers; ++i) {
            auto& p = *peers[static_cast<std::size_t>(i)];
            auto& at = sent[static_cast<std::size_t>(i)];
            if (p.ClosedByLink() || at == half.size()) continue;
            at = p.WriteSome(half, at);
            all = false;
        }
        return all;
    }));
    ASSERT_TRUE(Pump([&] { return Settled(); }));
    EXPECT_LE(link.HeldInputBytes(),
              SocketWindowMessages::kLargeFrameMemory +
                  link.ConnectionCount() * SocketWindowMessages::kConnectionBuffer);

    // Small requests still go through while the large frames wait.
    RawPeer small(SocketPath());
    small.WriteSome(Message(2030, 4), 0);
    ASSERT_TRUE(Pump([&] { return own.others.size() == 1; }));

    // Once they leave, a whole block of the largest size arrives.
    peers.clear();
    ASSERT_TRUE(Pump([&] { return link.ConnectionCount() == 1; }));
    RawPeer big(SocketPath());
    std::size_t at = 0;
    ASSERT_TRUE(Pump([&] {
        at = big.WriteSome(whole, at);
        return !own.copy_sizes.empty() || big.ClosedByLink();
    }));
    EXPECT_EQ(own.copy_sizes, std::vector<std::size_t>{kMaxCopyData});
    ASSERT_TRUE(Pump([&] { return Settled(); }));
    EXPECT_LE(link.HeldInputBytes(), 2 * SocketWindowMessages::kConnectionBuffer)
        << "the large block's buffer is kept after it was handled";
}

}  // namespace
}  // namespace tessaro::testing
