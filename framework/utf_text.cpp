/*
 * Converts text between UTF-8, UTF-16 and UTF-32 and repairs damaged UTF-8. The engine's helpers
 * read and write single code points; the code here adds surrogate pairs, byte order and leftover
 * bytes at the end, which become one replacement character. UTF-16 bytes are first joined into
 * units and then take the same path as a UTF-16 string.
 */
#include "framework/utf_text.h"

#include "engine/utf8.h"

namespace game {
namespace {

constexpr char32_t kReplacement = engine::kReplacementChar;

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    size_t pos = 0;
    while (pos < utf8.size()) {
        const char32_t c = engine::next_utf8(utf8, pos);
        if (c < 0x10000) {
            out += static_cast<char16_t>(c);
        } else {
            // U+1F600 minus 0x10000 is 0xF600: the upper ten bits, 0x3D, give 0xD83D and the lower
            // ten, 0x200, give 0xDE00.
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        const char16_t u = utf16[i];
        // A pair needs a high unit directly followed by a low one, and the length test keeps the
        // look-ahead inside the text. A surrogate without its partner goes to append_utf8 alone.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            engine::append_utf8(out,
                                0x10000 + ((char32_t(u) - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
            ++i;
        } else {
            engine::append_utf8(out, u);
        }
    }
    return out;
}

std::string SanitizeUtf8(std::string_view utf8) {
    // Good runs are copied whole; only the bad parts are rewritten.
    std::string out;
    // Start of the bytes not yet copied to `out`.
    size_t run = 0;
    size_t pos = 0;
    while (pos < utf8.size()) {
        if (static_cast<unsigned char>(utf8[pos]) < 0x80) {
            ++pos;
            continue;
        }
        const size_t start = pos;
        const char32_t c = engine::next_utf8(utf8, pos);
        // The decoder's replacement character may also be a genuine U+FFFD in the text; comparing
        // the source bytes leaves that one untouched.
        if (c == kReplacement && utf8.substr(start, pos - start) != "\xEF\xBF\xBD") {
            if (out.empty())
                out.reserve(utf8.size() + 16);
            out.append(utf8.substr(run, start - run));
            engine::append_utf8(out, kReplacement);
            run = pos;
        }
    }
    // Each replacement moves `run` past 0, so 0 means nothing was bad and the input is returned
    // unchanged.
    if (run == 0)
        return std::string(utf8);
    out.append(utf8.substr(run));
    return out;
}

std::string Utf16BytesToUtf8(std::string_view bytes, ByteOrder order) {
    std::u16string units;
    units.reserve(bytes.size() / 2);
    // Stops before an odd last byte, which is reported after the loop. A byte order mark is not
    // removed.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        units += static_cast<char16_t>(order == ByteOrder::Little ? a | (b << 8) : (a << 8) | b);
    }
    std::string out = Utf16ToUtf8(units);
    if (bytes.size() % 2 != 0)
        engine::append_utf8(out, kReplacement);
    return out;
}

std::string Utf32BytesToUtf8(std::string_view bytes, ByteOrder order) {
    std::string out;
    out.reserve(bytes.size() / 2);
    for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
        char32_t c = 0;
        for (int k = 0; k < 4; ++k) {
            // Picks the most significant byte first in both orders: little-endian 00 F6 01 00 is
            // read from the back and gives 0x1F600.
            const auto b =
                static_cast<unsigned char>(bytes[i + (order == ByteOrder::Big ? k : 3 - k)]);
            c = (c << 8) | b;
        }
        engine::append_utf8(out, c);
    }
    if (bytes.size() % 4 != 0)
        engine::append_utf8(out, kReplacement);
    return out;
}

}  // namespace game
