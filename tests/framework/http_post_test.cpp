/*
 * Checks how a post body is encrypted, as XOR with a repeating key followed by Base64, and how
 * signing adds its members to a JSON object. The signing tests share a fixture that sets a fixed
 * configuration and installs a fake clock, which makes the time stamp and the digest exact values.
 * The last two tests cover signing from several threads and signing from a log listener while
 * another signature is being made.
 */
#include "framework/http_post.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <set>
#include <stdexcept>
#include <thread>

#include "engine/base64.h"
#include "engine/log.h"
#include "framework/date_time_tool.h"
#include "framework/game_config.h"
#include "framework/package_identity.h"
#include "support/server_services.h"

namespace {

using game::PostParamEncryption;
using game::RemoteAssetsListSignatureUtil;
using namespace std::chrono;

// Reverses Encrypt step by step: Base64 is undone first, then byte i is XORed with key[i %
// key.size()]. The key must not be empty, because its length is the divisor.
std::string Decipher(const std::string& base64, std::string_view key) {
    engine::Bytes bytes = *engine::base64_decode(base64);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] ^= static_cast<std::uint8_t>(key[i % key.size()]);
    return engine::to_string(bytes);
}

TEST(PostParamEncryption, EmptyTextStaysEmpty) {
    EXPECT_EQ(PostParamEncryption::Encrypt("", "key"), "");
    // An empty text is answered before the key is looked at: with a non-empty text the same empty
    // key throws, as RefusesAnEmptyKey shows.
    EXPECT_EQ(PostParamEncryption::Encrypt("", ""), "");
}

TEST(PostParamEncryption, OneByteIsFourCharactersWithTwoOfPadding) {
    // Base64 splits 00101010 into 001010 (10, 'K') and 10 filled up with four zero bits (32, 'g');
    // two '=' complete the group of four.
    EXPECT_EQ(PostParamEncryption::Encrypt("a", "K"), "Kg==");  // 'a' ^ 'K' = 0x2a
}

TEST(PostParamEncryption, XorWithTheRepeatingKeyUndoesItself) {
    for (const std::string key : {"K", "TestPostKeyLettersXy"}) {
        // The second key has 20 letters, so 19, 20 and 21 end just before, at and just after the
        // point where the key starts over. 4096 and 4097 do the same around a power of two.
        for (size_t length : {1u, 19u, 20u, 21u, 4096u, 4097u, 10000u}) {
            std::string text(length, '\0');
            // Gives the codes 33 to 122, all printable. The period of 90 is no multiple of the
            // 20-letter key, so the same letter meets different key bytes.
            for (size_t i = 0; i < length; ++i)
                text[i] = static_cast<char>('!' + i % 90);
            const std::string sent = PostParamEncryption::Encrypt(text, key);
            EXPECT_NE(sent, text);
            EXPECT_EQ(Decipher(sent, key), text) << length;
        }
    }
}

TEST(PostParamEncryption, RefusesAnEmptyKey) {
    EXPECT_THROW(PostParamEncryption::Encrypt("body", ""), std::invalid_argument);
}

TEST(PostParamEncryption, UsesTheConfiguredPostKey) {
    testing_support::ServerServices services;
    game::GameConfig::Set(testing_support::TestServerConfig());
    const std::string key = game::GameConfig::Get().post_key;
    // The call without a key must match the call that is given post_key from the configuration.
    EXPECT_EQ(PostParamEncryption::Encrypt("{\"QT\":1}"),
              PostParamEncryption::Encrypt("{\"QT\":1}", key));
}

class SignParamsTest : public ::testing::Test {
protected:
    // The digest test holds a literal result computed from this app_key and sign_secret, so
    // changing either of them means computing that literal again.
    void SetUp() override {
        game::GameConfigValues config;
        config.app_key = "AppKey34";
        config.sign_secret = "SignSecret46";
        config.post_key = "PostKey";
        game::GameConfig::Set(config);
        clock_.install();
    }

    testing_support::ServerServices services_;
    // 2024-01-01 00:00:00 UTC: 365 days after the game's epoch.
    testing_support::FakeClock clock_{sys_days(year(2024) / 1 / 1)};
};

TEST_F(SignParamsTest, AddsTheFiveMembersInOrder) {
    engine::Json json = {{"QT", "hello"}};
    RemoteAssetsListSignatureUtil::SignParams(json);
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items())
        keys.push_back(key);
    // The member that was there keeps its place and the new ones follow in this order, so the
    // check depends on a JSON type that preserves insertion order.
    EXPECT_EQ(keys, (std::vector<std::string>{"QT", "_dvsp", "_ak", "_st", "_hs", "_pn"}));
    EXPECT_TRUE(json["_dvsp"].is_string());
    // The device parameters travel as JSON text inside a string, not as a nested object, hence the
    // second parse.
    EXPECT_TRUE(engine::parse_json(json["_dvsp"].get<std::string>())->is_object());
    EXPECT_EQ(json["_ak"], "AppKey34");
    EXPECT_TRUE(json["_st"].is_number_integer());
    // Whole seconds since the game's epoch: 365 days * 86400 = 31536000.
    EXPECT_EQ(json["_st"], 31536000);
    EXPECT_EQ(json["_pn"], std::string(game::kPackageName));
}

TEST_F(SignParamsTest, TheDigestIsHmacSha384OfKeyTimeMethodAndPackage) {
    // An empty object is enough, because the signed message consists of the key, the time, the
    // method and the package name joined by dots; the other members of the body take no part in
    // it.
    engine::Json json = engine::Json::object();
    RemoteAssetsListSignatureUtil::SignParams(json);
    // HMAC-SHA384("SignSecret46", "AppKey34.31536000.POST.com.kelpo.colorsort").
    EXPECT_EQ(json["_hs"],
              "171e0c3f93216e331f926b021291bd1a52bdb1d7b40b35c8c4e2d94a87205c882e265c76036a0d49"
              "0cf81bb8b5d0a571");
}

TEST_F(SignParamsTest, SameSecondGivesTheSameStampAndDigest) {
    engine::Json a = engine::Json::object(), b = engine::Json::object();
    RemoteAssetsListSignatureUtil::SignParams(a);
    // 900 ms stay within the same whole second, so stamp and digest repeat. The 100 ms added below
    // complete the second and the stamp becomes 31536001.
    clock_.advance(milliseconds(900));
    RemoteAssetsListSignatureUtil::SignParams(b);
    EXPECT_EQ(a["_st"], b["_st"]);
    EXPECT_EQ(a["_hs"], b["_hs"]);
    clock_.advance(milliseconds(100));
    RemoteAssetsListSignatureUtil::SignParams(b);
    EXPECT_EQ(b["_st"], 31536001);
    EXPECT_NE(a["_hs"], b["_hs"]);
}

TEST_F(SignParamsTest, ReplacesMembersOfTheSameNames) {
    engine::Json json = {{"_hs", "forged"}, {"_st", 1}, {"vn", 3}};
    RemoteAssetsListSignatureUtil::SignParams(json);
    // Three members go in, two of them are replaced and _dvsp, _ak and _pn are new: 3 + 3 = 6.
    EXPECT_EQ(json.size(), 6u);
    // "_hs" was first before the call. Finding "vn" first shows that old members are removed and
    // added again at the end, not overwritten in place.
    EXPECT_EQ(json.begin().key(), "vn");
    EXPECT_EQ(json["_st"], 31536000);
    // SHA-384 yields 48 bytes, written as 96 hexadecimal digits.
    EXPECT_EQ(json["_hs"].get<std::string>().size(), 96u);
}

// An array throws before anything is written to it, while a null value is accepted and becomes an
// object.
TEST_F(SignParamsTest, ANonObjectIsRefusedUnchanged) {
    engine::Json list = engine::Json::array({1, 2});
    EXPECT_THROW(RemoteAssetsListSignatureUtil::SignParams(list), std::invalid_argument);
    EXPECT_EQ(list, engine::Json::array({1, 2}));
    engine::Json null;
    RemoteAssetsListSignatureUtil::SignParams(null);
    EXPECT_TRUE(null.is_object());
}

TEST_F(SignParamsTest, CallsFromSeveralThreadsDoNotMix) {
    std::vector<std::thread> threads;
    // Sized before the threads start, so the vector does not move its elements, and each thread
    // writes only to its own slot. The fake clock stands still meanwhile, so all eight digests
    // have to agree.
    std::vector<engine::Json> results(8, engine::Json::object());
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&results, t] {
            for (int i = 0; i < 50; ++i)
                RemoteAssetsListSignatureUtil::SignParams(results[t]);
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (const auto& json : results)
        EXPECT_EQ(json["_hs"], results[0]["_hs"]);
}

// Without a parameter provider the device parameters log an error while they are read for
// the signature, and the crash note that such an error sends is signed too.
TEST_F(SignParamsTest, ALogListenerThatSignsWhileTheParametersAreReadDoesNotWaitForEver) {
    // Both counters are held by shared pointers that the listener copies, so they stay valid even
    // if the detached thread is still running when the test has given up. depth stops the listener
    // from entering itself when the nested call logs again.
    auto depth = std::make_shared<int>(0);
    auto heard = std::make_shared<int>(0);
    const engine::LogSubscription id =
        engine::subscribe_log([depth, heard](const engine::LogEntry&) {
            if (*depth > 0)
                return;
            ++*heard;
            ++*depth;
            engine::Json note = engine::Json::object();
            // Refused while the outer signature runs, as the crash note's own guard expects.
            EXPECT_THROW(RemoteAssetsListSignatureUtil::SignParams(note), std::logic_error);
            --*depth;
        });
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> signed_ = done->get_future();
    // Detached and waited for with a limit of 10 seconds: joining a thread that is stuck on a lock
    // would hang the whole test run instead of failing this test.
    std::thread([done] {
        engine::Json json = engine::Json::object();
        RemoteAssetsListSignatureUtil::SignParams(json);
        done->set_value();
    }).detach();
    const bool finished = signed_.wait_for(seconds(10)) == std::future_status::ready;
    engine::unsubscribe_log(id);
    ASSERT_TRUE(finished) << "the signature waits on its own lock";
    // Without this check the test would also pass if nothing had been logged and the nested call
    // had not happened.
    EXPECT_GT(*heard, 0);
}

}  // namespace
