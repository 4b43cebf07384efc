#pragma once
// The real MIDI ports, on RtMidi: every back end that works (the ALSA sequencer, a
// running JACK server) contributes its ports; one that does not work hides none of the
// others and prints nothing. Ports are shown by their product name (port_names.h); the
// program's own ports are not listed.

#include <memory>
#include <string>

#include "platform/midi_system.h"

namespace tessaro::platform {

// `client_name` names this program's own ALSA and JACK clients.
std::unique_ptr<MidiSystem> CreateRtMidiSystem(const std::string& client_name = "Tessaro");

}  // namespace tessaro::platform
