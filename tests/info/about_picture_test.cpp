/*
 * Checks that the built-in about picture decodes to a 555 by 506 RGB image, and that DecodeJpeg
 * returns no image for bytes that are not a JPEG or are empty.
 */
#include "platform/jpeg/about_picture.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/jpeg/jpeg_decode.h"

namespace tessaro {
namespace {

TEST(AboutPicture, DecodesTo555By506) {
    const auto image = platform::DecodeJpeg(AboutPictureJpeg());
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, 555);
    EXPECT_EQ(image->height, 506);
    // Three bytes per pixel with no row padding, so 555 × 506 × 3 = 842,490 bytes.
    EXPECT_EQ(image->rgb.size(), 555u * 506u * 3u);
}

TEST(JpegDecode, RefusesBytesThatAreNotAJpegImage) {
    const std::vector<std::uint8_t> garbage{0x89, 'P', 'N', 'G', 0, 0, 0, 0};
    EXPECT_FALSE(platform::DecodeJpeg(garbage).has_value());
    EXPECT_FALSE(platform::DecodeJpeg({}).has_value());
    const auto jpeg = AboutPictureJpeg();
    // Only the first 400 bytes, so the picture's data is cut off partway through the stream.
    const std::vector<std::uint8_t> truncated(jpeg.begin(), jpeg.begin() + 400);
    const auto image =
        platform::DecodeJpeg(truncated);  // libjpeg pads a cut stream; it must not crash
    // A cut stream may still decode, so only its width is checked, and only when an image comes
    // back.
    if (image) EXPECT_EQ(image->width, 555);
}

}  // namespace
}  // namespace tessaro
