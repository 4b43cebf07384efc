/*
 * Owns the show's single block of 16 page records, allocated once in the constructor and cleared
 * by reset; bytes exposes that same block as raw bytes for loading and saving.
 */
#include "model/show.h"

#include <cstring>

namespace tessaro {

Show::Show() : pages_(std::make_unique<TPageRec[]>(kPageCount)) {
    reset();
}

void Show::reset() {
    // The pages form one contiguous array, so a single memset of kShowImageSize clears all 16.
    std::memset(pages_.get(), 0, kShowImageSize);
    for (int p = 1; p <= kPageCount; ++p) {
        for (int f = 1; f <= kControlCount; ++f) {
            fader(p, f).threshold_up = 1;
            fader(p, f).threshold_down = 1;
        }
    }
}

std::span<std::uint8_t, kShowImageSize> Show::bytes() {
    return std::span<std::uint8_t, kShowImageSize>(reinterpret_cast<std::uint8_t*>(pages_.get()),
                                                   kShowImageSize);
}

std::span<const std::uint8_t, kShowImageSize> Show::bytes() const {
    return std::span<const std::uint8_t, kShowImageSize>(
        reinterpret_cast<const std::uint8_t*>(pages_.get()), kShowImageSize);
}

}  // namespace tessaro
