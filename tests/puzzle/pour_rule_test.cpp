/*
 * Covers pouring at two levels: CanPour as a plain yes or no on two bottles, and TryPour as a
 * change to a whole board. The first table sets up locks, capacities and colours and checks the
 * answer alone. The second runs real pours and compares units, hidden bits and the returned
 * record, and the last two tests check that a refusal leaves the game as it was.
 */
#include <gtest/gtest.h>

#include "puzzle_fixture.h"

namespace {

using game::BottleData;
using game::WaterGame;
using puzzle_test::PuzzleTest;

class PourRule : public PuzzleTest {};

// The index is 0 for every bottle, which does no harm here because they go straight to CanPour and
// join no board.
BottleData Make(std::vector<int> units, int max_capacity = 4, int capacity = 4, int mask = 0) {
    return BottleData(0, mask, max_capacity, capacity, units, false, {}, -1, false);
}

TEST_F(PourRule, TableOfSourcesAndTargets) {
    struct Case {
        const char* name;
        BottleData source, target;
        bool allowed;
    };
    // Lock states are set on the fields after construction. Apart from its lock, each of these
    // bottles would be accepted in the rows that refuse it, so the lock alone decides the answer.
    BottleData immovable = Make({1, 2});
    immovable.isLimitMoveable = true;
    BottleData waiting = Make({2});
    waiting.isRequireNeighborFinish = true;
    BottleData colourLocked = Make({2});
    colourLocked.unlockColorId = 4;
    colourLocked.isLimitUnlockColor = true;
    BottleData covered = Make({2});
    covered.uncoverRemainingCount = 1;
    BottleData immovableTarget = Make({2});
    immovableTarget.isLimitMoveable = true;

    // Room is measured by capacity, not height: {2, 2} with capacity 2 is full although
    // max_capacity is 4. Mask 0b10 hides the top unit of {1, 2}, and CanPour still agrees,
    // although the transfer table below shows that pouring a hidden top moves nothing.
    const Case cases[] = {
        {"empty target takes any colour", Make({1, 2}), Make({}), true},
        {"same top colour", Make({1, 2}), Make({2}), true},
        {"other top colour", Make({1, 2}), Make({1}), false},
        {"full target", Make({1, 2}), Make({2, 2, 2, 2}), false},
        {"no room left by capacity", Make({1, 2}), Make({2, 2}, 4, 2), false},
        {"unopened extra bottle", Make({1, 2}), Make({}, 4, 0), false},
        {"partly opened extra bottle", Make({1, 2}), Make({}, 4, 2), true},
        {"empty source", Make({}), Make({}), false},
        {"immovable source", immovable, Make({}), false},
        {"immovable target still takes water", Make({2}), immovableTarget, true},
        {"source waits for a neighbour", waiting, Make({}), false},
        {"target waits for a neighbour", Make({2}), waiting, false},
        {"source waits for a colour", colourLocked, Make({}), false},
        {"target waits for a colour", Make({2}), colourLocked, false},
        {"covered source", covered, Make({}), false},
        {"covered target", Make({2}), covered, false},
        {"hidden top is not looked at", Make({1, 2}, 4, 4, 0b10), Make({2}), true},
        {"a complete source is not refused", Make({3, 3, 3, 3}), Make({}), true},
    };
    WaterGame game;
    // CanPour takes the target first, the reverse of the order in the table rows.
    for (const auto& c : cases)
        EXPECT_EQ(game.CanPour(c.target, c.source), c.allowed) << c.name;
}

// Bit i of a mask refers to unit i counted from the bottom. targetCapacity limits the open room,
// while the height of both bottles stays at 4.
struct TransferCase {
    const char* name;
    std::vector<int> source;
    int sourceMask;
    std::vector<int> target;
    int targetCapacity;
    int moved;
    std::vector<int> sourceAfter;
    int sourceMaskAfter;
    std::vector<int> targetAfter;
};

TEST_F(PourRule, TransferMovesTheVisibleRunAsFarAsThereIsRoom) {
    // With {3, 3, 1, 3} and mask 0b0111, the visible 3 leaves and the 1 at position 2 is
    // uncovered, giving 0b0011; the 3s below differ in colour and stay hidden. With {1, 3, 3, 3}
    // both remaining 3s are uncovered at once, giving 0b0001. In the last row bits 1 and 2 are
    // cleared and bit 31 survives, so the mask stays a negative int.
    const TransferCase cases[] = {
        {"whole run into an empty bottle", {1, 2, 2}, 0, {}, 4, 2, {1}, 0, {2, 2}},
        {"room limits the amount", {1, 2, 2, 2}, 0, {2, 2}, 4, 2, {1, 2}, 0, {2, 2, 2, 2}},
        {"capacity, not height, limits the amount", {2, 2, 2}, 0, {}, 2, 2, {2}, 0, {2, 2}},
        {"hidden units never move", {2, 2, 2}, 0b001, {}, 4, 2, {2}, 0, {2, 2}},
        // The newly exposed hidden unit and every unit of its colour below it show at once.
        {"reveal the run below", {3, 3, 1, 3}, 0b0111, {}, 4, 1, {3, 3, 1}, 0b0011, {3}},
        {"reveal a same-colour run in one step",
         {1, 3, 3, 3},
         0b0111,
         {3},
         4,
         1,
         {1, 3, 3},
         0b0001,
         {3, 3}},
        // A hidden top moves nothing; the pour is how it becomes visible.
        {"hidden top moves nothing but shows", {1, 3}, 0b11, {}, 4, 0, {1, 3}, 0b01, {}},
        // Bit 31 set must not stop the reveal.
        {"mask with bit 31",
         {1, 2, 2, 3},
         static_cast<int>(0x80000006u),
         {3},
         4,
         1,
         {1, 2, 2},
         static_cast<int>(0x80000000u),
         {3, 3}},
    };
    for (const auto& c : cases) {
        WaterGame game;
        game.Bottles = {BottleData(0, c.sourceMask, 4, 4, c.source, false, {}, -1, false),
                        BottleData(1, 0, 4, c.targetCapacity, c.target, false, {}, -1, false),
                        BottleData::CreateEmpty(2, 4, 4)};
        std::vector<game::PackData> packs;
        auto pour = game.TryPour(0, 1, packs);
        // A pour that moves nothing because the top is hidden still returns a record, with
        // pourCount 0, unlike a refused one. The assertion stops the test before an empty result
        // is dereferenced.
        ASSERT_TRUE(pour) << c.name;
        EXPECT_EQ(pour->pourCount, c.moved) << c.name;
        // The colour is that of the original top unit, even when it was hidden and nothing moved.
        // Every row therefore needs a non-empty source.
        EXPECT_EQ(pour->pourColor, c.source.back()) << c.name;
        EXPECT_EQ(pour->sourceCountBefore, static_cast<int>(c.source.size())) << c.name;
        EXPECT_EQ(pour->targetCountBefore, static_cast<int>(c.target.size())) << c.name;
        EXPECT_EQ(game.Bottles[0].colorList, c.sourceAfter) << c.name;
        EXPECT_EQ(game.Bottles[0].maskBit, c.sourceMaskAfter) << c.name;
        EXPECT_EQ(game.Bottles[1].colorList, c.targetAfter) << c.name;
    }
}

TEST_F(PourRule, ARefusedPourChangesNothing) {
    WaterGame game;
    game.Bottles = puzzle_test::MakeBottles({{1, 2}, {1}}, 4);
    // Starts with one entry, so the check for emptiness below proves that a refused pour also
    // clears the caller's list.
    std::vector<game::PackData> packs(1);
    EXPECT_FALSE(game.TryPour(0, 1, packs));
    EXPECT_TRUE(packs.empty());
    EXPECT_EQ(puzzle_test::Units(game.Bottles), (std::vector<std::vector<int>>{{1, 2}, {1}}));
    EXPECT_EQ(game.Stats.moveWaterStep, 0);
    EXPECT_TRUE(game.OpStack.IsEmpty());
    // With two bottles on the board, 7 and -1 are out of range and must be refused, not used as
    // positions.
    EXPECT_FALSE(game.TryPour(0, 7, packs));
    EXPECT_FALSE(game.TryPour(-1, 0, packs));
}

TEST_F(PourRule, ABottleIsNotPouredIntoItself) {
    WaterGame game;
    // Bottle 0 has two free places and a top that matches itself, so colour and room would both
    // permit this pour; the equal indices are the reason to refuse it.
    game.Bottles = puzzle_test::MakeBottles({{1, 2}, {}}, 4);
    std::vector<game::PackData> packs;
    EXPECT_FALSE(game.TryPour(0, 0, packs));
    EXPECT_EQ(game.Bottles[0].colorList, (std::vector<int>{1, 2}));
    EXPECT_EQ(game.Stats.moveWaterStep, 0);
    EXPECT_TRUE(game.Stats.pop_oplist.empty());
    EXPECT_TRUE(game.OpStack.IsEmpty());
}

}  // namespace
