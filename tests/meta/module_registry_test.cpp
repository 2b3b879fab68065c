/*
 * Starts the game's modules through their registry and checks what they load, mark as dirty and
 * write to the save store. Tests that depend on stored data put it in SaveTool before the start,
 * then act on a module and read the result from the module, the recorded events or the stored
 * string. A test that needs a second real start calls ResetModules first, because InitModules on
 * started modules does nothing. The last test adds a small UI tree and a view loader of its own to
 * follow a page opening through to the saves.
 */
#include "meta/module_registry.h"

#include <gtest/gtest.h>

#include <climits>

#include "engine/canvas.h"
#include "engine/rect_transform.h"
#include "framework/base_module.h"
#include "framework/event_bus.h"
#include "framework/save_tool.h"
#include "meta/meta_analytics.h"
#include "meta/statistics_module.h"
#include "meta/user_progress_module.h"
#include "meta/user_settings_module.h"
#include "meta_fixture.h"
#include "puzzle/water_game_module.h"
#include "puzzle/water_special_level_save_module.h"
#include "ui/ctr_page_black_mask.h"
#include "ui/ui_manager.h"

namespace {

using game::ModuleRegistry;
using game::SaveTool;

class ModuleRegistryTest : public meta_test::MetaTest {
protected:
    // Drives the start routine to its end. A failed ASSERT leaves only this helper, so the calling
    // test records the failure but runs on.
    void InitModules() {
        ASSERT_TRUE(testing_support::RunToEnd(engine_, ModuleRegistry::InitModules()));
    }
};

TEST_F(ModuleRegistryTest, InitStartsEachModuleOnceAndAFreshInstallWritesItsDefaults) {
    InitModules();
    ASSERT_NE(ModuleRegistry::waterGame().Game(), nullptr);
    game::WaterGame* first = ModuleRegistry::waterGame().Game();
    InitModules();  // a second call starts nothing again
    EXPECT_EQ(ModuleRegistry::waterGame().Game(), first);

    // No stored play counts: the default record is written at the exit event.
    EXPECT_TRUE(ModuleRegistry::waterSpecialLevelSave().IsDirty());
    // Nothing changed the counts since the start, so the text written here is the empty default
    // record.
    game::EventManager::GetInstance().Invoke(game::GEventType::OnExitGame);
    EXPECT_EQ(SaveTool::GetString(game::WaterSpecialLevelSaveModule::kSaveKey),
              R"({"type2PlayCount":{}})");
}

TEST_F(ModuleRegistryTest, StartingTheRoutineSetsEveryModuleUpAtOnceAndItEndsAFrameLater) {
    // The routine runs its set-up part inside this call: the checks before advance_frames hold
    // with no frame run, and only the end is left for the next frame.
    const engine::RoutineHandle handle =
        game::BaseModule::StartRoutine(ModuleRegistry::InitModules());
    EXPECT_TRUE(ModuleRegistry::IsInited());
    EXPECT_TRUE(ModuleRegistry::userSettings().IsSoundOn());
    EXPECT_NE(ModuleRegistry::waterGame().Game(), nullptr);
    EXPECT_TRUE(handle.running());
    engine_.advance_frames(1);
    EXPECT_FALSE(handle.running());
    EXPECT_NE(engine_.scene().find(game::BaseModuleMono::kObjectName), nullptr);
}

TEST_F(ModuleRegistryTest, PlayCountsSurviveARestart) {
    InitModules();
    ModuleRegistry::waterSpecialLevelSave().AddPlayCount(348180, 2);
    // The count has to reach the store before the reset, since the second start can only read it
    // from there.
    game::BaseModule::SaveAllDirty();
    ResetModules();
    InitModules();
    EXPECT_EQ(ModuleRegistry::waterSpecialLevelSave().GetPlayCount(348180), 2);
    // Reading a valid record leaves the module clean, unlike a start without one, which leaves the
    // default to be written.
    EXPECT_FALSE(ModuleRegistry::waterSpecialLevelSave().IsDirty());
}

TEST_F(ModuleRegistryTest, AStoredPlayCountAtTheLimitDoesNotWrapToNegative) {
    // The stored count is already INT_MAX, so adding 1 has to stop there; a plain signed addition
    // would overflow.
    SaveTool::SetString(game::WaterSpecialLevelSaveModule::kSaveKey,
                        R"({"type2PlayCount":{"348180":2147483647}})");
    InitModules();
    ModuleRegistry::waterSpecialLevelSave().AddPlayCount(348180, 1);
    EXPECT_EQ(ModuleRegistry::waterSpecialLevelSave().GetPlayCount(348180), INT_MAX);
}

TEST_F(ModuleRegistryTest, BrokenPlayCountsAreLoggedAndReplaced) {
    // The key "abc" is no level number, so the record is refused: the count reads 0, and the dirty
    // mark means the bad text will be overwritten at the next save.
    SaveTool::SetString(game::WaterSpecialLevelSaveModule::kSaveKey,
                        R"({"type2PlayCount":{"abc":1}})");
    InitModules();
    EXPECT_TRUE(log_.has(engine::LogKind::Error, "SpecialLibraryPrefsParseSaveData:"));
    EXPECT_EQ(ModuleRegistry::waterSpecialLevelSave().GetPlayCount(348180), 0);
    EXPECT_TRUE(ModuleRegistry::waterSpecialLevelSave().IsDirty());
}

// The win handlers run in set-up order: the promotion events of a win already see the level
// the progress module moved on to.
TEST_F(ModuleRegistryTest, ModulesSetUpLaterSeeTheEarlierOnesFirst) {
    SaveTool::SetString(game::UserProgressModule::kSaveKey,
                        R"({"curMainLevel":4,"curSpecialLevel":1})");
    StartGame();
    WinLevel(game::GameMode::MainLevel, 4);
    ASSERT_EQ(EventNames(), (std::vector<std::string>{"coins_receive", "L_C", "L_C_5"}));
    // The won level is 4 and the value is 5, the level after it. A promotion handler that ran
    // ahead of the progress module would still have read 4.
    const auto& value = events_[1].params.at(0);
    EXPECT_EQ(value.Key(), "level_complete");
    EXPECT_EQ(std::get<int>(value.Value()), 5);
}

TEST_F(ModuleRegistryTest, TheNotificationSwitchFollowsTheSystemOnTheFirstStartOrWhenItIsOff) {
    // On a first start the result is systemOn alone. Later it is on only when both the system and
    // the stored switch are on: system on with a stored off stays off.
    struct Case {
        bool firstStart;
        bool systemOn;
        bool storedNotif;
        bool expected;
    };
    const Case cases[] = {
        {true, false, true, false},  {true, true, false, true}, {false, false, true, false},
        {false, true, false, false}, {false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "first " << c.firstStart << " system " << c.systemOn
                                          << " stored " << c.storedNotif);
        ResetModules();
        SaveTool::DeleteKey(game::GameGlobalDataModule::kSaveKey);
        // With the key deleted the start counts as the first one; a stored coldBootTimes of 4
        // makes it a later one.
        if (!c.firstStart)
            SaveTool::SetString(game::GameGlobalDataModule::kSaveKey, R"({"coldBootTimes":4})");
        SaveTool::SetString(game::UserSettingsModule::kSaveKey,
                            std::string(R"({"sound":true,"vibrate":true,"notif":)") +
                                (c.storedNotif ? "true" : "false") + R"(,"music":true})");
        ModuleRegistry::SetSystemNotifCheck([&] { return c.systemOn; });
        StartGame();
        EXPECT_EQ(ModuleRegistry::userSettings().IsNotifOn(), c.expected);
        // Taken from the system, not chosen by the player: nothing to write.
        EXPECT_FALSE(ModuleRegistry::userSettings().IsDirty());
    }
}

class PlainPage : public game::PageUI {
public:
    const game::AssetAddress& GetAddress() override {
        static const game::AssetAddress address("local/test", "PlainPage");
        return address;
    }
    void OnBackKey() override {}
    game::UICachePriority CachePriority() override { return game::UICachePriority::Medium; }
};

// A view object made on the spot, without bundles.
void PlainLoader(const game::AssetAddress& address, bool, engine::Object& parent,
                 std::function<void(engine::Object*)> done) {
    engine::Object& object = parent.scene().create(address.assetName, &parent);
    object.add_component<engine::RectTransform>();
    object.add_component<engine::Canvas>();
    // Called before the loader returns, so the view is there without waiting for a frame.
    done(&object);
}

TEST_F(ModuleRegistryTest, ShowingAPageWritesEveryChangedModule) {
    engine::Scene& scene = engine_.scene();
    engine::Object& root = scene.create("RootCanvas");
    root.add_component<engine::RectTransform>();
    for (const char* name : {"RootPage", "RootPop", "RootEffect", "RootToast"}) {
        engine::Object& layer = scene.create(name, &root);
        layer.add_component<engine::RectTransform>();
        layer.add_component<engine::Canvas>();
    }
    engine::Object& mask = scene.create("BlackMask", root.find_child("RootPage"));
    mask.add_component<engine::CanvasGroup>();
    mask.add_component<game::CtrPageBlackMask>();
    game::UIManager::SetViewLoader(PlainLoader);
    game::UIManager::Init(10);

    StartGame();
    // Clears what the start itself left dirty, so that the changes below are what the page has to
    // write.
    game::BaseModule::SaveAllDirty();
    ModuleRegistry::userSettings().SetMusic(false);
    ModuleRegistry::statistics().AddMainWins(2);
    // Changing a setting touches only the module; the store keeps the old value until the page is
    // shown.
    ASSERT_NE(SaveTool::GetString(game::UserSettingsModule::kSaveKey).find("\"music\":true"),
              std::string::npos);
    bool shown = false;
    game::UIManager::ShowPage<PlainPage>(nullptr, [&] { shown = true; });
    engine_.advance_frames(30);
    EXPECT_TRUE(shown);
    EXPECT_EQ(game::BaseModule::DirtyCount(), 0);
    EXPECT_NE(SaveTool::GetString(game::UserSettingsModule::kSaveKey).find("\"music\":false"),
              std::string::npos);
    EXPECT_NE(SaveTool::GetString(game::StatisticsModule::kSaveKey).find("\"main_win_count\":2"),
              std::string::npos);
    // The manager and its loader are static, so they are put back for the tests that run after
    // this one in the same process.
    game::UIManager::Reset();
    game::UIManager::SetViewLoader(nullptr);
}

}  // namespace
