/*
 * Checks the text conversions with byte strings written as escapes, so the expected bytes do not
 * depend on the source file's encoding.
 */
#include "framework/utf_text.h"

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

TEST(UtfText, SanitizeKeepsGoodTextAndReplacesEachBadPart) {
    struct Case {
        std::string in, out;
    };
    // U+FFFD in UTF-8. A sequence cut short yields one of these for all its bytes, while a
    // surrogate, overlong or out-of-range form yields one per byte.
    const std::string r = "\xEF\xBF\xBD";
    const Case cases[] = {
        {"plain", "plain"},
        {"\xC3\xA9\xE6\xB0\xB4\xF0\x9F\x8C\x8A", "\xC3\xA9\xE6\xB0\xB4\xF0\x9F\x8C\x8A"},
        {r, r},  // a real U+FFFD stays one
        {"a\xFF"
         "b",
         "a" + r + "b"},                      // a byte that starts nothing
        {"\xE6\xB0", r},                      // cut short at the end
        {"\xE6\xB0z", r + "z"},               // cut short before text
        {"\xED\xA0\x80", r + r + r},          // an encoded surrogate
        {"\xC0\xAF", r + r},                  // an overlong form
        {"\xF4\x90\x80\x80", r + r + r + r},  // beyond U+10FFFF
        {"\0x"s, "\0x"s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(game::SanitizeUtf8(c.in), c.out);
}

TEST(UtfText, SixteenBitRoundTripAndUnpairedSurrogates) {
    const std::string text = "a\xC3\xA9\xF0\x9F\x8C\x8A";
    EXPECT_EQ(game::Utf8ToUtf16(text), u"a\u00e9\U0001F30A");
    EXPECT_EQ(game::Utf16ToUtf8(game::Utf8ToUtf16(text)), text);
    EXPECT_EQ(game::Utf16ToUtf8(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
}

TEST(UtfText, WideBytesInEitherOrder) {
    EXPECT_EQ(game::Utf16BytesToUtf8("a\0"s, game::ByteOrder::Little), "a");
    // The first pair, 00 61, is an a; the odd byte left over becomes one U+FFFD.
    EXPECT_EQ(game::Utf16BytesToUtf8("\0a\0"s, game::ByteOrder::Big), "a\xEF\xBF\xBD");
    EXPECT_EQ(game::Utf32BytesToUtf8("\0\0\0a"s, game::ByteOrder::Big), "a");
    // Little-endian 00 00 11 00 is 0x110000, one past the last code point.
    EXPECT_EQ(game::Utf32BytesToUtf8("\0\0\x11\0"s, game::ByteOrder::Little), "\xEF\xBF\xBD");
}

}  // namespace
