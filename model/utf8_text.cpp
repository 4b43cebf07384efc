/*
 * Counts and cuts UTF-8 text by lead bytes: any byte other than a continuation byte starts a new
 * character.
 */
#include "model/utf8_text.h"

namespace tessaro {
namespace {

bool Continues(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

std::size_t Utf8Length(const std::string& text) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i == 0 || !Continues(text[i])) ++n;
    }
    return n;
}

std::string Utf8Prefix(const std::string& text, std::size_t count) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i == 0 || !Continues(text[i])) {
            // Returns at the lead byte of character count+1, e.g. "aéb" with count 2 gives "aé".
            if (seen == count) return text.substr(0, i);
            ++seen;
        }
    }
    return text;
}

}  // namespace tessaro
