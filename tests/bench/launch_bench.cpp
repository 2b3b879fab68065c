// The launch as a returning player meets it (privacy accepted, a saved level), in process
// and offscreen:
//   BM_ColdStartToInteractiveLevel: from the start of the game to the first frame in which
//     the saved level takes input. start_ms runs the frames on the real clock, so it holds
//     the launch screen's own animations (its bar and fades, about 1.3 s); work_ms runs them
//     in fixed 1/60 s steps as fast as they go, which is the start-up's cost.
//   BM_MemoryAfterLevels: resident memory after one level won by the solver's moves, after
//     ten and after twenty (MiB), and the ratios 20 / 1 and 20 / 10.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/input.h"
#include "framework/input_manager.h"
#include "meta/app_manager.h"
#include "meta/pop_win_next.h"
#include "play/ctr_water_bottle.h"
#include "play/page_core_play.h"
#include "play/water_game_play.h"
#include "support/game_harness.h"
#include "support/package_dir.h"
#include "support/resident_memory.h"
#include "support/temp_dir.h"
#include "tools/levels/level_solver.h"
#include "ui/ui_manager.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point from) {
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

// One launch on `data`; the time until the level takes input, or a negative time.
double launch_ms(const fs::path& data, bool real_clock) {
    testing_support::GameHarness::GiveConsent(data);
    const auto started = Clock::now();
    testing_support::GameHarness harness(testing_support::PackageDir(), data,
                                         testing_support::Consent::AsStored);
    if (!harness.game())
        return -1;
    const auto until = started + std::chrono::seconds(20);
    while (Clock::now() < until) {
        const game::AppManager* root = game::AppManager::Instance();
        if (root && root->LaunchFinished())
            return ms_since(started);
        if (real_clock)
            harness.game()->run_frame();
        else
            harness.engine().advance_frames(1);
    }
    return -1;
}

void BM_ColdStartToInteractiveLevel(benchmark::State& state) {
    testing_support::TempDir dir;
    const fs::path data = dir / "data";
    // A first run makes the install and its saved level.
    if (launch_ms(data, false) < 0) {
        state.SkipWithError("the game did not start");
        return;
    }
    double start_total = 0, work_total = 0;
    int runs = 0;
    for (auto _ : state) {
        const double start = launch_ms(data, true);
        const double work = launch_ms(data, false);
        if (start < 0 || work < 0) {
            state.SkipWithError("a launch never handed over to the level");
            return;
        }
        start_total += start;
        work_total += work;
        ++runs;
    }
    state.counters["start_ms"] = start_total / runs;
    state.counters["work_ms"] = work_total / runs;
}
BENCHMARK(BM_ColdStartToInteractiveLevel)->Iterations(5)->Unit(benchmark::kMillisecond);

constexpr const char* kWinNextButton = "RootCanvas/RootPop/PopWinNext/PopRoot/popup/nextBtn";

// Wins the level on the page by the solver's moves, played on the board's views the way
// taps play them; false when the level could not be won.

bool win_level(testing_support::GameHarness& harness) {
    game::PageCorePlay* page = game::CurrentCorePlayPage();
    if (!page || !page->Game())
        return false;
    const int level = page->Game()->ExtraInfo.main_level;
    const auto solved = levelgen::Solve(*page->Game());
    if (solved.status != levelgen::SolveStatus::Solved)
        return false;
    const auto tap = [&](int bottle) {
        game::CtrWaterBottle* view = page->Controller().Bottle(bottle);
        if (!view)
            return false;
        const auto point = engine::Input::screen_point_of(view->clickAera->object());
        if (!point)
            return false;
        harness.input().tap(*point);
        harness.engine().advance_frames(6);
        return true;
    };
    for (const levelgen::Move& move : solved.moves) {
        if (!tap(move.source) || !tap(move.target))
            return false;
        for (int i = 0; i < 600 && game::WaterGamePlay::CurMovingCount != 0; ++i)
            harness.engine().advance_frames(1);
    }
    // The win pop-up's next button starts the next level.
    bool nextTapped = false;
    for (int i = 0; i < 1200; ++i) {
        page = game::CurrentCorePlayPage();
        if (page && page->Game() && page->Game()->ExtraInfo.main_level == level + 1 &&
            !game::InputManger::IsBlocked() && game::UIManager::ActivePopCount() == 0)
            return true;
        if (!nextTapped && game::UIManager::ActivePopContains<game::PopWinNext>() &&
            !game::InputManger::IsBlocked())
            nextTapped = harness.input().tap(kWinNextButton);
        harness.engine().advance_frames(1);
    }
    return false;
}

void BM_MemoryAfterLevels(benchmark::State& state) {
    for (auto _ : state) {
        testing_support::GameHarness harness(testing_support::PackageDir());
        if (!harness.game() || !win_level(harness)) {
            state.SkipWithError("the first level was not won");
            return;
        }
        const double after_one = testing_support::resident_mib();
        double after_ten = 0;
        for (int level = 2; level <= 20; ++level) {
            if (!win_level(harness)) {
                state.SkipWithError("a level was not won");
                return;
            }
            if (level == 10)
                after_ten = testing_support::resident_mib();
        }
        const double after_twenty = testing_support::resident_mib();
        state.counters["rss_after_1_mib"] = after_one;
        state.counters["rss_after_10_mib"] = after_ten;
        state.counters["rss_after_20_mib"] = after_twenty;
        state.counters["ratio"] = after_twenty / after_one;
        // Whether the growth is the caches filling (flat from 10 on) or without end.
        state.counters["ratio_10_to_20"] = after_twenty / after_ten;
    }
}
BENCHMARK(BM_MemoryAfterLevels)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
