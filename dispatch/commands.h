#pragma once
// The action interpreter, page selection and the DMX level store.

#include <cstdint>

#include "model/core.h"

namespace tessaro {

// Interprets one action (its own copy): a page change here, or one command to LJ.
// A number that is not a decimal integer raises ConversionError and sends nothing.
void ExecuteAction(Core& core, TActionRec action);

// Makes page n current and brings labels, the control surface and the editors up to
// date, always in full. A page outside 1..16 selects nothing.
void SetPage(Core& core, std::int32_t page);
void PageUp(Core& core);    // no wrap past 16
void PageDown(Core& core);  // no wrap below 1

// dmx_levels[channel] := value, 254 stored as 255. Channels outside 1..512 change nothing.
void SetDmxLevel(Core& core, std::int32_t channel, std::int32_t value);
// dmx_levels[channel] := value as it is (0..255 from a 14-bit fader).
void SetDmxLevelExact(Core& core, std::int32_t channel, std::int32_t value);
// The patched level of fader f from its applicable record's position, as its kind reads it:
// 2 x position for the standard kind, the whole 0..255 for a 14-bit kind.
void SetFaderLevel(Core& core, int fader);

// "P <n> - <label>"
std::string PageText(const Core& core, int page);

}  // namespace tessaro
