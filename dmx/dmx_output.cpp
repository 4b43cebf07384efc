/*
 * Builds the view's cells by turning each channel's stored level into decimal text, row by row.
 */
#include "dmx/dmx_output.h"

namespace tessaro {

DmxOutputCells DmxOutputText(const Core& core) {
    DmxOutputCells cells;
    for (int r = 0; r < kDmxOutRows; ++r) {
        for (int j = 0; j < kDmxOutColumns; ++j) {
            cells[r][j] = std::to_string(core.state.dmxLevel(kDmxOutColumns * r + j + 1));
        }
    }
    return cells;
}

}  // namespace tessaro
