#pragma once
// One client connection to olad on this machine: a TCP socket to 127.0.0.1 at olad's RPC
// port, libola's client on it, served by the caller's select server. All calls on the
// thread that runs that select server. The connect never blocks that thread: a daemon
// that is wedged (its listening queue full) holds up neither the select server nor a stop.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

// libola's headers still use std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <ola/client/OlaClient.h>
#include <ola/io/SelectServer.h>
#include <ola/network/TCPConnector.h>
#include <ola/network/TCPSocket.h>
#pragma GCC diagnostic pop

namespace tessaro::platform::ola_client {

inline constexpr std::uint16_t kDefaultOladPort = 9010;

class OlaConnection {
  public:
    explicit OlaConnection(ola::io::SelectServer& ss) : ss_(ss), connector_(&ss) {}
    ~OlaConnection() { Close(); }
    OlaConnection(const OlaConnection&) = delete;
    OlaConnection& operator=(const OlaConnection&) = delete;

    // Begins to connect and returns at once; `on_opened` runs from the select server (or
    // before this returns) with whether the connection is up: false when nothing listens at
    // the port or nothing accepted within `limit`. `on_closed` runs (from the select server,
    // later) when olad closes an open connection; Close() it then.
    void Open(std::uint16_t port, std::chrono::milliseconds limit,
              std::function<void(bool)> on_opened, std::function<void()> on_closed = {});
    // Also gives up a connect under way; its `on_opened` is not run.
    void Close();

    bool open() const { return client_ != nullptr && !closing_; }
    bool connecting() const { return connecting_; }
    ola::client::OlaClient& client() { return *client_; }

  private:
    void Connected(int fd, int error);
    void Closed();

    ola::io::SelectServer& ss_;
    ola::network::TCPConnector connector_;
    bool connecting_ = false;
    std::function<void(bool)> on_opened_;
    std::unique_ptr<ola::network::TCPSocket> socket_;
    std::unique_ptr<ola::client::OlaClient> client_;
    std::function<void()> on_closed_;
    ola::SingleUseCallback0<void>* close_handler_ = nullptr;  // ours until it has run
    bool closing_ = false;  // answers to pending requests may run while closing
};

}  // namespace tessaro::platform::ola_client
