/*
 * Checks how encrypted texts are turned back into plain ones. DecryptText gets a masked key and IV
 * from a resource reader, unmasks them with a mask derived from the package name, decrypts the
 * Base64 text with AES-CBC and decodes the bytes according to their byte order mark. The helpers
 * here do the opposite, masking and enciphering, so each test can build its own input. The reader
 * is shared static state, so whoever installs one has to reset it; the fixture does this in
 * TearDown.
 */
#include "framework/text_encrypt_util.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "engine/base64.h"
#include "engine/crypto.h"
#include "framework/package_identity.h"
#include "support/temp_dir.h"

namespace {

using game::TextCipherError;
using game::TextEncryptUtil;
using namespace std::string_literals;

// Does not copy: the bytes must outlive the view. Encipher uses its views within one expression,
// while its arguments are still alive.
engine::ByteView View(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// What the content build writes: the text's bytes XOR the repeating mask, in Base64.
std::string Mask(std::string_view text, std::string_view mask) {
    engine::Bytes out(text.begin(), text.end());
    // XOR undoes itself, so Unmask can apply the same step. For example 'x' (0x78) with 'a' (0x61)
    // gives 0x19, and 0x19 with 'a' gives 'x' again. A non-empty text needs a non-empty mask, or
    // the modulo divides by zero.
    for (size_t i = 0; i < out.size(); ++i)
        out[i] ^= static_cast<std::uint8_t>(mask[i % mask.size()]);
    return engine::base64_encode(out);
}

std::string Encipher(std::string_view plain, std::string_view key, std::string_view iv) {
    // The result is dereferenced unchecked, so callers must pass sizes AES accepts: a key of 16,
    // 24 or 32 bytes and an IV of 16. Tests of bad sizes put the bad value in the resources and
    // encipher with good ones.
    return engine::base64_encode(*engine::aes_cbc_encrypt(View(key), View(iv), View(plain)));
}

const std::string kKey = "Q7wLm2Rt9XvBz4Np";  // 16 bytes: AES-128
// 16 bytes, the AES block size, whatever the length of the key.
const std::string kIv = "h3JdK8sV1cYq6TfW";

class TextCipherTest : public ::testing::Test {
protected:
    void SetUp() override { UseKeys(kKey, kIv); }
    void TearDown() override { TextEncryptUtil::ResetResourceReader(); }

    // Replaces both resources and installs the reader again, so a test may call it several times
    // to change keys.
    void UseKeys(const std::string& key, const std::string& iv) {
        resources_ = {{"Encrypt/Key", Mask(key, TextEncryptUtil::GetMaskText())},
                      {"Encrypt/IV", Mask(iv, TextEncryptUtil::GetMaskText())}};
        // The reader captures this and looks in resources_ at each call. Tests can therefore edit
        // the map afterwards, and the reader must be reset before the fixture is gone.
        TextEncryptUtil::SetResourceReader(
            [this](std::string_view path) -> std::optional<std::string> {
                auto it = resources_.find(std::string(path));
                if (it == resources_.end())
                    return std::nullopt;
                return it->second;
            });
    }

    std::map<std::string, std::string> resources_;
};

TEST(TextEncryptUtilText, ReverseWorksOnSixteenBitUnits) {
    EXPECT_EQ(TextEncryptUtil::Reverse("abc"), "cba");
    EXPECT_EQ(TextEncryptUtil::Reverse(""), "");
    // The two bytes of the accented letter form one 16-bit unit, so they keep their order;
    // reversing bytes would break the character.
    EXPECT_EQ(TextEncryptUtil::Reverse("h\xC3\xA9llo"), "oll\xC3\xA9h");
    // A pair reversed is two lone surrogates, each written as U+FFFD.
    EXPECT_EQ(TextEncryptUtil::Reverse("\xF0\x9F\x98\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(TextEncryptUtilText, MaskIsThePackageNameWithoutDotsBackwards) {
    const std::string mask = TextEncryptUtil::GetMaskText();
    std::string expected(game::kPackageName);
    // std::erase returns how many dots it removed. The check that there was at least one keeps the
    // test from passing on a name with nothing to strip.
    const auto dots = std::erase(expected, '.');
    std::reverse(expected.begin(), expected.end());
    EXPECT_GT(dots, 0u);
    EXPECT_EQ(mask, expected);
    EXPECT_EQ(mask.size(), game::kPackageName.size() - dots);
}

TEST(TextEncryptUtilText, UnmaskUndoesMaskingWhateverTheLengths) {
    const std::string mask = "abcde";
    // Texts shorter than, equal to and longer than the five-byte mask. "abc" equals the start of
    // the mask, so it masks to three zero bytes, which must survive the trip.
    for (const std::string& text : {""s, "x"s, "abc"s, "12345"s, "a longer text than the mask"s,
                                    "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"s}) {
        EXPECT_EQ(TextEncryptUtil::Unmask(Mask(text, mask), mask), text) << text;
    }
    // Without a second argument the mask is the one from GetMaskText().
    EXPECT_EQ(TextEncryptUtil::Unmask(Mask("key", TextEncryptUtil::GetMaskText())), "key");
}

TEST(TextEncryptUtilText, UnmaskRefusesBadInput) {
    EXPECT_THROW(TextEncryptUtil::Unmask("not base64!", "abc"), TextCipherError);
    EXPECT_THROW(TextEncryptUtil::Unmask(Mask("data", "k"), ""), TextCipherError);
    EXPECT_EQ(TextEncryptUtil::Unmask("", ""), "");
}

TEST_F(TextCipherTest, PlainTextsComeBackUnchanged) {
    const std::string level = R"({"bottles":[[1,2,3,4],[4,3,2,1],[],[]],"seed":12345})";
    // Includes a text of exactly one block, to which the padding adds a whole second block, and
    // characters of two, three and four bytes in UTF-8.
    for (const std::string& plain :
         {""s, "x"s, "0123456789abcdef"s, level,
          "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE6\xB0\xB4 \xF0\x9F\x8C\x8A"s}) {
        EXPECT_EQ(TextEncryptUtil::DecryptText(Encipher(plain, kKey, kIv)), plain) << plain;
    }
}

TEST_F(TextCipherTest, EveryKeyLengthOfAesWorks) {
    // 16, 24 and 32 bytes. The keys are swapped within one test, so a key remembered from the
    // round before would make the next one fail.
    for (const std::string& key :
         {"0123456789abcdef"s, "0123456789abcdefghijklmn"s, "0123456789abcdefghijklmnopqrstuv"s}) {
        UseKeys(key, kIv);
        EXPECT_EQ(TextEncryptUtil::DecryptText(Encipher("level", key, kIv)), "level") << key.size();
    }
}

TEST_F(TextCipherTest, ByteOrderMarksChooseTheEncodingAndAreDropped) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    // The s suffix keeps the zero bytes, which would otherwise end the string. Literals are split
    // after a mark because a following 'a' would be read as part of the hex escape. FF FE 00 00
    // begins with the two-byte mark FF FE, so the four-byte marks have to be tried first; 00 F6 01
    // 00 after it is U+1F600 in little-endian order.
    const Case cases[] = {
        {"\xEF\xBB\xBF{\"a\":1}", "{\"a\":1}"},
        {"\xFF\xFE"
         "a\0\xE9\0"s,
         "a\xC3\xA9"},
        {"\xFE\xFF"
         "\0a\0\xE9"s,
         "a\xC3\xA9"},
        {"\xFF\xFE\0\0"
         "a\0\0\0"
         "\x00\xF6\x01\x00"s,
         "a\xF0\x9F\x98\x80"},
        {"\0\0\xFE\xFF"
         "\0\0\0a"s,
         "a"},
        // A mark that is not at the start is text.
        {"a\xEF\xBB\xBF", "a\xEF\xBB\xBF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextEncryptUtil::DecryptText(Encipher(c.bytes, kKey, kIv)), c.text);
}

TEST_F(TextCipherTest, BadCipherTextsFailCleanly) {
    const std::string good = Encipher("0123456789abcdef", kKey, kIv);  // two blocks
    engine::Bytes tampered = *engine::base64_decode(good);
    // In CBC, a bit flipped in one cipher block flips the same bit in the next plain block. Byte
    // 15 ends the first block, so it changes the end of the second, which is all padding of value
    // 0x10; 0x11 is more than a block can hold.
    tampered[15] ^= 0x01;  // the last padding byte becomes 0x11
    const std::string cases[] = {
        "",                                        // no block at all
        good.substr(0, good.size() - 1),           // cut Base64
        "!" + good.substr(1),                      // outside the alphabet
        good + "\n",                               // whitespace
        engine::base64_encode(engine::Bytes(15)),  // a partial block
        engine::base64_encode(engine::Bytes(17)),
        engine::base64_encode(tampered),  // padding that does not check
    };
    for (const auto& text : cases)
        EXPECT_THROW(TextEncryptUtil::DecryptText(text), TextCipherError) << text;
}

TEST_F(TextCipherTest, AWrongKeyFailsOnThePadding) {
    // The key is 16 bytes long and so well formed; what gives it away is the garbled padding.
    // Another wrong key could by chance leave padding that looks valid, so check the outcome again
    // when changing these constants.
    const std::string text = Encipher("{\"level\":1}", "another key 16 b", kIv);
    EXPECT_THROW(TextEncryptUtil::DecryptText(text), TextCipherError);
}

TEST_F(TextCipherTest, BadKeyResourcesFailCleanly) {
    const std::string text = Encipher("level", kKey, kIv);
    struct Case {
        std::string key, iv;
    };
    // One byte below and above the valid sizes, for the key and for the IV.
    const Case lengths[] = {{"0123456789abcde", kIv},
                            {"0123456789abcdef0", kIv},
                            {"", kIv},
                            {kKey, "0123456789abcde"},
                            {kKey, "0123456789abcdefg"}};
    for (const auto& c : lengths) {
        UseKeys(c.key, c.iv);
        EXPECT_THROW(TextEncryptUtil::DecryptText(text), TextCipherError) << c.key << "/" << c.iv;
    }
    UseKeys(kKey, kIv);
    // Stored without masking, so this fails at the Base64 step, before any length is checked.
    resources_["Encrypt/Key"] = "%%%%";
    EXPECT_THROW(TextEncryptUtil::DecryptText(text), TextCipherError);
    // Now the reader answers nullopt, which must raise the same error type as a malformed value.
    resources_.erase("Encrypt/Key");
    EXPECT_THROW(TextEncryptUtil::DecryptText(text), TextCipherError);
    TextEncryptUtil::ResetResourceReader();
    EXPECT_THROW(TextEncryptUtil::DecryptText(text), TextCipherError);
}

TEST_F(TextCipherTest, ErrorsNeverCarryKeyMaterial) {
    // 15 bytes, so the failure comes after the key has been unmasked, when the message could have
    // quoted it. Both the plain and the masked form are looked for.
    UseKeys("0123456789abcde", kIv);
    try {
        TextEncryptUtil::DecryptText(Encipher("x", kKey, kIv));
        FAIL();
    } catch (const TextCipherError& error) {
        const std::string what = error.what();
        EXPECT_EQ(what.find("0123456789"), std::string::npos) << what;
        EXPECT_EQ(what.find(resources_["Encrypt/Key"]), std::string::npos) << what;
    }
}

TEST(PackageResources, ReadsTheMaskedKeysFromFilesBelowTheRoot) {
    testing_support::TempDir dir;
    std::filesystem::create_directories(dir / "Encrypt");
    const std::string mask = TextEncryptUtil::GetMaskText();
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is read. The newline must be tolerated here, although DecryptText refuses one in a cipher
    // text.
    std::ofstream(dir / "Encrypt/Key.txt") << Mask(kKey, mask) << "\n";  // editor's newline
    std::ofstream(dir / "Encrypt/IV.txt") << Mask(kIv, mask);
    TextEncryptUtil::SetResourceReader(game::PackageResourceReader(dir.path()));
    EXPECT_EQ(TextEncryptUtil::DecryptText(Encipher("level 7", kKey, kIv)), "level 7");

    // This file really exists, so the refusal of "../outside" comes from the path and not from a
    // failed open. "Encrypt/../Encrypt/Key" is refused too, even though it leads back to a file
    // below the root.
    std::ofstream(dir.path().parent_path() / "outside.txt") << "x";
    const auto reader = game::PackageResourceReader(dir.path());
    EXPECT_FALSE(reader("../outside"));
    EXPECT_FALSE(reader("/etc/hostname"));
    EXPECT_FALSE(reader("Encrypt/../Encrypt/Key"));
    EXPECT_TRUE(reader("Encrypt/IV"));
    std::filesystem::remove(dir.path().parent_path() / "outside.txt");
    // A plain TEST has no TearDown, so without this the reader for the temporary directory would
    // stay installed for later tests.
    TextEncryptUtil::ResetResourceReader();
}

}  // namespace
