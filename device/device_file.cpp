/*
 * Converts between the live TDeviceDef and the fixed-size file image. BuildDeviceImage writes a
 * zero-filled header that starts with a length-prefixed "Test" and then copies both blocks byte
 * for byte. ParseDeviceImage copies the blocks back into a local definition and checks both counts
 * before returning it. SaveDeviceFile builds the image and writes it with
 * platform::WriteFileReplacing.
 */
#include "device/device_file.h"

#include <cstring>

#include "model/errors.h"
#include "platform/files/safe_file.h"

namespace tessaro {
namespace {

void CheckCount(std::int32_t count, const char* what, const std::string& source) {
    // Counts run from 0 to kMaxDeviceCount (129), one more than the 128 slots.
    if (count < 0 || count > kMaxDeviceCount) {
        throw TessaroError("'" + source + "' is not a valid device file: its " + what + " count " +
                           std::to_string(count) + " lies outside 0.." +
                           std::to_string(kMaxDeviceCount));
    }
}

}  // namespace

DeviceImage BuildDeviceImage(const TDeviceDef& def) {
    // The {} zero-fills the header bytes that are not written below.
    DeviceImage image{};
    image[0] = 4;
    std::memcpy(&image[1], "Test", 4);
    std::memcpy(&image[kButtonBlockOffset], &def.buttons, sizeof(TDeviceBlock));
    std::memcpy(&image[kFaderBlockOffset], &def.faders, sizeof(TDeviceBlock));
    return image;
}

TDeviceDef ParseDeviceImage(std::span<const std::uint8_t, kDeviceFileSize> image,
                            const std::string& source) {
    TDeviceDef def;
    // The bytes are copied raw, so the block layout in memory must match the file.
    std::memcpy(&def.buttons, &image[kButtonBlockOffset], sizeof(TDeviceBlock));
    std::memcpy(&def.faders, &image[kFaderBlockOffset], sizeof(TDeviceBlock));
    // A refusal throws before the local definition is returned, so the caller's definition is left
    // as it was.
    CheckCount(def.buttons.count, "button", source);
    CheckCount(def.faders.count, "fader", source);
    return def;
}

void SaveDeviceFile(const TDeviceDef& def, const std::string& path) {
    const DeviceImage image = BuildDeviceImage(def);
    platform::WriteFileReplacing(path, image);
}

}  // namespace tessaro
