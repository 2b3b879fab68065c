/*
 * Drives the advertising id manager with a plugin that holds every callback, then checks the id
 * and its state in memory, in the store and in the device parameters. The fixture installs that
 * plugin and sets the first privacy flag; a test then requests an id and answers by hand when it
 * likes. The state reads -1 before an answer, 1 after a real id and 2 after an empty or absent
 * one. The last cases take the plugin away or use the desktop one, which answers through the main
 * queue.
 */
#include "framework/mgr_adid.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/engine.h"
#include "engine/main_queue.h"
#include "framework/device_param.h"
#include "framework/save_tool.h"
#include "support/captured_log.h"
#include "support/server_services.h"

namespace {

using game::MgrADID;

// A device whose fetcher keeps the callback, so the test answers when it likes.
class HeldAnswerPlugin : public game::NativePlugin {
public:
    // Keeps a raw pointer back to the plugin, so the plugin must outlive it. Callbacks go into the
    // plugin's list, not the fetcher's own, and so stay pending even if the fetcher is dropped
    // right after the request.
    struct Fetcher : game::NativeAdIdFetcher {
        HeldAnswerPlugin* plugin;
        explicit Fetcher(HeldAnswerPlugin* p) : plugin(p) {}
        void requestAdvertisingId(std::shared_ptr<game::NativeAdIdCallback> callback) override {
            plugin->callbacks.push_back(std::move(callback));
        }
    };

    std::optional<std::string> GetMcc() override { return ""; }
    std::unique_ptr<game::NativeAdIdFetcher> NewAdIdFetcher() override {
        return std::make_unique<Fetcher>(this);
    }
    std::optional<std::vector<std::uint8_t>> LoadAssetFileByAndroidSync(const std::string&,
                                                                        std::int64_t) override {
        return std::nullopt;
    }

    std::vector<std::shared_ptr<game::NativeAdIdCallback>> callbacks;
};

class MgrADIDTest : public ::testing::Test {
protected:
    // The raw pointer is taken before the move, since the unique_ptr is empty afterwards. It is
    // good only while this plugin stays installed, so a test that resets or replaces the plugin
    // must not call Answer.
    void SetUp() override {
        auto plugin = std::make_unique<HeldAnswerPlugin>();
        plugin_ = plugin.get();
        game::NativePlugin::Set(std::move(plugin));
        game::PrivacyFlag::SetFirstFlag();
    }

    // Answers the newest pending request first. The callback is taken off the list before it runs,
    // so a request made from inside it would simply be appended.
    void Answer(const std::optional<std::string>& id) {
        ASSERT_FALSE(plugin_->callbacks.empty());
        auto callback = plugin_->callbacks.back();
        plugin_->callbacks.pop_back();
        callback->onResult(id);
    }

    testing_support::ServerServices services_;
    HeldAnswerPlugin* plugin_ = nullptr;
};

TEST_F(MgrADIDTest, AFreshInstallHasNoIdAndNoState) {
    EXPECT_EQ(MgrADID::Value_advtsid(), "");
    EXPECT_EQ(MgrADID::Value_advtstrack(), -1);
}

TEST_F(MgrADIDTest, AnIdIsKeptStoredAndSentWithTheNextDeviceParameters) {
    const std::string before = game::DeviceParam::GetDeviceParamJson();
    MgrADID::RequestAdvertisingId();
    Answer("38400000-8cf0-11bd-b23e-10b96e40000d");
    EXPECT_EQ(MgrADID::Value_advtstrack(), 1);
    EXPECT_EQ(game::SaveTool::GetString(MgrADID::Key_advtsid),
              "38400000-8cf0-11bd-b23e-10b96e40000d");
    EXPECT_EQ(game::SaveTool::Store()->get_int(MgrADID::Key_advtstrack), 1);
    // Fetched after the answer, because the record is a snapshot: "w1" carries the id and "w2" the
    // state.
    const engine::Json record = *engine::parse_json(game::DeviceParam::GetDeviceParamJson());
    EXPECT_EQ(record["w1"], "38400000-8cf0-11bd-b23e-10b96e40000d");
    EXPECT_EQ(record["w2"], 1);
}

TEST_F(MgrADIDTest, EmptyOrAbsentAnswersGiveStateTwo) {
    for (const std::optional<std::string>& answer :
         {std::optional<std::string>(""), std::optional<std::string>()}) {
        // An old id is put in place first, so the checks prove that an empty answer clears it and
        // does not merely leave it alone.
        MgrADID::Value_advtsid("old");
        MgrADID::RequestAdvertisingId();
        Answer(answer);
        EXPECT_EQ(MgrADID::Value_advtsid(), "");
        EXPECT_EQ(MgrADID::Value_advtstrack(), 2);
        // The fallback "x" would come back if the key were missing, so "" here means an empty
        // string was really stored.
        EXPECT_EQ(game::SaveTool::GetString(MgrADID::Key_advtsid, "x"), "");
    }
}

// Answer works from the back of the list, so "second" goes to the second request and "first" to
// the first. The value kept is the one that arrived last, whatever the order of the requests.
TEST_F(MgrADIDTest, TheLaterOfTwoAnswersWins) {
    MgrADID::RequestAdvertisingId();
    MgrADID::RequestAdvertisingId();
    Answer("second");
    Answer("first");
    EXPECT_EQ(MgrADID::Value_advtsid(), "first");
}

TEST_F(MgrADIDTest, WithoutAnAnswerTheLastRunsValuesStand) {
    game::SaveTool::SetString(MgrADID::Key_advtsid, "from-last-run");
    game::SaveTool::Store()->set_int(MgrADID::Key_advtstrack, 1);
    MgrADID::RequestAdvertisingId();
    EXPECT_EQ(MgrADID::Value_advtsid(), "from-last-run");
    EXPECT_EQ(MgrADID::Value_advtstrack(), 1);
}

TEST_F(MgrADIDTest, AMissingPluginIsLoggedAndStoresNothing) {
    game::NativePlugin::Reset();
    testing_support::CapturedLog log;
    MgrADID::RequestAdvertisingId();
    EXPECT_TRUE(log.has(engine::LogKind::Warning, "[Android] "));
    // An absent plugin differs from an empty answer, which would have stored "" and set the state
    // to 2.
    EXPECT_FALSE(game::SaveTool::HasKey(MgrADID::Key_advtsid));
    EXPECT_EQ(MgrADID::Value_advtstrack(), -1);
}

TEST_F(MgrADIDTest, TheDesktopAnswersOnTheNextDrainOfTheMainQueue) {
    engine::MainThreadQueue queue;
    game::NativePlugin::Set(game::MakeDesktopNativePlugin(queue, services_.dir().path()));
    MgrADID::RequestAdvertisingId();
    EXPECT_EQ(MgrADID::Value_advtstrack(), -1);  // not before the next frame
    EXPECT_EQ(queue.drain(), 1u);
    EXPECT_EQ(MgrADID::Value_advtstrack(), 2);  // a desktop has no advertising id
}

TEST(DesktopNativePlugin, AnswersWithDesktopFacts) {
    testing_support::TempDir dir;
    std::filesystem::create_directories(dir / "bundles");
    std::ofstream(dir / "bundles" / "lmain.bundle", std::ios::binary) << "0123456789abcdefDATA";
    engine::MainThreadQueue queue;
    auto plugin = game::MakeDesktopNativePlugin(queue, dir.path());

    EXPECT_EQ(plugin->GetMcc(), std::optional<std::string>(""));
    struct Case {
        std::string path;
        std::int64_t offset;
        std::string bytes;
    };
    // The file has 20 bytes, so offset 16 leaves "DATA", 20 is exactly the end and 21 lies past
    // it. The "../" path and the absolute path both name the file that exists, so their empty
    // results show that the path itself is refused.
    const Case cases[] = {
        {"bundles/lmain.bundle", 16, "DATA"},
        {"bundles/lmain.bundle", 0, "0123456789abcdefDATA"},
        {"bundles/lmain.bundle", 20, ""},
        {"bundles/lmain.bundle", 21, ""},
        {"bundles/lmain.bundle", -1, ""},
        {"bundles/missing.bundle", 0, ""},
        {"../" + dir.path().filename().string() + "/bundles/lmain.bundle", 0, ""},
        {(dir / "bundles/lmain.bundle").string(), 0, ""},
    };
    for (const auto& c : cases) {
        const auto bytes = plugin->LoadAssetFileByAndroidSync(c.path, c.offset);
        // A missing result and an empty one both become "", so this table does not tell which of
        // the two the plugin returned.
        const std::string text = bytes ? std::string(bytes->begin(), bytes->end()) : "";
        EXPECT_EQ(text, c.bytes) << c.path << " @" << c.offset;
    }
}

}  // namespace
