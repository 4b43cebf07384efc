#pragma once
// Controls read from another program's description of a surface (a QLC+ input profile),
// ready for the device editor's grids, and the channels that Tessaro cannot use.

#include <cstdint>
#include <string>
#include <vector>

#include "model/control_kind.h"

namespace tessaro {

struct ImportedControl {
    bool button = false;  // else a fader
    std::int32_t status = 0;
    std::int32_t data1 = 0;
    ControlForm form;  // kind and name; light values stay 127/0
};

struct ProfileImport {
    std::vector<ImportedControl> controls;  // in the profile's order
    std::vector<std::string> unusable;      // one line per channel left out, and why
};

}  // namespace tessaro
