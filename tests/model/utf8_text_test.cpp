/*
 * Checks Utf8Prefix, which keeps at most a given number of whole UTF-8 characters, and Utf8Length,
 * which counts characters, not bytes.
 */
#include "model/utf8_text.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

TEST(Utf8Text, PrefixKeepsWholeCharactersOnly) {
    struct Case {
        const char* text;
        std::size_t count;
        const char* prefix;
    };
    // Each row gives the text, how many characters to keep, and the expected bytes. A count past
    // the end keeps the whole text, and a count of 0 keeps nothing.
    const Case cases[] = {
        {"abcdef", 3, "abc"},
        {"ab", 5, "ab"},
        {"", 2, ""},
        {"\xC3\xA9t\xC3\xA9", 1, "\xC3\xA9"},  // é of two bytes
        {"\xC3\xA9t\xC3\xA9", 3, "\xC3\xA9t\xC3\xA9"},
        {"a\xE8\x88\x9E\xE5\x8F\xB0", 2, "a\xE8\x88\x9E"},  // 舞 of three bytes
        {"\xF0\x9F\x8E\xB9x", 1, "\xF0\x9F\x8E\xB9"},       // a four-byte character
        {"\x80\x80z", 1, "\x80\x80"},  // stray continuation bytes join the character before
        {"abc", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Utf8Prefix(c.text, c.count), c.prefix);
    }
}

TEST(Utf8Text, LengthCountsCharactersNotBytes) {
    EXPECT_EQ(Utf8Length(""), 0u);
    EXPECT_EQ(Utf8Length("abc"), 3u);
    EXPECT_EQ(Utf8Length("C:\\B\xC3\xBChne\\\xE8\x88\x9E\xE5\x8F\xB0.tss"), 15u);
    EXPECT_EQ(Utf8Length("\xF0\x9F\x8E\xB9"), 1u);
}

TEST(Utf8Text, A150CharacterPathOfTwoByteCharactersIsCutTo120Characters) {
    std::string path = "C:\\";
    while (Utf8Length(path) < 150) path += "\xC3\xA9";
    const std::string cut = Utf8Prefix(path, 120);
    EXPECT_EQ(Utf8Length(cut), 120u);
    EXPECT_EQ(cut.size(), 3u + 2 * 117);
    EXPECT_EQ(path.compare(0, cut.size(), cut), 0);
}

}  // namespace
}  // namespace tessaro
