#pragma once
// A length-prefixed text of fixed capacity, laid out as in the show and device files:
// one length byte, then `Capacity` character bytes. Bytes past the length are kept as
// they are; a length byte larger than the capacity is never read past the field.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace tessaro {

template <std::size_t Capacity>
struct ShortString {
    static_assert(Capacity <= 255, "a length byte holds at most 255");
    static constexpr std::size_t capacity = Capacity;

    std::uint8_t length;
    char chars[Capacity];

    std::string_view view() const { return {chars, std::min<std::size_t>(length, Capacity)}; }
    std::string str() const { return std::string(view()); }
    bool empty() const { return view().empty(); }
    bool operator==(std::string_view other) const { return view() == other; }

    // Stores at most `limit` (and never more than the capacity) characters; the bytes
    // after the new text keep whatever they held.
    void assign(std::string_view text, std::size_t limit = Capacity) {
        const std::size_t n = std::min({text.size(), limit, Capacity});
        std::memcpy(chars, text.data(), n);
        length = static_cast<std::uint8_t>(n);
    }
    void clear() { length = 0; }
};

// Editors and every writer of captions and labels store at most this many characters.
inline constexpr std::size_t kEditorTextLimit = 30;

}  // namespace tessaro
