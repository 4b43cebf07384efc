#pragma once
// A control surface for tests: a JACK client of its own with one MIDI output port (what
// the surface sends) and one MIDI input port (what it receives, e.g. its lights).

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

namespace tessaro::testing {

class JackSurface {
  public:
    // Ports "<client>:midi_out" and "<client>:midi_in"; ok() is false without a server.
    explicit JackSurface(const std::string& client);
    ~JackSurface();
    JackSurface(const JackSurface&) = delete;
    JackSurface& operator=(const JackSurface&) = delete;

    bool ok() const { return client_ != nullptr; }
    // One message of 1 to 3 bytes; goes out in the next process cycle.
    void Send(std::initializer_list<std::uint8_t> bytes);
    // Every message received so far, packed as status | data1 << 8 | data2 << 16.
    std::vector<std::uint32_t> Received();
    // True once another client has connected to both ports.
    bool Connected() const;

  private:
    static int Process(jack_nframes_t frames, void* self);

    jack_client_t* client_ = nullptr;
    jack_port_t* out_ = nullptr;
    jack_port_t* in_ = nullptr;
    // A plain lock: this is a test's surface, not a realtime client.
    std::mutex mutex_;
    std::vector<std::vector<std::uint8_t>> to_send_;
    std::vector<std::uint32_t> received_;
    std::atomic<bool> server_gone_{false};
};

}  // namespace tessaro::testing
