#pragma once
// A short MIDI message packed as the ports carry it: status in the low byte, then data 1 and
// data 2.

#include <cstdint>

namespace tessaro::testing {

inline std::uint32_t Pack(int status, int data1, int data2) {
    return static_cast<std::uint32_t>(status | (data1 << 8) | (data2 << 16));
}

}  // namespace tessaro::testing
