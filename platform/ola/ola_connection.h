#pragma once
// One client connection to olad on this machine: a TCP socket to 127.0.0.1 at olad's RPC
// port, libola's client on it, served by the caller's select server. All calls on the
// thread that runs that select server.

#include <cstdint>
#include <functional>
#include <memory>

// libola's headers still use std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <ola/client/OlaClient.h>
#include <ola/io/SelectServer.h>
#include <ola/network/TCPSocket.h>
#pragma GCC diagnostic pop

namespace tessaro::platform::ola_client {

inline constexpr std::uint16_t kDefaultOladPort = 9010;

class OlaConnection {
  public:
    explicit OlaConnection(ola::io::SelectServer& ss) : ss_(ss) {}
    ~OlaConnection() { Close(); }
    OlaConnection(const OlaConnection&) = delete;
    OlaConnection& operator=(const OlaConnection&) = delete;

    // Connects; false when nothing listens at the port. `on_closed` runs (from the select
    // server, later) when olad closes the connection; Close() it then.
    bool Open(std::uint16_t port, std::function<void()> on_closed = {});
    void Close();

    bool open() const { return client_ != nullptr && !closing_; }
    ola::client::OlaClient& client() { return *client_; }

  private:
    void Closed();

    ola::io::SelectServer& ss_;
    std::unique_ptr<ola::network::TCPSocket> socket_;
    std::unique_ptr<ola::client::OlaClient> client_;
    std::function<void()> on_closed_;
    ola::SingleUseCallback0<void>* close_handler_ = nullptr;  // ours until it has run
    bool closing_ = false;  // answers to pending requests may run while closing
};

}  // namespace tessaro::platform::ola_client
