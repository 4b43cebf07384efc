/*
 * Plays the far end of a loopback TCP link for a MIDI driver. The constructor binds a listener to
 * a free loopback port, puts the port and the name into this process's environment, and starts a
 * server thread. Serve() polls the listener and every output connection in 20 ms turns. It sorts
 * each new connection by a one-byte role and appends the bytes read from outputs to one received
 * buffer. Play writes to the newest input connection. All of this state sits under mutex_, and
 * changed_ is notified on each new connection and each read, which the waiting methods rely on.
 */
#include "tests/win32/loop_midi_far_end.h"

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
// clang-format on

#include <algorithm>

namespace tessaro::testing {

LoopMidiFarEnd::LoopMidiFarEnd(const std::string& name) {
    WSADATA wsa;
    // On any failure listener_ stays kNone, so listening() reports false and no server thread is
    // started.
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return;
    const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    // The port is left zero, so bind picks a free one, and getsockname reads the chosen port back
    // into the same struct.
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof at;
    if (s == INVALID_SOCKET || bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
        listen(s, 8) != 0 || getsockname(s, reinterpret_cast<sockaddr*>(&at), &size) != 0) {
        if (s != INVALID_SOCKET) closesocket(s);
        return;
    }
    listener_ = s;
    port_ = ntohs(at.sin_port);
    // The variables are set only once the listener is up, so whoever reads them finds a port that
    // already accepts.
    SetEnvironmentVariableA("TESSARO_LOOP_MIDI_PORT", std::to_string(port_).c_str());
    SetEnvironmentVariableA("TESSARO_LOOP_MIDI_NAME", name.c_str());
    // The thread starts last because Serve reads listener_ without the lock.
    server_ = std::thread([this] { Serve(); });
}

LoopMidiFarEnd::~LoopMidiFarEnd() {
    // The thread is stopped and joined before any socket closes, so Serve never selects on a
    // closed socket; the 20 ms turn bounds the wait.
    stop_ = true;
    if (server_.joinable()) server_.join();
    Unplug();
    if (listener_ != kNone) {
        closesocket(listener_);
        // A null value removes the variable; they are removed only when the constructor set them.
        SetEnvironmentVariableA("TESSARO_LOOP_MIDI_PORT", nullptr);
        SetEnvironmentVariableA("TESSARO_LOOP_MIDI_NAME", nullptr);
    }
    WSACleanup();
}

// Takes new connections and reads the output ports, in turns short enough that a stop is
// seen at once (a blocking accept or receive is not woken by a close under Wine).
void LoopMidiFarEnd::Serve() {
    while (!stop_) {
        fd_set readable;
        FD_ZERO(&readable);
        // The set is rebuilt every turn because select leaves in it only the sockets that are
        // ready.
        FD_SET(listener_, &readable);
        {
            std::lock_guard lock(mutex_);
            for (Socket s : outputs_) FD_SET(s, &readable);
        }
        timeval turn{0, 20000};
        // Winsock ignores the first argument; a timeout or an error goes back to the loop head,
        // where stop_ is checked again.
        if (select(0, &readable, nullptr, nullptr, &turn) <= 0) continue;
        if (FD_ISSET(listener_, &readable)) {
            const SOCKET s = accept(listener_, nullptr, nullptr);
            char role = 0;
            // The first byte a peer sends is its role: 'I' makes it the input, any other byte an
            // output; a peer that closes before sending it is dropped.
            if (s != INVALID_SOCKET && recv(s, &role, 1, 0) == 1) {
                int one = 1;
                // Without TCP_NODELAY, small MIDI messages could sit in the send buffer waiting to
                // be batched.
                setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one),
                           sizeof one);
                std::lock_guard lock(mutex_);
                const char answer = 'K';  // the port opens
                // While unplugged, a new peer is closed without the 'K' answer, so its open fails.
                if (unplugged_ || send(s, &answer, 1, 0) != 1) {
                    closesocket(s);
                } else if (role == 'I') {
                    // Only one input is kept: a newer one closes the older, while the counter
                    // still counts both.
                    if (input_ != kNone) closesocket(input_);
                    input_ = s;
                    ++input_connections_;
                } else {
                    outputs_.push_back(s);
                    ++output_connections_;
                }
                changed_.notify_all();
            } else if (s != INVALID_SOCKET) {
                closesocket(s);
            }
        }
        std::lock_guard lock(mutex_);
        // A socket accepted in this turn was not in the set, so it is read from the next turn on.
        for (auto it = outputs_.begin(); it != outputs_.end();) {
            if (!FD_ISSET(*it, &readable)) {
                ++it;
                continue;
            }
            char bytes[4096];
            // Zero (an orderly close) or an error both fall to the else branch and drop the
            // connection.
            const int n = recv(*it, bytes, sizeof bytes, 0);
            if (n > 0) {
                received_.insert(received_.end(), bytes, bytes + n);
                changed_.notify_all();
                ++it;
            } else {  // the program closed its output port
                closesocket(*it);
                it = outputs_.erase(it);
            }
        }
    }
}

bool LoopMidiFarEnd::Play(const std::vector<std::uint8_t>& bytes, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    // The lock stays held through the writes, so neither Serve nor Unplug can close or replace
    // input_ mid-message.
    if (!changed_.wait_for(lock, limit, [this] { return input_ != kNone; })) return false;
    const char* at = reinterpret_cast<const char*>(bytes.data());
    std::size_t left = bytes.size();
    while (left > 0) {
        // Each send is capped at 65536 bytes to fit the int length; e.g. 100000 bytes go as 65536,
        // then the remaining 34464, or more calls if a send is partial.
        const int n = send(input_, at, static_cast<int>(std::min<std::size_t>(left, 65536)), 0);
        if (n <= 0) {
            // The program closed its input port: the next open gets a new connection.
            closesocket(input_);
            input_ = kNone;
            return false;
        }
        at += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

int LoopMidiFarEnd::InputConnections() const {
    std::lock_guard lock(mutex_);
    return input_connections_;
}

int LoopMidiFarEnd::OutputConnections() const {
    std::lock_guard lock(mutex_);
    return output_connections_;
}

int LoopMidiFarEnd::OpenOutputs() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(outputs_.size());
}

std::vector<std::uint8_t> LoopMidiFarEnd::Received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

bool LoopMidiFarEnd::WaitReceived(std::size_t count, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    // A count of 0 returns true at once.
    return changed_.wait_for(lock, limit, [&] { return received_.size() >= count; });
}

void LoopMidiFarEnd::ClearReceived() {
    std::lock_guard lock(mutex_);
    received_.clear();
}

void LoopMidiFarEnd::Unplug() {
    std::lock_guard lock(mutex_);
    // The flag and the closes share one lock hold, so Serve cannot take a new connection between
    // them.
    unplugged_ = true;
    if (input_ != kNone) closesocket(input_);
    input_ = kNone;
    for (Socket s : outputs_) closesocket(s);
    outputs_.clear();
}

void LoopMidiFarEnd::PlugIn() {
    std::lock_guard lock(mutex_);
    // Only reopens acceptance: connections closed by Unplug stay closed.
    unplugged_ = false;
}

}  // namespace tessaro::testing
