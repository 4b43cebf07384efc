/*
 * Allocates a zeroed block, points the header at it, and stores its own address for FromHeader.
 */
#include "midi/miditype.h"

namespace tessaro {

TMyMidiHdr::TMyMidiHdr(std::uint32_t size) : data_(size > 0 ? new std::uint8_t[size]() : nullptr) {
    header_.data = data_.get();
    header_.size = size;
    header_.user = reinterpret_cast<std::uintptr_t>(this);
}

}  // namespace tessaro
