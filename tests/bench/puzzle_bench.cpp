// Costs of the puzzle model that a player feels: a pour and its undo on a full
// 14-bottle board, building a multi-high level, and the no-moves test that runs
// after every pour.

#include <benchmark/benchmark.h>

#include "puzzle/water_game.h"

namespace {

using game::WaterGame;
using game::WaterLevelData;

// 12 mixed bottles of 4 and 2 empty ones, no extra bottle.
WaterLevelData FourteenBottles() {
    WaterLevelData level = WaterLevelData::Custom(
        1, 4, 2, 0, false, false,
        {"0,1,2,3", "4,5,6,7", "8,9,10,11", "1,0,3,2", "5,4,7,6", "9,8,11,10", "2,3,0,1", "6,7,4,5",
         "10,11,8,9", "3,2,1,0", "7,6,5,4", "11,10,9,8"});
    level.adBottleCount = 0;
    return level;
}

void BM_TryPourAndUndo(benchmark::State& state) {
    WaterGame game;
    game.SetupMainLevel(game::GameStartEntrance::ColdStart, game::GamePlayMode::Normal, 5, "");
    game.SetupLevel(FourteenBottles(), false);
    std::vector<game::PackData> packs;
    int64_t n = 0;
    for (auto _ : state) {
        auto pour = game.TryPour(0, 12, packs);
        auto undo = game.Undo();
        benchmark::DoNotOptimize(pour);
        benchmark::DoNotOptimize(undo);
        // The operation log grows by two entries per pair; keep it level-sized.
        if (++n % 4096 == 0) {
            state.PauseTiming();
            game.Stats.ResetForLevel();
            state.ResumeTiming();
        }
    }
    if (game.Bottles.size() != 14 || !game.OpStack.IsEmpty() ||
        game.Bottles[0].TotalColorCount() != 4)
        state.SkipWithError("pour and undo did not return to the start");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TryPourAndUndo);

void BM_BuildMultiHighGame(benchmark::State& state) {
    WaterLevelData level =
        WaterLevelData::MultiHigh(2, 20240601, {3, 5, 2}, {8, 12, 8}, {0, 1, 2}, {0, 4, 9}, 4, 9,
                                  true, 0.6f, {2, 3, 2, 1, 1, 1});
    WaterGame game;
    for (auto _ : state) {
        bool built = level.BuildGame(game);
        benchmark::DoNotOptimize(built);
        benchmark::DoNotOptimize(game.Bottles.data());
    }
    if (game.Bottles.size() != 12)
        state.SkipWithError("multi-high level was not built");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BuildMultiHighGame);

void BM_CheckNoMovesFullBoard(benchmark::State& state) {
    WaterLevelData level = WaterLevelData::Custom(
        1, 4, 0, 0, false, false,
        {"0,1,2,3", "4,5,6,7", "8,9,10,11", "12,13,0,1", "2,3,4,5", "6,7,8,9", "10,11,12,13",
         "1,0,3,2", "5,4,7,6", "9,8,11,10", "13,12,1,0", "3,2,5,4", "7,6,9,8", "11,10,13,12"});
    level.adBottleCount = 0;
    WaterGame game;
    game.SetupLevel(level, true);
    for (auto _ : state) {
        bool none = game.CheckNoMoves(true);
        benchmark::DoNotOptimize(none);
    }
    if (!game.IsNoMoves || game.Bottles.size() != 14)
        state.SkipWithError("the full board should have no moves");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CheckNoMovesFullBoard);

}  // namespace
