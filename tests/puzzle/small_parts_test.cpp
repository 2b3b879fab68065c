/*
 * Checks small pieces of the puzzle code against fixed numbers: mode values and ranges, row
 * arithmetic, animation durations and the records built from a game. The mode and row tests call
 * functions on plain values and need no set-up. The duration and record tests derive from the
 * shared puzzle fixture, whose call counters and log they read.
 */
#include <gtest/gtest.h>

#include "puzzle/board_rows.h"
#include "puzzle/game_modes.h"
#include "puzzle/level_records.h"
#include "puzzle/water_ani_const.h"
#include "puzzle/water_game.h"
#include "puzzle_fixture.h"

namespace {

using game::GamePlayConst;
using game::GamePlayMode;

TEST(GameModes, ValuesAndNamesOfThePlayModes) {
    EXPECT_EQ(game::GamePlayModeNameCount(), 389);
    struct Case {
        GamePlayMode mode;
        int value;
        const char* name;
    };
    // The numbers cannot be worked out from the names: Special_pumpkin_A, _B and _C are 25 apart
    // at 51, 76 and 101, while _D is 102.
    const Case cases[] = {
        {GamePlayMode::Normal, 0, "Normal"},
        {GamePlayMode::Special_G, 7, "Special_G"},
        {GamePlayMode::Special_O, 15, "Special_O"},
        {GamePlayMode::Special_pumpkin, 18, "Special_pumpkin"},
        {GamePlayMode::Special_koala, 32, "Special_koala"},
        {GamePlayMode::Special_pumpkin_A, 51, "Special_pumpkin_A"},
        {GamePlayMode::Special_pumpkin_B, 76, "Special_pumpkin_B"},
        {GamePlayMode::Special_pumpkin_C, 101, "Special_pumpkin_C"},
        {GamePlayMode::Special_pumpkin_D, 102, "Special_pumpkin_D"},
        {GamePlayMode::Special_grape_C, 111, "Special_grape_C"},
        {GamePlayMode::Special_koala_D, 242, "Special_koala_D"},
        {GamePlayMode::Special_shell, 261, "Special_shell"},
        {GamePlayMode::Special_shell_D, 265, "Special_shell_D"},
        {GamePlayMode::Special_piggy, 481, "Special_piggy"},
        {GamePlayMode::Special_rabbit2, 491, "Special_rabbit2"},
        {GamePlayMode::Special_lantern_D, 645, "Special_lantern_D"},
        {GamePlayMode::Special_Long_LastID, 1000, "Special_Long_LastID"},
        {GamePlayMode::Deliver_Base, 1100, "Deliver_Base"},
        {GamePlayMode::Deliver_100, 1200, "Deliver_100"},
        {GamePlayMode::Deliver_Last_ID, 2100, "Deliver_Last_ID"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<int>(c.mode), c.value) << c.name;
        EXPECT_EQ(game::GamePlayModeName(c.mode), c.name);
    }
    // A value with no named mode gives its decimal digits as the name.
    EXPECT_EQ(game::GamePlayModeName(static_cast<GamePlayMode>(12)), "12");
}

TEST(GameModes, RangeTestsAtTheirEdges) {
    // The special layout range runs from 18 to 999. Special_Long_LastID itself, 1000, lies outside
    // it.
    const std::pair<int, bool> special[] = {{17, false}, {18, true}, {999, true}, {1000, false}};
    for (auto [v, expected] : special)
        EXPECT_EQ(GamePlayConst::IsSpecialLayoutMode(static_cast<GamePlayMode>(v)), expected) << v;
    // Here both ends count: Deliver_Base, 1100, and Deliver_Last_ID, 2100, are deliver modes.
    const std::pair<int, bool> deliver[] = {
        {1099, false}, {1100, true}, {2100, true}, {2101, false}};
    for (auto [v, expected] : deliver)
        EXPECT_EQ(GamePlayConst::IsDeliverMode(static_cast<GamePlayMode>(v)), expected) << v;
    EXPECT_EQ(GamePlayConst::GetLayerBase(3), 78);
    EXPECT_EQ(game::GameModeLogName(game::GameMode::DailyChallenge_2), "daily_challenge_2");
    EXPECT_EQ(static_cast<int>(game::GameStartEntrance::Cheat_JumpLevel), 99);
}

TEST(BoardRows, RowsAndNeighbours) {
    // Both bounds belong to the lower kind: 5 is still kind 1 and 16 still kind 2, so kind 3
    // starts at 17.
    EXPECT_EQ(game::GetRowKind(5, 5, 16), 1);
    EXPECT_EQ(game::GetRowKind(6, 5, 16), 2);
    EXPECT_EQ(game::GetRowKind(16, 5, 16), 2);
    EXPECT_EQ(game::GetRowKind(17, 5, 16), 3);
    struct Case {
        int count, rows, index, left, right;
    };
    // Earlier rows take the extra bottles, so 7 in 2 rows gives 4 and 3, and index 4 opens the
    // second row with no left neighbour. -1 stands for no neighbour, also for an index past the
    // count or for zero rows.
    const Case cases[] = {
        {5, 1, 0, -1, 1},  {5, 1, 4, 3, -1},  {7, 2, 3, 2, -1},  // rows 0-3 and 4-6
        {7, 2, 4, -1, 5},  {17, 3, 5, 4, -1},                    // rows of 6, 6 and 5
        {17, 3, 6, -1, 7}, {4, 2, 9, -1, -1}, {4, 0, 1, -1, -1},
    };
    for (const auto& c : cases) {
        const auto n = game::GetRowNeighbours(c.count, c.rows, c.index);
        EXPECT_EQ(n.left, c.left) << c.count << "/" << c.rows << " @" << c.index;
        EXPECT_EQ(n.right, c.right) << c.count << "/" << c.rows << " @" << c.index;
    }
}

class AniConst : public puzzle_test::PuzzleTest {};

TEST_F(AniConst, DurationsOfMovesAndPours) {
    using game::AniPoint;
    using game::WaterAniConst;
    // The 3-4-5 triangle makes this distance 500, which takes the same 0.22 as the shorter 499
    // below. Distance 1000 takes 0.275, and even ten million stays under 0.33.
    EXPECT_FLOAT_EQ(WaterAniConst::GetMoveDuration({0, 0}, {300, 400}), 0.22f);
    EXPECT_FLOAT_EQ(WaterAniConst::GetMoveDuration({10, 10}, {10, 1010}), 0.275f);
    EXPECT_FLOAT_EQ(WaterAniConst::GetMoveDuration({0, 0}, {499, 0}), 0.22f);
    EXPECT_LT(WaterAniConst::GetMoveDuration({0, 0}, {1e7f, 0}), 0.33f);
    EXPECT_FLOAT_EQ(WaterAniConst::GetPourDuration(1), 0.3f);
    EXPECT_FLOAT_EQ(WaterAniConst::GetPourDuration(0), 0.3f);
    EXPECT_FLOAT_EQ(WaterAniConst::GetPourDuration(4), 0.66f);
    EXPECT_FLOAT_EQ(WaterAniConst::GetRotateTime(4), 0.66f);
}

TEST_F(AniConst, TheLogicScaleIsAskedOncePerClass) {
    EXPECT_FLOAT_EQ(game::WaterAniConst::GetLogicScale(), 1.5f);
    // The first answer is kept, so the new scale is not seen here. BallAniConst keeps a separate
    // answer: it asks for itself and gets 3.
    calls.logicScale = 3.0f;
    EXPECT_FLOAT_EQ(game::WaterAniConst::GetLogicScale(), 1.5f);
    EXPECT_EQ(calls.scaleQueries, 1);
    EXPECT_FLOAT_EQ(game::BallAniConst::GetLogicScale(), 3.0f);
    EXPECT_EQ(calls.scaleQueries, 2);
}

class Records : public puzzle_test::PuzzleTest {};

TEST_F(Records, LevelInfoFromTheGame) {
    game::WaterGame g;
    // The main level is set up first; its number 12 is the one the record reports.
    g.SetupMainLevel(game::GameStartEntrance::ColdStart, GamePlayMode::Special_owl, 12, "");
    game::WaterLevelData level =
        game::WaterLevelData::Custom(3, 4, 1, 0, false, false, {"0,1,0,1", "1,0,1,0"});
    level.randSeed = 4711;
    level.win_rate = 0.85f;
    ASSERT_TRUE(g.SetupLevel(level, true));
    EXPECT_EQ(game::LevelInfo::FromGame(g),
              game::LevelInfo(12, 4711, game::GameMode::MainLevel, 2, 0, 0.85f));
    g.LevelData->mask_count = 2;
    g.Mode = game::GameMode::Special;
    g.ExtraInfo.special_level = 4;
    // In Special mode the level number comes from ExtraInfo.special_level, so 4 replaces 12.
    EXPECT_EQ(game::LevelInfo::FromGame(g),
              game::LevelInfo(4, 4711, game::GameMode::Special, 24, 1, 0.85f));
    g.Mode = game::GameMode::DailyChallenge_1;
    EXPECT_EQ(game::LevelInfo::FromGame(g).level, 0);
    // For mode value 6 the record falls back to the main level number 12 and logs an error that
    // carries the value.
    g.Mode = static_cast<game::GameMode>(6);
    EXPECT_EQ(game::LevelInfo::FromGame(g).level, 12);
    EXPECT_TRUE(log.has(engine::LogKind::Error, "GetLevelInfo:6"));

    // Seconds are cut, not rounded: 61.9 gives 61. The other three counters differ from each
    // other, so swapped fields would fail.
    g.Stats.game_secs = 61.9f;
    g.Stats.restart_times = 2;
    g.Stats.undoOpUsedCount = 3;
    g.Stats.extra_capcity = 4;
    EXPECT_EQ(game::LevelStateInfo::FromGame(g), game::LevelStateInfo(61, 2, 3, 4));
}

}  // namespace
