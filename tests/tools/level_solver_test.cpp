// The solver against boards with known answers, and against the game itself:
// its pour rule must match WaterGame move for move, and on small boards its
// verdict must match an exhaustive search that plays WaterGame directly.

#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <string>
#include <vector>

#include "puzzle/custom_levels.h"
#include "puzzle/model_hooks.h"
#include "puzzle/seeded_random.h"
#include "puzzle/water_game.h"
#include "support/captured_log.h"
#include "tools/levels/level_solver.h"

namespace {

using game::BottleData;
using game::WaterGame;
using levelgen::Move;
using levelgen::SolveStatus;

// Small boards are built by hand or from a fixed random seed and given both to the solver and to
// WaterGame, which serves as the reference. Verdicts are compared with a breadth-first search over
// real game states, and a claimed solution is replayed by the game. A second comparison walks both
// models through the same random moves and checks the bottles after each pour. Other tests cover
// limits, locked extra bottles and the merging of equal boards. Units are listed from bottom to
// top, and bit 0 of a mask hides the bottom one.
BottleData Bottle(int index, std::vector<int> units, int capacity = 4, int mask = 0) {
    return BottleData(index, mask, capacity, capacity, units, false, {}, -1, false);
}

// Indexes are rewritten from the position in the list, so a bottle prepared earlier can be placed
// anywhere on a board and still carry a matching index.
WaterGame Board(std::vector<BottleData> bottles) {
    WaterGame game;
    game.Bottles = std::move(bottles);
    for (int i = 0; i < static_cast<int>(game.Bottles.size()); ++i)
        game.Bottles[i].index = i;
    return game;
}

// Hooks are reset on both sides of a test, so a test neither inherits settings nor leaves any
// behind.
class LevelSolver : public ::testing::Test {
protected:
    void SetUp() override { game::ModelHooks::Reset(); }
    void TearDown() override { game::ModelHooks::Reset(); }
    testing_support::CapturedLog log_;
};

// Units become letters from 'a', followed by the mask and the open locks: an unlocked bottle {0,
// 1} without a mask gives "ab/0|". Whatever a pour can change has to be in the key, otherwise the
// search would take two different boards for one and drop the second. Keys are meant for boards
// that come from the same start.
std::string GameKey(const WaterGame& game) {
    std::string key;
    for (const BottleData& b : game.Bottles) {
        for (int c : b.colorList)
            key += static_cast<char>('a' + c);
        key += "/" + std::to_string(b.maskBit) + (b.isLimitUnlockColor ? "L" : "") +
               (b.isRequireNeighborFinish ? "N" : "") + "|";
    }
    return key;
}

// Breadth-first over the game's own states, the oracle for small boards.
bool GameIsSolvable(const WaterGame& start) {
    // The start is marked as seen at once, so that play leading back to it does not queue it
    // again.
    std::set<std::string> seen{GameKey(start)};
    std::deque<WaterGame> queue{start};
    std::vector<game::PackData> packs;
    while (!queue.empty()) {
        WaterGame game = std::move(queue.front());
        queue.pop_front();
        if (game.CheckWin())
            return true;
        const int n = static_cast<int>(game.Bottles.size());
        for (int s = 0; s < n; ++s) {
            // A complete bottle takes no taps, so the search must not pour from it even where the
            // pour rule itself would allow it.
            if (game.Bottles[s].IsComplete())
                continue;
            for (int t = 0; t < n; ++t) {
                // TryPour changes the board it is called on, so each attempt gets a fresh copy and
                // the current board stays intact for the next target.
                WaterGame next = game;
                if (!next.TryPour(s, t, packs))
                    continue;
                // Only the board matters here; the records would only grow.
                next.OpStack.Clear();
                next.Stats = game::AnalyseStats();
                // A board is marked when it is queued, not when it is taken out, so two paths to
                // it cannot queue it twice. This also makes the search end.
                if (seen.insert(GameKey(next)).second)
                    queue.push_back(std::move(next));
            }
        }
    }
    // The queue ran dry, so all boards reachable from the start were looked at and none was won.
    // This is a proof, not a limit being hit.
    return false;
}

// Proves the verdict: a solution must win when the game itself plays it.
void ExpectVerdict(const WaterGame& game, SolveStatus expected, const std::string& name) {
    const levelgen::SolveResult result = levelgen::Solve(game);
    // The known answer is checked against the game's own play first.
    ASSERT_EQ(GameIsSolvable(game), expected == SolveStatus::Solved) << name;
    ASSERT_EQ(result.status, expected) << name << ": " << levelgen::SolveStatusName(result.status);
    if (expected == SolveStatus::Solved) {
        std::string error;
        EXPECT_TRUE(levelgen::ReplayWins(game, result.moves, &error))
            << name << ": " << error << " in " << levelgen::MovesText(result.moves);
    }
}

TEST_F(LevelSolver, KnownBoards) {
    struct Case {
        const char* name;
        WaterGame game;
        SolveStatus expected;
    };
    // Locks: C holds three 1s and waits; D has the fourth.
    BottleData colourLocked = Bottle(2, {1, 1, 1});
    // The fourth 0 sits alone in another bottle. Pouring it onto the three 0s completes that
    // colour and opens this bottle, which can then take the last 1.
    colourLocked.unlockColorId = 0;
    colourLocked.isLimitUnlockColor = true;
    BottleData lockedForever = colourLocked;
    lockedForever.unlockColorId = 2;  // no bottle of 2 ever completes
    BottleData waitingRight = Bottle(1, {1, 1, 1});
    // Placed at index 1, between the 0s: once bottle 2 is poured into bottle 0, a neighbour is
    // complete and the lock opens. The copy at index 3 has only a bottle with a single 1 beside
    // it.
    waitingRight.isRequireNeighborFinish = true;
    BottleData waitingFar = Bottle(3, {1, 1, 1});
    waitingFar.isRequireNeighborFinish = true;
    // The same two bottles, once with the top one free to give and once immovable.
    BottleData high = Bottle(0, {0, 1}, 2);
    BottleData fixedHigh = high;
    fixedHigh.isLimitMoveable = true;

    // Several cases come in pairs that differ in one detail, so a solver ignoring that detail
    // fails one of them. With the bottom unit hidden, for example, three 0s go into the empty
    // bottle, the last one surfaces and the four can be joined. With a full bottle there instead,
    // nothing can move.
    Case cases[] = {
        {"two swaps with one empty bottle",
         Board({Bottle(0, {0, 0, 1, 1}), Bottle(1, {1, 1, 0, 0}), Bottle(2, {})}),
         SolveStatus::Solved},
        {"no move at all", Board({Bottle(0, {0, 1, 0, 1}), Bottle(1, {1, 0, 1, 0})}),
         SolveStatus::Unsolvable},
        {"moves exist but lead nowhere",
         Board({Bottle(0, {0, 1, 2}, 3), Bottle(1, {1, 2, 0}, 3), Bottle(2, {2, 0, 1}, 3),
                Bottle(3, {}, 1)}),
         SolveStatus::Unsolvable},
        {"won only once the hidden bottom unit surfaces",
         Board({Bottle(0, {0, 0, 0, 0}, 4, 0b1), Bottle(1, {})}), SolveStatus::Solved},
        {"a hidden unit that can never surface",
         Board({Bottle(0, {0, 0, 0, 0}, 4, 0b1), Bottle(1, {1, 1, 1, 1})}),
         SolveStatus::Unsolvable},
        {"a movable top bottle", Board({high, Bottle(1, {1}, 2), Bottle(2, {0}, 2)}),
         SolveStatus::Solved},
        {"the same bottle immovable", Board({fixedHigh, Bottle(1, {1}, 2), Bottle(2, {0}, 2)}),
         SolveStatus::Unsolvable},
        {"colour lock released by completing its colour",
         Board({Bottle(0, {0, 0, 0}), Bottle(1, {0}), colourLocked, Bottle(3, {1})}),
         SolveStatus::Solved},
        {"colour lock that nothing releases",
         Board({Bottle(0, {0, 0, 0}), Bottle(1, {0}), lockedForever, Bottle(3, {1})}),
         SolveStatus::Unsolvable},
        {"neighbour lock released by the bottle beside it",
         Board({Bottle(0, {0, 0, 0}), waitingRight, Bottle(2, {0}), Bottle(3, {1})}),
         SolveStatus::Solved},
        {"neighbour lock beside a bottle that never completes",
         Board({Bottle(0, {0, 0, 0}), Bottle(1, {0}), Bottle(2, {1}), waitingFar}),
         SolveStatus::Unsolvable},
    };
    for (Case& c : cases)
        ExpectVerdict(c.game, c.expected, c.name);
}

TEST_F(LevelSolver, ExtraBottleStaysLockedAsTheGameLocksIt) {
    // Two mixed bottles and nothing else: only the extra bottle gives room.
    const game::WaterLevelData level =
        game::WaterCustomLevelConfig::FromText(2, 0, "0_1,1_0", false);
    for (bool open : {false, true}) {
        WaterGame game;
        ASSERT_TRUE(levelgen::SetupGame(game, level, game::GamePlayMode::Normal, open));
        // The extra bottle is on the board in both rounds; only whether it is open differs.
        ASSERT_EQ(game.Bottles.size(), 3u);
        const levelgen::SolveResult result = levelgen::Solve(game);
        EXPECT_EQ(result.status, open ? SolveStatus::Solved : SolveStatus::Unsolvable) << open;
        if (open) {
            EXPECT_TRUE(
                levelgen::ReplayWins(level, game::GamePlayMode::Normal, result.moves, true));
            // The winning moves must fail when the extra bottle is locked. This shows that the
            // solution really uses it and that the replay respects the lock.
            EXPECT_FALSE(
                levelgen::ReplayWins(level, game::GamePlayMode::Normal, result.moves, false));
        }
    }
}

TEST_F(LevelSolver, CompleteBottlesTakeNoTaps) {
    // Pouring out of the complete bottle is the game's pour rule, but no tap
    // reaches it; the board must be read as having no move.
    WaterGame game = Board({Bottle(0, {0, 0}, 2), Bottle(1, {1}, 2), Bottle(2, {}, 2)});
    // Bottle 0 is full and cannot receive, and bottle 2 is empty and cannot give, which leaves 1
    // into 2 as the single move.
    const auto board = levelgen::SolverBoard::FromGame(game);
    ASSERT_TRUE(board);
    std::vector<Move> moves;
    board->LegalMoves(board->Start(), moves);
    for (const Move& m : moves)
        EXPECT_NE(m.source, 0);
    EXPECT_EQ(moves.size(), 1u);  // 1 into 2 only
}

TEST_F(LevelSolver, BoardsOutsideTheRulesAreNotCovered) {
    WaterGame game = Board({Bottle(0, {0}), Bottle(1, {})});
    // A bottle with such a count must be turned down with a status of its own. Calling the board
    // unsolvable would be a claim about rules the solver does not model.
    game.Bottles[1].uncoverRemainingCount = 2;
    EXPECT_EQ(levelgen::Solve(game).status, SolveStatus::NotCovered);
}

TEST_F(LevelSolver, NodeLimitGivesUpRatherThanGuessing) {
    WaterGame game =
        Board({Bottle(0, {0, 1, 2, 3}), Bottle(1, {3, 2, 1, 0}), Bottle(2, {1, 3, 0, 2}),
               Bottle(3, {2, 0, 3, 1}), Bottle(4, {}), Bottle(5, {})});
    levelgen::SolveLimits limits;
    // Three nodes are too few to settle four mixed bottles, and running out must not be reported
    // as unsolvable.
    limits.maxNodes = 3;
    EXPECT_EQ(levelgen::Solve(game, limits).status, SolveStatus::GaveUp);
}

// A random small board: a few colours, some hidden units, some empty room.
WaterGame RandomBoard(game::SeededRandom& random) {
    // Capacities run from 2 to 4 and colours from 2 to 3, small enough for the exhaustive search.
    // Each colour gets exactly one bottle's worth of units.
    const int capacity = 2 + random.Next(3);
    const int colours = 2 + random.Next(2);
    std::vector<int> units;
    for (int c = 0; c < colours; ++c)
        units.insert(units.end(), capacity, c);
    // A Fisher-Yates shuffle: going down from the end, each place swaps with one at or below it.
    for (int i = static_cast<int>(units.size()) - 1; i > 0; --i)
        std::swap(units[i], units[random.Next(i + 1)]);
    const int empties = random.Next(2);
    std::vector<BottleData> bottles;
    size_t next = 0;
    while (next < units.size()) {
        // Next(3) / 2 is 1 only for a draw of 2, so about a third of the bottles are filled one
        // short of capacity. As capacity is at least 2, at least one unit is taken each time and
        // the loop ends.
        const int take = std::min<int>(capacity - random.Next(3) / 2, units.size() - next);
        std::vector<int> part(units.begin() + next, units.begin() + next + take);
        next += take;
        // At most take - 1 units are hidden, so the top one stays visible. Hiding the two lowest
        // gives the mask (1 << 2) - 1 = 0b11.
        const int hidden = random.Next(3) == 0 ? random.Next(take) : 0;
        bottles.push_back(
            Bottle(static_cast<int>(bottles.size()), part, capacity, (1 << hidden) - 1));
    }
    for (int e = 0; e < empties; ++e)
        bottles.push_back(Bottle(static_cast<int>(bottles.size()), {}, capacity));
    if (random.Next(4) == 0)
        bottles.back().capacity = 0;  // a locked extra bottle
    return Board(std::move(bottles));
}

TEST_F(LevelSolver, VerdictMatchesExhaustivePlayOfTheGame) {
    // The fixed seed makes failures repeatable. Adding or reordering draws in RandomBoard changes
    // all boards after that point and can shift the solvable share checked at the end.
    game::SeededRandom random(2024);
    int solvable = 0;
    for (int i = 0; i < 150; ++i) {
        const WaterGame game = RandomBoard(random);
        const bool expected = GameIsSolvable(game);
        const levelgen::SolveResult result = levelgen::Solve(game);
        // Ruled out first, because the comparison below would count a search that gave up as a
        // verdict of unsolvable.
        ASSERT_NE(result.status, SolveStatus::GaveUp);
        EXPECT_EQ(result.status == SolveStatus::Solved, expected)
            << "board " << i << "\n"
            << game::WaterLevelData::DumpBottles(game.Bottles);
        if (result.status == SolveStatus::Solved) {
            ++solvable;
            EXPECT_TRUE(levelgen::ReplayWins(game, result.moves)) << "board " << i;
        }
    }
    // Both answers must be well represented for the comparison to mean anything.
    EXPECT_GT(solvable, 30);
    // Of 150 boards, 31 to 119 must be solvable, which leaves at least 31 unsolvable ones.
    EXPECT_LT(solvable, 120);
}

TEST_F(LevelSolver, PourRuleMatchesTheGameMoveForMove) {
    game::SeededRandom random(77);
    for (int i = 0; i < 200; ++i) {
        WaterGame game = RandomBoard(random);
        // Some locks, so their release is compared too.
        if (game.Bottles.size() > 2 && random.Next(2) == 0) {
            game.Bottles[1].isRequireNeighborFinish = true;
            // The draw may name colour 2 on a board with only two colours, so locks that cannot be
            // released by their colour are compared as well.
            game.Bottles[2].unlockColorId = random.Next(3);
            game.Bottles[2].isLimitUnlockColor = true;
        }
        const auto board = levelgen::SolverBoard::FromGame(game);
        ASSERT_TRUE(board);
        // From here the solver's state and the game advance side by side. Each chosen move must be
        // applied to both, or all later comparisons lose their meaning.
        levelgen::BoardState state = board->Start();
        std::vector<Move> moves;
        std::vector<game::PackData> packs;
        // Random play can pour back and forth without end, so a walk stops after 40 moves if it
        // has not run out of moves before.
        for (int step = 0; step < 40; ++step) {
            board->LegalMoves(state, moves);
            std::vector<Move> expected;
            const int n = static_cast<int>(game.Bottles.size());
            for (int s = 0; s < n; ++s) {
                for (int t = 0; t < n; ++t) {
                    // CanPour takes the target first and the source second. Moves are collected by
                    // source and then by target, and since the lists are compared as they stand,
                    // LegalMoves must keep that order too.
                    if (s != t && !game.Bottles[s].IsComplete() &&
                        game.CanPour(game.Bottles[t], game.Bottles[s]))
                        expected.push_back({s, t});
                }
            }
            ASSERT_EQ(moves, expected) << "board " << i << " step " << step;
            // Checked before the walk stops for want of moves, so the final board is compared as
            // well.
            ASSERT_EQ(board->IsWin(state), game.CheckWin());
            if (moves.empty())
                break;
            const Move m = moves[random.Next(static_cast<int>(moves.size()))];
            const auto pour = game.TryPour(m.source, m.target, packs);
            ASSERT_TRUE(pour);
            // Both sides must move the same number of units, not merely agree that the pour is
            // allowed.
            EXPECT_EQ(board->Pour(state, m.source, m.target), pour->pourCount);
            for (int b = 0; b < n; ++b) {
                const BottleData& g = game.Bottles[b];
                const levelgen::BottleState& s = state[b];
                // Only the first count entries of units belong to the bottle; what lies behind
                // them is not part of its contents.
                ASSERT_EQ(std::vector<int>(s.units.begin(), s.units.begin() + s.count), g.colorList)
                    << "board " << i << " bottle " << b;
                ASSERT_EQ(s.mask, static_cast<uint32_t>(g.maskBit)) << "board " << i;
                ASSERT_EQ(s.neighbourLock, g.isRequireNeighborFinish) << "board " << i;
                ASSERT_EQ(s.colourLock, g.isLimitUnlockColor) << "board " << i;
            }
        }
    }
}

TEST_F(LevelSolver, InterchangeableBottlesAreSeenOnce) {
    // Eight equal bottles: without merging swapped boards the search would
    // wander through thousands of copies of each board.
    WaterGame game = Board({Bottle(0, {0, 1, 2, 3}), Bottle(1, {3, 2, 1, 0}),
                            Bottle(2, {1, 3, 0, 2}), Bottle(3, {2, 0, 3, 1}), Bottle(4, {}),
                            Bottle(5, {}), Bottle(6, {}), Bottle(7, {})});
    const levelgen::SolveResult result = levelgen::Solve(game);
    ASSERT_EQ(result.status, SolveStatus::Solved);
    // The bound is the real test here: a search that treats swapped equal bottles as new boards
    // may still find a solution, but not within 200 nodes.
    EXPECT_LT(result.nodes, 200);
    // Merged boards must still lead to moves that name the actual bottles, which the replay by
    // index confirms.
    EXPECT_TRUE(levelgen::ReplayWins(game, result.moves));
}

}  // namespace
