#pragma once
// The device file (.tsd): a 244-byte header (length 4, "Test", reserved bytes), then the
// button block and the fader block exactly as they stand in memory.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "model/records.h"

namespace tessaro {

inline constexpr std::size_t kDeviceHeaderSize = 244;
inline constexpr std::size_t kDeviceFileSize = kDeviceHeaderSize + sizeof(TDeviceDef);  // 10,492
inline constexpr std::size_t kButtonBlockOffset = kDeviceHeaderSize;                    // 244
inline constexpr std::size_t kFaderBlockOffset = kButtonBlockOffset + sizeof(TDeviceBlock);  // 5368
static_assert(kDeviceFileSize == 10492 && kFaderBlockOffset == 5368);

// A count is one more than the number of defined controls, so 0..129.
inline constexpr std::int32_t kMaxDeviceCount = kControlCount + 1;

using DeviceImage = std::array<std::uint8_t, kDeviceFileSize>;

DeviceImage BuildDeviceImage(const TDeviceDef& def);

// Reads both blocks of an image, header ignored. A count outside 0..129 cannot come from
// this program and raises TessaroError naming `source`.
TDeviceDef ParseDeviceImage(std::span<const std::uint8_t, kDeviceFileSize> image,
                            const std::string& source);

// Writes the definition to `path` in one piece; the old file survives a failed write.
// Raises TessaroError ("Cannot create file ..." with the system's reason).
void SaveDeviceFile(const TDeviceDef& def, const std::string& path);

}  // namespace tessaro
