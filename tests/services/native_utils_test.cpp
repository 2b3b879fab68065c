/*
 * Checks the NativeUtils calls against three states of the plug-in slot (empty, a scripted
 * plug-in, the desktop one), then how DeviceUtil and AppleScale classify and scale a device.
 * NativeUtils passes its calls to whatever NativePlugin::Set installed and keeps the chipset name
 * between calls. Slot and cached name are both process-wide, so the fixture resets them around
 * each test. The device tests mostly pass the facts in as arguments; one also sets the engine's
 * global screen and restores it at its end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "engine/engine.h"
#include "engine/input.h"
#include "engine/main_queue.h"
#include "engine/screen.h"
#include "framework/native_plugin.h"
#include "sdk/native/native_plugin_desktop.h"
#include "services/native/device_util.h"
#include "services/native/native_utils.h"
#include "support/captured_log.h"
#include "support/scoped_env.h"

namespace {

using testing_support::WithVariable;

using game::NativePlugin;
using game::NativeUtils;

// A plug-in whose answers a test sets; a missing answer throws as a failed bridge call does.
class ScriptedPlugin : public NativePlugin {
public:
    std::optional<std::string> soc;
    std::optional<int> level;
    int socCalls = 0;

    std::optional<std::string> GetMcc() override { return std::nullopt; }
    std::unique_ptr<game::NativeAdIdFetcher> NewAdIdFetcher() override { return nullptr; }
    std::optional<std::vector<std::uint8_t>> LoadAssetFileByAndroidSync(const std::string&,
                                                                        std::int64_t) override {
        return std::nullopt;
    }
    std::string getSocModelName() override {
        // Counted before the check, so a call that throws counts too; the caching test relies on
        // this.
        ++socCalls;
        if (!soc)
            throw std::runtime_error("bridge failed");
        return *soc;
    }
    int GetSDKLevel() override {
        if (!level)
            throw std::runtime_error("bridge failed");
        return *level;
    }
};

class NativeUtilsTest : public ::testing::Test {
protected:
    // Both resets are needed: clearing the slot alone would leave a chipset name cached by an
    // earlier test.
    void SetUp() override {
        NativePlugin::Reset();
        NativeUtils::Reset();
    }
    void TearDown() override {
        NativePlugin::Reset();
        NativeUtils::Reset();
    }
    // Takes the reference before ownership moves to the slot. Moving the pointer does not move the
    // object, so the reference holds for as long as the slot keeps this plug-in, and a test can
    // change the answers after installing it.
    ScriptedPlugin& Install() {
        auto plugin = std::make_unique<ScriptedPlugin>();
        ScriptedPlugin& ref = *plugin;
        NativePlugin::Set(std::move(plugin));
        return ref;
    }
    testing_support::CapturedLog log_;
};

TEST_F(NativeUtilsTest, WithoutThePluginEveryCallHasItsFixedAnswer) {
    engine::Engine engine;
    engine.advance_seconds(1.25);
    EXPECT_EQ(NativeUtils::GetSocModelName(), "unkonwsoc");
    EXPECT_EQ(NativeUtils::GetSocModelName(), "unkonwsoc");
    EXPECT_FALSE(NativeUtils::IsSdkLevelAbove12());
    // Without a plug-in the elapsed time is the engine's unscaled time in whole milliseconds,
    // about 1250 after 1.25 seconds. The expected value is computed from the engine, so it does
    // not depend on how advance_seconds divides its step.
    EXPECT_EQ(NativeUtils::GetElapsedRealtime(),
              static_cast<std::int64_t>(engine.time().unscaled_time() * 1000));
    EXPECT_GE(NativeUtils::GetElapsedRealtime(), 1000);
    // These three return nothing, so the check is only that they come back without a plug-in.
    NativeUtils::SetVibrator(10, 20);
    NativeUtils::OpenNotificationSettings();
    NativeUtils::FinishActivity();
}

TEST_F(NativeUtilsTest, TheChipsetNameIsAskedOnceThenCached) {
    ScriptedPlugin& plugin = Install();
    // A failed call answers "unkonwsoc1" and is not kept, so the next call asks again.
    EXPECT_EQ(NativeUtils::GetSocModelName(), "unkonwsoc1");
    plugin.soc = "sm8550";
    EXPECT_EQ(NativeUtils::GetSocModelName(), "sm8550");
    plugin.soc = "other";
    EXPECT_EQ(NativeUtils::GetSocModelName(), "sm8550");
    // Three calls to NativeUtils reach the plug-in twice: the first throws, the second returns
    // "sm8550", and the third is answered from the cache even though the plug-in would now say
    // "other".
    EXPECT_EQ(plugin.socCalls, 2);
}

TEST_F(NativeUtilsTest, LevelsAbove12MeanVersion13OrNewer) {
    ScriptedPlugin& plugin = Install();
    // 12 and 13 sit on either side of the limit, and 0 counts as not above it.
    for (const auto& [level, above] : {std::pair{12, false}, {13, true}, {34, true}, {0, false}}) {
        plugin.level = level;
        EXPECT_EQ(NativeUtils::IsSdkLevelAbove12(), above) << level;
    }
    // The launch code catches this one itself.
    plugin.level.reset();
    // Unlike the chipset name, which turns a failure into a fixed answer, the level call lets the
    // exception through, so a caller has to handle it.
    EXPECT_THROW(NativeUtils::IsSdkLevelAbove12(), std::runtime_error);
}

TEST_F(NativeUtilsTest, GuardedCallsSwallowWhatThePluginThrows) {
    Install();  // has none of these methods: each throws
    EXPECT_NO_THROW(NativeUtils::SetVibrator(1, 2));
    EXPECT_NO_THROW(NativeUtils::OpenNotificationSettings());
    EXPECT_NO_THROW(NativeUtils::FinishActivity());
    // A swallowed exception still leaves an error in the log that names the plug-in method.
    EXPECT_TRUE(log_.has(engine::LogKind::Error, "setVibrator"));
    // This call is not guarded: with a plug-in installed, its exception reaches the caller instead
    // of the engine's time being used.
    EXPECT_THROW(NativeUtils::GetElapsedRealtime(), std::runtime_error);
}

TEST_F(NativeUtilsTest, TheDesktopPlaysTheDevice) {
    engine::MainThreadQueue queue;
    {
        // The variable is set before the plug-in is made and stays set while the level is asked,
        // so the check holds whichever of the two moments reads it.
        WithVariable level(sdk::native::kSdkLevelVariable, "12");
        NativePlugin::Set(game::MakeDesktopNativePlugin(queue, {}));
        EXPECT_FALSE(NativeUtils::IsSdkLevelAbove12());
    }
    // Text that is not wholly a valid level, such as "13x" with its trailing letter or the
    // negative "-1", gives the default level.
    for (const char* text : {"", "13x", "-1"}) {
        WithVariable level(sdk::native::kSdkLevelVariable, text);
        NativePlugin::Set(game::MakeDesktopNativePlugin(queue, {}));
        EXPECT_EQ(NativePlugin::Get()->GetSDKLevel(), sdk::native::kDefaultSdkLevel) << text;
    }
    // The plug-in from the last pass is still installed, so this also requires the default level
    // to be above 12.
    EXPECT_TRUE(NativeUtils::IsSdkLevelAbove12());

    const std::string soc = NativeUtils::GetSocModelName();
    EXPECT_FALSE(soc.empty());
    // Ruling out both fallback names shows that the answer came from the plug-in and not from a
    // missing or failed call.
    EXPECT_NE(soc, "unkonwsoc");
    EXPECT_NE(soc, "unkonwsoc1");

    const std::int64_t a = NativeUtils::GetElapsedRealtime();
    EXPECT_GT(a, 0);
    // Two readings may fall in the same millisecond, so equal is allowed and only going backwards
    // fails.
    EXPECT_GE(NativeUtils::GetElapsedRealtime(), a);

    NativeUtils::SetVibrator(30, 255);
    EXPECT_TRUE(log_.has(engine::LogKind::Log, "[Native] vibrate 30 255"));
    NativeUtils::OpenNotificationSettings();
    EXPECT_TRUE(log_.has(engine::LogKind::Log, "notification settings"));
}

TEST_F(NativeUtilsTest, FinishingTheActivityQuitsThroughThePausePath) {
    engine::MainThreadQueue queue;
    NativePlugin::Set(game::MakeDesktopNativePlugin(queue, {}));
    engine::Engine engine;
    engine::Input input(engine);
    std::vector<bool> pauses;
    input.add_pause_listener([&](bool paused) { pauses.push_back(paused); });
    NativeUtils::FinishActivity();
    // The quit and the pause are checked after one engine frame. The list must hold exactly one
    // true: a pause is reported once and no resume follows.
    engine.advance_frames(1);
    EXPECT_TRUE(input.quit_requested());
    EXPECT_EQ(pauses, std::vector<bool>{true});
}

TEST(DeviceUtil, ClassifiesTheDevice) {
    using game::DeviceType;
    using game::TableResult;
    struct Case {
        std::string name;
        // In order: whether it is an Apple device, its model, the dpi and the screen height in
        // pixels.
        game::DeviceScreenFacts facts;
        TableResult decision;
        DeviceType type;
    };
    // The rows are height * 160 / dpi / 50: 2340 * 160 / 420 / 50 is 17.8, a phone, and 950 * 160
    // / 160 / 50 is exactly 19, already a tablet. Off Apple devices a Yes or No decision overrides
    // the rows, but dpi 0 gives UnKnown even then. On Apple devices the model decides, and a
    // decision that contradicts it gives UnKnown.
    const Case cases[] = {
        {"phone 1080x2340 at 420 dpi: 17.8 rows",
         {false, "", 420, 2340},
         TableResult::UnKnown,
         DeviceType::AndroidPhone},
        {"tablet 1600x2560 at 320 dpi: 25.6 rows",
         {false, "", 320, 2560},
         TableResult::UnKnown,
         DeviceType::AndroidPad},
        {"exactly 19 rows", {false, "", 160, 950}, TableResult::UnKnown, DeviceType::AndroidPad},
        {"just under 19 rows",
         {false, "", 160, 949},
         TableResult::UnKnown,
         DeviceType::AndroidPhone},
        {"dpi 0", {false, "", 0, 2340}, TableResult::UnKnown, DeviceType::UnKnown},
        {"dpi 0 with a decision", {false, "", 0, 2340}, TableResult::Yes, DeviceType::UnKnown},
        {"decided tablet", {false, "", 420, 2340}, TableResult::Yes, DeviceType::AndroidPad},
        {"decided phone", {false, "", 320, 2560}, TableResult::No, DeviceType::AndroidPhone},
        {"iPhone14,4", {true, "iPhone14,4", 460, 2340}, TableResult::UnKnown, DeviceType::iPhone},
        {"iPad13,4", {true, "iPad13,4", 264, 2388}, TableResult::UnKnown, DeviceType::iPad},
        {"model not in the table",
         {true, "iPhone99,1", 460, 2340},
         TableResult::UnKnown,
         DeviceType::UnKnown},
        {"no model", {true, "", 460, 2340}, TableResult::UnKnown, DeviceType::UnKnown},
        {"tablet decision on an iPhone",
         {true, "iPhone14,4", 460, 2340},
         TableResult::Yes,
         DeviceType::UnKnown},
        {"phone decision on an iPad",
         {true, "iPad13,4", 264, 2388},
         TableResult::No,
         DeviceType::UnKnown},
        {"phone decision on an iPhone",
         {true, "iPhone14,4", 460, 2340},
         TableResult::No,
         DeviceType::iPhone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(game::DeviceUtil::GetDeviceType(c.decision, c.facts), c.type) << c.name;
}

TEST(DeviceUtil, ScreenScales) {
    // 460 / 160 would be 2.875, so 2.88 shows that an Apple scale comes from the model table; a
    // model outside it gives 0. Elsewhere the scale is dpi / 160, so 420 gives 2.625.
    EXPECT_FLOAT_EQ(game::DeviceUtil::GetScreenScale({true, "iPhone14,4", 460, 2532}), 2.88f);
    EXPECT_FLOAT_EQ(game::DeviceUtil::GetScreenScale({true, "iPhone99,1", 460, 2532}), 0.0f);
    EXPECT_FLOAT_EQ(game::DeviceUtil::GetScreenScale({false, "", 420, 2340}), 2.625f);
    // An iPad model name is not enough: the Apple flag must be set as well.
    EXPECT_FALSE(game::DeviceUtil::IsIPad({false, "iPad13,4", 264, 2388}));

    // The running game reads the engine's screen.
    engine::screen().set_size(1600, 2560);
    // 320 / 160 gives the scale 2.0, and 2560 pixels at that scale are 25.6 rows, hence a tablet
    // below.
    engine::screen().set_dpi(320);
    EXPECT_FALSE(game::DeviceUtil::IsIOS());
    EXPECT_FLOAT_EQ(game::DeviceUtil::GetDpiScale(), 2.0f);
    EXPECT_FLOAT_EQ(game::DeviceUtil::GetScreenScale(), 2.0f);
    EXPECT_EQ(game::DeviceUtil::GetDeviceType(game::TableResult::UnKnown),
              game::DeviceType::AndroidPad);
    // The screen is shared by the whole process, so later tests would otherwise see this size and
    // dpi.
    engine::reset_screen();
}

TEST(AppleScale, HoldsEveryListedModel) {
    const auto& table = game::AppleScale::Table();
    // Pins the table size, so adding or removing a model means changing this number, and the iPad
    // count below if it is an iPad.
    EXPECT_EQ(table.size(), 117u);
    struct Case {
        const char* model;
        float scale;
    };
    // The models expected to give 0.0 get the same answer as one outside the table, so a caller
    // cannot use the result as a divisor unchecked.
    for (const Case& c :
         {Case{"iPhone8,2", 2.61f}, Case{"iPhone10,5", 2.61f}, Case{"iPhone13,1", 2.88f},
          Case{"iPhone17,5", 3.0f}, Case{"iPhone14,6", 2.0f}, Case{"iPad5,1", 2.0f},
          Case{"iPad13,19", 2.0f}, Case{"iPad16,6", 2.0f}, Case{"iPad13,3", 0.0f},
          Case{"iPad6,5", 0.0f}, Case{"iPad14,7", 0.0f}})
        EXPECT_FLOAT_EQ(game::AppleScale::Of(c.model), c.scale) << c.model;
    int ipads = 0;
    for (const auto& [model, scale] : table)
        ipads += model.starts_with("iPad") ? 1 : 0;
    // 74 of the 117 entries are iPads, which leaves 43 others.
    EXPECT_EQ(ipads, 74);
}

}  // namespace
