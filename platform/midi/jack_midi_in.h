#pragma once
// A JACK MIDI input of our own, in place of RtMidi's: one client, kept across opens, with
// one input port connected to the chosen source. Its process callback hands every whole message to
// the owner as it comes (split by MessageSplitter), however many one cycle carries, without a
// queue, an allocation or a lock.

#include <jack/jack.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/midi/message_splitter.h"

namespace tessaro::platform {

class JackMidiIn {
  public:
    // On JACK's process thread: one message (or system-exclusive piece, `continues`).
    using Deliver = void (*)(void* user, const std::uint8_t* bytes, std::size_t size,
                             bool continues) noexcept;

    JackMidiIn() = default;
    ~JackMidiIn();
    JackMidiIn(const JackMidiIn&) = delete;
    JackMidiIn& operator=(const JackMidiIn&) = delete;

    // Opens the client the first time (JACK may add a suffix to `client_name`) and keeps it
    // for later opens; then its port "in", connected to `source` (a full JACK port name).
    // False when any step fails.
    bool Open(const std::string& client_name, const std::string& source, Deliver deliver,
              void* user);
    // Drops the port and keeps the client. When it returns, Deliver is not running and is
    // not called again.
    void Close();
    // Whether the client was made: a client of a server that went away is of no use.
    bool HasClient() const { return client_ != nullptr; }

  private:
    // Not noexcept: libjack's cancellation of the thread unwinds through it.
    static int Process(jack_nframes_t frames, void* self);
    void TakeCycle(jack_nframes_t frames) noexcept;

    jack_client_t* client_ = nullptr;
    std::atomic<jack_port_t*> port_{nullptr};  // none between Close and Open
    std::atomic<int> in_process_{0};
    Deliver deliver_ = nullptr;
    void* user_ = nullptr;
    MessageSplitter splitter_;  // the process thread's own
};

}  // namespace tessaro::platform
