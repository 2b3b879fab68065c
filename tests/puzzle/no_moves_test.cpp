/*
 * Each table row describes a board and the expected verdict on whether it is stuck. The test turns
 * the row's specs into bottles of a fresh WaterGame, then compares both variants of CheckNoMoves
 * and the IsNoMoves field with that verdict.
 */
#include <gtest/gtest.h>

#include "puzzle_fixture.h"

namespace {

using game::BottleData;
using game::WaterGame;

// Units run from bottom to top, and bit i of mask hides unit i. The capacity is the room open now,
// which may be below max_capacity; a spec giving units alone is an open, movable bottle of four
// with nothing hidden.
struct Spec {
    std::vector<int> units;
    int max_capacity = 4;
    int capacity = 4;
    int mask = 0;
    bool immovable = false;
};

struct Case {
    const char* name;
    std::vector<Spec> board;
    bool noMoves;
};

class NoMoves : public puzzle_test::PuzzleTest {};

TEST_F(NoMoves, TableOfBoards) {
    // In the partial-run row, the run of two 2s on the second bottle meets one free place on the
    // first, so the board is stuck. In the one-colour row, three 3s do not fit the two free places
    // above {3, 3}, yet two of them would complete that bottle, so a move exists.
    const Case cases[] = {
        {"an empty bottle takes any top", {{{1, 2}}, {{2, 1}}, {{}}}, false},
        {"a matching top with room", {{{1, 2}}, {{3, 2}}}, false},
        {"tops differ and nothing is empty", {{{1, 2, 3, 1}}, {{2, 3, 1, 2}}, {{3, 1, 3}}}, true},
        // The whole top run must fit; room for a part of it does not count.
        {"room for only part of a run", {{{1, 2, 2}}, {{3, 1, 2, 2}}, {{1, 1, 2, 1}}}, true},
        // Empty bottles are counted by capacity: an unopened extra bottle adds nothing.
        {"an unopened extra bottle is no room",
         {{{1, 2, 3, 1}}, {{2, 3, 1, 2}}, {{3, 1, 2, 3}}, {{}, 4, 0}},
         true},
        {"an opened extra bottle is room",
         {{{1, 2, 3, 1}}, {{2, 3, 1, 2}}, {{3, 1, 2, 3}}, {{}, 4, 4}},
         false},
        {"an immovable bottle gives nothing",
         {{{1, 2, 3, 1}, 4, 4, 0, true}, {{3, 1}}, {{2, 3, 1, 2}}},
         true},
        // A run too long for the room can still fill up a one-colour bottle.
        {"movable units can fill a one-colour bottle",
         {{{3, 3}, 4, 4, 0, true}, {{1, 3, 3, 3}}, {{2, 1, 2, 1}}},
         false},
        {"a one-colour bottle cannot fill itself",
         {{{3, 3}}, {{1, 2, 1, 2}}, {{2, 1, 2, 1}}},
         true},
        {"a hidden one-colour bottle is not a target",
         {{{3, 3}, 4, 4, 0b1, true}, {{1, 3, 3, 3}}, {{2, 1, 2, 1}}},
         true},
        {"a complete bottle can still be poured into an empty one", {{{1, 1, 1, 1}}, {{}}}, false},
        {"only complete bottles", {{{1, 1, 1, 1}}, {{2, 2, 2, 2}}}, true},
    };
    for (const auto& c : cases) {
        WaterGame game;
        for (const auto& s : c.board) {
            // The size before the push is the new bottle's position, which keeps index equal to
            // place on the board.
            BottleData b(static_cast<int>(game.Bottles.size()), s.mask, s.max_capacity, s.capacity,
                         s.units, s.immovable, {}, -1, false);
            game.Bottles.push_back(b);
        }
        // The argument must not change the verdict on these boards, so both values are checked
        // against the same expectation.
        EXPECT_EQ(game.CheckNoMoves(true), c.noMoves) << c.name;
        EXPECT_EQ(game.CheckNoMoves(false), c.noMoves) << c.name;
        EXPECT_EQ(game.IsNoMoves, c.noMoves) << c.name;
    }
}

}  // namespace
