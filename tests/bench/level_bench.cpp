// The level tools' costs: proving a shipped-size level (14 bottles and more)
// solvable, with the median over many levels as the figure that matters, and
// the casual-player measure that files each seed by difficulty.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "tools/levels/level_generator.h"

namespace {

using namespace levelgen;

// Solvable boards of the shipped modes with 14 places or more, every mask.
const std::vector<SolverBoard>& ShippedSizeBoards() {
    // Built on the first call and kept for the rest of the process, so both benchmarks share one
    // list and the slow generation happens once.
    static const std::vector<SolverBoard> boards = [] {
        std::vector<SolverBoard> list;
        for (const ModeDesign& d : ShippedModes()) {
            if (levelgen::BoardCount(d.config()) < 14 || d.family > 2)
                continue;
            for (int mask : d.maskIds()) {
                // Eight seeds are tried per mask, so a mode with three masks adds at most 24
                // boards.
                for (int n = 0; n < 8; ++n) {
                    const auto level = MakeLevel(d, 0, CandidateSeed(d.mode, n), mask, 0.0f);
                    game::WaterGame game;
                    if (!SetupGame(game, level, static_cast<game::GamePlayMode>(d.mode)))
                        continue;
                    auto board = SolverBoard::FromGame(game);
                    // Only boards the solver has already finished are kept, so failed searches do
                    // not enter the timings.
                    if (board && Solve(*board).status == SolveStatus::Solved)
                        list.push_back(std::move(*board));
                }
            }
        }
        return list;
    }();
    return boards;
}

void BM_SolveShippedSizeLevel(benchmark::State& state) {
    // Fetched before the loop so that building the list is not timed.
    const auto& boards = ShippedSizeBoards();
    std::vector<double> micros;
    size_t i = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Passes go round the list in order, which needs at least one board. With 300 boards,
        // 2,000 passes would visit each six or seven times.
        SolveResult result = Solve(boards[i++ % boards.size()]);
        benchmark::DoNotOptimize(result);
        // The clock is read before the sample is stored, so a growing vector does not inflate that
        // sample.
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
    }
    // Only the middle element is put in its sorted place: index 1,000 of 2,000 samples, the upper
    // of the two middle ones. The rest stays unsorted, so the maximum needs its own scan.
    std::nth_element(micros.begin(), micros.begin() + micros.size() / 2, micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["max_us"] = *std::max_element(micros.begin(), micros.end());
    state.counters["boards"] = static_cast<double>(boards.size());
}
// The fixed count keeps the median and maximum based on the same number of samples in every run.
BENCHMARK(BM_SolveShippedSizeLevel)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_MeasureDifficulty(benchmark::State& state) {
    const auto& boards = ShippedSizeBoards();
    size_t i = 0;
    for (auto _ : state) {
        Difficulty d = MeasureDifficulty(boards[i++ % boards.size()]);
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(BM_MeasureDifficulty)->Unit(benchmark::kMillisecond);

}  // namespace
