#pragma once
// QLC+ input profiles (.qxi, XML) of the MIDI type, read into controls for the device
// editor. QLC+ numbers a MIDI profile's channels by message: 0..127 control change n,
// 128..255 note n - 128, 256..383 note aftertouch, 384..511 program change, 512 channel
// aftertouch, 513 pitch wheel, 529..531 beat clock; the MIDI channel (0..15) sits above
// those, times 4096. Sliders and knobs become faders; buttons and page keys buttons.

#include <string>
#include <string_view>

#include "device/profile_import.h"

namespace tessaro {

// Raises TessaroError when the text is not a QLC+ input profile of the MIDI type.
ProfileImport ParseQlcProfile(std::string_view xml, const std::string& source);
// Reads and parses a file; raises TessaroError when it cannot be read or parsed.
ProfileImport ReadQlcProfile(const std::string& path);
// The folder where QLC+ keeps its input profiles on this system, the user's own first;
// empty when there is none.
std::string QlcProfileFolder();

}  // namespace tessaro
