/*
 * Drives the client's signed and enciphered posts against a local test server and checks both
 * ends: the code and text handed to the callbacks, and what the server recorded and decided about
 * each request. The base fixture starts the server, points the global game configuration at it and
 * offers helpers that sign a body, post it and run frames until a callback fires. Tests that need
 * a failure set a fault on a server path or spoil the configuration first. A derived fixture does
 * the same for the feedback calls built on top of these posts.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "engine/engine.h"
#include "engine/log.h"
#include "framework/feedback_manager.h"
#include "framework/http_post.h"
#include "framework/package_identity.h"
#include "framework/server_endpoints.h"
#include "support/frame_wait.h"
#include "support/loopback_server.h"
#include "support/server_services.h"
#include "tools/test_server/game_test_server.h"

namespace {

using game::HttpTool;
using game::PostParamEncryption;
using game::RemoteAssetsListSignatureUtil;
using testing_support::RunFramesUntil;
using testing_support::RunFramesUntilWebIdle;
using namespace std::chrono;

// Holds the code and text of whichever callback ran. The two are kept apart so a test can also
// check that the other one stayed silent.
struct Outcome {
    std::optional<std::pair<std::int64_t, std::string>> success;
    std::optional<std::pair<std::int64_t, std::string>> fail;
    bool done() const { return success || fail; }
};

// Gives the server the same keys the client signs and enciphers with, so a request is refused only
// when a test changes one side.
tools::GameServerKeys KeysOf(const game::GameConfigValues& config) {
    return {config.app_key, config.sign_secret, config.post_key, std::string(game::kPackageName)};
}

class SignedPostTest : public ::testing::Test {
protected:
    // The server starts first because the configuration needs its base URL. Log echo is a global
    // switch, which is why TearDown turns it back on for the tests that follow.
    void SetUp() override {
        ASSERT_TRUE(server_.Start());
        game::GameConfig::Set(testing_support::TestServerConfig(server_.base_url()));
        engine::set_log_echo(false);
    }
    void TearDown() override { engine::set_log_echo(true); }

    // A signed body, posted enciphered; waits for the outcome.
    Outcome PostSigned(std::string_view path, engine::Json body = engine::Json::object()) {
        // Signing writes its fields into the body itself, so it has to happen before the body is
        // dumped to text. The body is taken by value, which leaves the caller's object unsigned.
        RemoteAssetsListSignatureUtil::SignParams(body);
        return PostText(game::ServerEndpoints::GameServerUrl(path), engine::dump_json(body));
    }

    Outcome PostText(const std::string& url, const std::string& text) {
        // The callbacks share ownership of the outcome. If the wait gives up and this function
        // returns, a late answer still writes into live memory rather than a dead stack frame.
        auto outcome = std::make_shared<Outcome>();
        HttpTool::PostWithEncrypt(
            url, text,
            [outcome](std::int64_t c, const std::string& t) {
                outcome->success = {c, t};
            },
            [outcome](std::int64_t c, const std::string& t) {
                outcome->fail = {c, t};
            });
        EXPECT_TRUE(RunFramesUntil(engine_, [&] { return outcome->done(); }));
        return *outcome;
    }

    testing_support::ServerServices services_;
    // The keys do not depend on the address, so the server can be built from the configuration
    // without a URL, before it is started.
    tools::GameTestServer server_{KeysOf(testing_support::TestServerConfig())};
    engine::Engine engine_;
};

TEST_F(SignedPostTest, TheServerAcceptsWhatTheClientSigns) {
    const Outcome outcome = PostSigned(game::ServerEndpoints::CrashNote, {{"note", "x"}});
    ASSERT_TRUE(outcome.success);
    EXPECT_FALSE(outcome.fail);
    EXPECT_EQ(outcome.success->first, 200);
    EXPECT_EQ(engine::parse_json(outcome.success->second)->at("code"), 0);

    const auto received = server_.ReceivedAt(tools::kCrashNotePath);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_TRUE(received[0].accepted) << received[0].verdict;
    EXPECT_EQ(received[0].content_type, "application/json");
    EXPECT_EQ(received[0].body->at("note"), "x");
    // The body travelled enciphered, never as readable JSON.
    EXPECT_EQ(received[0].raw_body.find("note"), std::string::npos);
}

TEST_F(SignedPostTest, WrongKeysOrAStaleStampAreRefused) {
    struct Case {
        std::string name;
        std::function<void()> spoil;
        std::int64_t code;
        std::string verdict;
    };
    // Builds a spoiler that takes the good configuration, changes one thing and installs the
    // result. Every row is therefore wrong in exactly one respect, and the verdict can be tied to
    // it.
    const auto with = [this](auto change) {
        return [this, change] {
            auto config = testing_support::TestServerConfig(server_.base_url());
            change(config);
            game::GameConfig::Set(config);
        };
    };
    // A wrong application key, secret or stamp still deciphers and is refused with 403. A wrong
    // post key leaves the server without a readable body, hence 400.
    const Case cases[] = {
        {"app key", with([](auto& c) { c.app_key = "OtherAppKey0123456789abcdefghijklm"; }), 403,
         "wrong application key"},
        {"secret", with([](auto& c) { c.sign_secret[0] = 'X'; }), 403, "wrong signature"},
        {"post key", with([](auto& c) { c.post_key = "AnotherPostKeyLetter"; }), 400,
         "body does not decipher to a JSON object"},
        {"clock", [] { testing_support::FakeClock(system_clock::now() - hours(1)).install(); }, 403,
         "stale time stamp"},
    };
    for (const auto& c : cases) {
        // Keys and clock are global, so each case goes back to the good state before its own
        // change. The spoiling has to come before the signing, since the signature and the stamp
        // are made from what is set at that moment.
        testing_support::ResetServerServices();
        game::GameConfig::Set(testing_support::TestServerConfig(server_.base_url()));
        c.spoil();
        engine::Json body = {{"QT", "hello"}};
        RemoteAssetsListSignatureUtil::SignParams(body);
        const std::string text = engine::dump_json(body);
        const std::string sent = PostParamEncryption::Encrypt(text);
        const Outcome outcome =
            PostText(game::ServerEndpoints::GameServerUrl(game::ServerEndpoints::Feedback), text);
        EXPECT_FALSE(outcome.success) << c.name;
        ASSERT_TRUE(outcome.fail) << c.name;
        EXPECT_EQ(outcome.fail->first, c.code) << c.name;
        // On failure the callback's text is the enciphered request body, not the server's answer.
        // The comparison works because enciphering the same text twice gives the same result.
        EXPECT_EQ(outcome.fail->second, sent) << c.name;
        // The server's record grows over the cases, so the newest entry belongs to this one.
        EXPECT_EQ(server_.Received().back().verdict, c.verdict) << c.name;
    }
}

TEST_F(SignedPostTest, NotFoundAndARefusedConnectionFailWithTheEncipheredBody) {
    engine::Json body = {{"QT", "hello"}};
    RemoteAssetsListSignatureUtil::SignParams(body);
    const std::string text = engine::dump_json(body);
    const std::string sent = PostParamEncryption::Encrypt(text);

    const Outcome missing = PostText(server_.url("/games/none"), text);
    EXPECT_FALSE(missing.success);
    ASSERT_TRUE(missing.fail);
    EXPECT_EQ(missing.fail->first, 404);
    EXPECT_EQ(missing.fail->second, sent);

    testing_support::RefusingPort refusing;
    const Outcome refused =
        PostText("http://127.0.0.1:" + std::to_string(refusing.port()) + "/games/grey", text);
    EXPECT_FALSE(refused.success);
    ASSERT_TRUE(refused.fail);
    // No HTTP answer ever arrived, so the code is 0, while the 404 above is passed on as it came.
    // The text is the enciphered body in both cases.
    EXPECT_EQ(refused.fail->first, 0);
    EXPECT_EQ(refused.fail->second, sent);
}

TEST_F(SignedPostTest, ServerFaultsReachTheFailCallback) {
    struct Case {
        tools::FaultKind kind;
        std::int64_t code;
    };
    // A status fault arrives with its own code, here the fault's default status. A truncated
    // answer counts as no answer and gives 0, although the server did reply.
    for (const auto& c :
         {Case{tools::FaultKind::Status, 500}, Case{tools::FaultKind::Truncated, 0}}) {
        tools::Fault fault;
        fault.kind = c.kind;
        server_.SetFault(tools::kFeedbackPath, fault);
        const Outcome outcome = PostSigned(game::ServerEndpoints::Feedback);
        ASSERT_TRUE(outcome.fail);
        EXPECT_EQ(outcome.fail->first, c.code);
        EXPECT_FALSE(outcome.success);
    }
}

// The server takes each signature once; a retry of the same signed text, or a
// second post in the same second, must still get through.
TEST_F(SignedPostTest, AResentSignedBodyIsSignedAfresh) {
    // The body is signed once and the same text is posted three times, so the stamp in the text is
    // the same for each call and any difference the server sees was made by the client on sending.
    engine::Json body = {{"QT", "hello"}};
    RemoteAssetsListSignatureUtil::SignParams(body);
    const std::string text = engine::dump_json(body);
    const std::string url = game::ServerEndpoints::GameServerUrl(game::ServerEndpoints::Feedback);

    tools::Fault fault;
    fault.kind = tools::FaultKind::Status;
    fault.status = 500;
    server_.SetFault(tools::kFeedbackPath, fault);
    // The server records this request as accepted before the fault answers 500, so its signature
    // is already used up when the retries begin.
    const Outcome failed = PostText(url, text);  // taken, then answered with an error
    ASSERT_TRUE(failed.fail);
    EXPECT_EQ(failed.fail->first, 500);
    server_.ClearFaults();
    for (int attempt = 0; attempt < 2; ++attempt) {
        const Outcome retry = PostText(url, text);
        EXPECT_TRUE(retry.success) << attempt;
    }

    const auto received = server_.ReceivedAt(tools::kFeedbackPath);
    ASSERT_EQ(received.size(), 3u);
    // A set drops duplicates and keeps its values sorted. If the text was stamped 100 and the
    // posts arrive with, say, 100, 101 and 102, the size is 3 and the first element is 100, the
    // original stamp: the first post goes out as signed and only the repeats get a new one.
    std::set<std::int64_t> stamps;
    for (const auto& post : received) {
        EXPECT_TRUE(post.accepted) << post.verdict;
        ASSERT_TRUE(post.body);
        EXPECT_EQ(post.body->at("QT"), "hello");
        stamps.insert(post.body->at("_st").get<std::int64_t>());
    }
    EXPECT_EQ(stamps.size(), 3u);
    EXPECT_EQ(*stamps.begin(), body.at("_st").get<std::int64_t>());
}

TEST_F(SignedPostTest, AStalledAnswerWaitsUntilReleased) {
    tools::Fault fault;
    fault.kind = tools::FaultKind::Stall;
    server_.SetFault(tools::kCrashNotePath, fault);
    bool answered = false;
    engine::Json body = engine::Json::object();
    RemoteAssetsListSignatureUtil::SignParams(body);
    // The flag is captured by reference, which is fine as long as the test runs frames until the
    // answer has come. The fail callback is left null.
    HttpTool::PostWithEncrypt(
        server_.url(tools::kCrashNotePath), engine::dump_json(body),
        [&](std::int64_t, const std::string&) { answered = true; }, nullptr);
    // Waits for the request to reach the server first; otherwise the frames below could pass
    // before there was anything to stall.
    ASSERT_TRUE(RunFramesUntil(engine_, [&] { return !server_.Received().empty(); }));
    engine_.advance_frames(30);
    EXPECT_FALSE(answered);
    // A stalled post stays pending and is dropped from the count only once its answer is handled.
    EXPECT_EQ(HttpTool::Instance().PendingCount(), 1);
    server_.ReleaseStalls();
    EXPECT_TRUE(RunFramesUntil(engine_, [&] { return answered; }));
    EXPECT_EQ(HttpTool::Instance().PendingCount(), 0);
}

TEST_F(SignedPostTest, AnEmptyBodyIsPostedWithoutBodyOrCipher) {
    const Outcome outcome =
        PostText(game::ServerEndpoints::GameServerUrl(game::ServerEndpoints::NetworkTime), "");
    ASSERT_TRUE(outcome.success);
    const auto received = server_.ReceivedAt(tools::kNetworkTimePath);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].raw_body, "");
    // The content type is sent even though there is no body.
    EXPECT_EQ(received[0].content_type, "application/json");
}

TEST_F(SignedPostTest, WithoutAPostKeyNothingIsSent) {
    auto config = testing_support::TestServerConfig(server_.base_url());
    config.post_key.clear();
    game::GameConfig::Set(config);
    const Outcome outcome = PostSigned(game::ServerEndpoints::Feedback);
    ASSERT_TRUE(outcome.fail);
    // The text is empty here, unlike after a refused connection, because without a key there is no
    // enciphered body to hand back.
    EXPECT_EQ(*outcome.fail, std::make_pair(std::int64_t{0}, std::string()));
    EXPECT_TRUE(server_.Received().empty());
}

TEST_F(SignedPostTest, WithoutAServerThePostFailsOnTheNextFrame) {
    // This configuration has no server address, so the post cannot be sent at all.
    game::GameConfig::Set(testing_support::TestServerConfig());
    bool failed = false;
    HttpTool::Post(game::ServerEndpoints::GameServerUrl(game::ServerEndpoints::NetworkTime), "",
                   nullptr, [&](std::int64_t code, const std::string&) { failed = code == 0; });
    // The failure is not reported from inside the call but one frame later, so callers may finish
    // their own setup before the callback runs.
    EXPECT_FALSE(failed);
    engine_.advance_frames(1);
    EXPECT_TRUE(failed);
}

TEST_F(SignedPostTest, AFailedGetReportsNoCodeAndNoText) {
    std::optional<std::pair<std::int64_t, std::string>> failed;
    HttpTool::Get(server_.url("/games/none"), nullptr,
                  [&](std::int64_t code, const std::string& text) {
                      failed = {code, text};
                  });
    ASSERT_TRUE(RunFramesUntil(engine_, [&] { return failed.has_value(); }));
    // A GET hides the status: the same missing path gives a post 404 and its enciphered body, but
    // a GET 0 and an empty string.
    EXPECT_EQ(*failed, std::make_pair(std::int64_t{0}, std::string()));
}

class FeedbackTest : public SignedPostTest {
protected:
    // Runs until the post reports, or 3 s pass without a report.
    void Run(int* successes, int* failures) {
        // The result of the wait is dropped on purpose: after a timeout both counters are still 0,
        // and the tests' own checks on them fail.
        RunFramesUntil(
            engine_, [&] { return *successes + *failures > 0; }, seconds(3));
    }
};

TEST_F(FeedbackTest, AUserRightsRequestCarriesPvEvenWhenEmpty) {
    int successes = 0, failures = 0;
    game::FeedbackManager::SendFeedback(
        "", [&] { ++successes; }, [&] { ++failures; });
    Run(&successes, &failures);
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(failures, 0);
    const auto received = server_.ReceivedAt(tools::kFeedbackPath);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_TRUE(received[0].accepted) << received[0].verdict;
    EXPECT_EQ(received[0].body->at("QT"), "");
    EXPECT_EQ(received[0].body->at("PV"), 1);
    std::vector<std::string> keys;
    for (const auto& [key, value] : received[0].body->items())
        keys.push_back(key);
    // The order is compared as well as the names. The underscored fields come ahead of the post's
    // own, and QT comes before PV, which a JSON type that sorts its keys would not give.
    EXPECT_EQ(keys, (std::vector<std::string>{"_dvsp", "_ak", "_st", "_hs", "_pn", "QT", "PV"}));
}

TEST_F(FeedbackTest, AnEmptyQuestionSendsNothing) {
    int successes = 0, failures = 0;
    game::FeedbackManager::SendQuestion(
        "", [&] { ++successes; }, [&] { ++failures; });
    // Nothing is expected to happen, so there is no event to wait for. The frames and the idle
    // wait give a wrongly sent post time to show up in the counters or at the server.
    engine_.advance_frames(60);
    ASSERT_TRUE(RunFramesUntilWebIdle(engine_));
    EXPECT_EQ(successes + failures, 0);
    EXPECT_TRUE(server_.Received().empty());
}

TEST_F(FeedbackTest, AQuestionReportsTheOutcomeOnce) {
    int successes = 0, failures = 0;
    game::FeedbackManager::SendQuestion(
        "Level 12 is hard", [&] { ++successes; }, [&] { ++failures; });
    Run(&successes, &failures);
    EXPECT_EQ(successes, 1);
    const auto received = server_.ReceivedAt(tools::kFeedbackPath);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].body->at("QT"), "Level 12 is hard");
    // PV is what sets a user rights request apart from a question; both go to the same path with
    // their text in QT.
    EXPECT_FALSE(received[0].body->contains("PV"));

    tools::Fault fault;
    fault.kind = tools::FaultKind::Status;
    fault.status = 503;
    server_.SetFault(tools::kFeedbackPath, fault);
    // Run stops as soon as the sum is above 0, so without this reset it would return at once on
    // the first question's success.
    successes = failures = 0;
    game::FeedbackManager::SendQuestion(
        "again", [&] { ++successes; }, [&] { ++failures; });
    Run(&successes, &failures);
    // Run returns on the first report. The extra frames would let a second one raise the count
    // above 1.
    engine_.advance_frames(5);
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(failures, 1);
}

TEST_F(FeedbackTest, WithoutActionsThePostStillGoes) {
    game::FeedbackManager::SendFeedback("opt out", nullptr, nullptr);
    // With no callbacks to count, the pending count falling to 0 is the sign that the post has
    // finished.
    EXPECT_TRUE(RunFramesUntil(engine_, [] { return HttpTool::Instance().PendingCount() == 0; }));
    EXPECT_EQ(server_.ReceivedAt(tools::kFeedbackPath).size(), 1u);
}

}  // namespace

namespace {

TEST_F(SignedPostTest, LogEventsAndTheGlobalConfigurationAreSignedRoutes) {
    struct Case {
        std::string_view path;
        std::string answer;
    };
    const Case cases[] = {
        {tools::kLogEventsPath, R"({"code":0,"msg":"ok"})"},
        {tools::kGlobalConfigPath, std::string(tools::kDefaultGlobalConfig)},
    };
    for (const Case& c : cases) {
        const Outcome outcome = PostSigned(c.path, {{"events", engine::Json::array()}});
        ASSERT_TRUE(outcome.success) << c.path;
        EXPECT_EQ(outcome.success->first, 200) << c.path;
        EXPECT_EQ(outcome.success->second, c.answer) << c.path;
        const auto received = server_.ReceivedAt(c.path);
        ASSERT_EQ(received.size(), 1u) << c.path;
        EXPECT_TRUE(received[0].accepted) << received[0].verdict;
        EXPECT_EQ(received[0].body->at("events"), engine::Json::array()) << c.path;

        // Unsigned, or under a fault, neither gives its answer.
        const Outcome plain = PostText(server_.url(c.path), R"({"events":[]})");
        ASSERT_TRUE(plain.fail) << c.path;
        EXPECT_EQ(plain.fail->first, 403) << c.path;
        tools::Fault fault;
        fault.kind = tools::FaultKind::Status;
        fault.status = 503;
        server_.SetFault(c.path, fault);
        const Outcome faulted = PostSigned(c.path);
        ASSERT_TRUE(faulted.fail) << c.path;
        EXPECT_EQ(faulted.fail->first, 503) << c.path;
        // Faults stay on a path until cleared, and the post after the loop uses the global
        // configuration path again.
        server_.ClearFaults();
    }

    const std::string other = R"({"ver":2,"sver":3,"IAD_Internal":30})";
    server_.SetGlobalConfigAnswer(other);
    const Outcome changed = PostSigned(tools::kGlobalConfigPath);
    ASSERT_TRUE(changed.success);
    // The answer is compared as text, so the server must return the replaced configuration
    // unchanged, without parsing and writing it anew.
    EXPECT_EQ(changed.success->second, other);
}

}  // namespace
