// What the game shows offscreen, driven the way a person runs it: the software GL driver
// with its own threads (the test environment's LP_NUM_THREADS=0 is taken away), and the
// game executable itself for fresh starts.
#include "app/game_main.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/bitmap.h"
#include "engine/paths.h"
#include "engine/screen.h"
#include "support/child_process.h"
#include "support/package_dir.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace {

bool dark(engine::Color32 c) {
    return c.r < 8 && c.g < 8 && c.b < 8;
}

// The launch screen's background covers the screen, so a frame with a row of nothing but black
// is empty or was read half drawn. Empty when it is whole, else what is wrong.
std::string fault_of(const engine::Bitmap& frame) {
    if (frame.empty())
        return "no picture";
    for (int y = 0; y < frame.height(); ++y) {
        bool drawn = false;
        for (int x = 0; x < frame.width() && !drawn; ++x)
            drawn = !dark(frame.at(x, y));
        if (!drawn)
            return "row " + std::to_string(y) + " of " + std::to_string(frame.height()) +
                   " is black";
    }
    return {};
}

TEST(OffscreenFrames, EveryFrameOfAFreshRunShowsTheWholeLaunchScreen) {
    testing_support::WithoutVariable threads("LP_NUM_THREADS");
    testing_support::TempDir dir;
    const engine::Paths paths(testing_support::PackageDir(), dir / "data");
    ASSERT_TRUE(paths.ensure_data_dir());
    {
        std::unique_ptr<app::Game> game = app::Game::start(paths, true);
        ASSERT_NE(game, nullptr);
        for (int i = 1; i <= 50; ++i) {
            const std::string fault = fault_of(game->capture_frame());
            EXPECT_EQ(fault, "") << "frame " << i;
            if (!fault.empty())
                break;
        }
    }
    engine::reset_screen();
}

TEST(OffscreenFrames, TheFirstFrameOfAFreshStartShowsTheWholeLaunchScreen) {
    constexpr int kStarts = 20;
    testing_support::ChildOptions options;
    options.unset = {"LP_NUM_THREADS"};
    // A sanitizer build's leak check at exit would judge the GL driver, not the game.
    options.set = {{"ASAN_OPTIONS", "detect_leaks=0"}};
    options.limit = std::chrono::seconds(60);
    for (int i = 0; i < kStarts; ++i) {
        testing_support::TempDir dir;
        const auto shot = dir / "first.png";
        const auto run =
            testing_support::run_child(GAME_EXECUTABLE,
                                       {"--offscreen", "--frames", "1", "--screenshot",
                                        shot.string(), "--data-dir", (dir / "data").string()},
                                       options);
        ASSERT_EQ(run.exit_code, 0) << "start " << i << ":\n" << run.output;
        const auto frame = engine::Bitmap::load(shot);
        ASSERT_TRUE(frame.has_value()) << "start " << i;
        const std::string fault = fault_of(*frame);
        ASSERT_EQ(fault, "") << "start " << i;
    }
}

}  // namespace
