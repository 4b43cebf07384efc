#pragma once
// Paths and other texts that the operator's system hands over are UTF-8.

#include <cstddef>
#include <string>

namespace tessaro {

// The number of characters (code points) of UTF-8 text. A continuation byte without its
// lead byte belongs to the character before it (at the very start, it is one).
std::size_t Utf8Length(const std::string& text);

// The first `count` characters of UTF-8 text: a cut never splits a character.
std::string Utf8Prefix(const std::string& text, std::size_t count);

}  // namespace tessaro
