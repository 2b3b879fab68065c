// Deliver levels from their level files: which file and line a level number
// reads, the record made of the line, and the built-in level when data is missing.

#include "puzzle/deliver_level_creator.h"

#include <gtest/gtest.h>

#include "level_text_fixture.h"
#include "puzzle/water_game.h"
#include "puzzle/water_game_play_adapt.h"
#include "puzzle_fixture.h"

namespace {

using game::GamePlayMode;
using game::WaterDeliverDataCreator;

const std::string kBundle = "local/config_level_deliver";

class DeliverLevelTest : public puzzle_test::PuzzleTest {
protected:
    void SetUp() override {
        PuzzleTest::SetUp();
        puzzle_test::UsePackageKeys();
        game::DeliverConfigs configs;
        // The order matters: Deliver_1 uses the first layout, with 12 places, and Deliver_2 the
        // second, with 8. The expected extra bottles depend on these sizes.
        for (int places : {12, 8}) {
            game::DeliverLayoutConfig layout;
            // Rows of seven: place 0 is at (-435, 0), place 6 at x 435, and place 7 starts the
            // next row at (-435, 294.4), since p / 7 is an integer division.
            for (int p = 0; p < places; ++p)
                layout.layout.push_back({-435.0f + 145.0f * (p % 7), 294.4f * (p / 7)});
            configs.conf.push_back(layout);
        }
        game::WaterGamePlayAdapt::SetDeliverConfigs(configs);
    }
    void TearDown() override {
        // The layouts and the resource reader are static state and would carry over into the next
        // test.
        game::WaterGamePlayAdapt::ResetStatics();
        game::TextEncryptUtil::ResetResourceReader();
        PuzzleTest::TearDown();
    }
    puzzle_test::LevelFiles files;
};

TEST_F(DeliverLevelTest, LevelNumbersWalkTheFilesThenTheLines) {
    // Ten bottles on the twelve places of Deliver_1; line 1 of 5001 is on Deliver_2.
    files.Put(kBundle, "5001levels.txt",
              "50010000|4|0|1_1_2,,3/5_3,2_2#6-3,1_2,3_3,1_2,3,,|8#1-2-3$4-5|1\n"
              "\n"
              "50010001|4|0|1_1,2_2,1_2|8#1-2|2\n");
    files.Put(kBundle, "5016levels.txt", "50160000|4|0|1,2|8#1-2|1\n");
    WaterDeliverDataCreator creator(files.Source());
    struct Case {
        int level;
        int levelId;
        GamePlayMode mode;
        int extraBottles;
    } cases[] = {
        {1, 50010000, GamePlayMode::Deliver_1, 2},
        {63, 50010001, GamePlayMode::Deliver_2, 5},
        {2, 50160000, GamePlayMode::Deliver_1, 10},
    };
    // Level 63 comes back to file 5001 and reads its second record; the blank line between the two
    // is not counted. Level 2 reads file 5016.
    for (const Case& c : cases) {
        auto made = creator.CreateLevel(c.level);
        ASSERT_TRUE(made) << c.level;
        EXPECT_EQ(made->first.level_id, c.levelId) << c.level;
        EXPECT_EQ(made->second, c.mode) << c.level;
        game::WaterGame game;
        game.PlayMode = made->second;
        ASSERT_TRUE(made->first.BuildGame(game)) << c.level;
        // Places less bottles, with empty parts counted as bottles: 12 - 10 = 2, 8 - 3 = 5 and 12
        // - 2 = 10.
        EXPECT_EQ(made->first.adBottleCount, c.extraBottles) << c.level;
    }
}

TEST_F(DeliverLevelTest, MissingDataGivesABuiltInLevel) {
    files.Put(kBundle, "5001levels.txt", "50010000|4|0|1_1|8#1\n");  // five fields only
    struct Case {
        int level;
    } cases[] = {{1}, {2}, {63}, {0}};
    // Level 1 meets the short record, level 2 has no file, level 63 finds no second record in
    // 5001, and 0 lies below the first level.
    for (const Case& c : cases) {
        EXPECT_FALSE(WaterDeliverDataCreator(files.Source()).CreateLevel(c.level)) << c.level;
    }
    // Starts at a deliver mode, so Normal afterwards shows that the call wrote it.
    GamePlayMode mode = GamePlayMode::Deliver_3;
    auto record = game::WaterLevelsConfigManager::GetDeliverLevel(7, mode);
    EXPECT_EQ(mode, GamePlayMode::Normal);
    EXPECT_EQ(record.level_index, 7);
    game::WaterGame game;
    EXPECT_TRUE(game.SetupLevel(record, true));
    EXPECT_TRUE(
        log.has(engine::LogKind::Warning, "Deliver level 7: no level data, built-in level"));
}

}  // namespace
