/*
 * Plays deliver levels, where a complete bottle is packed into an open bag that asks for its
 * colour. One text gives the bottles with their masks and covers, another the queue of bag
 * colours. A pour that completes a bottle can start a run of packs: the bag takes the next colour
 * from the queue, covers count down, and the undo stack is emptied. The later tests check which
 * parts of this state a restart rebuilds and which a save carries over.
 */
#include <gtest/gtest.h>

#include "puzzle/water_game.h"
#include "puzzle_fixture.h"

namespace {

using game::BagData;
using game::BottleData;
using game::GamePlayMode;
using game::GameStartEntrance;
using game::PackData;
using game::WaterGame;
using game::WaterLevelData;
using puzzle_test::Units;
using Board = std::vector<std::vector<int>>;

class Deliver : public puzzle_test::PuzzleTest {
protected:
    void Start(WaterLevelData level, bool locked = true) {
        // The play mode and level number are set before the level record is built into the game.
        game.SetupMainLevel(GameStartEntrance::ColdStart, GamePlayMode::Deliver_3, 9, "main_enter");
        ASSERT_TRUE(game.SetupLevel(level, locked));
    }
    WaterGame game;
    std::vector<PackData> packs;
};

TEST_F(Deliver, BottlesTextGivesUnitsMasksAndCovers) {
    Start(WaterLevelData::Deliver(50010001, 4, "1_1_2,,3/5_3,2_2#6-3,2_2#7-2-4,2_2#7-2,5_x_/5_5",
                                  "8#1", 10));
    // The colour is the text before a slash, so 3/5 is a marked unit of colour 3. In 5_x_/5_5 the
    // parts x and /5 have no colour number and give no unit, which leaves two.
    EXPECT_EQ(Units(game.Bottles),
              (Board{{1, 1, 2}, {}, {3, 3}, {2, 2}, {2, 2}, {2, 2}, {5, 5}, {}, {}, {}}));
    EXPECT_EQ(game.Bottles[2].maskBit, 0b1);  // the marked unit hides the lowest position
    EXPECT_EQ(game.Bottles[0].maskBit, 0);
    EXPECT_EQ(game.Bottles[3].uncoverRemainingCount, 3);
    EXPECT_EQ(game.Bottles[3].uncoverTargetColor, -1);
    // The form #7-2-4 waits for two packs of colour 4. #6-3 and the shorter #7-2 name no colour,
    // which is stored as -1.
    EXPECT_EQ(game.Bottles[4].uncoverRemainingCount, 2);
    EXPECT_EQ(game.Bottles[4].uncoverTargetColor, 4);
    EXPECT_EQ(game.Bottles[5].uncoverRemainingCount, 2);
    EXPECT_EQ(game.Bottles[5].uncoverTargetColor, -1);
    // 10 layout places and 7 bottles: 3 extra bottles, locked.
    EXPECT_EQ(game.LevelData->adBottleCount, 3);
    // A locked extra bottle is on the board with capacity 0, so it cannot take units until it is
    // opened.
    EXPECT_EQ(game.Bottles[7].capacity, 0);
    EXPECT_EQ(game.FindFirstAdBottle(), 7);
    EXPECT_EQ(game.LevelData->total_colors,
              (std::vector<int>{1, 1, 2, 3, 3, 2, 2, 2, 2, 2, 2, 5, 5}));
}

TEST_F(Deliver, BagsTextQueuesShuffledGroupsAndOpensTwoBags) {
    Start(WaterLevelData::Deliver(1, 4, "1_1", "8#1-2-3$4-5", 4));
    // Each group is shuffled by its length alone: 3 colours 1 2 3 stay, 4 5 stay.
    EXPECT_EQ(game.BagsRemaining, (std::vector<int>{1, 2, 3, 4, 5}));
    // The colours shown by the open bags stay in the queue as its first entries. The next colour
    // to hand out is therefore at index GetVisibleCount(), here entry 2 with colour 3.
    EXPECT_EQ(game.Bags, (std::vector<BagData>{BagData(0, 1, true), BagData(1, 2, true),
                                               BagData(2, -1, false), BagData(3, -1, false)}));
    EXPECT_EQ(game.GetVisibleCount(), 2);
    EXPECT_TRUE(game.HasBagLeft());

    WaterGame other;
    other.SetupMainLevel(GameStartEntrance::ColdStart, GamePlayMode::Deliver_3, 9, "");
    ASSERT_TRUE(other.SetupLevel(WaterLevelData::Deliver(1, 4, "1", "8#9-8-7-6-5$", 4), true));
    // A group of five has its last two colours exchanged, and the $ at the end adds no empty
    // group.
    EXPECT_EQ(other.BagsRemaining, (std::vector<int>{9, 8, 7, 5, 6}));
}

TEST_F(Deliver, ABagsTextWithoutItsHeaderIsLoggedAndUsed) {
    Start(WaterLevelData::Deliver(1, 4, "1", "7#3", 4));
    EXPECT_TRUE(log.has(engine::LogKind::Error,
                        "Unexpected bag_id in deliver test level, expected 8 but got: 7"));
    EXPECT_EQ(game.BagsRemaining, std::vector<int>{3});
    EXPECT_EQ(game.Bags.size(), 3u);  // one open bag and the two lockable ones
}

TEST_F(Deliver, PackingTakesCompleteBottlesOfTheBagsColour) {
    // Queue red 1, blue 2, green 3; bags ask red and blue.
    Start(WaterLevelData::Deliver(1, 4, "1_1_1,1,2_2,3_3", "8#1$2$3", 8));
    ASSERT_EQ(game.BagsRemaining, (std::vector<int>{1, 2, 3}));
    auto pour = game.TryPour(1, 0, packs);
    ASSERT_TRUE(pour);
    ASSERT_EQ(packs.size(), 1u);
    // The fields are the bag, the packed bottle, the bag's next colour and the bottles whose cover
    // counted down. Colour 1 leaves the queue and bag 0 takes 3, because 2 is already shown by bag
    // 1.
    EXPECT_EQ(packs[0], (PackData{0, 0, 3, {}}));
    EXPECT_TRUE(game.Bottles[0].isPacked);
    EXPECT_EQ(game.Bags[0].color, 3);
    EXPECT_EQ(game.BagsRemaining, (std::vector<int>{2, 3}));
    EXPECT_TRUE(game.HasPacked);
    EXPECT_TRUE(game.OpStack.IsEmpty());
    EXPECT_FALSE(game.Undo());  // packed pours are final
}

TEST_F(Deliver, ABagThatTakesANewColourPacksAgainInTheSameRun) {
    Start(WaterLevelData::Deliver(1, 2, "1,1,3_3", "8#1$2$3", 8));
    ASSERT_EQ(game.Bags[0].color, 1);
    // The pour completes colour 1, so bag 0 moves on to 3. Bottle 2 was already complete in colour
    // 3 and is packed in the same call.
    ASSERT_TRUE(game.TryPour(1, 0, packs));
    ASSERT_EQ(packs.size(), 2u);
    EXPECT_EQ(packs[0], (PackData{0, 0, 3, {}}));
    EXPECT_EQ(packs[1], (PackData{0, 2, -1, {}}));  // the queue is used up
    EXPECT_EQ(game.Bags[0].color, -1);
    EXPECT_EQ(game.BagsRemaining, std::vector<int>{2});
    EXPECT_TRUE(game.Bottles[2].isPacked);
}

TEST_F(Deliver, PackingUncoversBottlesStepByStep) {
    Start(WaterLevelData::Deliver(1, 2, "1,1,4#6-2,4#7-1-1,4#7-3-2", "8#1$2", 8));
    ASSERT_TRUE(game.TryPour(1, 0, packs));
    ASSERT_EQ(packs.size(), 1u);
    // The list holds the bottles whose count went down, not just those now open: bottle 2 went
    // from 2 to 1 and is still covered, while bottle 3 went from 1 to 0.
    EXPECT_EQ(packs[0].uncoveredBottles, (std::vector<int>{2, 3}));
    EXPECT_EQ(game.Bottles[2].uncoverRemainingCount, 1);
    EXPECT_EQ(game.Bottles[3].uncoverRemainingCount, 0);
    EXPECT_EQ(game.Bottles[4].uncoverRemainingCount, 3);  // waits for colour 2
    EXPECT_TRUE(game.Bottles[3].IsCanPourOut());
    EXPECT_FALSE(game.Bottles[2].IsCanPourOut());
}

TEST_F(Deliver, UndoEmptiesOnlyThroughPacking) {
    Start(WaterLevelData::Deliver(1, 4, "1_2,2,1_1_1,9_9", "8#1$7", 8));
    ASSERT_TRUE(game.TryPour(0, 1, packs));  // 2 onto 2: nothing completes
    EXPECT_TRUE(packs.empty());
    EXPECT_EQ(game.OpStack.Count(), 1);
    // The last unit of a bottle is its top, so the first pour left a single 1 in bottle 0. Packing
    // also discards the record of that earlier pour, which packed nothing itself.
    ASSERT_TRUE(game.TryPour(0, 2, packs));  // completes red and packs it
    EXPECT_EQ(packs.size(), 1u);
    EXPECT_TRUE(game.OpStack.IsEmpty());
}

TEST_F(Deliver, ValidBagCountIsClampedToTheQueue) {
    Start(WaterLevelData::Deliver(1, 4, "1", "8#1$2$3", 4));
    game.SetValidBagCount(10);
    EXPECT_EQ(game.ValidBagCount, 3);
    EXPECT_FALSE(game.HasBagLeft());
    game.SetValidBagCount(-2);
    EXPECT_EQ(game.ValidBagCount, 0);
    EXPECT_TRUE(log.has(engine::LogKind::Error, "Valid Bag Count < 0"));
}

TEST_F(Deliver, RestartBringsBackUnlockedBagsAndOpenedBottles) {
    Start(WaterLevelData::Deliver(1, 4, "1_1,2_2", "8#1$2$3", 4));
    ASSERT_EQ(game.Bottles.size(), 4u);
    game.OpenAdBottle(2);
    // The player unlocks bag 2 (as the bag view does) and, against the page's
    // limit, bag 3 although no colour is left for it.
    game.Bags[2] = BagData(2, game.BagsRemaining[game.GetVisibleCount()], true);
    // Raised after bag 2 has read its colour: with the count already at 3 the index would be past
    // the end of the three-colour queue.
    game.SetValidBagCount(game.GetVisibleCount() + 1);
    game.Bags[3] = BagData(3, -1, true);
    ASSERT_TRUE(game.TryPour(0, 2, packs));

    game.Restart();
    EXPECT_EQ(Units(game.Bottles), (Board{{1, 1}, {2, 2}, {}, {}}));
    EXPECT_EQ(game.Bottles[2].capacity, 4);
    EXPECT_EQ(game.Bottles[3].capacity, 0);
    // Open bags stay open over a restart, and their colours are dealt again from the full queue.
    // Bag 3 stays open with no colour and is not part of the visible count.
    EXPECT_EQ(game.Bags, (std::vector<BagData>{BagData(0, 1, true), BagData(1, 2, true),
                                               BagData(2, 3, true), BagData(3, -1, true)}));
    EXPECT_EQ(game.GetVisibleCount(), 3);
    EXPECT_FALSE(game.HasPacked);
    // The deliver build appends its units to the cells again on every rebuild.
    EXPECT_EQ(game.LevelData->total_colors, (std::vector<int>{1, 1, 2, 2, 1, 1, 2, 2}));
}

TEST_F(Deliver, SaveKeepsBagsAndQueue) {
    Start(WaterLevelData::Deliver(1, 2, "1,1,2_2", "8#1$2$3", 6));
    ASSERT_TRUE(game.TryPour(1, 0, packs));
    auto parsed = engine::parse_json(game.ToSaveJson());
    ASSERT_TRUE(parsed);
    WaterGame resumed;
    resumed.LoadFromSave(parsed->get<game::WaterGameSave>());
    // The pack has already moved the bags and the queue away from their starting values, so
    // rebuilding from the level record alone would not match.
    EXPECT_EQ(resumed.Bags, game.Bags);
    EXPECT_EQ(resumed.BagsRemaining, game.BagsRemaining);
    EXPECT_EQ(resumed.GetVisibleCount(), game.GetVisibleCount());
    EXPECT_TRUE(resumed.HasPacked);
    EXPECT_TRUE(resumed.Bottles[0].isPacked);
}

}  // namespace
