/*
 * Receives MIDI from one JACK source through a registered input port, passing each event's bytes
 * through a MessageSplitter to the deliver callback on JACK's process thread. The client is opened
 * and activated on the first successful Open and then kept, while each Open replaces the port.
 * port_ is the hand-off between threads: Open publishes it once everything the cycle reads is set.
 * Close takes it back and waits until no cycle is inside TakeCycle before unregistering it.
 */
#include "platform/midi/jack_midi_in.h"

#include <jack/midiport.h>

#include <thread>

#include "platform/midi/jack_cancel.h"

namespace tessaro::platform {

JackMidiIn::~JackMidiIn() {
    Close();
    if (client_ == nullptr) return;
    // Deactivating waits for the process callback to finish and stops it.
    jack_deactivate(client_);
    jack_client_close(client_);
}

bool JackMidiIn::Open(const std::string& client_name, const std::string& source, Deliver deliver,
                      void* user) {
    Close();
    // Written after Close, when no cycle can be reading them.
    deliver_ = deliver;
    user_ = user;
    if (client_ == nullptr) {
        jack_status_t status{};
        client_ = jack_client_open(client_name.c_str(), JackNoStartServer, &status);
        if (client_ == nullptr) return false;
        if (jack_set_process_callback(client_, &JackMidiIn::Process, this) != 0 ||
            jack_activate(client_) != 0) {
            jack_client_close(client_);
            client_ = nullptr;
            return false;
        }
    }
    jack_port_t* port =
        jack_port_register(client_, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    if (port == nullptr) return false;
    // A failed connection unregisters the new port, so nothing is left open; the client stays
    // active.
    if (jack_connect(client_, source.c_str(), jack_port_name(port)) != 0) {
        jack_port_unregister(client_, port);
        return false;
    }
    splitter_ = MessageSplitter();  // before the process thread sees the port
    port_.store(port);
    return true;
}

void JackMidiIn::Close() {
    jack_port_t* port = port_.exchange(nullptr);
    if (port == nullptr) return;
    // A cycle that took the port before it was dropped finishes first.
    while (in_process_.load() != 0) std::this_thread::yield();
    jack_port_unregister(client_, port);
}

int JackMidiIn::Process(jack_nframes_t frames, void* arg) {
    auto* self = static_cast<JackMidiIn*>(arg);
    WithCancelDeferred([self, frames] { self->TakeCycle(frames); });
    return 0;
}

void JackMidiIn::TakeCycle(jack_nframes_t frames) noexcept {
    // Counting in before loading port_ means Close, which clears port_ before waiting for zero,
    // either sees this cycle counted or this cycle sees no port.
    in_process_.fetch_add(1);
    jack_port_t* port = port_.load();
    if (port != nullptr) {
        void* buffer = jack_port_get_buffer(port, frames);
        const std::uint32_t count = jack_midi_get_event_count(buffer);
        for (std::uint32_t i = 0; i < count; ++i) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, buffer, i) != 0) continue;
            splitter_.Feed(event.buffer, event.size,
                           [this](const std::uint8_t* bytes, std::size_t size, bool continues) {
                               deliver_(user_, bytes, size, continues);
                           });
        }
    }
    in_process_.fetch_sub(1);
}

}  // namespace tessaro::platform
