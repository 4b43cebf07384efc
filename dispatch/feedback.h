#pragma once
// The one gate for every message back to the control surface, and the light and fader
// feedback built on it.

#include <cstdint>

#include "model/control_kind.h"
#include "model/core.h"

namespace tessaro {

// Sends when MIDI is connected, the input component exists and output is not disabled;
// then shows the message in "Midi cmd sent:" and the output history. An error of the
// output is not caught: it leaves before the monitor is updated.
void SendMidi(Core& core, std::uint8_t status, std::uint8_t data1, std::uint8_t data2);

// Each message in turn through the gate above.
void SendMidi(Core& core, const ControlMessages& messages);

// The light and the position in the control's own form (model/control_kind.h): for the
// standard kind 127 or 0, and the low byte of the applicable record's position.
void SendButtonLed(Core& core, int button);
void SendFaderPosition(Core& core, int fader);
void RefreshButtonLeds(Core& core);      // every defined button
void RefreshFaderPositions(Core& core);  // every defined fader
// Closing with "Reset MIDI device": every defined fader at 0, then every button unlit.
void ResetSurface(Core& core);

}  // namespace tessaro
