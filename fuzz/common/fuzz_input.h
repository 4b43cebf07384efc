#pragma once
// Takes typed values off the front of a fuzzer's input; past the end everything reads as 0
// and every span as empty, so a target never needs its own bounds checks.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

namespace tessaro::fuzz {

class FuzzInput {
  public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : bytes_(data, size) {}

    bool empty() const { return bytes_.empty(); }
    std::size_t remaining() const { return bytes_.size(); }

    std::uint8_t U8() {
        if (bytes_.empty()) return 0;
        const std::uint8_t v = bytes_[0];
        bytes_ = bytes_.subspan(1);
        return v;
    }
    std::uint16_t U16() { return static_cast<std::uint16_t>(U8() | U8() << 8); }
    std::uint32_t U32() { return static_cast<std::uint32_t>(U16()) | std::uint32_t{U16()} << 16; }

    // Up to n bytes, fewer when the input runs out.
    std::span<const std::uint8_t> Take(std::size_t n) {
        const auto part = bytes_.first(std::min(n, bytes_.size()));
        bytes_ = bytes_.subspan(part.size());
        return part;
    }
    std::span<const std::uint8_t> Rest() { return Take(bytes_.size()); }

  private:
    std::span<const std::uint8_t> bytes_;
};

// A broken invariant is a finding: abort so libFuzzer keeps the input.
#define FUZZ_CHECK(cond)                                                                        \
    do {                                                                                        \
        if (!(cond)) {                                                                          \
            std::fprintf(stderr, "FUZZ_CHECK failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
            std::abort();                                                                       \
        }                                                                                       \
    } while (0)

}  // namespace tessaro::fuzz
