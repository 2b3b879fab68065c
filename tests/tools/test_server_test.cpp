#include "tools/test_server/game_test_server.h"

#include <gtest/gtest.h>

#include "engine/base64.h"
#include "engine/bytes.h"
#include "engine/crypto.h"

namespace {

using namespace std::chrono;

const tools::GameServerKeys kKeys{"AppKey34", "SignSecret46", "PostKey", "com.example.game"};
constexpr std::int64_t kNowSt = 31536000;  // 2024-01-01 00:00:00 UTC

std::string Encipher(const std::string& text, const std::string& key) {
    engine::Bytes bytes = engine::to_bytes(text);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] ^= static_cast<std::uint8_t>(key[i % key.size()]);
    return engine::base64_encode(bytes);
}

engine::Json Signed(std::int64_t st) {
    const std::string text =
        kKeys.app_key + "." + std::to_string(st) + ".POST." + kKeys.package_name;
    return {{"_dvsp", "{\"w0\":\"\"}"},
            {"_ak", kKeys.app_key},
            {"_st", st},
            {"_hs", engine::to_hex(engine::hmac_sha384(engine::to_bytes(kKeys.sign_secret),
                                                       engine::to_bytes(text)))},
            {"_pn", kKeys.package_name}};
}

TEST(GameTestServer, ChecksEveryPartOfASignedPost) {
    tools::GameTestServer server(kKeys);
    server.SetClock([] { return system_clock::time_point(sys_days(year(2024) / 1 / 1)); });
    struct Case {
        std::string name;
        std::string raw;
        std::string verdict;
    };
    const auto body = [](auto change) {
        engine::Json json = Signed(kNowSt);
        change(json);
        return Encipher(engine::dump_json(json), kKeys.post_key);
    };
    const Case cases[] = {
        {"good", body([](auto&) {}), "ok"},
        {"within the window", Encipher(engine::dump_json(Signed(kNowSt - 300)), kKeys.post_key),
         "ok"},
        {"stale", Encipher(engine::dump_json(Signed(kNowSt - 301)), kKeys.post_key),
         "stale time stamp"},
        {"empty", "", "body is not Base64"},
        {"plain JSON", engine::dump_json(Signed(kNowSt)), "body is not Base64"},
        {"other post key", Encipher(engine::dump_json(Signed(kNowSt)), "Other"),
         "body does not decipher to a JSON object"},
        {"app key", body([](auto& j) { j["_ak"] = "AppKey35"; }), "wrong application key"},
        {"package", body([](auto& j) { j["_pn"] = "com.other"; }), "wrong package name"},
        {"stamp as text", body([](auto& j) { j["_st"] = std::to_string(kNowSt); }),
         "no time stamp"},
        {"digest", body([](auto& j) { j["_hs"] = std::string(96, '0'); }), "wrong signature"},
        {"upper-case digest", body([](auto& j) {
             std::string hs = j["_hs"];
             for (char& c : hs)
                 c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
             j["_hs"] = hs;
         }),
         "wrong signature"},
        {"no device record", body([](auto& j) { j.erase("_dvsp"); }), "no device parameters"},
        {"device record not JSON", body([](auto& j) { j["_dvsp"] = "w0"; }),
         "device parameters are not a JSON object"},
    };
    for (const auto& c : cases) {
        const tools::ReceivedPost post = server.CheckSignedPost(tools::kFeedbackPath, c.raw);
        EXPECT_EQ(post.verdict, c.verdict) << c.name;
        EXPECT_EQ(post.accepted, c.verdict == "ok") << c.name;
    }
}

}  // namespace
