/*
 * Turns bytes into base64 text and back, three bytes to four characters at a time. Both directions
 * gather a group into one 24-bit number, first byte in the top bits, and cut it up again. The
 * decoder's reverse table is built from the encoder's alphabet at compile time, so the two cannot
 * disagree.
 */
#include "engine/base64.h"

#include <array>

namespace engine {
namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> make_values() {
    std::array<std::int8_t, 256> values{};
    // -1 marks characters outside the alphabet; 0 would not do, as it is the value of 'A'.
    values.fill(-1);
    for (int i = 0; i < 64; ++i)
        values[static_cast<unsigned char>(alphabet[i])] = i;
    return values;
}

constexpr auto values = make_values();

int value_of(char c) {
    // Without the cast, a byte from 0x80 up would be a negative index where char is signed.
    return values[static_cast<unsigned char>(c)];
}

}  // namespace

std::string base64_encode(ByteView data) {
    std::string out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((data.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= data.size(); i += 3) {
        const std::uint32_t n = data[i] << 16 | data[i + 1] << 8 | data[i + 2];
        out += alphabet[n >> 18 & 63];
        out += alphabet[n >> 12 & 63];
        out += alphabet[n >> 6 & 63];
        out += alphabet[n & 63];
    }
    const std::size_t rest = data.size() - i;
    if (rest > 0) {
        // Missing bytes count as zero bits: the single byte 0x4D gives n = 0x4D0000, sextets 19
        // and 16, so "TQ==".
        const std::uint32_t n = data[i] << 16 | (rest == 2 ? data[i + 1] << 8 : 0);
        out += alphabet[n >> 18 & 63];
        out += alphabet[n >> 12 & 63];
        out += rest == 2 ? alphabet[n >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<Bytes> base64_decode(std::string_view text) {
    if (text.size() % 4 != 0)
        return std::nullopt;
    Bytes out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int v[4];
        int padding = 0;
        for (int j = 0; j < 4; ++j) {
            const char c = text[i + j];
            // Padding only closes the final group, and fills its last one or two places.
            if (c == '=' && last && j >= 2) {
                v[j] = 0;
                ++padding;
                continue;
            }
            // Once padding has begun, only more padding may follow: "TQ=A" fails here.
            if (padding > 0)
                return std::nullopt;
            v[j] = value_of(c);
            if (v[j] < 0)
                return std::nullopt;
        }
        // Two paddings leave one byte, so the low four bits of v[1] belong to nothing. "TR=="
        // would give the same byte as "TQ==" and is refused.
        if (padding == 2 && (v[1] & 0x0f) != 0)
            return std::nullopt;
        if (padding == 1 && (v[2] & 0x03) != 0)
            return std::nullopt;
        const std::uint32_t n = v[0] << 18 | v[1] << 12 | v[2] << 6 | v[3];
        out.push_back(static_cast<std::uint8_t>(n >> 16));
        if (padding < 2)
            out.push_back(static_cast<std::uint8_t>(n >> 8));
        if (padding < 1)
            out.push_back(static_cast<std::uint8_t>(n));
    }
    return out;
}

}  // namespace engine
