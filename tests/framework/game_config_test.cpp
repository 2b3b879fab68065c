/*
 * Tests how the game configuration is loaded, first from the package and then from the data
 * folder, whose members replace those of the package one by one. The fixture writes JSON files
 * into two temporary folders, loads them and reads the merged values back. A member that fails its
 * check is logged by name and leaves the earlier value in place. The last tests check the server
 * address rule directly, and the configuration that lies in the source tree.
 */
#include "framework/game_config.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/captured_log.h"
#include "support/temp_dir.h"

namespace {

using game::GameConfig;

class GameConfigTest : public ::testing::Test {
protected:
    // The loaded values are static and would otherwise be seen by the next test.
    void TearDown() override { GameConfig::Reset(); }

    // Replaces earlier content, so a test can write the same file again. The stream is a temporary
    // that closes at the end of the statement, so the text is on disk before Load reads it.
    void Write(const std::filesystem::path& file, const std::string& text) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }

    testing_support::TempDir package_;
    testing_support::TempDir data_;
};

TEST_F(GameConfigTest, TheDataFolderOverridesThePackageMemberByMember) {
    Write(package_ / "config/game_config.json",
          R"({"game_server":"https://game.example.org/","app_key":"PackageKey1",)"
          R"("sign_secret":"PackageSecret2","post_key":"PackagePost"})");
    // Sets a single known member, so the other three must come from the package. The unknown
    // member extra doesn't stop the file from being used.
    Write(data_ / "game_config.json", R"({"post_key":"UserPost","extra":true})");
    GameConfig::Load(package_.path(), data_.path());
    const auto values = GameConfig::Get();
    // The slash at the end of the configured address is dropped, so a path can be appended with
    // its own slash.
    EXPECT_EQ(values.game_server, "https://game.example.org");
    EXPECT_EQ(values.app_key, "PackageKey1");
    EXPECT_EQ(values.sign_secret, "PackageSecret2");
    EXPECT_EQ(values.post_key, "UserPost");
}

TEST_F(GameConfigTest, BadMembersAreNamedButTheirValuesNeverLogged) {
    Write(package_ / "config/game_config.json",
          R"({"game_server":"http://game.example.org","app_key":"Secret Key!",)"
          R"("sign_secret":17,"post_key":"Good"})");
    testing_support::CapturedLog log;
    GameConfig::Load(package_.path(), data_.path());
    // Three members fail for different reasons: plain http to a remote host, characters not
    // allowed in a key, and a number in place of text. Each is judged on its own, so post_key
    // still gets through.
    const auto values = GameConfig::Get();
    EXPECT_EQ(values.game_server, "");
    EXPECT_EQ(values.app_key, "");
    EXPECT_EQ(values.sign_secret, "");
    EXPECT_EQ(values.post_key, "Good");
    EXPECT_TRUE(log.has(engine::LogKind::Error, "game_server"));
    EXPECT_TRUE(log.has(engine::LogKind::Error, "app_key"));
    EXPECT_TRUE(log.has(engine::LogKind::Error, "sign_secret"));
    for (const auto& entry : log.entries()) {
        EXPECT_EQ(entry.message.find("Secret Key!"), std::string::npos);
        EXPECT_EQ(entry.message.find("game.example.org"), std::string::npos);
    }
}

// The launch screen opens this page in the browser: only a web address may stand there.
TEST_F(GameConfigTest, ThePrivacyPageIsAWebAddressOrNothing) {
    Write(package_ / "config/game_config.json",
          R"({"privacy_policy_url":"https://maker.example/privacy.html"})");
    // Not a web address, so it is refused and the package's page stays.
    Write(data_ / "game_config.json", R"({"privacy_policy_url":"file:///etc/passwd"})");
    testing_support::CapturedLog log;
    GameConfig::Load(package_.path(), data_.path());
    EXPECT_EQ(GameConfig::Get().privacy_policy_url, "https://maker.example/privacy.html");
    EXPECT_TRUE(log.has(engine::LogKind::Error, "privacy_policy_url"));

    // An empty value is accepted, unlike a bad one: it replaces the package's page, which lets the
    // data folder switch the page off.
    Write(data_ / "game_config.json", R"({"privacy_policy_url":""})");
    GameConfig::Load(package_.path(), data_.path());
    EXPECT_EQ(GameConfig::Get().privacy_policy_url, "");
}

// The store page is this host plus a path and the app's id: only a bare web host may stand.
TEST_F(GameConfigTest, TheStoreWebHostIsABareWebHostOrNothing) {
    struct Case {
        const char* value;
        const char* kept;
    };
    const Case cases[] = {
        {"https://store.example", "https://store.example"},
        {"https://store.example/", "https://store.example"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"", ""},
        {"https://store.example/apps", "https://before.example"},
        {"https://store.example?id=x", "https://before.example"},
        {"https://user@store.example", "https://before.example"},
        {"market://details", "https://before.example"},
        {"javascript:alert(1)", "https://before.example"},
    };
    Write(package_ / "config/game_config.json", R"({"store_web_host":"https://before.example"})");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Write(data_ / "game_config.json",
              std::string(R"({"store_web_host":")") + c.value + R"("})");
        testing_support::CapturedLog log;
        GameConfig::Load(package_.path(), data_.path());
        EXPECT_EQ(GameConfig::Get().store_web_host, c.kept);
        // The error has to appear exactly when the value was refused, so an accepted host that
        // logs one fails too.
        EXPECT_EQ(log.has(engine::LogKind::Error, "store_web_host"),
                  std::string(c.kept) == "https://before.example");
    }
}

TEST_F(GameConfigTest, AMissingOrBrokenFileLeavesTheGameOffline) {
    testing_support::CapturedLog log;
    GameConfig::Load(package_.path(), data_.path());
    EXPECT_EQ(GameConfig::Get().game_server, "");
    Write(package_ / "config/game_config.json", "{not json");
    GameConfig::Load(package_.path(), data_.path());
    EXPECT_EQ(GameConfig::Get().post_key, "");
    // The capture spans both loads, so this is the total for the missing file and the broken one.
    EXPECT_EQ(log.count(engine::LogKind::Error), 2);
}

// A file padded to `bytes` that sets post_key to `postKey`.
std::string PaddedConfig(const std::string& postKey, std::size_t bytes) {
    // The padding fills the file to exactly the requested size. That size must be at least the
    // length of the text plus its ending, or the unsigned subtraction below wraps around to a huge
    // count.
    std::string text = R"({"post_key":")" + postKey + R"(","pad":")";
    const std::string end = "\"}";
    text.append(bytes - text.size() - end.size(), 'x');
    return text + end;
}

TEST_F(GameConfigTest, AnOversizedFileIsRefusedAndThePackageValuesStay) {
    Write(package_ / "config/game_config.json", R"({"app_key":"PackageKey1","post_key":"Pkg"})");
    struct Case {
        std::size_t bytes;
        const char* postKey;
    };
    // Pins the limit to the byte: a file of exactly kMaxFileBytes is read, one byte more is
    // refused. The refusal covers the whole file, so post_key falls back to Pkg.
    const Case cases[] = {
        {GameConfig::kMaxFileBytes, "UserPost"},
        {GameConfig::kMaxFileBytes + 1, "Pkg"},
        {50u << 20, "Pkg"},
    };
    for (const Case& c : cases) {
        Write(data_ / "game_config.json", PaddedConfig("UserPost", c.bytes));
        testing_support::CapturedLog log;
        GameConfig::Load(package_.path(), data_.path());
        const auto values = GameConfig::Get();
        EXPECT_EQ(values.post_key, c.postKey) << c.bytes;
        EXPECT_EQ(values.app_key, "PackageKey1") << c.bytes;
        const bool refused = std::string(c.postKey) == "Pkg";
        EXPECT_EQ(log.has(engine::LogKind::Error, "is larger than 64 KiB"), refused) << c.bytes;
    }
}

TEST(GameConfigServer, OnlyTlsOrTheLocalMachine) {
    struct Case {
        const char* address;
        bool ok;
    };
    // Plain http passes for the loopback forms alone. 127.0.0.1.example.org merely starts like one
    // and is an ordinary host name, 256 doesn't fit an address byte, and the short form 127.1 is
    // refused although many resolvers accept it. A port and a path are fine here, whereas user
    // data, a query, a space, an empty host or a missing scheme are not.
    const Case cases[] = {
        {"https://game.example.org", true},
        {"https://game.example.org:8443/api", true},
        {"https://[2001:db8::1]:443", true},
        {"http://127.0.0.1:8080", true},
        {"http://localhost:8080", true},
        {"http://[::1]:8080", true},
        {"http://game.example.org", false},
        {"http://127.0.0.1.example.org", false},
        {"http://127.0.0.256", false},
        {"http://127.1", false},
        {"ftp://game.example.org", false},
        {"https://user:pw@game.example.org", false},
        {"https://game.example.org?x=1", false},
        {"https://game.example.org/a b", false},
        {"https://", false},
        {"game.example.org", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GameConfig::IsAcceptableServer(c.address), c.ok) << c.address;
}

TEST(GameConfigServer, TheRepositoryValuesHaveTheAgreedShapes) {
    game::GameConfigValues values;
    // Found relative to this source, so the source tree has to be present when the test runs. A
    // relative __FILE__ would also tie it to the working directory.
    const auto file = std::filesystem::path(__FILE__).parent_path() / "../../content/config" /
                      GameConfig::kFileName;
    // Stops the test on failure, since the lengths below mean nothing if the file wasn't applied.
    ASSERT_TRUE(GameConfig::ApplyFile(file, values));
    EXPECT_EQ(values.app_key.size(), 34u);
    EXPECT_EQ(values.sign_secret.size(), 46u);
    EXPECT_EQ(values.post_key.size(), 20u);
    EXPECT_TRUE(GameConfig::IsAcceptableServer(values.game_server));
}

}  // namespace
