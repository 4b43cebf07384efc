#include "platform/ola/ola_connection.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <ola/Callback.h>
#include <ola/network/IPV4Address.h>
#include <ola/network/SocketAddress.h>
#pragma GCC diagnostic pop

#include <unistd.h>

namespace tessaro::platform::ola_client {

void OlaConnection::Open(std::uint16_t port, std::chrono::milliseconds limit,
                         std::function<void(bool)> on_opened, std::function<void()> on_closed) {
    Close();
    on_opened_ = std::move(on_opened);
    on_closed_ = std::move(on_closed);
    connecting_ = true;
    // Loopback only: olad listens there, and nothing of ours goes further.
    connector_.Connect(ola::network::IPV4SocketAddress(ola::network::IPV4Address::Loopback(), port),
                       ola::TimeInterval(static_cast<std::int64_t>(limit.count()) * 1000),
                       ola::NewSingleCallback(this, &OlaConnection::Connected));
}

// From the connector: `fd` is the connected socket, or -1 with `error`.
void OlaConnection::Connected(int fd, int) {
    if (!connecting_) {
        // Given up by Close: the callback of a cancelled connect.
        if (fd >= 0) ::close(fd);
        return;
    }
    connecting_ = false;
    bool ok = false;
    if (fd >= 0) {
        socket_ = std::make_unique<ola::network::TCPSocket>(fd);
        socket_->SetNoDelay();
        client_ = std::make_unique<ola::client::OlaClient>(socket_.get());
        if (client_->Setup()) {
            close_handler_ = ola::NewSingleCallback(this, &OlaConnection::Closed);
            client_->SetCloseHandler(close_handler_);
            ss_.AddReadDescriptor(socket_.get());
            ok = true;
        } else {
            client_.reset();
            socket_.reset();
        }
    }
    const std::function<void(bool)> opened = on_opened_;
    if (opened) opened(ok);
}

void OlaConnection::Closed() {
    close_handler_ = nullptr;  // runs once and deletes itself
    // Inside the client's own read handler: the owner closes us later, not here.
    if (on_closed_) on_closed_();
}

void OlaConnection::Close() {
    if (connecting_) {
        connecting_ = false;
        connector_.CancelAll();  // runs Connected, which now only closes what came
    }
    closing_ = true;
    if (client_) {
        // Out of the select server while the socket still has its descriptor: once closed,
        // it could not be found there, and the next socket, given the same number, would
        // never be read.
        ss_.RemoveReadDescriptor(socket_.get());
        // The client neither runs nor deletes a close handler when we close first.
        client_->SetCloseHandler(nullptr);
        delete close_handler_;
        close_handler_ = nullptr;
        client_->Stop();
        client_.reset();
    }
    if (socket_) {
        socket_->Close();
        socket_.reset();
    }
    closing_ = false;
}

}  // namespace tessaro::platform::ola_client
