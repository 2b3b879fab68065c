// The one-second ticker on a view's routines and the countdown texts.

#include "ui/simple_timer_util.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/engine.h"
#include "engine/rect_transform.h"
#include "support/captured_log.h"
#include "ui/ui_manager.h"

namespace {

using game::SimpleTimerUtil;

TEST(SimpleTimerUtil, FormatsTimesOfDayAndCompactCountdowns) {
    // hms is the time of day, with whole days dropped. compact shows days and hours from one day
    // up, hours, minutes and seconds from one hour up, and minutes and seconds below that. For
    // 90061 seconds, 90061 - 86400 = 3661 gives 01:01:01, while compact gives 1d 1h. Negative
    // times count as zero.
    struct Case {
        int seconds;
        const char* hms;
        const char* compact;
    };
    const int day = 86400, hour = 3600, minute = 60;
    const Case cases[] = {
        {day + hour + minute + 1, "01:01:01", "1d 1h"},
        {hour - 1, "00:59:59", "59:59"},
        {hour, "01:00:00", "01:00:00"},
        {2 * day + 5 * hour + 59 * minute, "05:59:00", "2d 5h"},
        {day, "00:00:00", "1d 0h"},
        {59, "00:00:59", "00:59"},
        {0, "00:00:00", "00:00"},
        {-30, "00:00:00", "00:00"},
        {23 * hour + 59 * minute + 59, "23:59:59", "23:59:59"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SimpleTimerUtil::FormatHms(c.seconds), c.hms) << c.seconds;
        EXPECT_EQ(SimpleTimerUtil::FormatCompact(c.seconds), c.compact) << c.seconds;
    }
    // Zero still takes one digit.
    EXPECT_EQ(SimpleTimerUtil::DigitCount(0), 1);
    EXPECT_EQ(SimpleTimerUtil::DigitCount(9), 1);
    EXPECT_EQ(SimpleTimerUtil::DigitCount(10), 2);
    EXPECT_EQ(SimpleTimerUtil::DigitCount(59), 2);
}

class TimerPop : public game::PopUI {
public:
    const game::AssetAddress& GetAddress() override {
        // Static because the method returns a reference, which must outlive the call.
        static const game::AssetAddress address("local/test", "TimerPop");
        return address;
    }
    void OnBackKey() override {}
};

class SimpleTimerUtilTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The root and its layers are in the scene before UIManager::Init runs.
        engine::Object& root = engine_.scene().create("RootCanvas");
        root.add_component<engine::RectTransform>();
        for (const char* name : {"RootPage", "RootPop", "RootEffect", "RootToast"}) {
            engine::Object& layer = engine_.scene().create(name, &root);
            layer.add_component<engine::RectTransform>();
        }
        game::UIManager::Init(10);
    }
    void TearDown() override { game::UIManager::Reset(); }

    engine::Engine engine_;
    testing_support::CapturedLog log_;
};

TEST_F(SimpleTimerUtilTest, TicksAtOnceThenEverySecondUntilStopped) {
    auto host = std::make_shared<TimerPop>();
    int ticks = 0;
    SimpleTimerUtil timer("offer", host, [&] { ++ticks; });
    timer.StartCountDown();
    // The first tick comes from inside StartCountDown, before any time has passed.
    EXPECT_EQ(ticks, 1);
    // A second start while ticking starts no second ticker.
    timer.StartCountDown();
    // Ticks fall at 1 and 2 seconds, so 1 + 2 = 3. A second ticker, or another immediate tick from
    // the second start, would push the count higher.
    engine_.advance_seconds(2.5);
    EXPECT_EQ(ticks, 3);
    timer.StopCountDown();
    engine_.advance_seconds(2);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(timer.IsRunning());
    // A stopped timer can be started again, and it ticks at once as before: 3 + 1 = 4.
    timer.StartCountDown();
    EXPECT_EQ(ticks, 4);
}

TEST_F(SimpleTimerUtilTest, AMissingNameOrHostIsLoggedAndNothingTicks) {
    int ticks = 0;
    std::weak_ptr<TimerPop> gone;
    auto host = std::make_shared<TimerPop>();
    SimpleTimerUtil timer("", host, [&] { ++ticks; });
    EXPECT_TRUE(log_.has(engine::LogKind::Error, "timer init name is null!"));
    // Drops the last owner. The timer does not keep its host alive, so it finds the host gone on
    // the next call.
    host.reset();
    // Both calls must survive a missing host: each logs its own error, and not even the immediate
    // tick happens.
    timer.StartCountDown();
    timer.StopCountDown();
    EXPECT_EQ(ticks, 0);
    EXPECT_TRUE(log_.has(engine::LogKind::Error,
                         "Try to use null mono start count down in StartCountDown"));
    EXPECT_TRUE(
        log_.has(engine::LogKind::Error, "Try to use null mono stop count down in StopCountDown"));
}

}  // namespace
