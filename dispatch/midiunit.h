#pragma once
// Translation of received MIDI messages into actions, page changes, DMX levels and
// light messages. Runs on the user-interface thread, one event at a time.

#include <cstdint>

#include "model/core.h"

namespace tessaro {

// The only entry: monitor, buttons, faders, then the "Auto learn" fields. An error raised
// by an action or a send leaves at that point; what changed before stays.
void HandleMidiEvent(Core& core, std::uint8_t status, std::uint8_t data1, std::uint8_t data2);

void TranslateButton(Core& core, std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
void TranslateFader(Core& core, std::uint8_t status, std::uint8_t data1, std::uint8_t data2);

}  // namespace tessaro
