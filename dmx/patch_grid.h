#pragma once
// The "Fader Patch" tab's grid (Core::patch_grid): column p is page p, row f is fader f.
// Its cells are text until "Apply Patch" stores them in the fader records.

#include "model/core.h"

namespace tessaro {

inline constexpr int kMaxPatch = kDmxChannels;  // 0 = not patched, 1..512 a channel

// Set-up after a show load: one row per defined fader, headers "P: 1".."P: 16" and
// "F: 1".."F: n", then the values.
void SetUpPatchGrid(Core& core);

// The device definition changed: the grid keeps one row per defined fader. Rows that stay
// keep their cells (typed and not yet applied, too); a new fader's row shows its patches.
void FollowDeviceDefinition(Core& core);

// Writes every defined fader's patch on every page into its cell; size and headers stay.
void RefreshPatchGrid(Core& core);

// Stores the cells in the order page 1..16, fader 1..n (every row). A cell that is not an integer
// raises ConversionError, one outside 0..512 raises TessaroError naming the cell; the cells before
// it stay applied. No level moves.
void ApplyPatch(Core& core);

// The fader editor's patch stepper (updown_fader_dmxpatch) on the selected fader on the page
// the page rule picks: +1 up to 512, -1 down to 0. Shows the value and refreshes the grid.
void StepFaderPatch(Core& core, int delta);

// The number of faders the grid's operations go through: the defined faders.
int PatchFaderCount(const Core& core);

}  // namespace tessaro
