/*
 * Checks the player's coins, undos and extra bottles from gain to display, saved record and
 * analytics. A test starts the game through the shared fixture, changes a counter, then compares
 * the counter's fields, the stored JSON text and the events the fixture collected. The central
 * distinction is between what is owned and what is shown: a gain raises Count and Cache together,
 * and ConsumeCache later releases it to the display. Event parameters are compared by position, so
 * their order is part of what is checked. Later tests cover reward grants and the holdings event,
 * which build on the same counters.
 */
#include "meta/user_property_module.h"

#include <gtest/gtest.h>

#include "framework/device_param.h"
#include "framework/json_util.h"
#include "meta/reward_grant.h"
#include "meta_fixture.h"
#include "puzzle/water_game_module.h"

namespace {

using game::AnalyseParams;
using game::ModuleRegistry;
using game::SaveTool;

// "key=value" for every parameter, values as text, in the order they are sent.
std::vector<std::string> Flat(const AnalyseParams& params) {
    std::vector<std::string> out;
    for (const auto& p : params) {
        std::string value;
        // Strings get quotes so that a text "0" and a number 0 compare as different. A value of
        // another type becomes "?" and shows up as a mismatch in a full comparison.
        if (const auto* s = std::get_if<std::string>(&p.Value()))
            value = "\"" + *s + "\"";
        else if (const auto* i = std::get_if<int>(&p.Value()))
            value = std::to_string(*i);
        else
            value = "?";
        out.push_back(p.Key() + "=" + value);
    }
    return out;
}

// The module is looked up in the registry at each call instead of being held, so a test can keep
// calling property() after Restart. StoredRecord reads the saved text, which lets a test tell a
// saved change from one that is only in memory.
class UserPropertyTest : public meta_test::MetaTest {
protected:
    game::UserPropertyModule& property() { return ModuleRegistry::userProperty(); }
    std::string StoredRecord() { return SaveTool::GetString(game::UserPropertyModule::kSaveKey); }
};

TEST_F(UserPropertyTest, TheRecordIsWrittenInDeclarationOrder) {
    // Whole-text comparison pins key order and the absence of spaces; other tests here compare the
    // stored record the same way.
    EXPECT_EQ(game::JsonUtil::ToJson(game::UserPropertyData{5, 2, 1}),
              R"({"coin":5,"undo":2,"addBottle":1})");
}

TEST_F(UserPropertyTest, AFreshInstallShowsThreeUndosAndOneBottleAndASecondStartGrantsNothing) {
    StartGame();
    EXPECT_EQ(property().undoData.GetShownCount(), 3);
    EXPECT_EQ(property().addBottleData.GetShownCount(), 1);
    EXPECT_EQ(property().coinData.Count, 0);
    EXPECT_EQ(StoredRecord(), R"({"coin":0,"undo":3,"addBottle":1})");
    // Spending one of the three undos makes the two starts distinguishable: a repeated starting
    // grant would not leave 2 after the restart.
    property().undoData.Use(1);
    Restart();
    EXPECT_EQ(property().undoData.GetShownCount(), 2);
    EXPECT_EQ(property().addBottleData.GetShownCount(), 1);
}

TEST_F(UserPropertyTest, TheForwardingServiceHandsThePageTheModulesCounters) {
    StartGame();
    game::UserPropertiesService service;
    // Addresses are compared, not values: the service must hand out the module's own counters,
    // since a copy would miss the module's listeners and saving.
    EXPECT_EQ(&service.Coin(), &property().coinData);
    EXPECT_EQ(&service.Undo(), &property().undoData);
    EXPECT_EQ(&service.AddBottle(), &property().addBottleData);
    // A gain through the page's door still reports the coins.
    service.Coin().Add(4);
    EXPECT_EQ(EventNames(), std::vector<std::string>{"coins_receive"});
}

TEST_F(UserPropertyTest, AGainIsSavedAtOnceButShownOnlyWhenConsumed) {
    StartGame();
    int changed = 0;
    property().coinData.AddChangedListener([&] { ++changed; });
    property().coinData.Add(50, "level_reward");
    EXPECT_EQ(property().coinData.Count, 50);
    // The 50 coins are owned but still cached, so the shown count stays 0 and the change listener
    // is silent until ConsumeCache releases them.
    EXPECT_EQ(property().coinData.GetShownCount(), 0);
    EXPECT_EQ(StoredRecord(), R"({"coin":50,"undo":3,"addBottle":1})");
    EXPECT_EQ(changed, 0);
    property().coinData.ConsumeCache(50);
    EXPECT_EQ(property().coinData.GetShownCount(), 50);
    EXPECT_EQ(changed, 1);
}

TEST_F(UserPropertyTest, CoinGainsAndSpendsAreReportedUnlessTheWayIsTc) {
    StartGame();
    property().coinData.Add(50, "level_reward");
    property().coinData.Add(7, "tc");
    property().coinData.Use(20, "buy_undo");
    property().coinData.Add(-5, "level_reward");
    // Four changes give three events, because the "tc" gain is skipped. The negative gain is
    // reported as a use. The size must hold before the events are indexed below.
    ASSERT_EQ(EventNames(), (std::vector<std::string>{"coins_receive", "coins_use", "coins_use"}));
    EXPECT_EQ(Flat(events_[0].params)[2], "receive_number=50");
    EXPECT_EQ(Flat(events_[1].params)[2], "use_number=20");
    // The unreported gain still counts towards the balance: 50 + 7 - 20 = 37, and the negative
    // gain then brings it to 32.
    EXPECT_EQ(Flat(events_[1].params)[9], "coins_balance=37");
    // The caller's "level_reward" is replaced by "error" when a gain turns out to be a spend.
    EXPECT_EQ(Flat(events_[2].params)[3], "cause=\"error\"");
    EXPECT_EQ(Flat(events_[2].params)[9], "coins_balance=32");
    for (const auto& e : events_) {
        EXPECT_EQ(e.route, game::MetaEventRoute::SelfOnly);
    }
}

TEST_F(UserPropertyTest, CoinEventsCarryEveryParameterInOrder) {
    StartGame();
    // The device id and build number are read at run time because they depend on the setup; the
    // times can be literals because the test drives the clock.
    const std::string user = "\"" + game::DeviceParamUtil::GetDeviceId() + "\"";
    const std::string build = std::to_string(game::GameVersionSettings::GetBuildNumber());
    // Moving the clock separates the event time from the registration time: 11:30 plus 90 minutes
    // is 13:00.
    clock_.advance(std::chrono::minutes(90));
    // No level has started: the level values are those of the empty game.
    EXPECT_EQ(Flat(property().CoinsReceiveParams("level_reward_ad", 20)),
              (std::vector<std::string>{
                  "user_id=" + user, "receive_time=\"2024-03-10-13-00-00\"", "receive_number=20",
                  "receive_way=\"level_reward_ad\"", "level_number=1", "level_id=\"0\"",
                  "try_id=\"0_0\"", "level_mode=\"main\"", "level_version=1", "test_key=\"\"",
                  "test_group=\"\"", "register_version=" + build, "present_version=" + build,
                  "registration_time=\"2024-03-10-11-30-00\""}));
    // The balance is the caller's third argument, 15, and not the module's own count, which is
    // still 0 here.
    EXPECT_EQ(Flat(property().CoinsUseParams("buy_add", 200, 15)),
              (std::vector<std::string>{
                  "user_id=" + user, "use_time=\"2024-03-10-13-00-00\"", "use_number=200",
                  "cause=\"buy_add\"", "level_number=1", "level_id=\"0\"", "try_id=\"0_0\"",
                  "level_mode=\"main\"", "level_version=1", "coins_balance=15", "test_key=\"\"",
                  "test_group=\"\"", "register_version=" + build, "present_version=" + build,
                  "registration_time=\"2024-03-10-11-30-00\""}));
}

TEST_F(UserPropertyTest, TheLevelValuesComeFromTheRunningGame) {
    StartGame();
    game::WaterGame& g = *ModuleRegistry::waterGame().Game();
    g.SetupMainLevel(game::GameStartEntrance::ColdStart, game::GamePlayMode::Normal, 7,
                     "main_enter");
    // Expected values below are read from the game itself, so the test holds whatever id the
    // custom level carries; only the "_0" suffix and the mode are fixed.
    ASSERT_TRUE(g.SetupLevel(game::WaterCustomLevelConfig::GetCustomLevel(1), false));
    const std::vector<std::string> flat = Flat(property().CoinsReceiveParams("level_reward", 10));
    EXPECT_EQ(flat[4], "level_number=" + std::to_string(g.GetLevelIndexForLog()));
    EXPECT_EQ(flat[5], "level_id=\"" + g.GetLevelIdForLogEvent() + "\"");
    EXPECT_EQ(flat[6], "try_id=\"" + g.GetLevelIdForLogEvent() + "_0\"");
    EXPECT_EQ(flat[7], "level_mode=\"main\"");
}

TEST_F(UserPropertyTest, TheLevelEndParametersListTheHoldings) {
    StartGame();
    // These coins are never consumed, so "coin=12" shows that the parameters report what is owned,
    // not what is shown.
    property().coinData.Add(12, "tc");
    EXPECT_EQ(Flat(property().GetItemNumberParams()),
              (std::vector<std::string>{"bottle=1", "undo=3"}));
    EXPECT_EQ(Flat(property().GetCoinsNumberParams()), std::vector<std::string>{"coin=12"});
}

TEST_F(UserPropertyTest, ConsumingMoreThanTheCacheEmptiesItWithoutRaising) {
    StartGame();
    int changed = 0;
    property().undoData.AddChangedListener([&] { ++changed; });
    property().undoData.Add(10);
    // Asking for 30 with 10 cached clears the cache and logs an error instead of going below zero.
    // Count keeps the full gain, 3 + 10 = 13, and the change listener is not called.
    property().undoData.ConsumeCache(30);
    EXPECT_EQ(property().undoData.Cache, 0);
    EXPECT_EQ(property().undoData.Count, 13);
    EXPECT_EQ(changed, 0);
    EXPECT_TRUE(log_.has(engine::LogKind::Error, "Undo ConsumeCache: cache10 _cache:30"));
}

TEST_F(UserPropertyTest, ANegativeGainIsASpendAndAnError) {
    StartGame();
    int spent = 0;
    // The used listener receives the amount as a positive number, so adding -5 yields 5. Count is
    // not clamped: 3 - 5 = -2, and that negative value is saved too.
    property().undoData.AddUsedListener([&](int n) { spent += n; });
    property().undoData.Add(-5);
    EXPECT_EQ(property().undoData.Count, -2);
    EXPECT_EQ(spent, 5);
    EXPECT_TRUE(log_.has(engine::LogKind::Error, "[UserData] add _count:-5"));
    EXPECT_EQ(StoredRecord(), R"({"coin":0,"undo":-2,"addBottle":1})");
}

TEST_F(UserPropertyTest, ARewardIsGrantedBottlesFirstThenUndosThenCoins) {
    StartGame();
    std::vector<std::string> order;
    const auto note = [&](const char* what) { order.push_back(what); };
    // Replacing each onSave hook records the order in which the counters save. The coin event
    // still arrives, so reporting does not depend on this hook.
    property().coinData.onSave = [&] { note("coin"); };
    property().undoData.onSave = [&] { note("undo"); };
    property().addBottleData.onSave = [&] { note("bottle"); };
    // The counts are 30 coins, 2 undos and 1 bottle. The caches below hold exactly these, so the 3
    // that follows multiplies nothing at this point. The returned type list runs coin, undo,
    // bottle, the reverse of the granting order.
    const game::RewardData data = game::PopCommonReward::GrantAdReward(
        game::RewardConfigData(30, 2, 1, 3, game::ColorType::Blue));
    EXPECT_EQ(order, (std::vector<std::string>{"bottle", "undo", "coin"}));
    EXPECT_EQ(data.rewardTypes,
              (std::vector<game::RewardType>{game::RewardType::Coin, game::RewardType::ItemUndo,
                                             game::RewardType::ItemAdd}));
    EXPECT_EQ(property().coinData.Cache, 30);
    EXPECT_EQ(property().undoData.Cache, 2);
    EXPECT_EQ(property().addBottleData.Cache, 1);
    ASSERT_EQ(EventNames(), std::vector<std::string>{"coins_receive"});
    EXPECT_EQ(Flat(events_[0].params)[3], "receive_way=\"level_reward_ad\"");
}

TEST_F(UserPropertyTest, ARewardListsOnlyTheTypesWithACount) {
    struct Case {
        game::RewardConfigData config;
        std::vector<game::RewardType> types;
    };
    using game::RewardType;
    // A type is listed only for a count above zero: in the last case the -1 undos are dropped like
    // a zero and only the bottles remain. An empty reward is valid and gives empty lists.
    const Case cases[] = {
        {{0, 0, 0, 1, game::ColorType::Green}, {}},
        {{10, 0, 0, 0, game::ColorType::Settlement}, {RewardType::Coin}},
        {{0, -1, 2, 0, game::ColorType::Red}, {RewardType::ItemAdd}},
    };
    for (const Case& c : cases) {
        const game::RewardData data = game::RewardData::Create(c.config);
        EXPECT_EQ(data.rewardTypes, c.types);
        EXPECT_EQ(data.rewardCounts.size(), c.types.size());
        EXPECT_EQ(data.colorType, c.config.colorType);
        EXPECT_EQ(data.multiple, c.config.multiple);
    }
}

TEST_F(UserPropertyTest, TheHoldingsEventListsCountsSkinsAndPalettes) {
    StartGame();
    // The "tc" way keeps this gain out of the events, leaving the holdings event as the only one
    // to check.
    property().coinData.Add(40, "tc");
    game::UserPropertyDot::LogEvent_UserProperty();
    ASSERT_EQ(EventNames(), std::vector<std::string>{"P_O"});
    const std::vector<std::string> flat = Flat(events_[0].params);
    ASSERT_EQ(flat.size(), 5u);
    EXPECT_EQ(flat[0], "Coin=40");
    EXPECT_EQ(flat[1], "Undo=3");
    EXPECT_EQ(flat[2], "AddBottle=1");
    // With a start position of 0, rfind can match only at the beginning, so this is a prefix test.
    // The skin and palette values themselves are left open.
    EXPECT_EQ(flat[3].rfind("Bottle=", 0), 0u);
    EXPECT_EQ(flat[4].rfind("Palette=", 0), 0u);
}

}  // namespace
