/*
 * Pins down what the WaterLevelData makers produce from a seed and what BuildGame makes of the
 * record. Most tests build a record, pass it to the fixture's Build and compare the units of each
 * bottle, lowest first, with a written-out board; masks, locks and colours are then read from the
 * shared game member. The expected cells depend on the order of the random draws, so a maker that
 * draws once more or in another order fails here even if its boards stay playable. Records outside
 * the limits must leave the game empty, and the last tests cover the shuffling and printing
 * helpers.
 */
#include "puzzle/water_level_data.h"

#include <gtest/gtest.h>

#include <climits>

#include "puzzle/water_game.h"
#include "puzzle_fixture.h"

namespace {

using game::BottleData;
using game::SpecialRule;
using game::WaterGame;
using game::WaterLevelData;
using puzzle_test::Units;
using Board = std::vector<std::vector<int>>;

class LevelData : public puzzle_test::PuzzleTest {
protected:
    // Takes the record by value, so the caller's copy keeps its cells for later checks. It also
    // requires each bottle's index to match its place, which matters for the layouts that move
    // high bottles.
    Board Build(WaterLevelData level) {
        EXPECT_TRUE(level.BuildGame(game));
        for (int i = 0; i < static_cast<int>(game.Bottles.size()); ++i)
            EXPECT_EQ(game.Bottles[i].index, i);
        return Units(game.Bottles);
    }
    WaterGame game;
};

// Golden cells: derived by hand from the makers and the seeded source.
TEST_F(LevelData, SingleHighCellsAndBottles) {
    WaterLevelData level =
        WaterLevelData::SingleHigh(900, 12345, 8, 1, 3, 4, 4, 0.5f, {2, 1, 1}, 0, 0, {}, 2);
    // The weights {2, 1, 1} times the height 4 give 8, 4 and 4 cells, 16 in all. The first three
    // are the high bottle's starting units and stay in front; only the 13 behind them are
    // shuffled.
    EXPECT_EQ(level.total_colors,
              (std::vector<int>{0, 0, 0, 0, 0, 2, 1, 2, 0, 1, 1, 2, 1, 0, 0, 2}));
    EXPECT_TRUE(level.isHighImmovableGame);
    EXPECT_TRUE(level.isSpecialShapeGame);
    EXPECT_EQ(level.adBottleCount, 1);
    EXPECT_EQ(level.PuzzleBottleCount(), 1 + (16 - 8) / 4);
    EXPECT_EQ(level.TotalBottleCount(), 5);
    // After the high bottle the pool is cut into fours: 13 cells fill three bottles and leave one
    // unit, 2, in the last.
    EXPECT_EQ(Build(level), (Board{{0, 0, 0}, {0, 0, 2, 1}, {2, 0, 1, 1}, {2, 1, 0, 0}, {2}}));
    EXPECT_TRUE(game.Bottles[0].isLimitMoveable);
    EXPECT_EQ(game.Bottles[0].max_capacity, 8);
    // The low bottle lists colour 0, the one collected by the high bottle.
    EXPECT_EQ(game.Bottles[1].skippedColors, std::vector<int>{0});
    EXPECT_FALSE(game.Bottles[1].isLimitMoveable);

    // Same seed, same record; another seed reorders only the pool.
    WaterLevelData again =
        WaterLevelData::SingleHigh(900, 12345, 8, 1, 3, 4, 4, 0.5f, {2, 1, 1}, 0, 0, {}, 2);
    EXPECT_EQ(again.total_colors, level.total_colors);
    WaterLevelData other =
        WaterLevelData::SingleHigh(900, 54321, 8, 1, 3, 4, 4, 0.5f, {2, 1, 1}, 0, 0, {}, 2);
    // The high bottle's three units do not depend on the seed, so the two records can differ only
    // behind them.
    EXPECT_EQ(std::vector<int>(other.total_colors.begin(), other.total_colors.begin() + 3),
              (std::vector<int>{0, 0, 0}));
    EXPECT_NE(other.total_colors, level.total_colors);
}

// The seed is that of the test above, so the cells are the same. Target index 3 swaps the high
// bottle with the one at that place: {2, 1, 0, 0} moves to the front and the others stay. In the
// mask list -1 means no mask of its own, so bottles 0 and 1 hide their three lower units, while
// bottle 2 takes its given 0b101.
TEST_F(LevelData, SingleHighTargetIndexAndMasks) {
    WaterLevelData level = WaterLevelData::SingleHigh(901, 12345, 8, 1, 3, 4, 4, 0.5f, {2, 1, 1}, 0,
                                                      3, {-1, -1, 0b101, -1, -1}, 0);
    EXPECT_EQ(Build(level), (Board{{2, 1, 0, 0}, {0, 0, 2, 1}, {2, 0, 1, 1}, {0, 0, 0}, {2}}));
    EXPECT_TRUE(game.Bottles[3].isLimitMoveable);
    EXPECT_EQ(game.Bottles[3].maskBit, 0);  // immovable bottles are never hidden
    EXPECT_EQ(game.Bottles[0].maskBit, 0b111);
    EXPECT_EQ(game.Bottles[1].maskBit, 0b111);
    EXPECT_EQ(game.Bottles[2].maskBit, 0b101);
    EXPECT_EQ(game.Bottles[4].maskBit, 0);  // one unit: nothing to hide
}

TEST_F(LevelData, MultiHighCellsBottlesAndLoweredMasks) {
    WaterLevelData level = WaterLevelData::MultiHigh(902, 777, {2, 3}, {6, 8}, {0, 1}, {0, 3}, 4, 3,
                                                     true, 0.7f, {1, 2, 1});
    // Weights {1, 2, 1} at height 4 make 4, 8 and 4 cells. Two cells of colour 0 and three of
    // colour 1 come first for the high bottles, and the other 11 form the pool.
    EXPECT_EQ(level.total_colors,
              (std::vector<int>{0, 0, 1, 1, 1, 2, 2, 0, 1, 1, 2, 1, 1, 0, 2, 1}));
    EXPECT_EQ(level.mask_count, 3);
    EXPECT_TRUE(level.isMultiSpecialShapeGame);
    // The high bottles stand at their target indices 0 and 3. The pool fills the places between
    // and after them in order, so its last three cells land in bottle 4.
    EXPECT_EQ(Build(level), (Board{{0, 0}, {2, 2, 0, 1}, {1, 2, 1, 1}, {1, 1, 1}, {0, 2, 1}}));
    EXPECT_EQ(game.Bottles[0].max_capacity, 6);
    EXPECT_EQ(game.Bottles[3].max_capacity, 8);
    EXPECT_TRUE(game.Bottles[3].isLimitMoveable);
    EXPECT_EQ(game.Bottles[1].skippedColors, (std::vector<int>{0, 1}));
    // The count itself is the mask: 3 hides positions 0 and 1; a bottle of 3
    // units lowers it to 2 (position 1 only) for itself and what follows.
    EXPECT_EQ(game.Bottles[1].maskBit, 3);
    EXPECT_EQ(game.Bottles[2].maskBit, 3);
    EXPECT_EQ(game.Bottles[4].maskBit, 2);
}

// The record is filled by hand to get a low bottle of two units: one cell goes to the high bottle
// and the other ten split into 4, 4 and 2. For two units the mask drops from 3 to 1, which hides
// position 0 and leaves the top visible.
TEST_F(LevelData, MultiHighMaskLoweredByATwoUnitBottle) {
    WaterLevelData level;
    level.isHighImmovableGame = level.isSpecialShapeGame = level.isMultiSpecialShapeGame = true;
    level.multy_high_begin = {1};
    level.multy_high_bottle_capacity = {6};
    level.multy_high_target_color = {0};
    level.multy_high_target_index = {1};
    level.empty_bottle_capacity = 4;
    level.empty_bottle_count = 3;
    level.mask_count = 3;
    level.total_colors = {0, 1, 2, 1, 2, 2, 1, 1, 2, 2, 1};
    EXPECT_EQ(Build(level), (Board{{1, 2, 1, 2}, {0}, {2, 1, 1, 2}, {2, 1}}));
    EXPECT_EQ(game.Bottles[0].maskBit, 3);
    EXPECT_EQ(game.Bottles[2].maskBit, 3);
    EXPECT_EQ(game.Bottles[3].maskBit, 1);
}

// The two high bottles take two units each, of colours 0 and 1, and stay in front. The remaining
// eight cells fill two low bottles of four, so the last bottle is empty.
TEST_F(LevelData, LegacyHighCells) {
    WaterLevelData level = WaterLevelData::LegacyHigh(903, 99, 6, 2, 2, 4, 3, 0.4f, {1, 1, 1});
    EXPECT_EQ(level.total_colors, (std::vector<int>{0, 0, 1, 1, 2, 2, 2, 0, 1, 1, 2, 0}));
    EXPECT_FALSE(level.isSpecialShapeGame);
    EXPECT_EQ(Build(level), (Board{{0, 0}, {1, 1}, {2, 2, 2, 0}, {1, 1, 2, 0}, {}}));
    EXPECT_EQ(game.Bottles[2].skippedColors, (std::vector<int>{0, 1}));
}

TEST_F(LevelData, RandomPlainCellsAndBottles) {
    WaterLevelData level =
        WaterLevelData::RandomPlain(904, 2024, 4, 3, 3, 2, 4, 2, 0.9f, false, SpecialRule());
    EXPECT_EQ(level.total_colors, (std::vector<int>{1, 1, 0, 2, 2, 0, 2, 2, 1, 1, 0, 0}));
    EXPECT_EQ(level.PuzzleBottleCount(), 3);
    EXPECT_EQ(level.TotalBottleCount(), 5);
    EXPECT_EQ(Build(level), (Board{{1, 1, 0, 2}, {2, 0, 2, 2}, {1, 1, 0, 0}, {}, {}}));
    // The top unit is never hidden: two of three lower units are.
    EXPECT_EQ(game.Bottles[0].maskBit, 0b11);
    EXPECT_EQ(game.Bottles[3].maskBit, 0);

    // A negative seed is accepted and gives a fixed order too: twelve cells with six of each
    // colour.
    WaterLevelData negative =
        WaterLevelData::RandomPlain(905, -5, 3, 4, 2, 0, 3, 0, 0.9f, false, SpecialRule());
    EXPECT_EQ(negative.total_colors, (std::vector<int>{0, 1, 0, 1, 1, 1, 0, 0, 1, 0, 1, 0}));
}

TEST_F(LevelData, SpecialRuleAddsEmptyCellsLocksAndUnlockColours) {
    // P 0x10: an empty cell at position 0, then one at position cap (bottle 1).
    WaterLevelData level = WaterLevelData::RandomPlain(906, 2024, 4, 3, 3, 1, 4, 0, 0.9f, false,
                                                       SpecialRule::Parse("_P10_I2_N0_C1"));
    // Seed 2024 gives the same twelve cells as level 904. The two empty cells use up a place in
    // bottles 0 and 1, so those hold three units and the last two cells spill over into the fourth
    // bottle.
    EXPECT_EQ(Build(level), (Board{{1, 1, 0}, {2, 2, 0}, {2, 2, 1, 1}, {0, 0}}));
    EXPECT_TRUE(game.Bottles[2].isLimitMoveable);
    EXPECT_TRUE(game.Bottles[0].isRequireNeighborFinish);
    // Bottle 1 holds 0 and 2; its unlock colour is the first free one from the draw.
    EXPECT_EQ(game.Bottles[1].unlockColorId, 1);
    EXPECT_FALSE(game.Bottles[1].isLimitUnlockColor);
    EXPECT_EQ(game.Bottles[2].unlockColorId, -1);
}

TEST_F(LevelData, ABottleHoldingEveryColourTakesTheFirstDraw) {
    WaterLevelData level;
    level.bottle_capacity = 3;
    level.colorCount = 3;
    level.randSeed = 0;  // first draw of seed 0: Next(0, 3) = 2
    level.total_colors = {0, 1, 2};
    // The list names bottle 0, which already holds colours 0, 1 and 2. The search for a free
    // colour must therefore stop after one round and keep the drawn one.
    level.specialRule.SetCList({0});
    Build(level);
    EXPECT_EQ(game.Bottles[0].unlockColorId, 2);
}

TEST_F(LevelData, PlainBuilderSkipsEmptyCellsButKeepsTheirPlace) {
    WaterLevelData level = WaterLevelData::Custom(907, 4, 1, 1, false, false, {"0", "0,0,0"});
    // Each bottle text is padded with -1 up to the height. The padding keeps the second bottle's
    // cells starting at position 4; without it they would slide into the first bottle.
    EXPECT_EQ(level.total_colors, (std::vector<int>{0, -1, -1, -1, 0, 0, 0, -1}));
    EXPECT_EQ(level.empty_bottle_capacity, 4);
    EXPECT_FLOAT_EQ(level.win_rate, 1.0f);
    EXPECT_EQ(Build(level), (Board{{0}, {0, 0, 0}, {}}));
    EXPECT_EQ(game.Bottles[0].maskBit, 0);
    EXPECT_EQ(game.Bottles[1].maskBit, 0b1);
}

TEST_F(LevelData, DerivedCounts) {
    WaterLevelData plain;
    plain.total_colors.assign(12, 0);
    plain.bottle_capacity = 4;
    plain.empty_bottle_count = 2;
    EXPECT_EQ(plain.PuzzleBottleCount(), 3);
    EXPECT_EQ(plain.TotalBottleCount(), 5);
    // A height of 0 must give no bottles instead of dividing by zero.
    plain.bottle_capacity = 0;
    EXPECT_EQ(plain.PuzzleBottleCount(), 0);

    // A deliver record does not add puzzle bottles to the empty ones: its total is
    // empty_bottle_count alone, here 9.
    WaterLevelData deliver = WaterLevelData::Deliver(1, 4, "1_1", "8#1", 6);
    deliver.empty_bottle_count = 9;
    EXPECT_EQ(deliver.TotalBottleCount(), 9);
}

TEST_F(LevelData, RecordsBeyondTheLimitsAreRefused) {
    struct Case {
        const char* name;
        WaterLevelData level;
    };
    // Makes a record that breaks no rule by itself when the cells fit, so that a case built on it
    // can add one fault. It does not set colorCount, which the case with unlock colours relies on.
    auto plain = [](std::vector<int> cells, int cap, int empties) {
        WaterLevelData l;
        l.total_colors = std::move(cells);
        l.bottle_capacity = cap;
        l.empty_bottle_count = empties;
        l.empty_bottle_capacity = cap;
        return l;
    };
    WaterLevelData ruleOutside = plain({0, 0, 1, 1}, 2, 0);
    // Four cells at height 2 make two bottles, so index 5 names none of them.
    ruleOutside.specialRule.SetIList({5});
    WaterLevelData overfull = plain({0, 0, 1, 1}, 2, 0);
    overfull.specialRule.SetPMask(0x1);  // one more cell than the bottles hold
    WaterLevelData unlockWithoutColours = plain({0, 0}, 2, 0);
    unlockWithoutColours.specialRule.SetCList({0});
    WaterLevelData emptyCellFar = plain({0, 0}, 2, 0);
    emptyCellFar.specialRule.SetPMask(0x9);
    WaterLevelData singleShort =
        WaterLevelData::SingleHigh(1, 1, 8, 1, 3, 4, 1, 0.5f, {1}, 0, 0, {}, 0);
    // The high bottle starts with three units, so two cells cannot even fill its start.
    singleShort.total_colors.resize(2);
    // The weight 2 makes eight cells, but the high bottle takes three and the single low bottle
    // four, which leaves one without a place.
    WaterLevelData singleExtra =
        WaterLevelData::SingleHigh(1, 1, 8, 1, 3, 4, 1, 0.5f, {2}, 0, 0, {}, 0);
    WaterLevelData multiSame =
        WaterLevelData::MultiHigh(1, 1, {1, 1}, {6, 6}, {0, 1}, {2, 2}, 4, 2, false, 1, {1, 1});
    // One high and two low bottles give the places 0 to 2, so target index 3 is just outside.
    WaterLevelData multiOutside =
        WaterLevelData::MultiHigh(1, 1, {1}, {6}, {0}, {3}, 4, 2, false, 1, {1, 1});
    WaterLevelData manyExtras = plain({0, 0}, 2, 0);
    // INT_MAX probes the limit check itself: adding the other bottles to it first would overflow
    // an int.
    manyExtras.adBottleCount = INT_MAX;
    WaterLevelData multiUneven =
        WaterLevelData::MultiHigh(1, 1, {1}, {6, 6}, {0}, {0}, 4, 2, false, 1, {1, 1});

    const Case cases[] = {
        {"cells overflow the last bottle", plain({0, 0, 0, 0, 0}, 4, 0)},
        {"bottles of height 1 take two cells first", plain({0, 1}, 1, 0)},
        {"no bottle height", plain({0}, 0, 1)},
        {"too tall", plain({0}, 33, 0)},
        {"too many bottles", plain({}, 4, 65)},
        {"a count that would overflow", plain({0, 0}, 2, INT_MAX)},
        {"negative empty bottles", plain({}, 4, -1)},
        {"special rule names a bottle outside", ruleOutside},
        {"empty cells push colours past the bottles", overfull},
        {"unlock colours without colours", unlockWithoutColours},
        {"empty cell beyond the cells", emptyCellFar},
        {"high bottles without their cells", singleShort},
        {"more cells than high and low bottles hold", singleExtra},
        {"two high bottles at one place", multiSame},
        {"high bottle outside the board", multiOutside},
        {"high bottle lists of different lengths", multiUneven},
        {"deliver bottle overfilled", WaterLevelData::Deliver(1, 2, "1_1_1", "8#1", 4)},
        {"deliver negative colour", WaterLevelData::Deliver(1, 2, "1_-1", "8#1", 4)},
        {"more extra bottles than a board holds", manyExtras},
        {"deliver layout with more places than a board holds",
         WaterLevelData::Deliver(1, 2, "1_1", "8#1", INT_MAX)},
    };
    for (auto c : cases) {
        // A new capture for each case means that the message must come from this record and not
        // from an earlier one.
        testing_support::CapturedLog captured;
        WaterGame g;
        // The game starts with a bottle and a bag, so the empty lists below show that a refusal
        // clears an old board and does not merely leave an unused game alone.
        g.Bottles = puzzle_test::MakeBottles({{1}}, 4);
        g.BagsRemaining = {1};
        EXPECT_FALSE(c.level.BuildGame(g)) << c.name;
        EXPECT_TRUE(g.Bottles.empty()) << c.name;
        EXPECT_TRUE(g.BagsRemaining.empty()) << c.name;
        EXPECT_TRUE(captured.has(engine::LogKind::Error, "refused")) << c.name;
    }
}

// The order comes from the length alone: with five elements the last two trade places, whatever
// their values. An empty list is allowed and stays empty.
TEST_F(LevelData, ShuffleListDependsOnlyOnTheLength) {
    std::vector<int> a = {0, 1, 2, 3, 4};
    WaterLevelData::ShuffleList(a);
    EXPECT_EQ(a, (std::vector<int>{0, 1, 2, 4, 3}));
    std::vector<int> b = {10, 11, 12, 13, 14};
    WaterLevelData::ShuffleList(b);
    EXPECT_EQ(b, (std::vector<int>{10, 11, 12, 14, 13}));
    std::vector<int> none;
    WaterLevelData::ShuffleList(none);
    EXPECT_TRUE(none.empty());
}

TEST_F(LevelData, ShuffleColorsRelabelsColoursButNotEmptyCells) {
    std::vector<int> pair = {0, 0, 1, 1};
    WaterLevelData::ShuffleColors(pair);
    EXPECT_EQ(pair, (std::vector<int>{0, 0, 1, 1}));

    // Five colours in order of appearance 7 3 9 1 5 map to 7 3 9 5 1.
    std::vector<int> cells = {7, -1, 3, 9, -1, 1, 5, 7, -1};
    // The distinct colours are shuffled as a list of five, so again the last two trade places: 1
    // becomes 5 and 5 becomes 1 wherever they occur. Both cells of colour 7 stay equal, and -1 is
    // no colour and keeps its position.
    WaterLevelData::ShuffleColors(cells);
    EXPECT_EQ(cells, (std::vector<int>{7, -1, 3, 9, -1, 5, 1, 7, -1}));

    // A shuffled custom level keeps its padding as padding.
    WaterLevelData custom =
        WaterLevelData::Custom(1, 4, 0, 0, false, true, {"0,1", "2,3", "4", "0,1,2,3,4"});
    int empty = 0;
    for (int c : custom.total_colors)
        empty += c == -1;
    // Each term is the height 4 minus the units listed for that bottle. A shuffle that treated -1
    // as a colour could change this count.
    EXPECT_EQ(empty, 2 + 2 + 3 + 0);
}

TEST_F(LevelData, DumpBottlesDrawsTopRowFirst) {
    // Bottles are printed as columns, so position 0 ends up in the bottom row. Numbers are
    // right-aligned to two characters, which keeps 12 and 1 in line, and a free place is shown as
    // an underscore.
    std::vector<BottleData> bottles = puzzle_test::MakeBottles({{1, 12}, {3}}, 3);
    EXPECT_EQ(WaterLevelData::DumpBottles(bottles),
              " _    _   \n"
              "12    _   \n"
              " 1    3   \n");
    EXPECT_EQ(WaterLevelData::DumpBottles({}), "");
}

}  // namespace
