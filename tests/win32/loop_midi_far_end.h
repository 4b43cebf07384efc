#pragma once
// The far end of the loop MIDI driver (tools/loop-midi-win): a TCP listener on 127.0.0.1
// that plays the control surface. Its port goes into this process's environment, so the
// driver loaded here, and every program started from here, reaches it.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tessaro::testing {

class LoopMidiFarEnd {
  public:
    // `name` is the name of both the driver's ports.
    explicit LoopMidiFarEnd(const std::string& name = "Tessaro loop");
    ~LoopMidiFarEnd();
    LoopMidiFarEnd(const LoopMidiFarEnd&) = delete;
    LoopMidiFarEnd& operator=(const LoopMidiFarEnd&) = delete;

    bool listening() const { return listener_ != kNone; }
    int port() const { return port_; }

    // Waits for an open input port (a guard against a stuck test, not a speed check) and
    // writes the bytes to it; false when none came or the write failed.
    bool Play(const std::vector<std::uint8_t>& bytes,
              std::chrono::milliseconds limit = std::chrono::seconds(30));
    // Input ports opened so far.
    int InputConnections() const;

    // What the program sent through its output ports, in order.
    std::vector<std::uint8_t> Received() const;
    // Waits until at least `count` bytes were received.
    bool WaitReceived(std::size_t count,
                      std::chrono::milliseconds limit = std::chrono::seconds(30));
    void ClearReceived();
    int OutputConnections() const;
    // Output ports open now.
    int OpenOutputs() const;

    // The surface unplugged: every connection closed, and no new one taken until it is
    // plugged in again.
    void Unplug();
    void PlugIn();

  private:
    using Socket = std::uintptr_t;
    static constexpr Socket kNone = ~Socket{0};
    void Serve();

    Socket listener_ = kNone;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    Socket input_ = kNone;  // the newest input connection
    std::vector<Socket> outputs_;
    std::vector<std::uint8_t> received_;
    int input_connections_ = 0;
    int output_connections_ = 0;
    bool unplugged_ = false;
    std::thread server_;
};

}  // namespace tessaro::testing
