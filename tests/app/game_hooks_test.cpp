// The game started as the executable starts it has its own answers behind every upward
// hook and service, not the defaults that let the lower layers run alone.

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/settings.h"
#include "framework/save_tool.h"
#include "meta/core_play_popups.h"
#include "meta/module_registry.h"
#include "meta/user_progress_module.h"
#include "meta/user_property_module.h"
#include "play/core_play_services.h"
#include "puzzle/model_hooks.h"
#include "support/game_harness.h"
#include "support/package_dir.h"
#include "support/screen_tests.h"
#include "support/temp_dir.h"
#include "ui/ui_manager.h"

namespace {

using game::ModelHooks;
using game::ModuleRegistry;

TEST(GameHooks, TheRunningGameAnswersEveryHookItselfAtStartUp) {
    testing_support::TempDir dir;
    const std::filesystem::path data = dir / "data";
    testing_support::GameHarness h(testing_support::PackageDir(), data);
    if (!h.game())
        GAME_SKIP_WITHOUT_SCREEN("no offscreen window here");

    // The model's level is the progress module's.
    ModuleRegistry::userProgress().SetMainLevel(37);
    EXPECT_EQ(ModelHooks::UserProgress().GetCurrentMainLevel(), 37);

    // The flush after a win reaches the disk.
    game::SaveTool::SetString("hooks.probe", "flushed");
    ModelHooks::SettingsFlush().Flush();
    EXPECT_EQ(engine::StoredSettings(data / "settings.db").get_string("hooks.probe"), "flushed");

    // The board's scale is the UI's, which on this 540 x 960 screen is not 1.
    EXPECT_NE(game::UIManager::GetRootCanvasLogicScale(), 1.0f);
    EXPECT_EQ(ModelHooks::UiLogicScale().GetRootCanvasLogicScale(),
              game::UIManager::GetRootCanvasLogicScale());

    // The page counts the player's saved coins and opens the meta game's pop-ups.
    EXPECT_EQ(&game::CorePlayServices::UserProperties().Coin(),
              &ModuleRegistry::userProperty().coinData);
    EXPECT_EQ(&game::CorePlayServices::UserProperties().Undo(),
              &ModuleRegistry::userProperty().undoData);
    EXPECT_NE(dynamic_cast<game::CorePlayPopups*>(&game::CorePlayServices::Popups()), nullptr);
}

}  // namespace
