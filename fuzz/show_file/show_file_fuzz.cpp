// A show file from anywhere: the program's load of its page images (page 1, the DMX
// levels of every patch, the page labels, the patch grid), then everything that reads the
// records: page changes, both editors and MIDI events over a full surface.
//
// A show file is 1.4 MB, so the input describes one sparsely: a header, then patches.
//   page u8, button u8, fader u8 (selections), event count u8, then 3 bytes per event;
//   then patches [offset u32 (modulo the image size)][length u8][bytes] over a zeroed image.

#include <algorithm>
#include <exception>
#include <vector>

#include "app/main_window_core.h"
#include "dispatch/commands.h"
#include "dispatch/editors.h"
#include "dispatch/midiunit.h"
#include "dmx/patch_grid.h"
#include "fuzz/common/fuzz_core.h"
#include "fuzz/common/fuzz_input.h"
#include "tests/app/fake_midi.h"

using namespace tessaro;

namespace {

template <typename F>
void Guarded(F&& f) {
    try {
        f();
    } catch (const std::exception&) {
        // Shown to the operator; the program goes on.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput in(data, size);
    const int page = in.U8() % kPageCount + 1;
    const int button = in.U8() % kControlCount + 1;
    const int fader = in.U8() % kControlCount + 1;
    const auto events = in.Take(3 * (in.U8() % 16));

    std::vector<std::uint8_t> image(kShowImageSize);
    while (!in.empty()) {
        const std::size_t at = in.U32() % kShowImageSize;
        const auto bytes = in.Take(in.U8());
        std::copy_n(bytes.begin(), std::min(bytes.size(), kShowImageSize - at), image.begin() + at);
    }

    fuzz::FuzzCore f;
    Core& core = *f.core;
    f.DefineFullSurface();
    testing::FakeMidiOutput output({"Surface"});
    MainWindowHooks hooks;
    hooks.setup_patch_grid = [&] { SetUpPatchGrid(core); };
    MainWindowCore app(core, output, SettingsFile("/nonexistent"), hooks);
    app.LoadShowImage(image);
    FUZZ_CHECK(core.state.current_page == 1);
    for (int p = 1; p <= kPageCount; ++p) (void)PageText(core, p);

    Guarded([&] { SetPage(core, page); });
    core.state.selected_button = button;
    core.state.selected_fader = fader;
    Guarded([&] { ShowButtonDetails(core); });
    Guarded([&] { ShowFaderDetails(core); });
    for (std::size_t i = 0; i + 3 <= events.size(); i += 3) {
        Guarded([&] { HandleMidiEvent(core, events[i], events[i + 1], events[i + 2]); });
    }
    FUZZ_CHECK(core.state.current_page >= 1 && core.state.current_page <= kPageCount);
    return 0;
}
