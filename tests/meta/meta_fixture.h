#pragma once
// A fixture for the save-backed meta modules: stored settings in a temporary folder, a
// device clock set by hand, no network, every event the modules send recorded, and the
// registry dropped around each test. Games are started the way the app root starts them.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "framework/base_module.h"
#include "framework/base_module_mono.h"
#include "framework/event_bus.h"
#include "framework/internet_reachability.h"
#include "framework/save_tool.h"
#include "meta/game_global_data_module.h"
#include "meta/global_config.h"
#include "meta/meta_analytics.h"
#include "meta/module_registry.h"
#include "puzzle/custom_levels.h"
#include "puzzle/model_hooks.h"
#include "puzzle/water_game.h"
#include "support/captured_log.h"
#include "support/routine_driver.h"
#include "support/server_services.h"

namespace meta_test {

// 2024-03-10 09:30:00 UTC.
inline const std::chrono::system_clock::time_point kInstallUtc =
    std::chrono::sys_days(std::chrono::year(2024) / 3 / 10) + std::chrono::hours(9) +
    std::chrono::minutes(30);

class MetaTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetModules();
        clock_.install();
        game::InternetReachability().force(engine::NetworkReachability::NotReachable);
        game::MetaAnalytics::SetRecorder(
            [this](const game::MetaEvent& event) { events_.push_back(event); });
    }
    void TearDown() override {
        ResetModules();
        game::MetaAnalytics::SetRecorder(nullptr);
    }

    static void ResetModules() {
        game::ModuleRegistry::Reset();
        game::BaseModule::ResetDirtySet();
        game::EventManager::ResetInstance();
        game::WaterGame::ClearGameWinListeners();
        game::GlobalConfig::ResetInstance();
        game::BaseModuleMono::ResetInstance();
        game::ModelHooks::Reset();
    }

    // A cold start as the app root does it: the global data first, then every module.
    void StartGame() {
        game::ModuleRegistry::gameGlobalData().Init();
        ASSERT_TRUE(testing_support::RunToEnd(engine_, game::ModuleRegistry::InitModules()));
    }
    // The app is left (a save point) and started again on the same stored settings.
    void Restart() {
        game::EventManager::GetInstance().Invoke(game::GEventType::OnExitGame);
        ResetModules();
        StartGame();
    }

    // Wins a one-pour level of `mode` through the model, so every game-won listener runs.
    static void WinLevel(game::GameMode mode, int mainLevel) {
        game::WaterGame g;
        g.SetupMainLevel(game::GameStartEntrance::ColdStart, game::GamePlayMode::Normal, mainLevel,
                         "main_enter");
        g.Mode = mode;
        ASSERT_TRUE(g.SetupLevel(game::WaterCustomLevelConfig::GetCustomLevel(1), false));
        std::vector<game::PackData> packs;
        ASSERT_TRUE(g.TryPour(0, 1, packs).has_value());
        ASSERT_TRUE(g.IsWin);
    }

    std::vector<std::string> EventNames() const {
        std::vector<std::string> names;
        for (const auto& e : events_)
            names.push_back(e.name);
        return names;
    }

    testing_support::ServerServices services_;
    testing_support::FakeClock clock_{kInstallUtc, std::chrono::hours(2)};
    engine::Engine engine_;
    testing_support::CapturedLog log_;
    std::vector<game::MetaEvent> events_;
};

}  // namespace meta_test
