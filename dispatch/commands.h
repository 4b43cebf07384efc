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

// "P <n> - <label>"
std::string PageText(const Core& core, int page);

}  // namespace tessaro
