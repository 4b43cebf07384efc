#pragma once
// The one gate for every message back to the control surface, and the light and fader
// feedback built on it.

#include <cstdint>

#include "model/core.h"

namespace tessaro {

// Sends when MIDI is connected, the input component exists and output is not disabled;
// then shows the message in "Midi cmd sent:" and the output history. An error of the
// output is not caught: it leaves before the monitor is updated.
void SendMidi(Core& core, std::uint8_t status, std::uint8_t data1, std::uint8_t data2);

void SendButtonLed(Core& core, int button);     // 127 when the applicable record glows, else 0
void SendFaderPosition(Core& core, int fader);  // the applicable record's position
void RefreshButtonLeds(Core& core);             // every defined button
void RefreshFaderPositions(Core& core);         // every defined fader

}  // namespace tessaro
