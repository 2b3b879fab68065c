#include "engine/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::Bytes;

TEST(Base64, MatchesRfc4648Vectors) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        SCOPED_TRACE(plain);
        EXPECT_EQ(engine::base64_encode(engine::to_bytes(plain)), encoded);
        EXPECT_EQ(engine::base64_decode(encoded), engine::to_bytes(plain));
    }
}

TEST(Base64, UsesTheStandardAlphabetForTheTopValues) {
    // 0xfb 0xff 0xbf are the sextets 62 63 62 63; the URL-safe alphabet would give "-_-_".
    EXPECT_EQ(engine::base64_encode(Bytes{0xfb, 0xff, 0xbf}), "+/+/");
    EXPECT_EQ(engine::base64_decode("+/+/"), (Bytes{0xfb, 0xff, 0xbf}));
}

TEST(Base64, RoundTripsEveryByteValueAndLength) {
    Bytes all(256);
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<std::uint8_t>(255 - i);
    for (std::size_t n = 0; n <= 33; ++n) {
        SCOPED_TRACE(n);
        const auto from = all.begin() + static_cast<std::ptrdiff_t>(n * 6);
        const Bytes data(from, from + static_cast<std::ptrdiff_t>(n));
        const std::string text = engine::base64_encode(data);
        EXPECT_EQ(text.size(), (n + 2) / 3 * 4);
        EXPECT_EQ(engine::base64_decode(text), data);
    }
    EXPECT_EQ(engine::base64_decode(engine::base64_encode(all)), all);
}

TEST(Base64, RejectsAnythingAStrictDecoderRejects) {
    const std::string_view bad[] = {
        "Zg",        // padding left off
        "Zg=",       // short a padding character
        "Zg===",     // one too many
        "Z===",      // a group of a single character
        "====",      // nothing but padding
        "Zg==Zg==",  // padding before the end
        "Zm=v",      // data after padding
        "=Zm9",      // padding first
        "Zh==",      // leftover bits not zero (canonical is "Zg==")
        "Zm9=",      // same for one padding character (canonical is "Zm8=")
        "Zm9v\n",    // whitespace of any kind
        "Zm9v\r\n", " Zm9v", "Zm9v Yg==",
        "Zm9\tv",
        "Zm-v",  // URL-safe alphabet
        "Zm_v",     "Zm9*",
        "Zm9\xff",  // not ASCII
        "Z",        "Zm9vY", std::string_view("Zm9\0", 4),
    };
    for (std::string_view text : bad) {
        EXPECT_FALSE(engine::base64_decode(text).has_value()) << '"' << text << '"';
    }
}

}  // namespace
