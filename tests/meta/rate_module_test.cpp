/*
 * Checks when the player is asked to rate the game and what is remembered afterwards. A win raises
 * the statistics counters, the rate module looks up the new total in a schedule, and a due step
 * puts a prompt on the win action queue. Confirming a prompt changes the saved record, and that
 * record selects which branch of the schedule applies next, or ends it. The statistics must
 * therefore count a win before the rate check runs.
 */
#include "meta/rate_module.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "framework/json_util.h"
#include "meta/statistics_module.h"
#include "meta_fixture.h"
#include "play/core_play_services.h"

namespace {

using game::ModuleRegistry;
using game::PopRateParam;
using game::PopRateType;
using game::RateSaveData;
using game::RateStep;

class RateModuleTest : public meta_test::MetaTest {
protected:
    // The play services are shared by all tests in the program, so the queue is cleared on both
    // sides of each test. The clean-up runs in the reverse order of the set-up.
    void SetUp() override {
        MetaTest::SetUp();
        game::CorePlayServices::Reset();
    }
    void TearDown() override {
        game::CorePlayServices::Reset();
        MetaTest::TearDown();
    }
    game::RateModule& rate() { return ModuleRegistry::rate(); }
    int Queued() { return game::CorePlayServices::GameWinActionQueue()->Count(); }
};

TEST_F(RateModuleTest, TheRecordIsWrittenInDeclarationOrder) {
    RateSaveData data;
    data.first_ok_clicked = true;
    data.first_ok_clicked_wincount = 15;
    data.second_ok_clicked_times = 1;
    data.showCount = 3;
    EXPECT_EQ(game::JsonUtil::ToJson(data),
              R"({"first_ok_clicked":true,"first_ok_clicked_wincount":15,)"
              R"("second_ok_clicked_times":1,"showCount":3})");
}

// Step1 recurs every 10 wins in the tested range of 5 to 95. With no confirmation, later prompts
// fall at 105, 175 and 385, then 485, 585 and 685. After a confirmation at 15 wins they fall at
// 65, 115 and 165, which is 15 plus 50, 100 and 150, then at 235, 305 and 375, then at 475 and
// 575. A count between these points gives no step.
TEST_F(RateModuleTest, TheScheduleByWonLevels) {
    RateSaveData never;
    RateSaveData confirmedAt15;
    confirmedAt15.first_ok_clicked = true;
    confirmedAt15.first_ok_clicked_wincount = 15;
    RateSaveData doneTwice = confirmedAt15;
    doneTwice.second_ok_clicked_times = 2;
    // Two second-round confirmations end the schedule by themselves, even if the first prompt was
    // never confirmed.
    RateSaveData neverDoneTwice;
    neverDoneTwice.second_ok_clicked_times = 2;
    struct Case {
        const char* who;
        const RateSaveData& data;
        int wins;
        std::optional<RateStep> step;
    };
    const Case cases[] = {
        {"never", never, 4, std::nullopt},
        {"never", never, 5, RateStep::Step1},
        {"never", never, 15, RateStep::Step1},
        {"never", never, 95, RateStep::Step1},
        {"never", never, 96, std::nullopt},
        {"never", never, 100, std::nullopt},
        {"never", never, 104, std::nullopt},
        {"never", never, 105, RateStep::Case2_Step3},
        {"never", never, 175, RateStep::Case2_Step3},
        {"never", never, 385, RateStep::Case2_Step3},
        {"never", never, 386, std::nullopt},
        {"never", never, 455, std::nullopt},
        {"never", never, 485, RateStep::Case2_Step4},
        {"never", never, 585, RateStep::Case2_Step4},
        {"never", never, 685, RateStep::Case2_Step4},
        {"never", never, 635, std::nullopt},
        {"at 15", confirmedAt15, 25, std::nullopt},
        {"at 15", confirmedAt15, 65, RateStep::Case1_Step2},
        {"at 15", confirmedAt15, 115, RateStep::Case1_Step2},
        {"at 15", confirmedAt15, 165, RateStep::Case1_Step2},
        {"at 15", confirmedAt15, 105, std::nullopt},
        {"at 15", confirmedAt15, 235, RateStep::Case1_Step3},
        {"at 15", confirmedAt15, 305, RateStep::Case1_Step3},
        {"at 15", confirmedAt15, 375, RateStep::Case1_Step3},
        {"at 15", confirmedAt15, 385, std::nullopt},
        {"at 15", confirmedAt15, 475, RateStep::Case1_Step4},
        {"at 15", confirmedAt15, 575, RateStep::Case1_Step4},
        {"at 15", confirmedAt15, 525, std::nullopt},
        {"done twice", doneTwice, 65, std::nullopt},
        {"done twice", doneTwice, 475, std::nullopt},
        {"never, done twice", neverDoneTwice, 5, std::nullopt},
        {"never, done twice", neverDoneTwice, 485, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.who) + " at " + std::to_string(c.wins));
        // StepAt works on the record and win count passed to it, so no game has to be started
        // here.
        EXPECT_EQ(game::RateModule::StepAt(c.data, c.wins), c.step);
    }
}

// The type depends on the round, not on the branch: both Step3 values ask inside the app and both
// Step4 values lead to the store. Numbers outside the six steps, here 6 and -1, fall back to Step1
// with the first message.
TEST_F(RateModuleTest, EachStepHasItsKindAndMessage) {
    struct Case {
        int step;
        RateStep made;
        PopRateType type;
        const char* message;
    };
    const Case cases[] = {
        {0, RateStep::Step1, PopRateType::Popup_InAppReview_1, PopRateParam::kFirstMessage},
        {1, RateStep::Case1_Step2, PopRateType::Popup_InAppReview_1, PopRateParam::kMoreMessage},
        {2, RateStep::Case1_Step3, PopRateType::InAppReview_2, PopRateParam::kMoreMessage},
        {3, RateStep::Case2_Step3, PopRateType::InAppReview_2, PopRateParam::kMoreMessage},
        {4, RateStep::Case1_Step4, PopRateType::Popup_JumpToStore_3, PopRateParam::kMoreMessage},
        {5, RateStep::Case2_Step4, PopRateType::Popup_JumpToStore_3, PopRateParam::kMoreMessage},
        {6, RateStep::Step1, PopRateType::Popup_InAppReview_1, PopRateParam::kFirstMessage},
        {-1, RateStep::Step1, PopRateType::Popup_InAppReview_1, PopRateParam::kFirstMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        const PopRateParam p = PopRateParam::Create(static_cast<RateStep>(c.step));
        EXPECT_EQ(p.step, c.made);
        EXPECT_EQ(p.type, c.type);
        EXPECT_EQ(p.message, c.message);
    }
}

// The check sees the win it follows: the statistics count it first.
TEST_F(RateModuleTest, AWinThatReachesAScheduledCountQueuesThePrompt) {
    struct Case {
        game::GameMode mode;
        int winsBefore;
        int queued;
    };
    // The count checked is the total over all modes. A DailyChallenge_2 win takes 104 to 105 and
    // queues a prompt, although main and special wins alone would still be 104, which is not due.
    const Case cases[] = {
        {game::GameMode::MainLevel, 4, 1},
        {game::GameMode::MainLevel, 5, 0},
        {game::GameMode::Special, 14, 1},
        {game::GameMode::DailyChallenge_2, 104, 1},
        // Not checked at all, even where the count is due.
        {game::GameMode::DailyChallenge_1, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.winsBefore);
        ResetModules();
        // A prompt queued by the previous case would otherwise still be counted by Queued.
        game::CorePlayServices::Reset();
        game::SaveTool::DeleteKey(game::StatisticsModule::kSaveKey);
        StartGame();
        // Brings the count to just before the win under test; with 4 here, the win makes 5, a
        // Step1 count.
        ModuleRegistry::statistics().AddMainWins(c.winsBefore);
        WinLevel(c.mode, 3);
        EXPECT_EQ(Queued(), c.queued);
    }
}

TEST_F(RateModuleTest, FiveStarsOnTheFirstPromptMoveTheScheduleAndAreSavedAtOnce) {
    StartGame();
    ModuleRegistry::statistics().AddMainWins(15);
    rate().OnRateConfirmed(RateStep::Step1);
    EXPECT_TRUE(rate().SaveData().first_ok_clicked);
    EXPECT_EQ(rate().SaveData().first_ok_clicked_wincount, 15);
    // Reads storage without calling SaveAllDirty first, so this passes only if the confirmation
    // itself wrote the record.
    auto stored = game::JsonUtil::FromJson<RateSaveData>(
        game::SaveTool::GetString(game::RateModule::kSaveKey));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->first_ok_clicked_wincount, 15);

    // A later confirmation of a second-round pop-up records nothing.
    rate().OnRateConfirmed(RateStep::Case1_Step2);
    EXPECT_EQ(rate().SaveData().first_ok_clicked_wincount, 15);
    EXPECT_EQ(rate().SaveData().second_ok_clicked_times, 0);

    game::PopRateParam param;
    ModuleRegistry::statistics().AddMainWins(10);  // 25
    // 25 wins would be a Step1 count for a player who never confirmed. With the confirmation
    // stored at 15, the next prompt waits until 15 + 50 = 65.
    EXPECT_FALSE(rate().TryGetRateParam(param));
    ModuleRegistry::statistics().AddMainWins(40);  // 65
    ASSERT_TRUE(rate().TryGetRateParam(param));
    EXPECT_EQ(param.step, RateStep::Case1_Step2);

    // Two store confirmations end all asking, across a restart.
    rate().OnRateConfirmed(RateStep::Case1_Step4);
    // The last step of either branch adds to the same counter, so one confirmation from each makes
    // the 2 that stops further prompts.
    rate().OnRateConfirmed(RateStep::Case2_Step4);
    Restart();
    EXPECT_EQ(rate().SaveData().second_ok_clicked_times, 2);
    EXPECT_FALSE(rate().TryGetRateParam(param));
}

// Text that cannot be parsed is not lost: the module starts with default values and the original
// text is kept unchanged under the key that UnreadableKey derives.
TEST_F(RateModuleTest, AnUnreadableRecordStartsFreshAndIsKeptAside) {
    game::SaveTool::SetString(game::RateModule::kSaveKey, "{not json");
    StartGame();
    EXPECT_EQ(rate().SaveData().showCount, 0);
    EXPECT_FALSE(rate().SaveData().first_ok_clicked);
    EXPECT_EQ(
        game::SaveTool::GetString(game::BaseModule::UnreadableKey(game::RateModule::kSaveKey)),
        "{not json");
}

}  // namespace
