// A device file from anywhere: the load into the live definition and the editor's grids,
// the grids applied back, then MIDI messages translated over that definition.
//
// Input: the file's bytes (kDeviceFileSize of them; fewer is a short file), then triples
// of status, data 1, data 2 for HandleMidiEvent.

#include <exception>

#include "device/device_editor.h"
#include "device/device_file.h"
#include "dispatch/midiunit.h"
#include "fuzz/common/fuzz_core.h"
#include "fuzz/common/fuzz_input.h"
#include "model/errors.h"

using namespace tessaro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput in(data, size);
    fuzz::FuzzCore f;
    Core& core = *f.core;
    DeviceEditor editor(core);
    const auto file = in.Take(kDeviceFileSize);
    try {
        editor.LoadDeviceImage(file, "fuzz.tsd");
    } catch (const TessaroError&) {
        FUZZ_CHECK(core.device.buttons.count == 0 && core.device.faders.count == 0);
        return 0;
    }
    FUZZ_CHECK(file.size() == kDeviceFileSize);
    // The grids show exactly what was loaded: applying them defines the same controls
    // (a count of 0 comes back as 1: both mean none).
    const TDeviceDef loaded = core.device;
    editor.ApplyDeviceEdits();
    FUZZ_CHECK(core.device.definedButtons() == loaded.definedButtons());
    FUZZ_CHECK(core.device.definedFaders() == loaded.definedFaders());
    for (int i = 1; i <= loaded.definedButtons(); ++i) {
        FUZZ_CHECK(core.device.button(i).status == loaded.button(i).status);
        FUZZ_CHECK(core.device.button(i).data1 == loaded.button(i).data1);
    }
    for (int i = 1; i <= loaded.definedFaders(); ++i) {
        FUZZ_CHECK(core.device.fader(i).status == loaded.fader(i).status);
        FUZZ_CHECK(core.device.fader(i).data1 == loaded.fader(i).data1);
    }
    for (const TextGrid* grid : {&editor.StringGrid1, &editor.StringGrid2}) {
        FUZZ_CHECK(grid->rowCount() >= 1 && grid->rowCount() <= kControlCount + 1);
    }
    FUZZ_CHECK(editor.next_button_id >= 1 && editor.next_button_id <= kControlCount + 1);
    FUZZ_CHECK(editor.next_fader_id >= 1 && editor.next_fader_id <= kControlCount + 1);
    // "Add Button" and "Add Fader" after a full file must not pass the last slot.
    editor.Button1Click();
    editor.Button3Click();
    while (in.remaining() >= 3) {
        const std::uint8_t status = in.U8(), d1 = in.U8(), d2 = in.U8();
        try {
            HandleMidiEvent(core, status, d1, d2);
        } catch (const std::exception&) {
            // An action's error reaches the operator; the next event is handled anyway.
        }
    }
    return 0;
}
