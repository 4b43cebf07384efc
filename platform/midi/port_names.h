#pragma once
// The product name a user sees for a MIDI port of the ALSA sequencer or JACK.
//
// Both back ends name a port "client:port". ALSA adds the numeric address ("20:0"), and
// bridges add client numbers in brackets ("[20]"); both change when a device is plugged
// in again, so they are dropped. JACK ports have one direction each, so a device shows a
// capture and a playback port ("midi_capture_1", "midi_playback_1", "in", "out"); the
// direction word is dropped too, so the same name selects a device's input side and its
// output side.

#include <string>
#include <vector>

namespace tessaro::platform {

std::string ProductNameOf(const std::string& raw_port_name);

// The same, for a whole port list: a name that occurs again gets " #2", " #3", ... in
// list order.
std::vector<std::string> ProductNamesOf(const std::vector<std::string>& raw_port_names);

}  // namespace tessaro::platform
