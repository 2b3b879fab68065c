// Theme rewards: which skin unlocks at which level, and the progress towards the next.

#include <gtest/gtest.h>

#include <set>

#include "meta/color_config.h"
#include "meta/theme_reward_config.h"
#include "puzzle/bottle_module.h"
#include "support/captured_log.h"

namespace {

using game::ThemeRewardConfigManager;
using game::ThemeRewardType;

// The reward list is built from two separate tables, bottles and palettes, so both are loaded from
// short texts before the reward manager is initialised.
class ThemeRewardTest : public testing::Test {
protected:
    void SetUp() override {
        // Bottle kind 7 and palette 3 both unlock at level 20: the bottle is listed first.
        ASSERT_TRUE(game::BottleConfigManager::LoadText(
            R"({"list": [{"id": 1, "unlock_type": 3, "level_limit": 0},
                         {"id": 7, "unlock_type": 3, "level_limit": 20}]})"));
        ASSERT_TRUE(game::ColorConfigManager::InitFromText(
            R"({"list": [{"color_id": 1, "colors": "#FF0000", "color_light": "#FF8080",
                          "gray": "#808080", "gray_light": "#C0C0C0", "level_limit": 0},
                         {"color_id": 2, "unlock_type": 3, "colors": "#00FF00",
                          "color_light": "#80FF80", "gray": "#808080", "gray_light": "#C0C0C0",
                          "level_limit": 10},
                         {"color_id": 3, "unlock_type": 1, "colors": "#0000FF",
                          "color_light": "#8080FF", "gray": "#808080", "gray_light": "#C0C0C0",
                          "level_limit": 20}]})"));
        // The check reads bottlesOwned each time it is called, so a test can change what is owned
        // after Init. No check is given for palettes.
        ThemeRewardConfigManager::Init([this](int id) { return bottlesOwned.contains(id); },
                                       nullptr);
    }
    // The manager's state is static and its callback holds a pointer to this fixture, so it has to
    // be dropped before the fixture goes away.
    void TearDown() override {
        ThemeRewardConfigManager::Reset();
        game::ColorConfigManager::Reset();
        game::BottleConfigManager::Reset();
    }
    std::set<int> bottlesOwned;
    testing_support::CapturedLog log_;
};

TEST_F(ThemeRewardTest, SharedLevelGoesToTheBottleSkin) {
    // The tables hold five rows, but the two with level limit 0 are no rewards. Both entries for
    // level 20 stay in the list; only the lookup prefers the bottle.
    EXPECT_EQ(ThemeRewardConfigManager::Rewards().size(), 3u);
    const game::ThemeRewardItem at20 = ThemeRewardConfigManager::GetRewardItem(20);
    EXPECT_EQ(at20.rewardType, ThemeRewardType::Bottle);
    EXPECT_EQ(at20.rewardItemId, 7);
    // No reward sits at 13, so the lookup logs an error and still returns a usable item, the one
    // for level 10.
    const game::ThemeRewardItem missing = ThemeRewardConfigManager::GetRewardItem(13);
    EXPECT_EQ(missing.rewardLevel, 10);
    EXPECT_TRUE(log_.has(engine::LogKind::Error, "Error in GetRewardItem, id: 13"));
}

// Progress is counted from the previous reward level: at 15 it is 15 - 10 = 5 out of 20 - 10 = 10.
// With addOne, level 9 counts as 10 for reachedNow, while progress stays 9. Past the last reward
// nothing is found, progress and span both equal the level, and next is 10.
TEST_F(ThemeRewardTest, NextRewardGivesProgressWithinItsSpan) {
    struct Case {
        int level;
        bool addOne;
        bool found, reachedNow;
        int progress, span, next;
    };
    const Case cases[] = {
        {9, true, true, true, 9, 10, 10},
        {9, false, true, false, 9, 10, 10},
        {15, false, true, false, 5, 10, 20},
        {25, false, false, false, 25, 25, 10},
    };
    for (const Case& c : cases) {
        // The starting values differ from the expected ones, so an output left unwritten is
        // noticed.
        int progress = -1, span = -1, next = -1;
        bool reached = true;
        const bool found = ThemeRewardConfigManager::FindNextReward(c.level, c.addOne, progress,
                                                                    span, reached, next);
        EXPECT_EQ(found, c.found) << c.level;
        EXPECT_EQ(reached, c.reachedNow) << c.level;
        EXPECT_EQ(progress, c.progress) << c.level;
        EXPECT_EQ(span, c.span) << c.level;
        EXPECT_EQ(next, c.next) << c.level;
    }
    // An owned reward is passed over.
    bottlesOwned.insert(7);
    int progress = 0, span = 0, next = 0;
    bool reached = false;
    // Palette 3 also unlocks at level 20 but does not take the place of the owned bottle, so
    // nothing is found.
    EXPECT_FALSE(
        ThemeRewardConfigManager::FindNextReward(15, false, progress, span, reached, next));
}

}  // namespace
