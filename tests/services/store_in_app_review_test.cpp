// The in-app review flow against the store service's stand-in: its operations, its sheet and
// the pause the sheet raises, on a hand-set clock.

#include "services/review/store_in_app_review.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/engine.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/url_opener.h"
#include "framework/app_pause_info.h"
#include "framework/game_config.h"
#include "framework/internet_reachability.h"
#include "sdk/review/review_service.h"
#include "services/review/game_rate_util.h"
#include "support/captured_log.h"
#include "support/server_services.h"

namespace {

using game::StoreInAppReview;
using sdk::review::Behaviour;
using std::chrono::milliseconds;

// The one step by which Run moves both the engine and the device clock.
constexpr double kFrame = 1.0 / 60.0;

class StoreInAppReviewTest : public ::testing::Test {
protected:
    // Forcing the network state makes the flow independent of the machine's real connection; the
    // offline case overrides it later.
    void SetUp() override {
        clock_.install();
        game::InternetReachability().force(
            engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        sdk::review::Reset();
        game::AppPauseInfo::Reset();
    }
    // The instance goes first: its callbacks capture this fixture, so it must not outlive it, and
    // it is gone before the clock, the network state and the review service are put back.
    void TearDown() override {
        StoreInAppReview::ResetInstance();
        sdk::review::Reset();
        game::ResetInternetReachability();
        game::DateTimeTool::Reset();
        game::AppPauseInfo::Reset();
    }
    // Frames of `seconds`, the device clock moving with them.
    void Run(double seconds) {
        // The clock moves before the frame, so code run in that frame sees the new time. Run(0.3)
        // is about 18 frames.
        for (double t = 0; t < seconds; t += kFrame) {
            clock_.advance(std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::duration<double>(kFrame)));
            engine_.advance_frames(1, kFrame);
        }
    }
    void Start() {
        // Counters instead of flags, so an outcome reported twice fails the test.
        StoreInAppReview::Instance().InAppReview([this] { ++successes_; }, [this] { ++failures_; });
    }

    testing_support::FakeClock clock_{std::chrono::sys_days(std::chrono::year(2025) / 5 / 1)};
    engine::Engine engine_;
    // Built from engine_, so it has to stay declared after it.
    engine::Input input_{engine_};
    testing_support::CapturedLog log_;
    int successes_ = 0;
    int failures_ = 0;
};

struct FlowCase {
    const char* name;
    Behaviour behaviour;
    bool online;
    // Seconds the player keeps the sheet open.
    double sheetSeconds;
    // Exactly one callback is expected: success if true, failure if false.
    bool success;
    // A fragment the error log must contain; a case without one requires that no error is logged
    // at all.
    const char* logged;
};

class ReviewFlow : public StoreInAppReviewTest, public ::testing::WithParamInterface<FlowCase> {};

TEST_P(ReviewFlow, EndsOnceWithItsOutcome) {
    const FlowCase& c = GetParam();
    // The behaviour and the network state are set before Start, so the flow meets them from its
    // first step.
    sdk::review::SetSettings({c.behaviour});
    if (!c.online)
        game::InternetReachability().force(engine::NetworkReachability::NotReachable);
    Start();
    // Gives the request and the launch time to finish, so that a sheet is ready to open in the
    // cases that have one.
    Run(0.3);
    // False when the chosen behaviour never brings up a sheet; the block is then skipped and the
    // flow must end by itself.
    if (sdk::review::OpenSheet()) {
        EXPECT_TRUE(input_.paused()) << "the sheet sends the app to the background";
        // How long the app stays paused decides the outcome: 0.2 seconds ends as "too briefly",
        // while 1.0 and 3.0 succeed.
        Run(c.sheetSeconds);
        sdk::review::CloseSheet(5);
    }
    // Must outlast the flow's own timeouts, or the cases that hang would be checked before they
    // fail.
    Run(5);
    EXPECT_EQ(successes_, c.success ? 1 : 0);
    EXPECT_EQ(failures_, c.success ? 0 : 1);
    EXPECT_FALSE(StoreInAppReview::HasInstance()) << "the flow's object goes with it";
    EXPECT_FALSE(input_.paused());
    if (*c.logged)
        EXPECT_TRUE(log_.has(engine::LogKind::Error, c.logged)) << c.logged;
    else
        EXPECT_EQ(log_.count(engine::LogKind::Error), 0);
}

// Offline keeps the Normal behaviour, so only the network can make it fail. The names become part
// of the test names, so they must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReviewFlow,
    ::testing::Values(
        FlowCase{"Shown1s", Behaviour::Normal, true, 1.0, true, ""},
        FlowCase{"Offline", Behaviour::Normal, false, 1.0, false, "no internet"},
        FlowCase{"ShortPause", Behaviour::Normal, true, 0.2, false, "too briefly"},
        // A paused app runs no frames on a device: the sheet's time is not the wait's.
        FlowCase{"Shown3s", Behaviour::Normal, true, 3.0, true, ""},
        FlowCase{"NoSheet", Behaviour::NoSheet, true, 1.0, false, "not paused"},
        FlowCase{"RequestTimeOut", Behaviour::RequestHangs, true, 1.0, false, "request timed out"},
        FlowCase{"RequestError", Behaviour::RequestError, true, 1.0, false, "error -100"},
        FlowCase{"NoInfo", Behaviour::NoInfo, true, 1.0, false, "no review info"},
        FlowCase{"LaunchError", Behaviour::LaunchError, true, 1.0, false, "launch failed"},
        FlowCase{"LaunchTimeOut", Behaviour::LaunchHangs, true, 1.0, false, "launch timed out"},
        FlowCase{"CreateThrows", Behaviour::CreateThrows, true, 1.0, false,
                 "review service unavailable"},
        FlowCase{"NoManager", Behaviour::NoManager, true, 1.0, false, "no review manager"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreInAppReviewTest, TheFlowRecordsTheReviewAsTheReasonForLeaving) {
    Start();
    // No frame has run yet, so the reason must already be set within the calls Start makes, before
    // any sheet can pause the app.
    EXPECT_EQ(game::AppPauseInfo::hotQuitReason, game::HotQuitReason::Review);
}

TEST_F(StoreInAppReviewTest, APauseBeforeTheFlowDoesNotCount) {
    // Away for a while, back before the flow starts: that pause is not the sheet.
    input_.push({engine::InputEventKind::FocusLost, {}});
    Run(0.1);
    // The instance is created while the app is away, so it is there for the return. The second
    // that follows is as long as the pause that succeeds in Shown1s, yet must not count.
    StoreInAppReview::Instance();
    Run(1.0);
    input_.push({engine::InputEventKind::FocusGained, {}});
    Run(0.1);
    // With no sheet the flow causes no pause of its own, so a success could only come from the
    // earlier one.
    sdk::review::SetSettings({Behaviour::NoSheet});
    Start();
    Run(5);
    EXPECT_EQ(successes_, 0);
    EXPECT_EQ(failures_, 1);
}

TEST_F(StoreInAppReviewTest, ANewInstanceAfterAFinishedFlowIsANewObject) {
    sdk::review::SetSettings({Behaviour::NoManager});
    Start();
    Run(0.1);
    // ASSERT stops here if the flow has not ended, as the checks below only mean something after
    // it.
    ASSERT_EQ(failures_, 1);
    EXPECT_FALSE(StoreInAppReview::HasInstance());
    // Instance() creates an object when there is none, so the new one must not carry over any
    // progress from the finished flow.
    StoreInAppReview& again = StoreInAppReview::Instance();
    EXPECT_FALSE(again.InProgress());
    EXPECT_TRUE(StoreInAppReview::HasInstance());
}

TEST(GameRateUtil, WithoutAStoreAppTheStoreWebPageOpens) {
    struct Case {
        const char* host;
        const char* opened;
    };
    const Case cases[] = {
        {"https://store.example",
         "https://store.example/store/apps/details?id=com.kelpo.colorsort"},
        {"http://127.0.0.1:8080",
         "http://127.0.0.1:8080/store/apps/details?id=com.kelpo.colorsort"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        game::GameConfigValues values;
        values.store_web_host = c.host;
        game::GameConfig::Set(values);
        std::string opened;
        // Stands in for the system's opener and captures a variable local to this pass, so it has
        // to be removed before the pass ends.
        engine::set_url_opener([&opened](const std::string& url) {
            opened = url;
            return true;
        });
        // Clears the reason left by the previous case; otherwise the case without a host would
        // still see Review instead of None.
        game::AppPauseInfo::Reset();
        testing_support::CapturedLog log;
        game::GameRateUtil::OpenStorePage();
        EXPECT_EQ(opened, c.opened);
        // The reason is recorded only when a page was opened.
        EXPECT_EQ(game::AppPauseInfo::hotQuitReason,
                  *c.opened ? game::HotQuitReason::Review : game::HotQuitReason::None);
        engine::set_url_opener(nullptr);
    }
    // This test has no fixture, so it puts the global configuration and pause reason back itself.
    game::GameConfig::Reset();
    game::AppPauseInfo::Reset();
}

}  // namespace
