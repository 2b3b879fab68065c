/*
 * Checks which promotion events are sent, and when, by moving a test clock and reading the
 * recorded events back. Retention events depend on the day since install and on the highest day
 * already saved, and they are triggered by entering or leaving the game or by a day change. Win
 * events depend on the hours since install, the game mode and the level. Both kinds need StartGame
 * first, and the tests tell them apart by the route each event carries.
 */
#include "meta/promote_dot_module.h"

#include <gtest/gtest.h>

#include "framework/json_util.h"
#include "meta/user_progress_module.h"
#include "meta_fixture.h"

namespace {

using game::ModuleRegistry;
using game::SaveTool;
using std::chrono::hours;

class PromoteDotTest : public meta_test::MetaTest {
protected:
    game::PromoteDotModule& promote() { return ModuleRegistry::promoteDot(); }
    void Raise(game::GEventType type) { game::EventManager::GetInstance().Invoke(type); }
};

TEST_F(PromoteDotTest, TheRecordIsWrittenInDeclarationOrder) {
    EXPECT_EQ(game::JsonUtil::ToJson(game::PromoteDotSaveData()), R"({"max_rtt_day":1})");
}

// The install day counts as day 1 and sends nothing, so 48 hours later is day 3. Day 2 was never
// checked and gets no late event. Three triggers follow on day 3, but only the first finds a day
// above the saved maximum.
TEST_F(PromoteDotTest, EachRetentionDayIsSentOnceOnItsFirstCheck) {
    StartGame();
    EXPECT_EQ(promote().CurrentDay(), 1);
    Raise(game::GEventType::OnEnterGame);
    EXPECT_TRUE(events_.empty());
    clock_.advance(hours(48));  // day 3
    Raise(game::GEventType::OnEnterGame);
    Raise(game::GEventType::CrossDay);
    Raise(game::GEventType::OnExitGame);
    ASSERT_EQ(EventNames(), std::vector<std::string>{"RTT_3"});
    EXPECT_EQ(events_[0].route, game::MetaEventRoute::Promote);
    EXPECT_TRUE(events_[0].params.empty());
    EXPECT_EQ(promote().MaxRttDay(), 3);
    // The day is kept: a restart the same day sends nothing again.
    Restart();
    Raise(game::GEventType::OnEnterGame);
    EXPECT_EQ(EventNames(), std::vector<std::string>{"RTT_3"});
}

// The number in L_C_5 matches the level the win leads to, not the level won, which is 4. The limit
// lies after 1439 hours and before 1464; past it neither event is sent.
TEST_F(PromoteDotTest, EarlyMainWinsAreSentWithinTheLimitAndNotAfterIt) {
    struct Case {
        int hoursAfterInstall;
        game::GameMode mode;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {2, game::GameMode::MainLevel, {"L_C", "L_C_5"}},
        {1439, game::GameMode::MainLevel, {"L_C", "L_C_5"}},
        {1464, game::GameMode::MainLevel, {}},  // 61 days
        {2, game::GameMode::Special, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hoursAfterInstall);
        ResetModules();
        clock_.set(meta_test::kInstallUtc);
        // Setting the clock back and deleting this record before StartGame makes each case begin
        // as a new install, so the hours are not counted from an earlier case.
        SaveTool::DeleteKey(game::GameGlobalDataModule::kSaveKey);
        SaveTool::SetString(game::UserProgressModule::kSaveKey,
                            R"({"curMainLevel":4,"curSpecialLevel":1})");
        StartGame();
        clock_.advance(hours(c.hoursAfterInstall));
        // Drops what start-up sent, leaving only events caused by the win.
        events_.clear();
        WinLevel(c.mode, 4);
        std::vector<std::string> promoted;
        for (const auto& e : events_)
            if (e.route == game::MetaEventRoute::SelfAndPromote)
                promoted.push_back(e.name);
        EXPECT_EQ(promoted, c.sent);
    }
}

TEST_F(PromoteDotTest, AShorterServerLimitEndsTheWindowSooner) {
    StartGame();
    // At 25 hours the win is past the configured 24 but well inside the limit that applies without
    // this setting, so only the setting can silence the events.
    game::GlobalConfig::Instance().OnConfigText(false, R"({"ver":1,"Af_Aj_LimitHour":24})");
    clock_.advance(hours(25));
    WinLevel(game::GameMode::MainLevel, 1);
    for (const auto& e : events_) {
        EXPECT_NE(e.route, game::MetaEventRoute::SelfAndPromote) << e.name;
    }
}

// Winning level 5 leads to level 6, for which no numbered event is expected.
TEST_F(PromoteDotTest, ALevelWithoutATokenSendsOnlyTheGeneralEvent) {
    SaveTool::SetString(game::UserProgressModule::kSaveKey,
                        R"({"curMainLevel":5,"curSpecialLevel":1})");
    StartGame();
    WinLevel(game::GameMode::MainLevel, 5);
    std::vector<std::string> promoted;
    for (const auto& e : events_)
        if (e.route == game::MetaEventRoute::SelfAndPromote)
            promoted.push_back(e.name);
    EXPECT_EQ(promoted, std::vector<std::string>{"L_C"});
}

}  // namespace
