/*
 * Sends analytics events to a local test server and checks what arrives, in which order and how
 * often. Each test logs events, runs engine frames until the posts are answered, then compares the
 * event names the server deciphered with the expected run. The logger, the HTTP tool, the event
 * bus, the configuration and the settings are shared by the whole process, so the fixture resets
 * or replaces them around tests. Failure tests note how many posts the server already holds and
 * judge just the later ones.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"
#include "framework/event_bus.h"
#include "framework/http_post.h"
#include "framework/package_identity.h"
#include "framework/save_tool.h"
#include "services/analytics/mgr_analyse.h"
#include "support/captured_log.h"
#include "support/frame_wait.h"
#include "support/loopback_server.h"
#include "support/server_services.h"
#include "tools/test_server/game_test_server.h"

namespace {

using game::AnalyseParam;
using game::MgrAnalyse;
using testing_support::RunFramesUntil;
using testing_support::RunFramesUntilWebIdle;

// The server checks and deciphers posts with the same keys the client signs and enciphers with, so
// both sides are fed from one configuration.
tools::GameServerKeys KeysOf(const game::GameConfigValues& config) {
    return {config.app_key, config.sign_secret, config.post_key, std::string(game::kPackageName)};
}

// Flattens the posts into event names in arrival order. A refused post fails the test but reading
// goes on; a post without a readable body has no events to take and is skipped.
std::vector<std::string> Names(const std::vector<tools::ReceivedPost>& posts) {
    std::vector<std::string> names;
    for (const auto& post : posts) {
        EXPECT_TRUE(post.accepted) << post.verdict;
        if (!post.body)
            continue;
        for (const auto& event : post.body->at("events"))
            names.push_back(event.at("eventName"));
    }
    return names;
}

// The end is exclusive: prefix E from 0 to 5 gives E0 to E4.
std::vector<std::string> Numbered(const std::string& prefix, int from, int to) {
    std::vector<std::string> names;
    for (int i = from; i < to; ++i)
        names.push_back(prefix + std::to_string(i));
    return names;
}

class AnalyticsLogTest : public ::testing::Test {
protected:
    // The address is set once the server runs, because only then is its base URL known. The last
    // step gives consent; without it the logger sends nothing, as the consent test shows.
    void SetUp() override {
        ASSERT_TRUE(server_.Start());
        PointAt(server_.base_url());
        engine::set_log_echo(false);
        MgrAnalyse::Reset();
        game::PrivacyFlag::SetFirstFlag();
    }
    void TearDown() override {
        MgrAnalyse::Reset();
        game::HttpTool::ResetInstance();
        game::EventManager::ResetInstance();
        engine::set_log_echo(true);
    }

    // Replaces the whole configuration, keys included. They come from the same helper as the
    // server's keys, so moving the address leaves signatures valid.
    void PointAt(const std::string& base) {
        game::GameConfig::Set(testing_support::TestServerConfig(base));
    }
    // The value of parameter n repeats the event's own name, so a parameter can be matched to its
    // event.
    void Log(const std::vector<std::string>& names) {
        for (const auto& name : names)
            MgrAnalyse::LogEvent(name, {AnalyseParam("n", name)});
    }
    // Runs frames until every post has its answer.
    void Settle() {
        EXPECT_TRUE(
            RunFramesUntil(engine_, [] { return game::HttpTool::Instance().PendingCount() == 0; }));
        EXPECT_TRUE(RunFramesUntilWebIdle(engine_));
    }
    // Drops the first posts already seen. The minimum keeps the erased range inside the list when
    // fewer have arrived, which then gives an empty result.
    std::vector<tools::ReceivedPost> PostsFrom(size_t first) const {
        auto posts = server_.ReceivedAt(tools::kLogEventsPath);
        posts.erase(posts.begin(),
                    posts.begin() + static_cast<std::ptrdiff_t>(std::min(first, posts.size())));
        return posts;
    }
    // The fault stays until it is cleared. The server still records the posts it answers with 500,
    // so they count in later totals.
    void FailWith500() {
        tools::Fault fault;
        fault.kind = tools::FaultKind::Status;
        fault.status = 500;
        server_.SetFault(tools::kLogEventsPath, fault);
    }
    // The process dies: nothing is saved, every service is dropped, then the game
    // starts again from the settings file.
    void KillAndRestart() {
        // The order matters: the services go first, then the settings are swapped and the
        // remembered consent is dropped, and Init comes last so that it finds unsent events in the
        // reopened file.
        MgrAnalyse::Reset();
        game::HttpTool::ResetInstance();
        game::EventManager::ResetInstance();
        game::SaveTool::Detach();
        game::PrivacyFlag::Reset();
        game::SaveTool::Attach(
            std::make_unique<engine::StoredSettings>(services_.dir().path() / "settings.db"));
        MgrAnalyse::Init();
    }

    // Members are destroyed in reverse order, so the engine goes before the server, and the
    // settings folder outlives both.
    testing_support::ServerServices services_;
    tools::GameTestServer server_{KeysOf(testing_support::TestServerConfig())};
    engine::Engine engine_;
};

// Five events fill a batch, so the post leaves without any further call; a single sixth one stays
// cached.
TEST_F(AnalyticsLogTest, FiveEventsGoOutAsOneSignedPostInOrder) {
    Log(Numbered("E", 0, 5));
    Settle();
    const auto posts = server_.ReceivedAt(tools::kLogEventsPath);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_TRUE(posts[0].accepted) << posts[0].verdict;
    EXPECT_EQ(posts[0].raw_body.find("eventName"), std::string::npos);  // enciphered
    EXPECT_EQ(Names(posts), Numbered("E", 0, 5));
    const engine::Json& first = posts[0].body->at("events")[0];
    EXPECT_EQ(engine::dump_json(first.at("parameters")), R"([{"name":"n","value":"E0"}])");
    EXPECT_EQ(MgrAnalyse::CachedCount(), 0);

    // A sixth starts a new cache.
    Log({"E5"});
    Settle();
    EXPECT_EQ(server_.ReceivedAt(tools::kLogEventsPath).size(), 1u);
    EXPECT_EQ(MgrAnalyse::CachedCount(), 1);
}

TEST_F(AnalyticsLogTest, AFailedBatchGoesOutWithTheNextOneAndNothingTwice) {
    struct Case {
        std::string name;
        std::function<void()> fail;
        std::function<void()> mend;
    };
    // Lives as long as the loop, since the case lambdas hold a reference and ask for the port when
    // they run.
    testing_support::RefusingPort refusing;
    const Case cases[] = {
        {"answers 500", [this] { FailWith500(); }, [this] { server_.ClearFaults(); }},
        {"server down",
         [this, &refusing] { PointAt("http://127.0.0.1:" + std::to_string(refusing.port())); },
         [this] { PointAt(server_.base_url()); }},
    };
    for (const Case& c : cases) {
        // Starts each case with an empty cache; otherwise the counts of 5 and 10 would include
        // leftovers.
        MgrAnalyse::Reset();
        c.fail();
        Log(Numbered("A", 0, 5));
        Settle();
        EXPECT_EQ(MgrAnalyse::CachedCount(), 5) << c.name;
        Log(Numbered("B", 0, 5));
        Settle();
        EXPECT_EQ(MgrAnalyse::CachedCount(), 10) << c.name;

        c.mend();
        // Taken after the failures: the 500 case has already recorded posts with A and B events,
        // which would otherwise appear twice in the names.
        const size_t before = server_.ReceivedAt(tools::kLogEventsPath).size();
        Log(Numbered("C", 0, 5));
        Settle();
        std::vector<std::string> expected = Numbered("A", 0, 5);
        for (const char* prefix : {"B", "C"}) {
            const auto more = Numbered(prefix, 0, 5);
            expected.insert(expected.end(), more.begin(), more.end());
        }
        EXPECT_EQ(Names(PostsFrom(before)), expected) << c.name;
        EXPECT_EQ(MgrAnalyse::CachedCount(), 0) << c.name;

        // Delivered once: a later post carries only new events.
        const size_t after = server_.ReceivedAt(tools::kLogEventsPath).size();
        Log(Numbered("D", 0, 5));
        Settle();
        EXPECT_EQ(Names(PostsFrom(after)), Numbered("D", 0, 5)) << c.name;
    }
}

TEST_F(AnalyticsLogTest, UndeliveredEventsAreBoundedOldestDroppedFirst) {
    testing_support::CapturedLog log;
    FailWith500();
    // Ten events over the limit make two batches overflow, each pushing out five: E0 to E4, then
    // E5 to E9. The survivors therefore start at E10. The steps of 5 end exactly at the total only
    // while the limit is a multiple of 5.
    const int total = static_cast<int>(MgrAnalyse::kMaxUndelivered) + 10;
    for (int i = 0; i < total; i += 5) {
        Log(Numbered("E", i, i + 5));
        Settle();
    }
    EXPECT_EQ(MgrAnalyse::CachedCount(), static_cast<int>(MgrAnalyse::kMaxUndelivered));
    EXPECT_TRUE(log.has(engine::LogKind::Warning, "dropped the 5 oldest"));

    server_.ClearFaults();
    const size_t before = server_.ReceivedAt(tools::kLogEventsPath).size();
    MgrAnalyse::Init();  // sends what waits at once
    Settle();
    EXPECT_EQ(Names(PostsFrom(before)), Numbered("E", 10, total));
}

// Three events do not fill a batch, so it is the exit that sends them. The refused post keeps them
// cached and stored, and the restart delivers them as the second post.
TEST_F(AnalyticsLogTest, LeavingTheGameSendsTheCacheAndARestartSendsWhatFailed) {
    MgrAnalyse::Init();
    FailWith500();
    Log(Numbered("E", 0, 3));
    game::EventManager::GetInstance().Invoke(game::GEventType::OnExitGame);
    Settle();
    ASSERT_EQ(server_.ReceivedAt(tools::kLogEventsPath).size(), 1u);
    EXPECT_EQ(MgrAnalyse::CachedCount(), 3);

    server_.ClearFaults();
    KillAndRestart();
    Settle();
    EXPECT_EQ(Names(PostsFrom(1)), Numbered("E", 0, 3));

    // Delivered, so the next start has nothing to send.
    KillAndRestart();
    Settle();
    EXPECT_EQ(server_.ReceivedAt(tools::kLogEventsPath).size(), 2u);
    EXPECT_EQ(MgrAnalyse::CachedCount(), 0);
}

TEST_F(AnalyticsLogTest, WhatIsInFlightWhenTheGameIsLeftIsNotSentAgain) {
    MgrAnalyse::Init();
    tools::Fault stall;
    stall.kind = tools::FaultKind::Stall;
    server_.SetFault(tools::kLogEventsPath, stall);
    Log(Numbered("E", 0, 5));
    // Waits for the post to reach the server rather than settling, because a stalled post gets no
    // answer and settling would time out.
    ASSERT_TRUE(RunFramesUntil(engine_, [this] { return !server_.Received().empty(); }));
    game::EventManager::GetInstance().Invoke(game::GEventType::OnExitGame);
    server_.ClearFaults();
    server_.ReleaseStalls();
    Settle();
    // Reads all posts from the start, so a second sending would show as repeated names.
    EXPECT_EQ(Names(server_.ReceivedAt(tools::kLogEventsPath)), Numbered("E", 0, 5));

    // The copy written at the exit must not bring them back.
    KillAndRestart();
    Settle();
    EXPECT_EQ(server_.ReceivedAt(tools::kLogEventsPath).size(), 1u);
}

TEST_F(AnalyticsLogTest, NamesLoggedBeforeConsentAreReportedOnce) {
    // The fixture has already given consent, so both the stored key and the remembered flag must
    // go.
    game::SaveTool::DeleteKey("PrivacyFlag_Key");
    game::PrivacyFlag::Reset();
    ASSERT_FALSE(game::PrivacyFlag::IsConsentGiven());
    MgrAnalyse::LogEvent("a");
    MgrAnalyse::LogEventAll("b");
    MgrAnalyse::SendSelfEventAtOnce("c", {});
    Settle();
    EXPECT_TRUE(server_.ReceivedAt(tools::kLogEventsPath).empty());

    game::PrivacyFlag::SetFirstFlag();
    // Called twice on purpose: the second call must find nothing left to report.
    MgrAnalyse::SendMissingLogEvent();
    MgrAnalyse::SendMissingLogEvent();
    Settle();
    const auto posts = server_.ReceivedAt(tools::kLogEventsPath);
    ASSERT_EQ(posts.size(), 1u);
    ASSERT_TRUE(posts[0].body);
    const engine::Json& events = posts[0].body->at("events");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].at("eventName"), "MS_E");
    // The three logging calls are remembered by name in call order and joined into one parameter
    // value.
    EXPECT_EQ(engine::dump_json(events[0].at("parameters")), R"([{"name":"me","value":"a|b|c"}])");
    EXPECT_EQ(game::SaveTool::GetString(MgrAnalyse::kMissingKey), "");
}

}  // namespace
