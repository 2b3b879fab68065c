/*
 * Checks how server answers become a synchronised time, how the 24-hour and 1-hour tests judge the
 * device clock against it, and when a new request goes out. Answers are passed straight to
 * OnTimeResponse, while requests are provoked by stepping engine frames. The synchroniser is one
 * shared instance, so Init runs before each test to put its state back. The fake clock must be
 * installed before Init, which places the last sync 100 days before the current device time.
 */
#include "framework/network_time_sync.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/engine.h"
#include "framework/internet_reachability.h"
#include "support/captured_log.h"
#include "support/server_services.h"

namespace {

using game::DateTime;
using game::DateTimeTool;
using game::NetworkTimeSync;
using namespace std::chrono;

// 2024-06-01 12:00:00 UTC.
constexpr std::int64_t kServerUnix = 1717243200;
// The device clock starts at the very time the server reports, so an accepted answer leaves no
// difference and each test shifts the clock from there.
const system_clock::time_point kDeviceNow = sys_seconds(seconds(kServerUnix));

class NetworkTimeSyncTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock_.install();
        game::InternetReachability().force(
            engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        sync().Init();
    }

    NetworkTimeSync& sync() { return NetworkTimeSync::Instance(); }

    // Frames until the next request goes out; -1 when none does within `limit`.
    int FramesToRequest(int limit, double dt = 1.0 / 60) {
        // Frames are stepped one by one so that the returned number is exact. The frame counter is
        // not reset here, so the result depends on frames already gone, and a request still under
        // way on entry can be reported as frame 1.
        for (int frame = 1; frame <= limit; ++frame) {
            engine_.advance_frames(1, dt);
            if (sync().Requesting())
                return frame;
        }
        return -1;
    }

    testing_support::ServerServices services_;
    testing_support::FakeClock clock_{kDeviceNow};
    engine::Engine engine_;
    testing_support::CapturedLog log_;
};

TEST_F(NetworkTimeSyncTest, AnswersInEveryFormTheServerMayUse) {
    struct Case {
        std::string answer;
        bool taken;
        std::string error;  // the line logged when it is not taken
    };
    const std::string n = std::to_string(kServerUnix);
    // A whole number of seconds is taken as a number or as text, with blanks around it, a plus
    // sign, ".0" or an exponent: 1.7172432e9 is 1717243200. A fraction, an inner blank, other
    // letters or twenty digits, too many for 64 bits, are refused with the time value in the log
    // line. When the body has no usable object, or the number is too large for a date, the line
    // quotes the whole body instead.
    const Case cases[] = {
        {"{\"time\":" + n + "}", true, ""},
        {"{\"time\":\"" + n + "\"}", true, ""},
        {"{\"time\":\" " + n + "\\t\"}", true, ""},
        {"{\"time\":\"+" + n + "\"}", true, ""},
        {"{\"time\":" + n + ".0}", true, ""},
        {"{\"time\":1.7172432e9,\"zone\":\"x\"}", true, ""},
        {"{\"time\":" + n + ".5}", false, "[NetworkTime] NetworkTime parse time Error:" + n + ".5"},
        {"{\"time\":\"17x\"}", false, "[NetworkTime] NetworkTime parse time Error:17x"},
        {"{\"time\":\"1 7\"}", false, "[NetworkTime] NetworkTime parse time Error:1 7"},
        {"{\"time\":\"\"}", false, "[NetworkTime] NetworkTime parse time Error:"},
        {"{\"time\":null}", false, "[NetworkTime] NetworkTime parse time Error:"},
        {"{\"time\":\"99999999999999999999\"}", false,
         "[NetworkTime] NetworkTime parse time Error:99999999999999999999"},
        {"{}", false, "[NetworkTime] NetworkTime parseError:{}"},
        {"<html>busy</html>", false, "[NetworkTime] NetworkTime parseError:<html>busy</html>"},
        {"[1]", false, "[NetworkTime] NetworkTime parseError:[1]"},
        {"{\"time\":99999999999999}", false,
         "[NetworkTime] NetworkTime parseError:{\"time\":99999999999999}"},
        {"", false, "[NetworkTime] NetworkTime responseText empty"},
    };
    for (const auto& c : cases) {
        // A new log for each answer keeps the counts separate. It opens before Init, so Init must
        // log nothing if a refused answer is to leave exactly one entry.
        testing_support::CapturedLog log;
        sync().Init();
        sync().OnTimeResponse(200, c.answer);
        EXPECT_FALSE(sync().Requesting());
        if (c.taken) {
            EXPECT_EQ(sync().LastSyncNetworkTime(),
                      NetworkTimeSync::UnixSecondsToLocal(kServerUnix))
                << c.answer;
            EXPECT_FALSE(sync().Invalid24Hour()) << c.answer;
            EXPECT_EQ(sync().SecondsSinceSync(), 0) << c.answer;
            EXPECT_EQ(log.count(engine::LogKind::Error), 0) << c.answer;
        } else {
            EXPECT_TRUE(sync().Invalid24Hour()) << c.answer;
            // After a refusal the elapsed time stands at the full interval, so the next frame
            // check need not wait for it to pass again.
            EXPECT_EQ(sync().SecondsSinceSync(), NetworkTimeSync::SyncInterval) << c.answer;
            const auto entries = log.entries();
            // Must stop the test on failure, because entries[0] is read next.
            ASSERT_EQ(entries.size(), 1u) << c.answer;
            EXPECT_EQ(entries[0].kind, engine::LogKind::Error);
            EXPECT_EQ(entries[0].message, c.error);
        }
    }
}

TEST_F(NetworkTimeSyncTest, InitLeavesBothChecksFailedUntilAGoodAnswer) {
    EXPECT_TRUE(sync().EnableSync());
    EXPECT_FALSE(sync().IsTimeValidIn24Hour());
    EXPECT_FALSE(sync().IsTimeValidIn1Hour());
    EXPECT_EQ(sync().LastSyncNetworkTime(), DateTimeTool::Now() - days(100));
    sync().OnTimeResponse(200, "{\"time\":" + std::to_string(kServerUnix) + "}");
    EXPECT_TRUE(sync().IsTimeValidIn24Hour());
    EXPECT_TRUE(sync().IsTimeValidIn1Hour());
}

TEST_F(NetworkTimeSyncTest, AFailedTwentyFourHourCheckStaysFailedUntilTheNextAnswer) {
    sync().SetSyncedTime(DateTimeTool::Now());
    clock_.advance(hours(30));
    // This call does more than report: it marks the check as failed. Putting the clock back makes
    // the difference zero again, yet the mark remains until an accepted answer clears it.
    EXPECT_FALSE(sync().IsTimeValidIn24Hour());
    clock_.advance(-hours(30));  // the player puts the clock right
    EXPECT_FALSE(sync().IsTimeValidIn24Hour());
    sync().OnTimeResponse(200, "{\"time\":" + std::to_string(kServerUnix) + "}");
    EXPECT_TRUE(sync().IsTimeValidIn24Hour());
}

TEST_F(NetworkTimeSyncTest, TheWindowIsStrictOnBothSides) {
    struct Case {
        system_clock::duration shift;
        bool within24;
    };
    // The difference must be less than 24 hours in either direction: 23:59:59 ahead or behind
    // passes, 24:00:00 does not.
    const Case cases[] = {{hours(24) - seconds(1), true},
                          {hours(24), false},
                          {-hours(24) + seconds(1), true},
                          {-hours(24), false}};
    for (const auto& c : cases) {
        clock_.set(kDeviceNow);
        // Also clears the failure left by the case before. Without that, the third case would fail
        // although its difference is within the window.
        sync().SetSyncedTime(DateTimeTool::Now());
        clock_.advance(c.shift);
        EXPECT_EQ(sync().IsTimeValidIn24Hour(), c.within24);
    }
}

TEST_F(NetworkTimeSyncTest, DisabledSyncIsAlwaysValidAndStillHearsTheServer) {
    std::vector<DateTime> heard;
    sync().AddOnSyncSuccess([&](DateTime t) { heard.push_back(t); });
    sync().EnableNetworkTimeSync(false);
    clock_.advance(hours(50));
    EXPECT_TRUE(sync().IsTimeValidIn24Hour());
    EXPECT_FALSE(sync().IsTimeValidIn1Hour());  // the 1-hour test ignores the switch

    sync().OnTimeResponse(200, "{\"time\":" + std::to_string(kServerUnix) + "}");
    // While sync is off, the device's own time is recorded, here 50 hours ahead of the answer.
    // Listeners still receive the server's time.
    EXPECT_EQ(sync().LastSyncNetworkTime(), DateTimeTool::Now());
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], NetworkTimeSync::UnixSecondsToLocal(kServerUnix));

    sync().EnableNetworkTimeSync(true);
    EXPECT_TRUE(sync().EnableSync());
    // Switching sync back on marks the 24-hour check as failed, even though an answer has just
    // been heard, so a new answer is needed before the time counts as valid.
    EXPECT_TRUE(sync().Invalid24Hour());
}

TEST_F(NetworkTimeSyncTest, AFailingListenerIsLoggedAndTheAnswerStillCounts) {
    sync().AddOnSyncSuccess([](DateTime) { throw std::runtime_error("listener"); });
    const std::string answer = "{\"time\":" + std::to_string(kServerUnix) + "}";
    sync().OnTimeResponse(200, answer);
    // An exception from a listener is caught and logged on the same line as an unreadable body.
    // The time has been taken all the same, so this line alone does not mean that the answer was
    // lost.
    EXPECT_TRUE(log_.has(engine::LogKind::Error, "NetworkTime parseError:" + answer));
    EXPECT_FALSE(sync().Invalid24Hour());
    EXPECT_EQ(sync().LastSyncNetworkTime(), NetworkTimeSync::UnixSecondsToLocal(kServerUnix));
}

TEST_F(NetworkTimeSyncTest, UnixSecondsUseTheOffsetOfNineteenSeventy) {
    // The offset is two hours now but was one hour in 1970, and the conversion uses the latter:
    // second 0 becomes 01:00. Converting back uses the same offset, so the round trip is exact.
    // The last value lies some 12,700 years after 1970 and throws instead of giving a wrong date.
    testing_support::FakeClock summer(kDeviceNow, hours(2), hours(1));
    summer.install();
    EXPECT_EQ(NetworkTimeSync::UnixSecondsToLocal(0),
              DateTime(local_days(year(1970) / 1 / 1)) + hours(1));
    EXPECT_EQ(NetworkTimeSync::LocalToUnixSeconds(NetworkTimeSync::UnixSecondsToLocal(kServerUnix)),
              kServerUnix);
    EXPECT_THROW(NetworkTimeSync::UnixSecondsToLocal(400'000'000'000), std::out_of_range);
}

TEST_F(NetworkTimeSyncTest, TheFirstRequestGoesOutAtTheTwoHundredFortiethStep) {
    EXPECT_EQ(FramesToRequest(300), NetworkTimeSync::CheckFrames);
    // With no server configured the post fails on the next frame, and the check
    // after the next 240 frames asks again.
    engine_.advance_frames(1);
    EXPECT_FALSE(sync().Requesting());
    // The frame stepped above already counts towards the next check, so 240 - 1 = 239 remain.
    EXPECT_EQ(FramesToRequest(300), NetworkTimeSync::CheckFrames - 1);
}

TEST_F(NetworkTimeSyncTest, NoRequestWithoutTheInternet) {
    game::InternetReachability().force(engine::NetworkReachability::NotReachable);
    EXPECT_EQ(FramesToRequest(1000), -1);
    // The counter keeps running and wrapping while offline: 1000 frames are four full rounds of
    // 240 and 40 more.
    EXPECT_EQ(sync().CheckFrameCounter(), 1000 % NetworkTimeSync::CheckFrames);
}

TEST_F(NetworkTimeSyncTest, StoppedGameTimeHoldsADueRequestBack) {
    engine_.time().set_time_scale(0);
    // 500 frames would hold two checks at normal speed, at 240 and 480.
    EXPECT_EQ(FramesToRequest(500), -1);
    engine_.time().set_time_scale(1);
    EXPECT_GT(FramesToRequest(500), 0);
}

TEST_F(NetworkTimeSyncTest, ASynchronisedClockAsksNoMore) {
    sync().OnTimeResponse(200, "{\"time\":" + std::to_string(kServerUnix) + "}");
    // 2000 frames at 10 s make 20,000 game seconds. The passed interval is not enough by itself: a
    // request also needs a failed 1-hour test, and here the clocks agree.
    EXPECT_EQ(FramesToRequest(2000, 10.0), -1);  // far past 1800 game seconds
}

TEST_F(NetworkTimeSyncTest, AClockTwoHoursAheadAsksAgainAfterTheInterval) {
    sync().OnTimeResponse(200, "{\"time\":" + std::to_string(kServerUnix) + "}");
    clock_.advance(hours(2));
    // The first check marks the 1-hour test failed but the interval has not passed.
    EXPECT_EQ(FramesToRequest(NetworkTimeSync::CheckFrames), -1);
    EXPECT_TRUE(sync().Invalid1Hour());
    // At 1 s a frame, the first check after 1800 game seconds in all (4 s are
    // gone) is the eighth: 1920 frames on.
    const int frames = FramesToRequest(4000, 1.0);
    // The seventh check comes at 4 + 7 * 240 = 1684 s, still too early; the eighth comes at 1924
    // s.
    EXPECT_EQ(frames, 8 * NetworkTimeSync::CheckFrames);
    EXPECT_GT(sync().SecondsSinceSync(), NetworkTimeSync::SyncInterval);
}

TEST_F(NetworkTimeSyncTest, ADaylightSavingOffsetFailsTheOneHourTestAfterAGoodAnswer) {
    // The current time uses an offset of one hour, the server's seconds the 1970 offset of zero. A
    // correct answer thus seems exactly one hour old, and the strict window refuses it.
    testing_support::FakeClock summer(kDeviceNow, hours(1), hours(0));
    summer.install();
    sync().Init();
    sync().OnTimeResponse(200, "{\"time\":" + std::to_string(kServerUnix) + "}");
    EXPECT_EQ(DateTimeTool::Now() - sync().LastSyncNetworkTime(), hours(1));
    EXPECT_FALSE(sync().IsTimeValidIn1Hour());
}

TEST_F(NetworkTimeSyncTest, RequestsGoOnWhileSyncIsDisabled) {
    sync().EnableNetworkTimeSync(false);
    clock_.advance(hours(2));
    // The switch changes what the 24-hour check reports, not whether the server is asked. Requests
    // follow the 1-hour test, which ignores the switch.
    EXPECT_GT(FramesToRequest(2 * NetworkTimeSync::CheckFrames, 10.0), 0);
}

}  // namespace
