#pragma once
// Decodes a JPEG image held in memory with libjpeg.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tessaro::platform {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // width * height * 3, rows top to bottom
};

// Nothing when the bytes are not a JPEG image libjpeg can read.
std::optional<RgbImage> DecodeJpeg(std::span<const std::uint8_t> bytes);

}  // namespace tessaro::platform
