/*
 * Implements the test surface as a JACK client of its own. The constructor opens the client,
 * registers one MIDI output and one MIDI input port, installs Process and a shutdown hook, then
 * activates. Send and Received run on the test's thread, while Process runs on JACK's thread. Both
 * sides share to_send_ and received_ under mutex_. The shutdown hook sets server_gone_ so that the
 * destructor only closes a client whose server has gone.
 */
#include "tests/midi/jack_surface.h"

#include <jack/midiport.h>

#include <algorithm>
#include <thread>

namespace tessaro::testing {

JackSurface::JackSurface(const std::string& client) {
    jack_status_t status{};
    // JackNoStartServer makes the open fail when no server is running, instead of starting one, so
    // client_ stays null and ok() is false.
    client_ = jack_client_open(client.c_str(), JackNoStartServer, &status);
    if (client_ == nullptr) return;
    out_ = jack_port_register(client_, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    in_ = jack_port_register(client_, "midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(client_, &JackSurface::Process, this);
    jack_on_shutdown(
        client_, [](void* self) { static_cast<JackSurface*>(self)->server_gone_ = true; }, this);
    // A failed port registration or activation closes the client again, so ok() is false in that
    // case too.
    if (out_ == nullptr || in_ == nullptr || jack_activate(client_) != 0) {
        jack_client_close(client_);
        client_ = nullptr;
    }
}

JackSurface::~JackSurface() {
    if (client_ != nullptr) {
        // A client whose server has gone can only be closed.
        if (!server_gone_) jack_deactivate(client_);
        jack_client_close(client_);
    }
}

int JackSurface::Process(jack_nframes_t frames, void* arg) {
    auto* self = static_cast<JackSurface*>(arg);
    void* out = jack_port_get_buffer(self->out_, frames);
    // The output buffer is cleared every cycle before writing, so a cycle with nothing queued
    // sends nothing.
    jack_midi_clear_buffer(out);
    std::lock_guard lock(self->mutex_);
    // Every queued message goes out at frame 0, in queue order, and the queue is then emptied so
    // each message is sent only once.
    for (const auto& message : self->to_send_)
        jack_midi_event_write(out, 0, message.data(), message.size());
    self->to_send_.clear();
    void* in = jack_port_get_buffer(self->in_, frames);
    const jack_nframes_t count = jack_midi_get_event_count(in);
    for (jack_nframes_t i = 0; i < count; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, in, i) != 0) continue;
        std::uint32_t packed = 0;
        // Only the first three bytes are kept, with the first byte lowest: 176, 7, 70 gives 176 |
        // 7 << 8 | 70 << 16. A two-byte event leaves the top byte zero.
        for (std::size_t b = 0; b < event.size && b < 3; ++b)
            packed |= static_cast<std::uint32_t>(event.buffer[b]) << (8 * b);
        self->received_.push_back(packed);
    }
    return 0;
}

void JackSurface::Send(std::initializer_list<std::uint8_t> bytes) {
    std::lock_guard lock(mutex_);
    to_send_.emplace_back(bytes);
}

bool JackSurface::Connected() const {
    return client_ != nullptr && jack_port_connected(out_) > 0 && jack_port_connected(in_) > 0;
}

std::vector<std::uint32_t> JackSurface::Received() {
    std::lock_guard lock(mutex_);
    // This returns a copy taken under the lock, so the caller can go through it while Process
    // keeps appending.
    return received_;
}

}  // namespace tessaro::testing
