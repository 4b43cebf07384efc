#pragma once
// The about window's picture as stored with the program: a 555 x 506 JPEG image.

#include <cstdint>
#include <span>

namespace tessaro {

std::span<const std::uint8_t> AboutPictureJpeg();

}  // namespace tessaro
