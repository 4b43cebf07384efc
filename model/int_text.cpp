/*
 * Parses decimal text by hand, accepting only a sign and digits, and turns a failure into
 * ConversionError.
 */
#include "model/int_text.h"

#include <charconv>
#include <string>

#include "model/errors.h"

namespace tessaro {

std::optional<std::int32_t> ParseInt(std::string_view text) {
    std::string_view digits = text;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Stopping past 2^31 keeps the 64-bit total bounded on long inputs; 2147483648 is still
        // allowed here until the sign is applied.
        if (value > 2147483648LL) return std::nullopt;
    }
    if (negative) value = -value;
    // So 2147483648 passes only when it is negative, giving INT32_MIN.
    if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::int32_t StrToInt(std::string_view text) {
    if (auto value = ParseInt(text)) return *value;
    throw ConversionError(std::string(text));
}

}  // namespace tessaro
