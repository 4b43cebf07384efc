#include "dmx/patch_wizard.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "dmx/patch_grid.h"
#include "model/errors.h"
#include "model/int_text.h"

namespace tessaro {
namespace {

struct Range {
    std::int64_t first_fader, last_fader, first_page, last_page;
};

// Reads the four range fields; a range that starts below 1 is limited to the grid's cells.
std::optional<Range> ReadRange(Core& core, const PatchWizard& w) {
    try {
        Range r{StrToInt(w.Edit1), StrToInt(w.Edit2), StrToInt(w.Edit3), StrToInt(w.Edit4)};
        r.first_fader = std::max<std::int64_t>(r.first_fader, 1);
        r.first_page = std::max<std::int64_t>(r.first_page, 1);
        return r;
    } catch (const ConversionError& e) {
        core.messages->ShowError(e.what());
        return std::nullopt;
    }
}

// A pair outside the grid (page above 16, fader above n) has no cell.
void WriteCell(Core& core, std::int64_t page, std::int64_t fader, const std::string& text) {
    if (page > kPageCount || fader > PatchFaderCount(core)) return;
    core.patch_grid.setCell(static_cast<int>(page), static_cast<int>(fader), text);
}

}  // namespace

void PatchWizard::FormShow() {
    Edit2 = std::to_string(PatchFaderCount(core_));
}

bool PatchWizard::BitBtn1Click() {
    const std::optional<Range> range = ReadRange(core_, *this);
    if (!range) return false;
    std::int64_t k = 0, m = 0;
    try {
        k = StrToInt(Edit5);
        m = StrToInt(Edit6);
    } catch (const ConversionError& e) {
        core_.messages->ShowError(e.what());
        return false;
    }
    const std::int64_t last = std::min<std::int64_t>(m, kMaxPatch);
    if (range->last_fader < range->first_fader) k = last + 1;  // an empty range numbers nothing
    // Every pair of the range uses up one channel, also one without a cell; the loops end
    // once the channels are used up, so a huge range costs nothing.
    for (std::int64_t p = range->first_page; p <= range->last_page && k <= last; ++p) {
        for (std::int64_t f = range->first_fader; f <= range->last_fader && k <= last; ++f) {
            WriteCell(core_, p, f, std::to_string(k));
            ++k;
        }
    }
    core_.notices.notify(Changed::PatchGrid);
    return true;
}

bool PatchWizard::BitBtn4Click() {
    const std::optional<Range> range = ReadRange(core_, *this);
    if (!range) return false;
    // Only cells that exist are visited: pages up to 16, faders up to n.
    const std::int64_t last_page = std::min<std::int64_t>(range->last_page, kPageCount);
    const std::int64_t last_fader =
        std::min<std::int64_t>(range->last_fader, PatchFaderCount(core_));
    for (std::int64_t p = range->first_page; p <= last_page; ++p) {
        for (std::int64_t f = range->first_fader; f <= last_fader; ++f) WriteCell(core_, p, f, "0");
    }
    core_.notices.notify(Changed::PatchGrid);
    return true;
}

bool PatchWizard::BitBtn3Click() {
    const int n = PatchFaderCount(core_);
    for (int p = 1; p <= kPageCount; ++p) {
        for (int f = 1; f <= n; ++f) WriteCell(core_, p, f, "0");
    }
    core_.notices.notify(Changed::PatchGrid);
    return true;
}

}  // namespace tessaro
