#pragma once
// The core-play page of a game started by GameHarness, and main levels started on it the
// way the game starts them after a cold start. For the play tests, which link the app layer
// (header-only for that reason).

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/save_tool.h"
#include "meta/module_registry.h"
#include "meta/user_progress_module.h"
#include "play/page_core_play.h"
#include "puzzle/game_modes.h"
#include "puzzle/puzzle_modules.h"
#include "puzzle/water_game_module.h"
#include "support/game_harness.h"
#include "support/package_dir.h"
#include "support/screen_tests.h"

namespace testing_support {

// The stored progress record with `level` as the current main level.
inline std::string ProgressRecord(int level) {
    return R"({"curMainLevel":)" + std::to_string(level) + R"(,"curSpecialLevel":1})";
}

// The page once the game has shown it (fixed 1/60 s steps, a bounded wait); null when it
// never came.
inline game::PageCorePlay* WaitForCorePlayPage(GameHarness& harness) {
    game::PageCorePlay* page = nullptr;
    for (int i = 0; i < 120 && !(page && page->Content()); ++i) {
        harness.engine().advance_frames(1, 1.0 / 60.0);
        page = game::CurrentCorePlayPage();
    }
    return page && page->Content() ? page : nullptr;
}

// Makes `level` the current main level and starts it, resuming its save.
inline void StartMainLevel(int level) {
    game::ModuleRegistry::userProgress().SetMainLevel(level);
    game::PuzzleModules::WaterGame().StartLevelFromSave(game::GameStartEntrance::ColdStart, true);
}

// Replaces the level's bottles with full-capacity bottles of four units (bottom colour
// first), forgets the moves made, and rebuilds the views on them.
inline void SetBoard(game::PageCorePlay& page, const std::vector<std::vector<int>>& bottles) {
    game::WaterGame& g = *page.Game();
    g.Bottles.clear();
    for (std::size_t i = 0; i < bottles.size(); ++i)
        g.Bottles.emplace_back(static_cast<int>(i), 0, 4, 4, bottles[i], false, std::vector<int>{},
                               -1, false);
    g.OpStack.Clear();
    g.Stats.moveWaterStep = 0;
    g.IsWin = false;
    g.IsNoMoves = false;
    page.Controller().RefreshBottleState();
}

// The first bottle that the level's special layout draws as a kind of its own, made
// immovable (a special-shape bottle) with the board redrawn; -1 when the mode has none.
inline int MakeShapedBottle(game::PageCorePlay& page) {
    game::WaterGame& g = *page.Game();
    int shaped = -1;
    for (int i = 0; i < static_cast<int>(g.Bottles.size()) && shaped < 0; ++i)
        if (game::GamePlayConst::GetPuzzleShapeId(g.PlayMode, i) !=
            game::GamePlayConst::DefaultPuzzleId)
            shaped = i;
    if (shaped < 0)
        return -1;
    for (std::size_t i = 0; i < g.Bottles.size(); ++i)
        g.Bottles[i].isLimitMoveable = static_cast<int>(i) == shaped;
    page.Controller().RefreshBottleState();
    return shaped;
}

// A game with its play page shown, driven in fixed 1/60 s steps. Skips without an offscreen
// window and fails when the page never comes; a fixture that extends SetUp returns when
// this one skipped or failed.
class CorePlayFixture : public testing::Test {
public:
    static constexpr double kFrame = 1.0 / 60.0;

    void SetUp() override {
        if (!h_.game())
            GAME_SKIP_WITHOUT_SCREEN("no offscreen window here");
        page_ = WaitForCorePlayPage(h_);
        ASSERT_NE(page_, nullptr);
    }
    bool Started() const { return !IsSkipped() && !HasFatalFailure(); }

    game::WaterGame& Game() { return *page_->Game(); }
    game::WaterGamePlay& Play() { return page_->Controller(); }
    void Frames(int n) { h_.engine().advance_frames(n, kFrame); }
    void Wait(double seconds) { Frames(static_cast<int>(std::ceil(seconds / kFrame))); }

    GameHarness h_{PackageDir()};
    game::PageCorePlay* page_ = nullptr;
};

}  // namespace testing_support
