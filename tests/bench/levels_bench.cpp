// Saving and resuming an unfinished level as the player feels it: a 14-bottle
// board with 200 undo records written to the stored settings when the page is
// covered, and read back, checked against its level and loaded on the next start.

#include <benchmark/benchmark.h>

#include "framework/base_module.h"
#include "framework/event_bus.h"
#include "framework/save_tool.h"
#include "puzzle/model_hooks.h"
#include "puzzle/puzzle_modules.h"
#include "puzzle/water_game_module.h"
#include "support/temp_dir.h"

namespace {

using game::WaterGame;
using game::WaterLevelData;

class CurrentLevel : public game::IUserProgress {
public:
    int GetCurrentMainLevel() const override { return 5; }
};

// 12 mixed bottles of 4 and 2 empty ones, no extra bottle; one unit poured out,
// then to and fro between the two empty bottles: 200 pours.
void SetUpLongGame(game::WaterGameModule& module) {
    WaterLevelData level = WaterLevelData::Custom(
        1, 4, 2, 0, false, false,
        {"0,1,2,3", "4,5,6,7", "8,9,10,11", "1,0,3,2", "5,4,7,6", "9,8,11,10", "2,3,0,1", "6,7,4,5",
         "10,11,8,9", "3,2,1,0", "7,6,5,4", "11,10,9,8"});
    level.adBottleCount = 0;
    WaterGame& game = *module.Game();
    game.SetupMainLevel(game::GameStartEntrance::ColdStart, game::GamePlayMode::Normal, 5, "");
    game.SetupLevel(level, false);
    std::vector<game::PackData> packs;
    game.TryPour(0, 12, packs);
    for (int i = 0; i < 199; ++i)
        game.TryPour(12 + i % 2, 13 - i % 2, packs);
}

struct Session {
    Session() {
        game::ModelHooks::SetUserProgress(std::make_unique<CurrentLevel>());
        game::SaveTool::Open(dir / "settings.db");
        game::PuzzleModules::WaterGame().Setup();
        game::PuzzleModules::WaterGame().SetSaveKey(std::string(game::WaterGameModule::kSaveKey));
        SetUpLongGame(game::PuzzleModules::WaterGame());
    }
    ~Session() {
        game::PuzzleModules::Reset();
        game::BaseModule::ResetDirtySet();
        game::EventManager::ResetInstance();
        game::SaveTool::Detach();
        game::ModelHooks::Reset();
    }
    testing_support::TempDir dir;
};

void BM_SaveUnfinishedGame(benchmark::State& state) {
    Session session;
    auto& module = game::PuzzleModules::WaterGame();
    if (module.Game()->OpStack.Count() != 200)
        state.SkipWithError("the game does not have 200 undo records");
    for (auto _ : state)
        module.SaveGame();
    state.counters["bytes"] =
        static_cast<double>(game::SaveTool::GetString(game::WaterGameModule::kSaveKey).size());
}
BENCHMARK(BM_SaveUnfinishedGame)->Unit(benchmark::kMicrosecond);

void BM_ResumeUnfinishedGame(benchmark::State& state) {
    Session session;
    auto& module = game::PuzzleModules::WaterGame();
    module.SaveGame();
    for (auto _ : state) {
        module.StartLevelFromSave(game::GameStartEntrance::ColdStart, true);
        benchmark::DoNotOptimize(module.Game()->OpStack.Count());
    }
    if (module.Game()->OpStack.Count() != 200)
        state.SkipWithError("the resumed game lost undo records");
}
BENCHMARK(BM_ResumeUnfinishedGame)->Unit(benchmark::kMicrosecond);

}  // namespace
