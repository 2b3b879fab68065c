// Palettes, the colour module's lookups with their fallbacks, and what it stores.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/base_module.h"
#include "framework/event_bus.h"
#include "framework/save_tool.h"
#include "meta/color_config.h"
#include "meta/color_module.h"
#include "play/water_hooks.h"
#include "support/captured_log.h"
#include "support/temp_dir.h"

namespace {

using game::ColorConfigManager;
using game::ColorModule;
using game::SaveTool;

engine::Color Rgb(int r, int g, int b) {
    return engine::Color::from_bytes(r, g, b);
}

// The place in a comma list is the colour index, and both lists of a palette run in step: in
// palette 1, index 2 is #0000FF with the light colour #8080FF. The palettes share no colour, so a
// result shows which of them answered.
constexpr const char* kTwoPalettes = R"({"list": [
  {"color_id": 1, "unlock_type": 3, "unlock_value": 0,
   "colors": "#FF0000,#00FF00,#0000FF,#FFFF00", "color_light": "#FF8080,#80FF80,#8080FF,#FFFF80",
   "gray": "#808080", "gray_light": "#C0C0C0", "level_limit": 0},
  {"color_id": 5, "unlock_type": 1, "unlock_value": 300,
   "colors": "#110000,#001100,#000011,#111100", "color_light": "#220000,#002200,#000022,#222200",
   "gray": "#101010", "gray_light": "#202020", "level_limit": 12}]})";

class ColorModuleTest : public testing::Test {
protected:
    // The dirty set, the event bus and the settings store are shared by the whole process, so they
    // are put in a known state before each test. A failed ASSERT here makes the test framework
    // skip the test body.
    void SetUp() override {
        game::BaseModule::ResetDirtySet();
        game::EventManager::ResetInstance();
        SaveTool::Open(dir_ / "settings.db");
        ASSERT_TRUE(ColorConfigManager::InitFromText(kTwoPalettes));
    }
    void TearDown() override {
        // TearDown runs before the members are destroyed, so the store is detached while its
        // temporary folder still exists.
        SaveTool::Detach();
        game::BaseModule::ResetDirtySet();
        game::EventManager::ResetInstance();
        ColorConfigManager::Reset();
    }
    testing_support::TempDir dir_;
    testing_support::CapturedLog log_;
};

TEST(HtmlColour, ReadsSixAndEightDigitCodesOnly) {
    struct Case {
        const char* text;
        bool ok;
        engine::Color color;
    };
    // The leading # is required, hex digits may be in either case and blanks around the code are
    // ignored. With eight digits the last pair is alpha: #10203040 reads as 16, 32, 48 with alpha
    // 64.
    const Case cases[] = {
        {"#FF0000", true, Rgb(255, 0, 0)},
        {"#00ff7f", true, Rgb(0, 255, 127)},
        {"#10203040", true, engine::Color::from_bytes(16, 32, 48, 64)},
        {" #0000FF ", true, Rgb(0, 0, 255)},
        {"FF0000", false, {}},
        {"#GG0000", false, {}},
        {"#12345", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        const auto parsed = game::ParseHtmlColor(c.text);
        // This has to be an ASSERT: if an expected colour were missing, going on would dereference
        // an empty optional below.
        ASSERT_EQ(parsed.has_value(), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(*parsed, c.color) << c.text;
        }
    }
    // Writing includes the alpha pair and uses capitals: 1, 2, 255, 128 become 01, 02, FF, 80.
    EXPECT_EQ(game::ColorItem::ToHtml(engine::Color::from_bytes(1, 2, 255, 128)), "#0102FF80");
}

TEST_F(ColorModuleTest, FreshInstallUsesAndOwnsPaletteOneAndStoresIt) {
    ColorModule module;
    module.Setup();
    EXPECT_EQ(module.GetCurrentId(), 1);
    // Palette 1 is owned without any call to Unlock, so a player with an empty store still has a
    // palette to use.
    EXPECT_TRUE(module.IsUnlocked(1));
    EXPECT_FALSE(module.IsUnlocked(5));
    EXPECT_EQ(module.GetColor(2), Rgb(0, 0, 255));
    EXPECT_EQ(module.GetLightColor(2), Rgb(128, 128, 255));
    EXPECT_EQ(module.GetGrayColor(), Rgb(128, 128, 128));
    module.Save();
    const std::string stored = SaveTool::GetString(ColorModule::kSaveKey);
    // The owned ids are stored as one string, not as a JSON array; the stored text in the next
    // test, "1,9", shows the form with several ids.
    EXPECT_NE(stored.find("\"owned\":\"1\""), std::string::npos) << stored;
}

TEST_F(ColorModuleTest, UnknownStoredPaletteFallsBackToPaletteOne) {
    // Must be stored before Setup, which is where the module reads it. Id 9 is well formed but not
    // in the configured table, so it can't stay the current palette.
    SaveTool::SetString(ColorModule::kSaveKey, R"({"curId":9,"owned":"1,9"})");
    ColorModule module;
    module.Setup();
    EXPECT_EQ(module.GetCurrentId(), 1);
    EXPECT_EQ(module.GetColor(0), Rgb(255, 0, 0));
    // A palette id that is not configured answers palette 1 and says so.
    EXPECT_EQ(module.GetColorOf(7, 1), Rgb(0, 255, 0));
    EXPECT_TRUE(log_.has(engine::LogKind::Error, "Error in GetColorItem:id7"));
    // A configured palette can be read without being current or owned. Index 1 of palette 5 is
    // #001100, and hex 11 is 17.
    EXPECT_EQ(module.GetColorOf(5, 1), Rgb(0, 17, 0));
}

TEST_F(ColorModuleTest, OverridesReplaceOneIndexAndItsLightColour) {
    ColorModule module;
    module.Setup();
    // The arguments are the index, its colour and its light colour. Other indexes still come from
    // the palette, and clearing the overrides brings back the palette's own #FFFF00.
    module.SetOverride(3, Rgb(1, 2, 3), Rgb(4, 5, 6));
    EXPECT_EQ(module.GetColor(3), Rgb(1, 2, 3));
    EXPECT_EQ(module.GetLightColor(3), Rgb(4, 5, 6));
    EXPECT_EQ(module.GetColor(2), Rgb(0, 0, 255));
    EXPECT_EQ(module.GetLightColor(2), Rgb(128, 128, 255));
    module.ClearOverrides();
    EXPECT_EQ(module.GetColor(3), Rgb(255, 255, 0));
}

TEST_F(ColorModuleTest, IndexBeyondThePaletteStillGivesAPaletteColour) {
    ColorModule module;
    module.Setup();
    // Indexes wrap around the four colours: 5 gives 1 and -1 gives 3. A bare % would not do for
    // the second, since -1 % 4 is -1 in C++.
    EXPECT_EQ(module.GetColor(5), module.GetColor(1));
    EXPECT_EQ(module.GetLightColor(-1), module.GetLightColor(3));
}

TEST_F(ColorModuleTest, SelectAndUnlockRaiseTheirEventsOnce) {
    ColorModule module;
    module.Setup();
    std::vector<int> changed, unlocked;
    module.AddColorChangedListener([&](int id) { changed.push_back(id); });
    module.AddColorUnlockedListener([&](int id) { unlocked.push_back(id); });
    // Palette 1 is already current, so selecting it raises no event. Palette 5 is selected before
    // it is unlocked, which shows that Select does not check ownership.
    module.Select(1);
    module.Select(5);
    EXPECT_EQ(changed, std::vector<int>{5});
    EXPECT_EQ(module.GetColor(0), Rgb(17, 0, 0));
    module.Unlock(5);
    // A repeated unlock logs an error and raises no second event. The count stays at 2, for
    // palettes 1 and 5.
    module.Unlock(5);
    EXPECT_EQ(unlocked, std::vector<int>{5});
    EXPECT_TRUE(log_.has(engine::LogKind::Error, "Unlock Repeat Color:5"));
    EXPECT_EQ(module.GetUnlockedCount(), 2);
}

TEST_F(ColorModuleTest, WaterViewsAskTheModuleWhileItLives) {
    {
        ColorModule module;
        module.Setup();
        module.SetOverride(0, Rgb(9, 9, 9), Rgb(99, 99, 99));
        // No configured palette holds this grey, so seeing it proves that the answer came through
        // the live module and its override.
        EXPECT_EQ(game::WaterHooks::Colors().GetColor(0), Rgb(9, 9, 9));
        EXPECT_EQ(game::WaterHooks::Colors().GetLightColor(0), Rgb(99, 99, 99));
    }
    // Gone: the views fall back to their own palette instead of a dangling module.
    EXPECT_NE(game::WaterHooks::Colors().GetColor(0), Rgb(9, 9, 9));
}

// Only a palette new to the player is reported, with its type and id in that order.
TEST_F(ColorModuleTest, UnlockLogsTheThemeEventOnceForANewPaletteOnly) {
    std::vector<ColorModule::AnalyticsEvent> events;
    // The sink is static and writes to a local vector by reference, so it is cleared again before
    // that vector goes out of scope.
    ColorModule::SetAnalyticsSink(
        [&](const ColorModule::AnalyticsEvent& e) { events.push_back(e); });
    ColorModule module;
    module.Setup();
    module.Unlock(1);  // owned from the start
    module.Unlock(5);
    module.Unlock(5);
    // Both configured palettes are owned by this point, so unlocking all of them finds nothing new
    // to report.
    module.UnlockAll();
    ColorModule::SetAnalyticsSink(nullptr);
    // Type is 2 here although the table gives palette 5 an unlock_type of 1, so the two numbers
    // must not be taken for one another. The parameters are compared in order as well as by value.
    const std::vector<ColorModule::AnalyticsEvent> want = {{"T_U", {{"Type", 2}, {"Id", 5}}}};
    EXPECT_EQ(events, want);
}

TEST_F(ColorModuleTest, ARemovedListenerNoLongerHears) {
    ColorModule module;
    module.Setup();
    std::vector<std::string> heard;
    // Kept in named variables because removal is asked for with the same listener that was added.
    const ColorModule::Listener first = [&](int id) { heard.push_back("a" + std::to_string(id)); };
    const ColorModule::Listener second = [&](int id) { heard.push_back("b" + std::to_string(id)); };
    const ColorModule::Listener unlocked = [&](int id) {
        heard.push_back("u" + std::to_string(id));
    };
    module.AddColorChangedListener(first);
    module.AddColorChangedListener(second);
    module.AddColorUnlockedListener(unlocked);
    module.RemoveColorChangedListener(first);
    module.Select(5);
    module.RemoveColorChangedListener(second);
    module.RemoveColorUnlockedListener(unlocked);
    module.Select(1);
    module.Unlock(5);
    // Select(5) comes after the first listener is removed, so only the second hears it and adds
    // "b5". Select(1) and Unlock(5) come after the other two are gone and add nothing.
    EXPECT_EQ(heard, std::vector<std::string>{"b5"});
}

TEST_F(ColorModuleTest, HiddenWaterGreysComeFromThePaletteInUse) {
    ColorModule module;
    module.Setup();
    // The reference is taken once, before the palette changes. Its later answers still follow the
    // selection: #808080 is 128 under palette 1, and #101010 is 16 under palette 5.
    game::IWaterColors& colors = game::WaterHooks::Colors();
    EXPECT_EQ(colors.GetGrayColor(), Rgb(128, 128, 128));
    EXPECT_EQ(colors.GetGrayLightColor(), Rgb(192, 192, 192));
    module.Select(5);
    EXPECT_EQ(colors.GetGrayColor(), Rgb(16, 16, 16));
    EXPECT_EQ(colors.GetGrayLightColor(), Rgb(32, 32, 32));
}

TEST_F(ColorModuleTest, BadConfigurationKeepsAUsablePalette) {
    EXPECT_FALSE(ColorConfigManager::InitFromText("{not json"));
    // Valid JSON is not enough: without a "list" member the text is refused, and a refused text
    // leaves the loaded table alone.
    EXPECT_FALSE(ColorConfigManager::InitFromText(R"({"items": []})"));
    // The good table loaded before stays.
    EXPECT_EQ(ColorConfigManager::Count(), 2);
    ColorConfigManager::Reset();
    // An empty list is accepted, unlike a missing one. Asking for palette 1 must then still give
    // at least four colours, with as many light ones, because one index is used for both lists.
    ASSERT_TRUE(ColorConfigManager::InitFromText(R"({"list": []})"));
    const game::ColorItem& item = ColorConfigManager::Get(1);
    EXPECT_GE(item.colorList.size(), 4u);
    EXPECT_EQ(item.colorList.size(), item.color_lightList.size());
}

}  // namespace
