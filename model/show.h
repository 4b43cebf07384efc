#pragma once
// The whole show: 16 page images in one block, allocated once for the program's life.
// Load and save copy page images; everything else reads and writes records in place.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "model/records.h"

namespace tessaro {

inline constexpr std::size_t kPageImageSize = sizeof(TPageRec);
inline constexpr std::size_t kShowImageSize = kPageCount * kPageImageSize;  // 1,466,944
static_assert(kShowImageSize == 1466944);

class Show {
  public:
    Show();
    Show(const Show&) = delete;
    Show& operator=(const Show&) = delete;

    // Zeroes every byte, then sets both thresholds of every fader record to 1.
    void reset();

    // Numbers are 1-based: page 1..16, control 1..128.
    TPageRec& page(int p) { return pages_[p - 1]; }
    const TPageRec& page(int p) const { return pages_[p - 1]; }
    TButtonRec& button(int p, int b) { return pages_[p - 1].buttons[b - 1]; }
    const TButtonRec& button(int p, int b) const { return pages_[p - 1].buttons[b - 1]; }
    TFaderRec& fader(int p, int f) { return pages_[p - 1].faders[f - 1]; }
    const TFaderRec& fader(int p, int f) const { return pages_[p - 1].faders[f - 1]; }

    // The 16 contiguous page images, as stored in a show file.
    std::span<std::uint8_t, kShowImageSize> bytes();
    std::span<const std::uint8_t, kShowImageSize> bytes() const;

  private:
    std::unique_ptr<TPageRec[]> pages_;
};

}  // namespace tessaro
