// An olad that is wedged: its RPC port listens but accepts nothing, and its queue of
// connections is full, so a connect to it waits. The output gives up on the connect by
// itself and says so, and stopping it or changing the universe (a new output in place of
// the old one) never waits for that connect.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "platform/ola/ola_output.h"
#include "tests/support/child_process.h"

namespace tessaro::testing {
namespace {

using namespace std::chrono_literals;

// A listening socket on loopback that never accepts, with its queue filled by connects of
// its own.
class WedgedPeer {
  public:
    WedgedPeer() {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            listen(listener_, 0) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            return;
        }
        port_ = ntohs(address.sin_port);
        for (int i = 0; i < 4; ++i) {
            const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
            fillers_.push_back(fd);
        }
        std::this_thread::sleep_for(200ms);  // the fillers' handshakes are over
    }
    ~WedgedPeer() {
        for (int fd : fillers_) close(fd);
        if (listener_ >= 0) close(listener_);
    }
    std::uint16_t port() const { return port_; }

  private:
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::vector<int> fillers_;
};

// Runs `step` on a thread of its own: whether it ended within the (generous) limit, which
// a connect to the wedged peer would outlast by minutes.
bool EndsWithin(std::function<void()> step, std::chrono::seconds limit) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread([step = std::move(step), done] {
        step();
        done->store(true);
    }).detach();
    return WaitFor([&] { return done->load(); }, limit);
}

platform::OlaOutputOptions Options(std::uint16_t port) {
    platform::OlaOutputOptions options;
    options.universe = 1;
    options.port = port;
    options.retry_period = 100ms;
    options.answer_limit = 500ms;
    return options;
}

TEST(OlaWedgedPeer, TheConnectGivesUpAndTheOutputSaysNoDaemon) {
    WedgedPeer peer;
    ASSERT_NE(peer.port(), 0);
    platform::OlaOutput output(Options(peer.port()), {});
    EXPECT_TRUE(WaitFor([&] { return output.state() == platform::UniverseState::NoDaemon; }, 30s))
        << "the connect to the wedged peer never gave up";
}

// Stopped at once (while the first connect is under way) and after a while (during a later
// try): either way the stop is over long before the connect would be.
TEST(OlaWedgedPeer, AStopOrAUniverseChangeNeverWaitsForTheConnect) {
    WedgedPeer peer;
    ASSERT_NE(peer.port(), 0);
    for (const auto wait : {0ms, 700ms}) {
        auto output =
            std::make_unique<platform::OlaOutput>(Options(peer.port()), std::function<void()>{});
        std::array<std::uint8_t, 512> levels{};
        levels[0] = 255;
        output->SendLevels(levels);
        std::this_thread::sleep_for(wait);
        auto* gone = output.release();
        EXPECT_TRUE(EndsWithin([gone] { delete gone; }, 30s))
            << "the stop waited for the connect (after " << wait.count() << " ms)";
        // The universe changed: a new output on the same wedged daemon.
        auto next =
            std::make_unique<platform::OlaOutput>(Options(peer.port()), std::function<void()>{});
        gone = next.release();
        EXPECT_TRUE(EndsWithin([gone] { delete gone; }, 30s));
    }
}

}  // namespace
}  // namespace tessaro::testing
