#pragma once
// The texts of the MIDI system's result codes, shared by the real and the virtual ports.

#include <string>

#include "platform/midi_system.h"

namespace tessaro::platform {

// False when the code has no text.
bool MidiErrorText(MidiResult code, std::string& text);

}  // namespace tessaro::platform
