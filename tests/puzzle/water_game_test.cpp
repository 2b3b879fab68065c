/*
 * Plays whole games without any view and checks the state that a move leaves behind. A level is
 * set up in two steps, SetupMainLevel and then SetupLevel; after that TryPour moves units, records
 * the move for Undo, updates the statistics and looks for a win or a dead end. Win listeners are
 * static and shared between games, while the fixture's calls and log members show what the game
 * reported to the outside. Undo, restart and save are checked against the same board, operation
 * stack and statistics, which have to stay in step.
 */
#include "puzzle/water_game.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "puzzle/custom_levels.h"
#include "puzzle_fixture.h"

namespace {

using game::BottleData;
using game::GameMode;
using game::GamePlayMode;
using game::GameStartEntrance;
using game::PackData;
using game::WaterGame;
using game::WaterLevelData;
using game::WaterOperate;
using game::WaterOperateType;
using puzzle_test::PuzzleTest;
using puzzle_test::Units;
using Board = std::vector<std::vector<int>>;

// Holds one game and the pack list its pours write to. Tests either start a real level or assign
// Bottles directly when they need a board that no level text describes.
class WaterGameTest : public PuzzleTest {
protected:
    // Two mixed bottles and one empty one, plus the level's extra bottle.
    static WaterLevelData TwoColourLevel() {
        // 7 is the level id and 4 the bottle height. The unit lists run from bottom to top, so the
        // first bottle shows colour 1 on top.
        return WaterLevelData::Custom(7, 4, 1, 0, false, false, {"0,0,1,1", "1,1,0,0"});
    }

    // SetupMainLevel comes first, as it sets the play mode that SetupLevel builds the board for.
    // The default main level 5 stays clear of the special handling of level 1. A failing ASSERT
    // leaves just this helper, not the calling test.
    void Start(const WaterLevelData& level, int mainLevel = 5, bool locked = true,
               GamePlayMode mode = GamePlayMode::Normal) {
        game.SetupMainLevel(GameStartEntrance::ColdStart, mode, mainLevel, "main_enter");
        ASSERT_TRUE(game.SetupLevel(level, locked));
    }

    std::optional<game::PourData> Pour(int from, int to) { return game.TryPour(from, to, packs); }

    WaterGame game;
    std::vector<PackData> packs;
};

TEST_F(WaterGameTest, SetupBuildsTheBoardAndLocksTheExtraBottle) {
    Start(TwoColourLevel());
    EXPECT_EQ(Units(game.Bottles), (Board{{0, 0, 1, 1}, {1, 1, 0, 0}, {}, {}}));
    const BottleData& extra = game.Bottles[3];
    EXPECT_EQ(extra.index, 3);
    EXPECT_EQ(extra.max_capacity, 4);
    // A locked bottle has capacity 0 but keeps its full max_capacity, which is what opening it
    // restores.
    EXPECT_EQ(extra.capacity, 0);
    EXPECT_EQ(game.FindFirstAdBottle(), 3);
    EXPECT_EQ(game.Mode, GameMode::MainLevel);
    EXPECT_EQ(game.ExtraInfo.main_level, 5);
    EXPECT_EQ(game.Stats.start_type, "main_enter");
    EXPECT_FALSE(game.IsWin);
    EXPECT_TRUE(game.Bags.empty());
}

TEST_F(WaterGameTest, ALevelPlayedToAWin) {
    int wins = 0;
    WaterGame* winner = nullptr;
    WaterGame::AddGameWinListener([&](WaterGame& g) {
        ++wins;
        winner = &g;
        EXPECT_EQ(calls.flushes, 0);  // listeners run before the disk write
    });
    Start(TwoColourLevel());

    struct Step {
        int from, to, moved;
        Board board;
        int stack;
    };
    // The first pour moves both units of colour 1 into the empty bottle. The second fills bottle 0
    // with colour 0, and the third empties bottle 1 and fills bottle 2. The locked fourth bottle
    // stays empty and does not prevent the win.
    const Step steps[] = {
        {0, 2, 2, {{0, 0}, {1, 1, 0, 0}, {1, 1}, {}}, 1},
        {1, 0, 2, {{0, 0, 0, 0}, {1, 1}, {1, 1}, {}}, 2},
        {1, 2, 2, {{0, 0, 0, 0}, {}, {1, 1, 1, 1}, {}}, 3},
    };
    for (const auto& s : steps) {
        EXPECT_FALSE(game.IsWin);
        auto pour = Pour(s.from, s.to);
        ASSERT_TRUE(pour);
        EXPECT_EQ(pour->pourCount, s.moved);
        EXPECT_EQ(Units(game.Bottles), s.board);
        ASSERT_EQ(game.OpStack.Count(), s.stack);
        EXPECT_EQ(game.OpStack.Records().back(),
                  WaterOperate(WaterOperateType::Pour, s.from, s.to, s.moved, pour->pourColor));
        // The saved strings mirror the stack and must grow with it, since a resumed game depends
        // on them.
        EXPECT_EQ(static_cast<int>(game.OpStack.opSaveStrList.size()), s.stack);
    }
    EXPECT_TRUE(game.IsWin);
    EXPECT_EQ(wins, 1);
    EXPECT_EQ(winner, &game);
    // Three pours were made, but the disk is flushed once, for the win.
    EXPECT_EQ(calls.flushes, 1);
    EXPECT_EQ(game.Stats.moveWaterStep, 3);
    EXPECT_EQ(game.Stats.pop_oplist, (std::vector<std::string>{"0_2", "1_0", "1_2"}));
    // Holds the move numbers at which a bottle was completed: bottle 0 on the second move and
    // bottle 2 on the third.
    EXPECT_EQ(game.Stats.completeRate, (std::vector<int>{2, 3}));
    EXPECT_TRUE(calls.funnelSteps.empty());  // not the first main level
}

TEST_F(WaterGameTest, FirstMainLevelReportsTheFunnelStepAndKeepsItsExtraBottleOpen) {
    // Passing false for locked leaves the extra bottle open from the start, so there is no bottle
    // left to unlock and the search returns -1.
    Start(game::WaterCustomLevelConfig::GetCustomLevel(1), 1, false);
    EXPECT_EQ(game.Bottles.back().capacity, 4);
    EXPECT_EQ(game.FindFirstAdBottle(), -1);
    // A bottle cannot be poured into itself.
    EXPECT_FALSE(Pour(0, 0));
    EXPECT_TRUE(calls.funnelSteps.empty());  // refused pours report nothing
    ASSERT_TRUE(Pour(0, 1));
    EXPECT_EQ(calls.funnelSteps, std::vector<game::NewPlayerFunnelStep>{
                                     game::NewPlayerFunnelStep::Click_Level_1_Bottle2});
    EXPECT_TRUE(game.IsWin);
}

TEST_F(WaterGameTest, AFailingWinListenerStopsNeitherTheOthersNorTheDiskWrite) {
    std::vector<std::string> order;
    // The listener that throws is registered first on purpose: the second must still run after it,
    // and the pour must still return its result.
    WaterGame::AddGameWinListener([&](WaterGame&) {
        order.push_back("first");
        throw std::runtime_error("boom");
    });
    WaterGame::AddGameWinListener([&](WaterGame&) { order.push_back("second"); });
    Start(game::WaterCustomLevelConfig::GetCustomLevel(1));
    auto pour = Pour(0, 1);
    ASSERT_TRUE(pour);
    EXPECT_EQ(pour->pourCount, 1);
    EXPECT_TRUE(game.IsWin);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(log.has(engine::LogKind::Error, "OnGameWin Invoke Error:boom"));
    EXPECT_EQ(calls.flushes, 1);
}

TEST_F(WaterGameTest, RemovedListenersAreNotCalled) {
    int calledA = 0, calledB = 0;
    const int a = WaterGame::AddGameWinListener([&](WaterGame&) { ++calledA; });
    WaterGame::AddGameWinListener([&](WaterGame&) { ++calledB; });
    // Removal goes by the id that AddGameWinListener returned, so the second listener stays
    // registered.
    WaterGame::RemoveGameWinListener(a);
    Start(game::WaterCustomLevelConfig::GetCustomLevel(1));
    Pour(1, 0);
    EXPECT_EQ(calledA, 0);
    EXPECT_EQ(calledB, 1);
}

TEST_F(WaterGameTest, CompletionReleasesColourLocksAndRowNeighbours) {
    // Six bottles make two rows of three: 0 1 2 / 3 4 5.
    game.Bottles = puzzle_test::MakeBottles({{5, 5, 5}, {1}, {2}, {3}, {4}, {5}}, 4);
    game.Bottles[1].isRequireNeighborFinish = true;  // right of bottle 0
    game.Bottles[3].isRequireNeighborFinish = true;  // next in order, but in the other row
    game.Bottles[4].unlockColorId = 5;
    game.Bottles[4].isLimitUnlockColor = true;
    game.Bottles[2].unlockColorId = 6;
    game.Bottles[2].isLimitUnlockColor = true;
    // The single unit of colour 5 is the fourth in bottle 0 and completes it. That frees bottle 4,
    // which waits for colour 5, and bottle 1, its neighbour in the row. Bottle 2 waits for colour
    // 6 and stays locked.
    ASSERT_TRUE(Pour(5, 0));
    EXPECT_TRUE(game.Bottles[0].IsComplete());
    EXPECT_FALSE(game.Bottles[1].isRequireNeighborFinish);
    EXPECT_TRUE(game.Bottles[3].isRequireNeighborFinish);
    EXPECT_FALSE(game.Bottles[4].isLimitUnlockColor);
    EXPECT_TRUE(game.Bottles[2].isLimitUnlockColor);

    // Undo gives the units back but keeps the locks released.
    auto undone = game.Undo();
    ASSERT_TRUE(undone);
    EXPECT_EQ(Units(game.Bottles), (Board{{5, 5, 5}, {1}, {2}, {3}, {4}, {5}}));
    EXPECT_FALSE(game.Bottles[1].isRequireNeighborFinish);
    EXPECT_FALSE(game.Bottles[4].isLimitUnlockColor);
    EXPECT_TRUE(game.Stats.completeRate.empty());
    EXPECT_EQ(game.Stats.undoOpUsedCount, 1);
    // The operation list is a history: undo appends "un" and does not remove the pour, whereas
    // completeRate does lose its entry.
    EXPECT_EQ(game.Stats.pop_oplist, (std::vector<std::string>{"5_0", "un"}));
}

TEST_F(WaterGameTest, UndoRestoresUnitsAfterEveryKindOfPour) {
    struct Case {
        const char* name;
        Board start;
        int startMask;
        int from, to;
        int maskAfterUndo;
        int completions;
    };
    // Bit 0 of the mask hides the bottom unit. In the second row 0b0111 hides the lower three of
    // {3,3,1,3}; pouring the top 3 away uncovers the 1, which leaves 0b0011. In the last row the
    // top itself is hidden, so the pour reveals it and moves nothing, yet it is recorded and can
    // be undone. In the first row the target has room for two of the three units.
    const Case cases[] = {
        {"partial pour", {{1, 2, 2, 2}, {2, 2}, {}}, 0, 0, 1, 0, 0},
        {"pour that reveals hidden units", {{3, 3, 1, 3}, {}, {}}, 0b0111, 0, 1, 0b0011, 0},
        {"pour that completes", {{1, 2}, {2, 2, 2}, {}}, 0, 0, 1, 0, 0},
        {"zero-unit pour of a hidden top", {{1, 3}, {}, {}}, 0b11, 0, 1, 0b01, 0},
    };
    for (const auto& c : cases) {
        WaterGame g;
        g.Bottles = puzzle_test::MakeBottles(c.start, 4);
        g.Bottles[0].maskBit = c.startMask;
        std::vector<PackData> p;
        ASSERT_TRUE(g.TryPour(c.from, c.to, p)) << c.name;
        auto op = g.Undo();
        ASSERT_TRUE(op) << c.name;
        EXPECT_EQ(Units(g.Bottles), c.start) << c.name;
        EXPECT_EQ(g.Bottles[0].maskBit, c.maskAfterUndo) << c.name;  // stays revealed
        EXPECT_EQ(static_cast<int>(g.Stats.completeRate.size()), c.completions) << c.name;
        for (const auto& b : g.Bottles) {
            BottleData rebuilt = b;
            // Colour counts are kept alongside the units, so they are compared with counts rebuilt
            // from the units to show that pour and undo left no drift.
            rebuilt.RebuildColorCounts();
            EXPECT_EQ(b.colorCountDic, rebuilt.colorCountDic) << c.name;
        }
        EXPECT_TRUE(g.OpStack.IsEmpty()) << c.name;
        EXPECT_TRUE(g.OpStack.opSaveStrList.empty()) << c.name;
        // With the stack empty there is nothing to undo, and the call reports that by returning no
        // record.
        EXPECT_FALSE(g.Undo()) << c.name;
    }
}

TEST_F(WaterGameTest, ThreePoursAndThreeUndosGiveTheStartBack) {
    Start(TwoColourLevel());
    const Board start = Units(game.Bottles);
    ASSERT_TRUE(Pour(0, 2));
    ASSERT_TRUE(Pour(1, 0));
    ASSERT_TRUE(Pour(1, 2));
    ASSERT_TRUE(game.IsWin);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(game.Undo());
    EXPECT_EQ(Units(game.Bottles), start);
    EXPECT_TRUE(game.OpStack.IsEmpty());
    EXPECT_TRUE(game.OpStack.opSaveStrList.empty());
    EXPECT_TRUE(game.Stats.completeRate.empty());
    EXPECT_TRUE(game.IsWin);  // the undo leaves the flag to the controller
    // Recomputes the flag from the board, which is back at its mixed start.
    game.RefreshWin();
    EXPECT_FALSE(game.IsWin);
}

TEST_F(WaterGameTest, UndoRefusesARecordThatDoesNotFitTheBoard) {
    struct Case {
        const char* name;
        WaterOperate op;
    };
    // The arguments after the type are source, target, count and colour. Undo moves units from the
    // target back to the source, so the target must hold that many of that colour and the source
    // must have room. In the fifth row the source is bottle 2, which is already full.
    const Case cases[] = {
        {"source outside the board", WaterOperate(WaterOperateType::Pour, 9, 1, 1, 2)},
        {"target outside the board", WaterOperate(WaterOperateType::Pour, 0, -1, 1, 2)},
        {"more units than the target holds", WaterOperate(WaterOperateType::Pour, 0, 1, 3, 2)},
        {"wrong colour", WaterOperate(WaterOperateType::Pour, 0, 1, 1, 7)},
        {"no room in the source", WaterOperate(WaterOperateType::Pour, 2, 1, 1, 2)},
        {"negative count", WaterOperate(WaterOperateType::Pour, 0, 1, -1, 2)},
    };
    for (const auto& c : cases) {
        WaterGame g;
        g.Bottles = puzzle_test::MakeBottles({{1}, {2, 2}, {3, 3, 3, 3}}, 4);
        // A valid record lies below the bad one. The stack must be empty afterwards, so one record
        // that does not fit discards the older ones too, and the board stays untouched.
        g.OpStack.Push(WaterOperate(WaterOperateType::Pour, 0, 1, 1, 2));
        g.OpStack.Push(c.op);
        // A new capture for each case keeps an earlier case's message from satisfying the check.
        testing_support::CapturedLog captured;
        EXPECT_FALSE(g.Undo()) << c.name;
        EXPECT_EQ(Units(g.Bottles), (Board{{1}, {2, 2}, {3, 3, 3, 3}})) << c.name;
        EXPECT_TRUE(g.OpStack.IsEmpty()) << c.name;
        EXPECT_EQ(g.Stats.undoOpUsedCount, 0) << c.name;
        EXPECT_TRUE(captured.has(engine::LogKind::Error, "does not fit the board")) << c.name;
    }
}

TEST_F(WaterGameTest, UndoDropsAnUnknownRecordWithALog) {
    game.Bottles = puzzle_test::MakeBottles({{1}, {2}}, 4);
    // 3 is not a known operation type. The record is removed, so the next undo does not meet it
    // again.
    game.OpStack.Push(WaterOperate(static_cast<WaterOperateType>(3), 0, 1, 1, 1));
    EXPECT_FALSE(game.Undo());
    EXPECT_TRUE(game.OpStack.IsEmpty());
    EXPECT_TRUE(log.has(engine::LogKind::Error, "OnUndoBtnClick Unkonw op:3"));
}

TEST_F(WaterGameTest, DeadEndIsCountedAndReportedOnce) {
    // After 0->2 nothing useful is left: every top differs and no room matches.
    game.Bottles = puzzle_test::MakeBottles({{1, 2, 3}, {3, 1, 2, 1}, {}}, 4);
    // With room for a single unit, bottle 2 is full after one pour. The tops are then 2, 1 and 3,
    // and bottle 0, the one with space left, accepts neither of the others.
    game.Bottles[2].capacity = 1;
    game.Bottles[2].max_capacity = 1;
    ASSERT_TRUE(Pour(0, 2));
    EXPECT_TRUE(game.IsNoMoves);
    EXPECT_EQ(game.Stats.noacts_times, 1);
    EXPECT_EQ(calls.fails, std::vector<std::string>{"noacts=1"});
    // A refused pour leaves the flag; undo does not touch it either.
    EXPECT_FALSE(Pour(1, 2));
    ASSERT_TRUE(game.Undo());
    // Passing false returns the stored flag, which is still set after the undo. Passing true
    // examines the board again and finds the move 0->2.
    EXPECT_TRUE(game.CheckNoMoves(false));
    EXPECT_FALSE(game.CheckNoMoves(true));
    ASSERT_TRUE(Pour(0, 2));
    // Running into the same dead end again counts as a second one and is reported again.
    EXPECT_EQ(game.Stats.noacts_times, 2);
    EXPECT_EQ(calls.fails.size(), 2u);
}

TEST_F(WaterGameTest, OpeningTheExtraBottle) {
    Start(TwoColourLevel());
    // The return value is the capacity gained, and the same amount goes into the statistics and
    // the operation list.
    EXPECT_EQ(game.OpenAdBottle(3), 4);
    EXPECT_EQ(game.Bottles[3].capacity, 4);
    EXPECT_EQ(game.Stats.extra_capcity, 4);
    EXPECT_EQ(game.Stats.pop_oplist, std::vector<std::string>{"add_4"});
    EXPECT_EQ(game.FindFirstAdBottle(), -1);

    // Index 4 is just past the four bottles and -1 just before them. Both are refused with a gain
    // of 0 and an error, and the statistics stay as they were.
    EXPECT_EQ(game.OpenAdBottle(4), 0);
    EXPECT_EQ(game.OpenAdBottle(-1), 0);
    EXPECT_EQ(log.count(engine::LogKind::Error), 2);
    EXPECT_TRUE(log.has(engine::LogKind::Error, "Wrong AD Bottle Index"));
    EXPECT_EQ(game.Stats.extra_capcity, 4);
}

TEST_F(WaterGameTest, FindFirstAdBottleNeedsACountInsideTheBoard) {
    Start(TwoColourLevel());
    // The extra bottles are the last adBottleCount of the board. With 0 there are none, although
    // bottle 3 is locked, and 5 exceeds the four bottles. With 2 the search covers bottles 2 and 3
    // and passes over bottle 2, which is open.
    game.LevelData->adBottleCount = 0;
    EXPECT_EQ(game.FindFirstAdBottle(), -1);
    game.LevelData->adBottleCount = 5;
    EXPECT_EQ(game.FindFirstAdBottle(), -1);
    game.LevelData->adBottleCount = 2;
    EXPECT_EQ(game.FindFirstAdBottle(), 3);
}

TEST_F(WaterGameTest, RestartKeepsTheOpenedExtraBottle) {
    Start(TwoColourLevel());
    // Opened before the pours, so the restart has to keep this gain while it takes back the moves.
    game.OpenAdBottle(3);
    ASSERT_TRUE(Pour(0, 3));
    ASSERT_TRUE(Pour(0, 2));
    game.Restart();
    // The restart is reported as number 1 with 2 moves made, so the move count has to be read
    // before it is reset to 0 below.
    EXPECT_EQ(calls.restarts, (std::vector<std::pair<int, int>>{{1, 2}}));
    EXPECT_EQ(Units(game.Bottles), (Board{{0, 0, 1, 1}, {1, 1, 0, 0}, {}, {}}));
    EXPECT_EQ(game.Bottles[3].capacity, 4);
    EXPECT_EQ(game.Bottles[3].max_capacity, 4);
    EXPECT_TRUE(game.OpStack.IsEmpty());
    EXPECT_EQ(game.Stats.restart_times, 1);
    EXPECT_EQ(game.Stats.moveWaterStep, 0);
    EXPECT_EQ(game.Stats.start_type, "level_replay");
    // The pours are dropped from the history but the opening stays, in line with the capacity that
    // was kept.
    EXPECT_EQ(game.Stats.pop_oplist, std::vector<std::string>{"add_4"});
    EXPECT_FALSE(game.IsWin);
    EXPECT_FALSE(game.IsNoMoves);
}

TEST_F(WaterGameTest, RestartKeepsLockedExtraBottlesLocked) {
    Start(TwoColourLevel());
    game.Restart();
    EXPECT_EQ(game.Bottles.size(), 4u);
    EXPECT_EQ(game.Bottles[3].capacity, 0);
    EXPECT_EQ(game.FindFirstAdBottle(), 3);
}

TEST_F(WaterGameTest, RestartOfTheFirstLevelKeepsItsOpenExtraBottle) {
    Start(game::WaterCustomLevelConfig::GetCustomLevel(2), 1, false);
    ASSERT_EQ(game.Bottles.back().capacity, 4);
    game.Restart();
    EXPECT_EQ(game.Bottles.back().capacity, 4);
    EXPECT_EQ(game.FindFirstAdBottle(), -1);
    // The bottle was open from the start and not gained by an unlock, so no extra capacity is
    // counted.
    EXPECT_EQ(game.Stats.extra_capcity, 0);
}

TEST_F(WaterGameTest, ShortBottlesOfSpecialENeverComplete) {
    // Decided at setup, so a game without views already knows it.
    Start(WaterLevelData::Custom(1, 4, 0, 0, false, false, {"0,0,0", "0"}), 5, true,
          GamePlayMode::Special_E);
    ASSERT_TRUE(Pour(1, 0));
    // Full and of one colour is not enough here: IsComplete also depends on the rule for this play
    // mode, so the win is withheld.
    EXPECT_TRUE(game.Bottles[0].IsFullAndSingleColor());
    EXPECT_FALSE(game.Bottles[0].IsComplete());
    EXPECT_FALSE(game.IsWin);

    // Taller bottles still complete; a full short one must be emptied for the win.
    game.Bottles = {BottleData(0, 0, 6, 6, {1, 1, 1, 1, 1}, false, {}, -1, false),
                    BottleData(1, 0, 6, 6, {1}, false, {}, -1, false),
                    BottleData(2, 0, 4, 4, {2, 2, 2, 2}, false, {}, -1, false),
                    BottleData(3, 0, 4, 4, {}, false, {}, -1, false)};
    // Assigning Bottles by hand bypasses the setup that decides which bottles may complete, so the
    // rule has to be applied again before pouring.
    game.ApplyCanCompleteRule();
    ASSERT_TRUE(Pour(1, 0));
    EXPECT_TRUE(game.Bottles[0].IsComplete());
    EXPECT_FALSE(game.IsWin);
    // The four units merely move from one short bottle to the other, so a full short bottle
    // remains and there is still no win.
    ASSERT_TRUE(Pour(2, 3));
    EXPECT_FALSE(game.IsWin);
    game.Bottles[3].RemoveTop(4);
    // RemoveTop changes the bottle without going through a pour, so the win has to be looked for
    // explicitly.
    game.RefreshWin();
    EXPECT_TRUE(game.IsWin);
}

TEST_F(WaterGameTest, SwapWithImmovableMovesTheFirstImmovableBottle) {
    game.Bottles = puzzle_test::MakeBottles({{1}, {2}, {3}, {4}}, 4);
    game.Bottles[2].isLimitMoveable = true;
    game.Bottles[3].isLimitMoveable = true;
    // Bottles 2 and 3 are both immovable, and the first of them changes places with bottle 0. The
    // limit travels with the bottle, while the index fields are renumbered to match the new
    // positions.
    game.SwapWithImmovable(0);
    EXPECT_EQ(Units(game.Bottles), (Board{{3}, {2}, {1}, {4}}));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(game.Bottles[i].index, i);
    EXPECT_TRUE(game.Bottles[0].isLimitMoveable);
    game.SwapWithImmovable(0);  // already immovable there
    game.SwapWithImmovable(9);  // outside
    EXPECT_EQ(Units(game.Bottles), (Board{{3}, {2}, {1}, {4}}));
}

TEST_F(WaterGameTest, ARefusedLevelLeavesAnEmptyGame) {
    // Five units do not fit a bottle of height 4, so the level is refused as a whole. The game
    // must then hold no bottles and must not count the empty board as won.
    WaterLevelData level = WaterLevelData::Custom(3, 4, 0, 0, false, false, {"0,0,0,0,0"});
    game.SetupMainLevel(GameStartEntrance::ColdStart, GamePlayMode::Normal, 5, "main_enter");
    EXPECT_FALSE(game.SetupLevel(level, true));
    EXPECT_TRUE(game.Bottles.empty());
    EXPECT_FALSE(game.IsWin);
    EXPECT_TRUE(log.has(engine::LogKind::Error, "BuildGame: level 3 refused"));
    std::vector<PackData> p;
    EXPECT_FALSE(game.TryPour(0, 1, p));
}

TEST_F(WaterGameTest, SaveAndResumeContinueTheUndoStack) {
    Start(TwoColourLevel());
    ASSERT_TRUE(Pour(0, 2));
    ASSERT_TRUE(Pour(1, 0));
    const std::string text = game.ToSaveJson();
    auto parsed = engine::parse_json(text);
    ASSERT_TRUE(parsed);

    WaterGame resumed;
    resumed.LoadFromSave(parsed->get<game::WaterGameSave>());
    EXPECT_EQ(Units(resumed.Bottles), Units(game.Bottles));
    EXPECT_EQ(resumed.OpStack.Count(), 2);
    EXPECT_EQ(resumed.Stats.pop_oplist, game.Stats.pop_oplist);
    EXPECT_EQ(resumed.ExtraInfo.main_level, 5);
    // Saving the loaded game must give the identical text, which shows that loading loses none of
    // the saved fields.
    EXPECT_EQ(resumed.ToSaveJson(), text);
    auto op = resumed.Undo();
    ASSERT_TRUE(op);
    // The restored record is the last pour, 1->0, so undo works across a save and takes back that
    // move first.
    EXPECT_EQ(op->bottle_idx_minus, 1);
    EXPECT_EQ(op->bottle_idx_add, 0);
    EXPECT_EQ(Units(resumed.Bottles), (Board{{0, 0}, {1, 1, 0, 0}, {1, 1}, {}}));
    // The resumed game is completable and wins without any view.
    std::vector<PackData> p;
    ASSERT_TRUE(resumed.TryPour(1, 0, p));
    ASSERT_TRUE(resumed.TryPour(1, 2, p));
    EXPECT_TRUE(resumed.IsWin);
    EXPECT_TRUE(resumed.ToSaveJson().size() > 0);
    // A game that was not set up has nothing to save and gives an empty text.
    EXPECT_EQ(WaterGame().ToSaveJson(), "");
}

TEST_F(WaterGameTest, LogNamesOfTheLevel) {
    WaterGame empty;
    // Without level data both values fall back to 1.
    EXPECT_EQ(empty.GetLevelIndexForLog(), 1);
    EXPECT_EQ(empty.GetExpGroup(), 1);

    Start(TwoColourLevel());
    game.LevelData->level_index = 42;
    game.LevelData->exp_group = 3;
    EXPECT_EQ(game.GetLevelIndexForLog(), 42);
    EXPECT_EQ(game.GetLevelIdForLogEvent(), "7");
    EXPECT_EQ(game.GetModeNameForLog(), "main");
    // The level carries group 3, but a main level reports 1. The level's own group shows up below
    // for DailyChallenge_2.
    EXPECT_EQ(game.GetExpGroup(), 1);
    EXPECT_EQ(game.GetLevelTypeName(), "Ordinary_level");

    game.Mode = GameMode::DailyChallenge_1;
    calls.mainLevel = 17;
    // A daily challenge reports the player's main level instead of the index 42 of the level data.
    EXPECT_EQ(game.GetLevelIndexForLog(), 17);
    EXPECT_EQ(game.GetModeNameForLog(), "daily_challenge_1");
    game.Mode = GameMode::DailyChallenge_2;
    EXPECT_EQ(game.GetExpGroup(), 3);
    game.Mode = static_cast<GameMode>(9);
    EXPECT_EQ(game.GetModeNameForLog(), "main");
    // An unknown mode falls back to the level index instead of the level id, and logs an error.
    EXPECT_EQ(game.GetLevelIdForLogEvent(), "42");
    EXPECT_TRUE(log.has(engine::LogKind::Error, "GetLevelId_ForLogEvent:9"));

    struct Case {
        int mode, levelId, maskLayout;
        const char* name;
    };
    // Deliver names come from the level id: 50010003 / 10000 = 5001, and less 5000 that is 1,
    // written as 001. Mode 500 has no name and is reported as its number, whereas 9 and 1000 give
    // an empty text. A mask layout other than 0 is appended, as in Special_owl_3.
    const Case cases[] = {
        {0, 7, 0, "Ordinary_level"},
        {5, 7, 0, "Long_bottle_E"},
        {16, 7, 0, "Extra_long_bottle_P"},
        {9, 7, 0, ""},
        {24, 7, 0, "Special_owl"},
        {24, 7, 3, "Special_owl_3"},
        {265, 7, 0, "Special_shell_D"},
        {500, 7, 0, "500"},
        {1103, 5001 * 10000 + 3, 0, "Deliver_001"},
        {2100, 5123 * 10000, 0, "Deliver_123"},
        {1000, 7, 0, ""},
    };
    for (const auto& c : cases) {
        // The type name follows PlayMode, so it is not disturbed by the unknown Mode 9 set above.
        game.PlayMode = static_cast<GamePlayMode>(c.mode);
        game.LevelData->level_id = c.levelId;
        game.LevelData->maskLayoutId = c.maskLayout;
        EXPECT_EQ(game.GetLevelTypeName(), c.name) << c.mode;
    }
}

}  // namespace
