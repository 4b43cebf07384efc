#pragma once
// A JACK MIDI input of our own, in place of RtMidi's: one client with one input port
// connected to the chosen source. Its process callback hands every whole message to the
// owner as it comes (split by MessageSplitter), however many one cycle carries, without
// a queue, an allocation or a lock.

#include <jack/jack.h>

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
    ~JackMidiIn() { Close(); }
    JackMidiIn(const JackMidiIn&) = delete;
    JackMidiIn& operator=(const JackMidiIn&) = delete;

    // Opens the client (JACK may add a suffix to `client_name`), its port "in", and
    // connects `source` (a full JACK port name) to it. False when any step fails.
    bool Open(const std::string& client_name, const std::string& source, Deliver deliver,
              void* user);
    // When it returns, Deliver is not running and is not called again.
    void Close();

  private:
    static int Process(jack_nframes_t frames, void* self) noexcept;

    jack_client_t* client_ = nullptr;
    jack_port_t* port_ = nullptr;
    Deliver deliver_ = nullptr;
    void* user_ = nullptr;
    MessageSplitter splitter_;  // the process thread's own
};

}  // namespace tessaro::platform
