#include "platform/midi/jack_midi_in.h"

#include <jack/midiport.h>

namespace tessaro::platform {

bool JackMidiIn::Open(const std::string& client_name, const std::string& source, Deliver deliver,
                      void* user) {
    Close();
    deliver_ = deliver;
    user_ = user;
    jack_status_t status{};
    client_ = jack_client_open(client_name.c_str(), JackNoStartServer, &status);
    if (client_ == nullptr) return false;
    port_ = jack_port_register(client_, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    if (port_ == nullptr || jack_set_process_callback(client_, &JackMidiIn::Process, this) != 0 ||
        jack_activate(client_) != 0 ||
        jack_connect(client_, source.c_str(), jack_port_name(port_)) != 0) {
        Close();
        return false;
    }
    return true;
}

void JackMidiIn::Close() {
    if (client_ == nullptr) return;
    // Deactivating waits for the process callback to finish and stops it.
    jack_deactivate(client_);
    jack_client_close(client_);
    client_ = nullptr;
    port_ = nullptr;
}

int JackMidiIn::Process(jack_nframes_t frames, void* arg) noexcept {
    auto* self = static_cast<JackMidiIn*>(arg);
    void* buffer = jack_port_get_buffer(self->port_, frames);
    const std::uint32_t count = jack_midi_get_event_count(buffer);
    for (std::uint32_t i = 0; i < count; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, buffer, i) != 0) continue;
        self->splitter_.Feed(event.buffer, event.size,
                             [self](const std::uint8_t* bytes, std::size_t size, bool continues) {
                                 self->deliver_(self->user_, bytes, size, continues);
                             });
    }
    return 0;
}

}  // namespace tessaro::platform
