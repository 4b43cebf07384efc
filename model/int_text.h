#pragma once
// Conversion of operator-typed and record-held numbers, which stay decimal text until an
// operation uses them.

#include <cstdint>
#include <optional>
#include <string_view>

namespace tessaro {

// A signed 32-bit decimal integer: an optional sign, then digits (leading zeros allowed).
std::optional<std::int32_t> ParseInt(std::string_view text);

// As ParseInt; a text that is not such an integer raises
// ConversionError "'<text>' is not a valid integer value".
std::int32_t StrToInt(std::string_view text);

}  // namespace tessaro
