#include "meta/module_registry.h"

#include <gtest/gtest.h>

#include <climits>

#include "framework/base_module.h"
#include "framework/event_bus.h"
#include "framework/save_tool.h"
#include "puzzle/water_game_module.h"
#include "puzzle/water_special_level_save_module.h"
#include "support/captured_log.h"
#include "support/temp_dir.h"

namespace {

using game::ModuleRegistry;
using game::SaveTool;

class ModuleRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        SaveTool::Open(dir_ / "settings.db");
    }
    void TearDown() override {
        Reset();
        SaveTool::Detach();
    }
    static void Reset() {
        ModuleRegistry::Reset();
        game::BaseModule::ResetDirtySet();
        game::EventManager::ResetInstance();
    }
    testing_support::TempDir dir_;
    testing_support::CapturedLog log_;
};

TEST_F(ModuleRegistryTest, InitStartsEachModuleOnceAndAFreshInstallWritesItsDefaults) {
    ModuleRegistry::InitModules();
    ASSERT_NE(ModuleRegistry::waterGame().Game(), nullptr);
    game::WaterGame* first = ModuleRegistry::waterGame().Game();
    ModuleRegistry::InitModules();  // a second call starts nothing again
    EXPECT_EQ(ModuleRegistry::waterGame().Game(), first);

    // No stored play counts: the default record is written at the exit event.
    EXPECT_TRUE(ModuleRegistry::waterSpecialLevelSave().IsDirty());
    game::EventManager::GetInstance().Invoke(game::GEventType::OnExitGame);
    EXPECT_EQ(SaveTool::GetString(game::WaterSpecialLevelSaveModule::kSaveKey),
              R"({"type2PlayCount":{}})");
}

TEST_F(ModuleRegistryTest, PlayCountsSurviveARestart) {
    ModuleRegistry::InitModules();
    ModuleRegistry::waterSpecialLevelSave().AddPlayCount(348180, 2);
    game::BaseModule::SaveAllDirty();
    Reset();
    ModuleRegistry::InitModules();
    EXPECT_EQ(ModuleRegistry::waterSpecialLevelSave().GetPlayCount(348180), 2);
    EXPECT_FALSE(ModuleRegistry::waterSpecialLevelSave().IsDirty());
}

TEST_F(ModuleRegistryTest, AStoredPlayCountAtTheLimitDoesNotWrapToNegative) {
    SaveTool::SetString(game::WaterSpecialLevelSaveModule::kSaveKey,
                        R"({"type2PlayCount":{"348180":2147483647}})");
    ModuleRegistry::InitModules();
    ModuleRegistry::waterSpecialLevelSave().AddPlayCount(348180, 1);
    EXPECT_EQ(ModuleRegistry::waterSpecialLevelSave().GetPlayCount(348180), INT_MAX);
}

TEST_F(ModuleRegistryTest, BrokenPlayCountsAreLoggedAndReplaced) {
    SaveTool::SetString(game::WaterSpecialLevelSaveModule::kSaveKey,
                        R"({"type2PlayCount":{"abc":1}})");
    ModuleRegistry::InitModules();
    EXPECT_TRUE(log_.has(engine::LogKind::Error, "SpecialLibraryPrefsParseSaveData:"));
    EXPECT_EQ(ModuleRegistry::waterSpecialLevelSave().GetPlayCount(348180), 0);
    EXPECT_TRUE(ModuleRegistry::waterSpecialLevelSave().IsDirty());
}

}  // namespace
