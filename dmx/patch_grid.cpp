/*
 * Keeps the patch grid's text cells and the fader records' dmxpatch in step, in both directions.
 * RefreshPatchGrid and FollowDeviceDefinition copy records into cells, and ApplyPatch parses cells
 * back into records. Cell (p, f) is page p and fader f, with headers in row 0 and column 0. Each
 * operation covers only the defined faders.
 */
#include "dmx/patch_grid.h"

#include <string>
#include <vector>

#include "model/errors.h"
#include "model/int_text.h"

namespace tessaro {

int PatchFaderCount(const Core& core) {
    return core.device.definedFaders();
}

namespace {

// One header row and one row per defined fader, with their headers.
void SizeAndHead(TextGrid& grid, int n) {
    // Only the row count is set here; the columns are left as they are.
    grid.setRowCount(n + 1);
    for (int p = 1; p <= kPageCount; ++p) grid.setCell(p, 0, "P: " + std::to_string(p));
    for (int f = 1; f <= n; ++f) grid.setCell(0, f, "F: " + std::to_string(f));
}

}  // namespace

void SetUpPatchGrid(Core& core) {
    SizeAndHead(core.patch_grid, PatchFaderCount(core));
    RefreshPatchGrid(core);
}

void FollowDeviceDefinition(Core& core) {
    const int n = PatchFaderCount(core);
    TextGrid& grid = core.patch_grid;
    // A row without its header was no fader's row: it gets the records' values.
    std::vector<int> fresh;
    // Headers are checked before SizeAndHead rewrites them, otherwise every row would look known.
    // A row whose header is not "F: f" gets its patches from the records.
    for (int f = 1; f <= n; ++f) {
        if (grid.cell(0, f) != "F: " + std::to_string(f)) fresh.push_back(f);
    }
    SizeAndHead(grid, n);
    for (int f : fresh) {
        for (int p = 1; p <= kPageCount; ++p) {
            grid.setCell(p, f, std::to_string(core.show.fader(p, f).dmxpatch));
        }
    }
    core.notices.notify(Changed::PatchGrid);
}

void RefreshPatchGrid(Core& core) {
    const int n = PatchFaderCount(core);
    for (int p = 1; p <= kPageCount; ++p) {
        for (int f = 1; f <= n; ++f) {
            core.patch_grid.setCell(p, f, std::to_string(core.show.fader(p, f).dmxpatch));
        }
    }
    core.notices.notify(Changed::PatchGrid);
}

void ApplyPatch(Core& core) {
    const int n = PatchFaderCount(core);
    for (int p = 1; p <= kPageCount; ++p) {
        for (int f = 1; f <= n; ++f) {
            // StrToInt throws ConversionError on text that is not an integer. Cells stored before
            // that point stay stored.
            const std::int32_t value = StrToInt(core.patch_grid.cell(p, f));
            if (value < 0 || value > kMaxPatch) {
                throw TessaroError(
                    "Page " + std::to_string(p) + ", fader " + std::to_string(f) + ": '" +
                    std::to_string(value) +
                    "' is not a DMX channel; a patch lies in 0..512 (0: not patched)");
            }
            core.show.fader(p, f).dmxpatch = value;
        }
    }
}

void StepFaderPatch(Core& core, int delta) {
    const int s = core.state.selected_fader;
    // faderRecord picks the page for the selected fader.
    TFaderRec& rec = core.faderRecord(s);
    // Steps stop at the ends, so +1 at 512 and -1 at 0 leave the value as it is.
    if (delta > 0 && rec.dmxpatch < kMaxPatch) ++rec.dmxpatch;
    if (delta < 0 && rec.dmxpatch > 0) --rec.dmxpatch;
    core.fader_editor.lbl_fader_dmxpatch = rec.dmxpatch;
    core.notices.notify(Changed::FaderEditor);
    RefreshPatchGrid(core);
}

}  // namespace tessaro
