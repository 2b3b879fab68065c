// The menu's version text and the shared list of settings rows.

#include <gtest/gtest.h>

#include <string>

#include "bundles/qbundle_settings.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "framework/device_param.h"
#include "meta/ctr_setting_item.h"
#include "meta/pop_menu.h"

namespace {

struct VersionCase {
    bool testServer;
    const char* suffix;
};

class VersionText : public testing::TestWithParam<VersionCase> {
protected:
    // The settings are global, so they are put back to keep the test server flag from reaching
    // other tests.
    void TearDown() override { game::QBundleSettings::Reset(); }
};

// The text is the app version, then the fixed number in brackets, then a suffix present only for a
// test server. The comparison is exact, so spelling and spacing count.
TEST_P(VersionText, NamesTheBuildAndATestServer) {
    game::QBundleSettingsData settings;
    settings.testServer = GetParam().testServer;
    game::QBundleSettings::Set(settings, {});
    EXPECT_EQ(game::PopMenu::GetVersionText(),
              game::DeviceParamUtil::GetAppVersion() + "(35850)" + GetParam().suffix);
}

INSTANTIATE_TEST_SUITE_P(Bundles, VersionText,
                         testing::Values(VersionCase{true, "(TestSever)"}, VersionCase{false, ""}));

class SettingItems : public testing::Test {
protected:
    // The list of rows is static and outlives the engine. TearDown runs before engine_ is
    // destroyed, so the list is emptied while its rows still exist.
    void TearDown() override { game::CtrSettingItem::ClearAll(); }

    // Builds the smallest row the switch needs: a bg child with an image and, under it, a
    // checkMark child with its own. The switch is added before the setting item, and the test then
    // asserts that the item's toggle is set.
    game::CtrSettingItem& MakeRow(const char* name) {
        engine::Object& row = engine_.scene().create(name);
        row.add_component<engine::RectTransform>();
        engine::Object& bg = row.create_child("bg");
        bg.add_component<engine::RectTransform>();
        bg.add_component<engine::Image>();
        engine::Object& knob = bg.create_child("checkMark");
        knob.add_component<engine::RectTransform>();
        knob.add_component<engine::Image>();
        row.add_component<game::CtrSwitchWithImg>();
        return row.add_component<game::CtrSettingItem>();
    }
    engine::Engine engine_;
};

TEST_F(SettingItems, ARefreshReachesEveryLiveSwitchAndSkipsARowThatIsGone) {
    bool setting = false;
    game::CtrSettingItem& kept = MakeRow("kept");
    game::CtrSettingItem& gone = MakeRow("gone");
    ASSERT_NE(kept.toggle, nullptr);
    kept.InitToggle([&] { return setting; }, nullptr);
    gone.InitToggle([&] { return setting; }, nullptr);
    EXPECT_EQ(game::CtrSettingItem::Items().size(), 2u);
    EXPECT_FALSE(kept.toggle->IsOn());

    gone.object().destroy();
    // The destroyed row is expected to have left the list after one frame; the reference to it
    // must not be used from here on.
    engine_.advance_frames(1);
    EXPECT_EQ(game::CtrSettingItem::Items().size(), 1u);
    // The getter captures this variable by reference, but the switch shows the new value only
    // after RefreshState asks again.
    setting = true;
    game::CtrSettingItem::RefreshState();
    EXPECT_TRUE(kept.toggle->IsOn());
    EXPECT_EQ(kept.RectTrans(), kept.object().get_component<engine::RectTransform>());
    EXPECT_TRUE(kept.GetShowing()) << "a row without a rule shows";
    kept.InitShow([] { return false; });
    EXPECT_FALSE(kept.GetShowing());
}

}  // namespace
