/*
 * Stands in for absent MIDI ports: creating an input, naming an output and sending a message each
 * raise a TessaroError.
 */
#include "app/no_devices.h"

#include "model/errors.h"

namespace tessaro {

std::unique_ptr<MidiInputPort> CreateNoMidiInput() {
    throw TessaroError("Invalid device ID");
}

void NoMidiOutput::SetProductName(const std::string& name) {
    throw TessaroError("MIDI Output Device " + name + " not installed ");
}

void NoMidiOutput::SendShort(std::uint8_t, std::uint8_t, std::uint8_t) {
    throw TessaroError("MIDI Output device not open");
}

}  // namespace tessaro
