/*
 * Checks how the remote configuration is loaded, replaced and fetched. The instance takes a stored
 * text if its version fits and otherwise uses defaults; a received answer is parsed and checked
 * before it is stored and put in force. A frame counter decides when to look whether a fetch is
 * due, and elapsed time and the failure count decide whether one is sent. The instance is made on
 * first use, so a test prepares the store or the network state before it first calls config().
 */
#include "meta/global_config.h"

#include <gtest/gtest.h>

#include "framework/json_util.h"
#include "meta_fixture.h"

namespace {

using game::GlobalConfig;
using game::RemoteConfig;
using game::SaveTool;

class GlobalConfigTest : public meta_test::MetaTest {
protected:
    GlobalConfig& config() { return GlobalConfig::Instance(); }
};

TEST_F(GlobalConfigTest, RecordsAreWrittenInDeclarationOrder) {
    // A plain record has ver 0 and the default one ver 1. Parsed text that leaves ver out
    // therefore keeps 0 and does not pass for the current version.
    EXPECT_EQ(game::JsonUtil::ToJson(RemoteConfig()),
              R"({"ver":0,"sver":0,"IAD_Internal":15,"HotStartInverval_Secs":10,)"
              R"("Af_Aj_LimitHour":1440,"VAD_Shown_staged_rollout":0})");
    EXPECT_EQ(game::JsonUtil::ToJson(RemoteConfig::CreateDefault()),
              R"({"ver":1,"sver":1,"IAD_Internal":15,"HotStartInverval_Secs":10,)"
              R"("Af_Aj_LimitHour":1440,"VAD_Shown_staged_rollout":0})");
}

TEST_F(GlobalConfigTest, TheStoredConfigurationIsUsedOnlyInItsOwnVersion) {
    struct Case {
        const char* stored;  // nullptr: no key
        int iad;
        bool logsParseError;
    };
    // Only the row with ver 1 yields 40. A higher version and a missing one both give the default
    // 15 without logging, while broken JSON gives 15 and logs an error.
    const Case cases[] = {
        {nullptr, 15, false},
        {R"({"ver":1,"IAD_Internal":40})", 40, false},
        {R"({"ver":2,"IAD_Internal":40})", 15, false},
        {R"({"IAD_Internal":40})", 15, false},
        {"{broken", 15, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "<absent>");
        // The old instance goes first, then the key is changed, and the config() call below builds
        // a new instance from it. In another order the instance could still hold the previous
        // row's values.
        GlobalConfig::ResetInstance();
        SaveTool::DeleteKey(GlobalConfig::kPrefKey);
        if (c.stored)
            SaveTool::SetString(GlobalConfig::kPrefKey, c.stored);
        // A log for each row, so that an error from one case can't satisfy the next.
        testing_support::CapturedLog log;
        EXPECT_EQ(config().IAD_Internal(), c.iad);
        EXPECT_EQ(config().Current().ver, 1);
        EXPECT_EQ(log.has(engine::LogKind::Error, "[GlobalConfig]"), c.logsParseError);
        // The stored text stays until an answer is accepted.
        EXPECT_EQ(SaveTool::HasKey(GlobalConfig::kPrefKey), c.stored != nullptr);
    }
}

TEST_F(GlobalConfigTest, AnswersAreCheckedBeforeTheyAreTaken) {
    const std::string good =
        R"({"ver":1,"sver":3,"IAD_Internal":30,"HotStartInverval_Secs":20,"Af_Aj_LimitHour":48,)"
        R"("VAD_Shown_staged_rollout":1})";
    struct Case {
        std::string answer;
        bool accepted;
        const char* error;  // logged when refused, or nullptr
    };
    // Fields left out keep their defaults, so the second row is valid. A zero interval, a negative
    // value or another version is refused even though it parses. The "null" row counts as a
    // failure too, but names no message to look for.
    const Case cases[] = {
        {good, true, nullptr},
        {R"({"ver":1,"IAD_Internal":30})", true, nullptr},
        {R"({"ver":1,"HotStartInverval_Secs":0})", false, "Test:False newConfig not valid:"},
        {R"({"ver":1,"IAD_Internal":0})", false, "newConfig not valid"},
        {R"({"ver":1,"Af_Aj_LimitHour":-1})", false, "newConfig not valid"},
        {R"({"ver":1,"VAD_Shown_staged_rollout":-1})", false, "newConfig not valid"},
        {R"({"ver":2,"IAD_Internal":30})", false, "newConfig not valid"},
        {"", false, "Test:False Request AppConfig ParseResponseText Fail null"},
        {"<html>busy</html>", false, "Test:False ParseSaveData:"},
        {"[1]", false, "Test:False ParseSaveData:"},
        {"null", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        GlobalConfig::ResetInstance();
        SaveTool::DeleteKey(GlobalConfig::kPrefKey);
        testing_support::CapturedLog log;
        // The first argument appears in the log messages: false is printed as Test:False.
        config().OnConfigText(false, c.answer);
        EXPECT_EQ(config().FailCount(), c.accepted ? 0 : 1);
        EXPECT_EQ(config().IAD_Internal(), c.accepted ? 30 : 15);
        // A new instance starts at 7200 s, the full two-hour wait, so its first fetch is due at
        // once. A refused answer leaves that as it is; an accepted one sets it to 0.
        EXPECT_EQ(config().SecondsSinceFetch(), c.accepted ? 0 : 7200);
        EXPECT_EQ(SaveTool::HasKey(GlobalConfig::kPrefKey), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(SaveTool::GetString(GlobalConfig::kPrefKey), c.answer);
        }
        if (c.error) {
            EXPECT_TRUE(log.has(engine::LogKind::Error, c.error));
        }
    }
}

TEST_F(GlobalConfigTest, AnAnswerEqualInItsValuesIsStoredButKeepsTheConfigurationInForce) {
    SaveTool::SetString(GlobalConfig::kPrefKey, R"({"ver":1,"sver":1,"IAD_Internal":30})");
    ASSERT_EQ(config().Current().sver, 1);
    // Differs from the stored text in sver only, which does not count as a change of values. The
    // object in force keeps sver 1, while the store receives the new text with 9 and the wait
    // starts again.
    const std::string same = R"({"ver":1,"sver":9,"IAD_Internal":30})";
    config().OnConfigText(true, same);
    EXPECT_EQ(config().FailCount(), 0);
    EXPECT_EQ(config().Current().sver, 1);
    EXPECT_EQ(SaveTool::GetString(GlobalConfig::kPrefKey), same);
    EXPECT_EQ(config().SecondsSinceFetch(), 0);
}

TEST_F(GlobalConfigTest, WithoutANetworkTheCheckNeverPostsNorCounts) {
    game::InternetReachability().force(engine::NetworkReachability::NotReachable);
    // Called for its effect alone: it makes the instance before the frames start to run.
    config();
    engine_.advance_frames(240 * 5);
    EXPECT_FALSE(config().IsRequesting());
    EXPECT_EQ(config().FailCount(), 0);
}

TEST_F(GlobalConfigTest, AReachableNetworkFetchesAtThe240thFrameAndStopsAfterThreeFailures) {
    // No server is configured here: every post fails on the frame after it is sent.
    game::InternetReachability().force(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    config();
    // The check comes once in 240 frames, so nothing may be sent one frame earlier, even though a
    // fetch is already due.
    engine_.advance_frames(239);
    EXPECT_FALSE(config().IsRequesting());
    engine_.advance_frames(1);
    EXPECT_TRUE(config().IsRequesting());
    engine_.advance_frames(3);
    EXPECT_FALSE(config().IsRequesting());
    EXPECT_EQ(config().FailCount(), 1);
    EXPECT_TRUE(log_.has(engine::LogKind::Warning, "Request GlobalConfig Fail code:0"));
    // Room for six more checks, but the next two failures bring the count to 3 and no further
    // request is sent.
    engine_.advance_frames(240 * 6);
    EXPECT_EQ(config().FailCount(), 3);
    EXPECT_FALSE(config().IsRequesting());
}

TEST_F(GlobalConfigTest, AnAcceptedAnswerWaitsTwoHoursOfFrameTimeForTheNextFetch) {
    game::InternetReachability().force(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    config().Accept(RemoteConfig::CreateDefault(), "{}");
    // Split into exactly 240 steps so that each loop ends on a check. The first stops at 7199 s,
    // just short of the 7200 s wait; the second reaches 7201 s and its check sends the request.
    for (int i = 0; i < 240; ++i)
        config().Step(7199.0f / 240);
    EXPECT_FALSE(config().IsRequesting());
    for (int i = 0; i < 240; ++i)
        config().Step(2.0f / 240);
    EXPECT_TRUE(config().IsRequesting());
}

}  // namespace
