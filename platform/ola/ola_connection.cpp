#include "platform/ola/ola_connection.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <ola/Callback.h>
#include <ola/network/IPV4Address.h>
#include <ola/network/SocketAddress.h>
#pragma GCC diagnostic pop

namespace tessaro::platform::ola_client {

bool OlaConnection::Open(std::uint16_t port, std::function<void()> on_closed) {
    Close();
    // Loopback only: olad listens there, and nothing of ours goes further.
    socket_.reset(ola::network::TCPSocket::Connect(
        ola::network::IPV4SocketAddress(ola::network::IPV4Address::Loopback(), port)));
    if (!socket_) return false;
    socket_->SetNoDelay();
    client_ = std::make_unique<ola::client::OlaClient>(socket_.get());
    if (!client_->Setup()) {
        client_.reset();
        socket_.reset();
        return false;
    }
    on_closed_ = std::move(on_closed);
    close_handler_ = ola::NewSingleCallback(this, &OlaConnection::Closed);
    client_->SetCloseHandler(close_handler_);
    ss_.AddReadDescriptor(socket_.get());
    return true;
}

void OlaConnection::Closed() {
    close_handler_ = nullptr;  // runs once and deletes itself
    // Inside the client's own read handler: the owner closes us later, not here.
    if (on_closed_) on_closed_();
}

void OlaConnection::Close() {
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
