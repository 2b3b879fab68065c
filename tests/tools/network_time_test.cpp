/*
 * Runs the network time sync against a local test server, driving frames by hand so that each
 * check is sent and answered at a known point. The fixture pins the server's clock and sets the
 * device's clock behind it, then starts the sync singleton that the tests read their results from.
 * One test takes good answers in two formats, the other goes through answers that must leave the
 * time unset.
 */
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "framework/internet_reachability.h"
#include "framework/network_time_sync.h"
#include "framework/package_identity.h"
#include "support/captured_log.h"
#include "support/frame_wait.h"
#include "support/server_services.h"
#include "tools/test_server/game_test_server.h"

namespace {

using game::NetworkTimeSync;
using testing_support::RunFramesUntil;
using namespace std::chrono;

constexpr std::int64_t kServerUnix = 1717243200;  // 2024-06-01 12:00:00 UTC

class NetworkTimeTest : public ::testing::Test {
protected:
    // The server has to be running before the configuration is set, because its base URL is part
    // of that configuration. Init comes last, so the sync starts with the address, the
    // reachability and the device clock already in place.
    void SetUp() override {
        const auto config = testing_support::TestServerConfig();
        server_ = std::make_unique<tools::GameTestServer>(tools::GameServerKeys{
            config.app_key, config.sign_secret, config.post_key, std::string(game::kPackageName)});
        // A fixed clock lets the tests compare the synced time for equality instead of within a
        // tolerance.
        server_->SetClock([] { return system_clock::time_point(seconds(kServerUnix)); });
        ASSERT_TRUE(server_->Start());
        game::GameConfig::Set(testing_support::TestServerConfig(server_->base_url()));
        game::InternetReachability().force(
            engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        // The device's clock runs two days behind the server's.
        testing_support::FakeClock(system_clock::time_point(seconds(kServerUnix)) - hours(48))
            .install();
        NetworkTimeSync::Instance().Init();
    }

    // Runs frames to the next check's request, then until the answer is handled.
    void SyncOnce() {
        // The loop is bounded by one check interval, so a sync that never sends fails at the
        // assertion below instead of hanging.
        for (int i = 0;
             i < NetworkTimeSync::CheckFrames && !NetworkTimeSync::Instance().Requesting(); ++i)
            engine_.advance_frames(1);
        ASSERT_TRUE(NetworkTimeSync::Instance().Requesting());
        ASSERT_TRUE(
            RunFramesUntil(engine_, [] { return !NetworkTimeSync::Instance().Requesting(); }));
    }

    testing_support::ServerServices services_;
    std::unique_ptr<tools::GameTestServer> server_;
    engine::Engine engine_;
    testing_support::CapturedLog log_;
};

TEST_F(NetworkTimeTest, NumberAndDigitAnswersAreTakenAlike) {
    for (const auto format : {tools::TimeFormat::Number, tools::TimeFormat::DigitText}) {
        server_->SetTimeFormat(format);
        NetworkTimeSync::Instance().Init();
        SyncOnce();
        EXPECT_EQ(NetworkTimeSync::Instance().LastSyncNetworkTime(),
                  NetworkTimeSync::UnixSecondsToLocal(kServerUnix));
        EXPECT_FALSE(NetworkTimeSync::Instance().Invalid1Hour());
        // Two days apart: the device's clock is not to be trusted.
        EXPECT_FALSE(NetworkTimeSync::Instance().IsTimeValidIn24Hour());
    }
    EXPECT_EQ(log_.count(engine::LogKind::Error), 0);
    const auto received = server_->ReceivedAt(tools::kNetworkTimePath);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].raw_body, "");  // neither signed nor enciphered
}

TEST_F(NetworkTimeTest, JunkAnswersAreLoggedAndAskedAgain) {
    struct Case {
        tools::Fault fault;
        std::string error;  // empty: a failed post, which logs nothing here
    };
    // The 502 row carries a body that would parse as a time, yet expects no error line: the status
    // decides before the body is looked at.
    const Case cases[] = {
        {{tools::FaultKind::Junk}, "NetworkTime parseError:"},
        {{tools::FaultKind::Status, 200, "{\"time\":\"soon\"}"},
         "NetworkTime parse time Error:soon"},
        {{tools::FaultKind::Status, 200, ""}, "NetworkTime responseText empty"},
        {{tools::FaultKind::Status, 502, "{\"time\":1}"}, ""},
        {{tools::FaultKind::Truncated}, ""},
    };
    for (const auto& c : cases) {
        // A capture per case keeps the errors logged by earlier rows out of this row's count.
        testing_support::CapturedLog log;
        server_->SetFault(tools::kNetworkTimePath, c.fault);
        SyncOnce();
        EXPECT_TRUE(NetworkTimeSync::Instance().Invalid1Hour());
        const int errors = log.count(engine::LogKind::Error);
        if (c.error.empty()) {
            EXPECT_EQ(errors, 0);
        } else {
            EXPECT_TRUE(log.has(engine::LogKind::Error, "[NetworkTime] " + c.error)) << c.error;
        }
    }
    // Every check asked again; the server saw each request.
    EXPECT_EQ(server_->ReceivedAt(tools::kNetworkTimePath).size(), std::size(cases));
}

}  // namespace
