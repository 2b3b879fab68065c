#include "framework/fps_calculator.h"

#include <gtest/gtest.h>

#include "engine/engine.h"

namespace {

using game::FPSCalculator;

TEST(FPSCalculatorTest, ReadsZeroWithoutAMeter) {
    engine::Engine engine;
    engine.advance_frames(3);
    EXPECT_EQ(FPSCalculator::GetCurrentFps(), 0);
    EXPECT_EQ(FPSCalculator::GetRecentAverageFps(), 0);
    EXPECT_EQ(FPSCalculator::GetLongAverageFps(), 0);
}

TEST(FPSCalculatorTest, WindowClosesOnlyPastHalfASecond) {
    engine::Engine engine;
    FPSCalculator::Init();
    FPSCalculator::Init();  // once only
    EXPECT_EQ(engine.scene().root_count(), 1u);
    // 4 frames of 0.125 s make exactly 0.5 s, which does not close the window.
    engine.advance_frames(4, 0.125);
    EXPECT_EQ(FPSCalculator::GetRecentAverageFps(), 0);
    EXPECT_FLOAT_EQ(FPSCalculator::GetCurrentFps(), 8);
    engine.advance_frames(1, 0.125);
    EXPECT_FLOAT_EQ(FPSCalculator::GetRecentAverageFps(), 10);
    EXPECT_FLOAT_EQ(FPSCalculator::GetLongAverageFps(), 10);
}

TEST(FPSCalculatorTest, WindowsKeepTheLast120And360Samples) {
    engine::Engine engine;
    FPSCalculator::Init();
    // One sample of 2 (a single 0.6 s frame), then samples of 4 (two frames of 0.26 s).
    engine.advance_frames(1, 0.6);
    engine.advance_frames(2 * 120, 0.26);
    // 121 samples: the short window dropped the first, the long one holds all.
    EXPECT_FLOAT_EQ(FPSCalculator::GetRecentAverageFps(), 4);
    EXPECT_FLOAT_EQ(FPSCalculator::GetLongAverageFps(), (2.0f + 120 * 4) / 121);
    engine.advance_frames(2 * 240, 0.26);
    // 361 samples: the long window holds the last 360, all of 4.
    EXPECT_FLOAT_EQ(FPSCalculator::GetLongAverageFps(), 4);
    engine.advance_frames(1, 0.6);
    EXPECT_FLOAT_EQ(FPSCalculator::GetLongAverageFps(), (359 * 4 + 2.0f) / 360);
    EXPECT_FLOAT_EQ(FPSCalculator::GetRecentAverageFps(), (119 * 4 + 2.0f) / 120);
}

TEST(FPSCalculatorTest, StoppedGameTimeClosesNoWindowAndReadsZeroRate) {
    engine::Engine engine;
    FPSCalculator::Init();
    engine.time().set_time_scale(0);
    engine.advance_frames(100);
    EXPECT_EQ(FPSCalculator::GetRecentAverageFps(), 0);
    EXPECT_EQ(FPSCalculator::GetCurrentFps(), 0);
}

TEST(ScreenTimeOutUtilTest, LastCallWins) {
    game::ScreenTimeOutUtil::KeepScreenOn();
    EXPECT_EQ(game::ScreenTimeOutUtil::SleepTimeout(), -1);
    game::ScreenTimeOutUtil::KeepScreenOn();
    game::ScreenTimeOutUtil::RestoreScreenTimeout();
    EXPECT_EQ(game::ScreenTimeOutUtil::SleepTimeout(), -2);
}

}  // namespace
