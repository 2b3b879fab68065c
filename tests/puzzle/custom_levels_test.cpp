/*
 * Turns level text and the built-in teaching records into boards and compares the units. The text
 * is split into an id and a body, the comma-separated parts of the body become bottles, and the
 * resulting record is built into a game. Build fills the fixture's one game, so a pour acts on the
 * board that was built last.
 */
#include "puzzle/custom_levels.h"

#include <gtest/gtest.h>

#include "puzzle/water_game.h"
#include "puzzle_fixture.h"

namespace {

using game::WaterCustomLevelConfig;
using game::WaterGame;
using Board = std::vector<std::vector<int>>;

class CustomLevels : public puzzle_test::PuzzleTest {
protected:
    Board Build(game::WaterLevelData level) {
        EXPECT_TRUE(level.BuildGame(game));
        return puzzle_test::Units(game.Bottles);
    }
    WaterGame game;
};

TEST_F(CustomLevels, SplitIdTakesALeadingNumber) {
    struct Case {
        const char* text;
        int id;
        const char* body;
    };
    const Case cases[] = {
        {"7|0_0_1,1_1_0,,", 7, "0_0_1,1_1_0,,"},
        {"0_1,1_0", 0, "0_1,1_0"},
        {"1,2|0_1", 0, "1,2|0_1"},  // a comma in the first part keeps the whole text
        {"x|0_1", 0, "x|0_1"},
        {"|0_1", 0, "|0_1"},
        {"12|a|b", 12, "a"},
        {"", 0, ""},
    };
    // The body is the second part alone: 12|a|b gives a, and b is dropped. A first part that is
    // not a number leaves the id at 0 and the text whole.
    for (const auto& c : cases) {
        const auto [id, body] = WaterCustomLevelConfig::SplitId(c.text);
        EXPECT_EQ(id, c.id) << c.text;
        EXPECT_EQ(body, c.body) << c.text;
    }
}

TEST_F(CustomLevels, FromTextCountsEmptyPartsAsEmptyBottles) {
    auto level = WaterCustomLevelConfig::FromText(4, 0, "7|0_0_1,1_1_0,,", false);
    EXPECT_EQ(level.level_id, 7);
    EXPECT_EQ(level.empty_bottle_count, 2);
    EXPECT_EQ(Build(level), (Board{{0, 0, 1}, {1, 1, 0}, {}, {}}));
}

TEST_F(CustomLevels, TheTeachingLevels) {
    auto first = WaterCustomLevelConfig::GetCustomLevel(1);
    EXPECT_EQ(first.level_id, 10000001);
    EXPECT_EQ(Build(first), (Board{{0}, {0, 0, 0}}));
    std::vector<game::PackData> packs;
    // The single unit of bottle 0 joins the three in bottle 1, which then holds all four units of
    // colour 0.
    ASSERT_TRUE(game.TryPour(0, 1, packs));
    EXPECT_TRUE(game.IsWin);  // one pour completes it

    auto second = WaterCustomLevelConfig::GetCustomLevel(2);
    EXPECT_EQ(second.level_id, 10000002);
    EXPECT_EQ(Build(second), (Board{{0, 0, 1, 0}, {1, 1, 0, 1}, {}}));
    EXPECT_EQ(WaterCustomLevelConfig::GetCustomLevel(5).level_id, 10000003);
    EXPECT_TRUE(WaterCustomLevelConfig::IsCustomLevel(2));
    EXPECT_FALSE(WaterCustomLevelConfig::IsCustomLevel(3));
}

}  // namespace
