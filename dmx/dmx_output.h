#pragma once
// The DMX output view's cells: 32 rows of 16 channels, row 0 = channels 1..16, as stored in
// dmx_levels (not the bytes of the last frame sent). The view's 200 ms timer asks for them.

#include <array>
#include <string>

#include "model/core.h"

namespace tessaro {

inline constexpr int kDmxOutColumns = 16;
inline constexpr int kDmxOutRows = kDmxChannels / kDmxOutColumns;  // 32

// cells[row][column] shows channel 16*row + column + 1.
using DmxOutputCells = std::array<std::array<std::string, kDmxOutColumns>, kDmxOutRows>;

DmxOutputCells DmxOutputText(const Core& core);

}  // namespace tessaro
