/*
 * Checks hex conversion, AES-CBC with padding, MD5 and HMAC-SHA384 against published vectors and
 * against properties that hold for any input. Expected values are written as hex text, and the hex
 * helper turns them into bytes before they reach the engine. Most engine calls here return an
 * optional, so tests assert that a value is present before dereferencing it, or compare the
 * optional directly, where an empty one differs from any bytes. Generated data covers the lengths
 * around block and read-chunk limits that the published vectors do not reach.
 */
#include "engine/crypto.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using engine::Bytes;

// A malformed literal is reported as a non-fatal failure and becomes empty bytes, because gtest's
// ASSERT macros cannot be used in a function that returns a value.
Bytes hex(std::string_view text) {
    auto bytes = engine::from_hex(text);
    EXPECT_TRUE(bytes.has_value()) << text;
    return bytes.value_or(Bytes{});
}

Bytes repeat(std::uint8_t value, std::size_t count) {
    // The parentheses select the count-and-value constructor; braces would be read as a list of
    // elements.
    return Bytes(count, value);
}

// Bytes that differ at every offset of a chunk, so a lost or repeated chunk shows.
Bytes pattern(std::size_t size) {
    Bytes out(size);
    // i * 131 alone repeats every 256 bytes, so chunks of 65536 would look alike. The i / 251 term
    // shifts the sequence: byte 0 is 0, but byte 65536 is 261 cut to 8 bits, which is 5.
    for (std::size_t i = 0; i < size; ++i)
        out[i] = static_cast<std::uint8_t>(i * 131 + i / 251);
    return out;
}

TEST(Bytes, HexIsLowercaseAndReadsEitherCase) {
    EXPECT_EQ(engine::to_hex(Bytes{0x00, 0x0f, 0x7f, 0xab, 0xff}), "000f7fabff");
    EXPECT_EQ(engine::from_hex("000F7fAbfF"), (Bytes{0x00, 0x0f, 0x7f, 0xab, 0xff}));
    EXPECT_EQ(engine::from_hex(""), Bytes{});
    // The explicit length keeps the embedded zero byte; building the string from the literal alone
    // would stop after "a".
    const std::string with_nul("a\0b", 3);
    EXPECT_EQ(engine::to_string(engine::to_bytes(with_nul)), with_nul);
}

TEST(Bytes, HexRejectsOddLengthAndNonDigits) {
    // "abc", "0" and "00 " have odd length. The others have even length, so only the check on each
    // digit can reject them.
    for (std::string_view bad : {"abc", "0", "zz", "0g", " 0", "0x00", "00 ", "-1"}) {
        EXPECT_FALSE(engine::from_hex(bad).has_value()) << '"' << bad << '"';
    }
}

// NIST SP 800-38A, F.2: the same four plaintext blocks and IV for every key size.
const char* const nist_iv = "000102030405060708090a0b0c0d0e0f";
// 64 bytes, exactly four AES blocks, so any padding the engine adds lands in a fifth block.
const char* const nist_plaintext =
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";

// All fields except the name are hex text. The key's length alone selects the variant: 32, 48 or
// 64 digits give 16, 24 or 32 bytes.
struct CbcVector {
    const char* name;
    const char* key;
    const char* ciphertext;
};

const CbcVector nist_cbc[] = {
    {"AES-128", "2b7e151628aed2a6abf7158809cf4f3c",
     "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
     "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
    {"AES-192", "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
     "4f021db243bc633d7178183a9fa071e8b4d9ada9ad7dedf4e5e738763f69145a"
     "571b242012fb7ae07fa9baac3df102e008b0e27988598881d920a9e64f5615cd"},
    {"AES-256", "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
     "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
     "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"},
};

TEST(AesCbc, EncryptMatchesNistBlocksThenAddsAFullPaddingBlock) {
    for (const auto& v : nist_cbc) {
        SCOPED_TRACE(v.name);
        const auto out = engine::aes_cbc_encrypt(hex(v.key), hex(nist_iv), hex(nist_plaintext));
        ASSERT_TRUE(out.has_value());
        // Whole-block input still gets a padding block of sixteen 0x10 bytes.
        ASSERT_EQ(out->size(), 80u);
        // Only the first 64 bytes are compared, because the published ciphertext ends before the
        // padding block.
        EXPECT_EQ(engine::to_hex(Bytes(out->begin(), out->begin() + 64)), v.ciphertext);
    }
}

TEST(AesCbc, DecryptMatchesNistBlocks) {
    for (const auto& v : nist_cbc) {
        SCOPED_TRACE(v.name);
        Bytes ciphertext = hex(v.ciphertext);
        // The vectors carry no padding. Encrypting nothing with the last cipher block
        // as IV gives exactly the padding block CBC would have appended.
        const Bytes last_block(ciphertext.end() - 16, ciphertext.end());
        const auto padding_block = engine::aes_cbc_encrypt(hex(v.key), last_block, Bytes{});
        ASSERT_TRUE(padding_block.has_value());
        ASSERT_EQ(padding_block->size(), 16u);
        ciphertext.insert(ciphertext.end(), padding_block->begin(), padding_block->end());

        // The input is now 80 bytes. Decryption checks and strips the sixteen padding bytes, which
        // leaves the 64 bytes of plaintext.
        const auto out = engine::aes_cbc_decrypt(hex(v.key), hex(nist_iv), ciphertext);
        ASSERT_TRUE(out.has_value());
        EXPECT_EQ(engine::to_hex(*out), nist_plaintext);
    }
}

TEST(AesCbc, RoundTripsEveryLengthAroundTheBlockSize) {
    for (const auto& v : nist_cbc) {
        const Bytes key = hex(v.key);
        // 0 to 33 takes in both sides of the 16 and 32 byte limits, as well as empty input.
        for (std::size_t n = 0; n <= 33; ++n) {
            SCOPED_TRACE(std::string(v.name) + " length " + std::to_string(n));
            const Bytes plaintext = pattern(n);
            const auto ciphertext = engine::aes_cbc_encrypt(key, hex(nist_iv), plaintext);
            ASSERT_TRUE(ciphertext.has_value());
            // Padding adds 1 to 16 bytes and is never left out: 15 bytes become 16, 16 become 32,
            // and 33 become 48.
            EXPECT_EQ(ciphertext->size(), (n / 16 + 1) * 16);
            // Comparing the optional itself makes a failed decryption unequal even at length 0,
            // where the right answer is an empty value and not a missing one.
            EXPECT_EQ(engine::aes_cbc_decrypt(key, hex(nist_iv), *ciphertext), plaintext);
        }
    }
}

TEST(AesCbc, RejectsWrongKeyAndIvLengths) {
    const Bytes iv(16, 0);
    const Bytes block(16, 0);
    // The sizes sit one byte either side of 16, 24 and 32, with 0, 1 and 64 as far-off values. IV
    // and data lengths stay valid throughout.
    for (std::size_t key_size : {0u, 1u, 15u, 17u, 23u, 25u, 31u, 33u, 64u}) {
        SCOPED_TRACE("key " + std::to_string(key_size));
        EXPECT_FALSE(engine::aes_cbc_encrypt(Bytes(key_size, 1), iv, block).has_value());
        EXPECT_FALSE(engine::aes_cbc_decrypt(Bytes(key_size, 1), iv, block).has_value());
    }
    // The key is a valid 16 bytes here, so the IV length is the only wrong size.
    for (std::size_t iv_size : {0u, 8u, 15u, 17u, 32u}) {
        SCOPED_TRACE("iv " + std::to_string(iv_size));
        EXPECT_FALSE(engine::aes_cbc_encrypt(Bytes(16, 1), Bytes(iv_size, 0), block).has_value());
        EXPECT_FALSE(engine::aes_cbc_decrypt(Bytes(16, 1), Bytes(iv_size, 0), block).has_value());
    }
}

TEST(AesCbc, DecryptRejectsPartialBlocks) {
    const Bytes key(16, 7);
    const Bytes iv(16, 0);
    // 20 bytes pad to 32, so every size tried below is a true prefix of real ciphertext. Size 0
    // must fail too, since even empty plaintext encrypts to one block.
    const auto good = engine::aes_cbc_encrypt(key, iv, pattern(20));
    ASSERT_TRUE(good.has_value());
    for (std::size_t size : {0u, 1u, 15u, 17u, 31u}) {
        SCOPED_TRACE(size);
        EXPECT_FALSE(engine::aes_cbc_decrypt(key, iv, Bytes(good->begin(), good->begin() + size))
                         .has_value());
    }
}

TEST(AesCbc, DecryptRejectsBadPadding) {
    const Bytes key = hex(nist_cbc[0].key);
    const Bytes iv = hex(nist_iv);
    // Each block is encrypted, then only its own cipher block is decrypted, so the
    // block's tail is read as the padding.
    struct Case {
        const char* block;
        bool valid;
    };
    // The last byte gives the padding length n, which must be 1 to 16, and the last n bytes must
    // all equal n. An ending of 01 02 fails because n is 2 but the byte before it is 1.
    const Case cases[] = {
        {"000102030405060708090a0b0c0d0e01", true},
        {"10101010101010101010101010101010", true},
        {"000102030405060708090a0b0c0d0e00", false},  // zero
        {"000102030405060708090a0b0c0d0e11", false},  // longer than a block
        {"000102030405060708090a0b0c0d0eff", false},
        {"000102030405060708090a0b0c0d0102", false},  // the byte before is not 2
        {"0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f03", false},
        {"00101010101010101010101010101010", false},  // first byte breaks a full block
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.block);
        const Bytes plain = hex(c.block);
        const auto padded = engine::aes_cbc_encrypt(key, iv, plain);
        ASSERT_TRUE(padded.has_value());
        // Encrypting 16 bytes yields 32. Dropping the second block removes the engine's own
        // padding, so decryption has to judge the tail of the test block instead.
        const Bytes first_block(padded->begin(), padded->begin() + 16);
        const auto out = engine::aes_cbc_decrypt(key, iv, first_block);
        // This must be fatal: if a valid case came back empty, the dereference below would be
        // undefined behaviour.
        ASSERT_EQ(out.has_value(), c.valid);
        if (c.valid) {
            // The last byte is the number of bytes stripped: 0x01 leaves 15 bytes, and 0x10 leaves
            // none.
            EXPECT_EQ(*out, Bytes(plain.begin(), plain.end() - plain.back()));
        }
    }
}

TEST(Md5, MatchesTheReferenceSuite) {
    // The 62-character text leaves no room in its 64-byte block for MD5's end marker and 8-byte
    // length, so padding spills into a second block. The 80 digits fill one block and continue
    // into the next.
    const std::pair<const char*, const char*> suite[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"1234567890123456789012345678901234567890123456789012345678901234567890123456"
         "7890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, digest] : suite) {
        SCOPED_TRACE(text);
        const Bytes out = engine::md5(engine::to_bytes(text));
        EXPECT_EQ(out.size(), 16u);
        EXPECT_EQ(engine::to_hex(out), digest);
    }
}

TEST(Md5, FileDigestEqualsDigestOfItsBytes) {
    testing_support::TempDir dir;
    // Around the read chunk: empty, one byte, exactly one and two chunks, past them.
    for (std::size_t size : {0u, 1u, 65535u, 65536u, 65537u, 131072u, 200003u}) {
        SCOPED_TRACE(size);
        const Bytes data = pattern(size);
        const auto path = dir / ("f" + std::to_string(size));
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before md5_file opens it. Binary mode prevents newline translation from
        // altering the pattern.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()),
                   static_cast<std::streamsize>(data.size()));
        // The in-memory digest is the reference, so this shows that reading in pieces neither
        // loses nor repeats data.
        EXPECT_EQ(engine::md5_file(path), engine::md5(data));
    }
}

TEST(Md5, FileThatCannotBeReadGivesNothing) {
    testing_support::TempDir dir;
    EXPECT_FALSE(engine::md5_file(dir / "missing").has_value());
    // A folder opens on Linux, then fails on read: it must not hash as empty.
    std::filesystem::create_directory(dir / "folder");
    EXPECT_FALSE(engine::md5_file(dir / "folder").has_value());
}

TEST(HmacSha384, MatchesRfc4231Cases) {
    // Longer than SHA-384's 128-byte block, so HMAC must hash this key before using it.
    const Bytes key131 = repeat(0xaa, 131);
    struct Case {
        int number;
        Bytes key;
        Bytes message;
        const char* mac;  // shorter than 48 bytes where the case truncates
    };
    const Case cases[] = {
        {1, repeat(0x0b, 20), engine::to_bytes("Hi There"),
         "afd03944d84895626b0825f4ab46907f15f9dadbe4101ec6"
         "82aa034c7cebc59cfaea9ea9076ede7f4af152e8b2fa9cb6"},
        {2, engine::to_bytes("Jefe"), engine::to_bytes("what do ya want for nothing?"),
         "af45d2e376484031617f78d2b58a6b1b9c7ef464f5a01b47"
         "e42ec3736322445e8e2240ca5e69e2c78b3239ecfab21649"},
        {3, repeat(0xaa, 20), repeat(0xdd, 50),
         "88062608d3e6ad8a0aa2ace014c8a86f0aa635d947ac9feb"
         "e83ef4e55966144b2a5ab39dc13814b94e3ab6e101a34f27"},
        {4, hex("0102030405060708090a0b0c0d0e0f10111213141516171819"), repeat(0xcd, 50),
         "3e8a69b7783c25851933ab6290af6ca77a9981480850009c"
         "c5577c6e1f573b4e6801dd23c4a7d679ccf8a386c674cffb"},
        {5, repeat(0x0c, 20), engine::to_bytes("Test With Truncation"),
         "3abf34c3503b2a23a46efc619baef897"},
        {6, key131, engine::to_bytes("Test Using Larger Than Block-Size Key - Hash Key First"),
         "4ece084485813e9088d2c63a041bc5b44f9ef1012a2b588f"
         "3cd11f05033ac4c60c2ef6ab4030fe8296248df163f44952"},
        {7, key131,
         engine::to_bytes("This is a test using a larger than block-size key and a larger "
                          "than block-size data. The key needs to be hashed before being "
                          "used by the HMAC algorithm."),
         "6617178e941f020d351e2f254e8fd32c602420feb0b8fb9a"
         "dccebb82461e99c5a678cc31e799176d3860e6110c46523e"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("case " + std::to_string(c.number));
        const Bytes mac = engine::hmac_sha384(c.key, c.message);
        // The full 48 bytes are required even for the case whose expected value is truncated.
        ASSERT_EQ(mac.size(), 48u);
        const std::string expected = c.mac;
        // Cutting the result to the expected length lets one check serve all rows: 32 hex digits
        // for case 5, 96 for the others.
        EXPECT_EQ(engine::to_hex(mac).substr(0, expected.size()), expected);
    }
}

TEST(HmacSha384, EmptyKeyActsAsAllZeroBlock) {
    // Keys shorter than the 128-byte block are zero-filled, so these must agree;
    // an empty key mistaken for "no key" would not.
    const Bytes message = engine::to_bytes("level 17");
    const Bytes empty_key_mac = engine::hmac_sha384(Bytes{}, message);
    ASSERT_EQ(empty_key_mac.size(), 48u);
    EXPECT_EQ(empty_key_mac, engine::hmac_sha384(Bytes(128, 0), message));
    // The same rule with an empty message: no key and a single zero byte both fill out to the same
    // zero block.
    EXPECT_EQ(engine::hmac_sha384(Bytes{}, Bytes{}), engine::hmac_sha384(Bytes(1, 0), Bytes{}));
    // Guards the equalities above: an implementation that ignored its key would pass them but fail
    // here.
    EXPECT_NE(empty_key_mac, engine::hmac_sha384(Bytes(1, 1), message));
}

}  // namespace
