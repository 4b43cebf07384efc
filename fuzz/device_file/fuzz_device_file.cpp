// Feeds arbitrary bytes to the device file reader as the image of a file: it must refuse or
// load without reading or writing past its tables, and leave the editor consistent.

#include <cstdint>
#include <cstdlib>
#include <span>

#include "device/device_editor.h"
#include "model/errors.h"

namespace {

class SilentMessages : public tessaro::OperatorMessages {
  public:
    void ShowError(const std::string&) override {}
    void ShowErrorBox(const std::string&, const std::string&) override {}
    void ShowInfo(const std::string&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static tessaro::Core core;
    static SilentMessages messages;
    core.messages = &messages;
    tessaro::DeviceEditor editor(core);
    try {
        editor.LoadDeviceImage(std::span<const std::uint8_t>(data, size), "fuzz");
    } catch (const tessaro::TessaroError&) {
        return 0;
    }
    for (const tessaro::TextGrid* grid : {&editor.StringGrid1, &editor.StringGrid2}) {
        if (grid->rowCount() < 1 || grid->rowCount() > tessaro::kControlCount + 1) std::abort();
    }
    if (editor.next_button_id < 1 || editor.next_button_id > tessaro::kControlCount + 1)
        std::abort();
    if (editor.next_fader_id < 1 || editor.next_fader_id > tessaro::kControlCount + 1) std::abort();
    // What was loaded must apply again without a conversion error.
    editor.ApplyDeviceEdits();
    editor.Button1Click();
    editor.Button3Click();
    return 0;
}
