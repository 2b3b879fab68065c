/*
 * Checks delayed callbacks, condition waits and routines run by TimeManager, and the late-update
 * driver that ticks action queues. Tests schedule work through static calls, advance the engine by
 * a known number of frames and compare the frame or time at which each callback ran. What matters
 * throughout is where a request falls in the frame: one made before the manager's tick is counted
 * in that same frame, one made after it waits for the next.
 */
#include "framework/time_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "framework/action_queue.h"
#include "support/captured_log.h"

namespace {

using game::TimeManager;

// Runs an action in its own update or late update: a caller placed before or
// after the manager in the frame.
class Caller : public engine::Cloneable<Caller> {
public:
    // Either hook may stay empty; it is then skipped.
    std::function<void()> on_update;
    std::function<void()> on_late_update;

protected:
    void update() override {
        if (on_update)
            on_update();
    }
    void late_update() override {
        if (on_late_update)
            on_late_update();
    }
};

class TimeManagerTest : public ::testing::Test {
protected:
    std::int64_t Frame() { return engine_.time().frame_count(); }

    engine::Engine engine_;
};

TEST_F(TimeManagerTest, FrameDelayRunsInTheTickOfTheFrameItWasAskedInOrTheNext) {
    auto& before = engine_.scene().create("before").add_component<Caller>();
    // Made after the caller on purpose: its tick then comes after the caller's update and before
    // its late update, the two sides this test compares.
    TimeManager::GetInstance();
    std::vector<std::int64_t> ran_early;
    std::vector<std::int64_t> ran_late;
    before.on_update = [&] {
        // The hook runs each frame, so the check limits it to a single request.
        if (Frame() == 2)
            TimeManager::DelayFrames(1, [&] { ran_early.push_back(Frame()); });
    };
    before.on_late_update = [&] {
        if (Frame() == 2)
            TimeManager::DelayFrames(1, [&] { ran_late.push_back(Frame()); });
    };
    engine_.advance_frames(4);
    // Asked in the update of frame 2, the delay of one is used up by the tick later in that frame.
    // Asked in the late update, that tick is already over and the next is in frame 3.
    EXPECT_EQ(ran_early, std::vector<std::int64_t>{2});
    EXPECT_EQ(ran_late, std::vector<std::int64_t>{3});
}

TEST_F(TimeManagerTest, FrameCountsBelowOneActLikeOne) {
    for (int frames : {0, -3, 1}) {
        int runs = 0;
        TimeManager::DelayFrames(frames, [&] { ++runs; });
        engine_.advance_frames(1);
        EXPECT_EQ(runs, 1) << frames;
        // Three more frames show that a timer fires once and does not repeat.
        engine_.advance_frames(3);
        EXPECT_EQ(runs, 1) << frames;
    }
    std::int64_t ran = 0;
    TimeManager::DelayFrames(3, [&] { ran = Frame(); });
    // Asked between frames, so the next three ticks are counted in full. From frame 10, for
    // example, the callback would run in frame 13.
    const std::int64_t asked = Frame();
    engine_.advance_frames(5);
    EXPECT_EQ(ran, asked + 3);
}

TEST_F(TimeManagerTest, SecondDelaysCountGameTimeStrictly) {
    // 1 s in ticks of 0.5 s: 1.0 is not past 1, so the third tick fires.
    int fired_at = 0;
    int tick = 0;
    // The lambda reads tick by reference when it fires, so fired_at gets the number of the loop
    // pass it fired in.
    TimeManager::DelaySeconds(1, [&] { fired_at = tick; });
    for (tick = 1; tick <= 4; ++tick)
        engine_.advance_frames(1, 0.5);
    EXPECT_EQ(fired_at, 3);

    // Zero waits for the first tick with game time passing.
    engine_.time().set_time_scale(0);
    engine_.advance_frames(1);
    bool zero = false;
    bool real = false;
    // The elapsed time must exceed the delay. While paused it stays 0, and 0 is not past 0, so
    // this waits until the game runs again.
    TimeManager::DelaySeconds(0, [&] { zero = true; });
    TimeManager::DelayRealSeconds(0.5f, [&] { real = true; });
    engine_.advance_frames(60);
    EXPECT_FALSE(zero);
    EXPECT_TRUE(real);  // real time runs on at time scale 0
    engine_.time().set_time_scale(1);
    engine_.advance_frames(1);  // the first frame with game time passing
    EXPECT_TRUE(zero);
}

TEST_F(TimeManagerTest, CallbackSchedulingTheSameKindWaitsForTheNextTick) {
    std::vector<std::int64_t> frames;
    TimeManager::DelayFrames(1, [&] {
        frames.push_back(Frame());
        // Asks for 0 frames, the shortest delay there is, from inside the tick. It must still wait
        // for the next one, or a callback that always schedules itself would never let the tick
        // end.
        TimeManager::DelayFrames(0, [&] { frames.push_back(Frame()); });
    });
    std::vector<double> times;
    TimeManager::DelaySeconds(0, [&] {
        times.push_back(engine_.time().time());
        TimeManager::DelaySeconds(0, [&] { times.push_back(engine_.time().time()); });
    });
    engine_.advance_frames(3, 0.25);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1], frames[0] + 1);
    ASSERT_EQ(times.size(), 2u);
    // The same rule for seconds: one tick of 0.25 s lies between the two callbacks.
    EXPECT_DOUBLE_EQ(times[1], times[0] + 0.25);
}

TEST_F(TimeManagerTest, WaitUntilStopsAtTheCheckOrTheLimit) {
    int early = 0;
    // The condition is tested at once, inside the call, so a callback may run before the next
    // statement of the caller does.
    TimeManager::WaitUntil(
        5, [] { return true; }, [&] { ++early; });
    EXPECT_EQ(early, 1);  // before WaitUntil returned

    int never = 0;
    int checks_after = 0;
    double fired_at = -1;
    bool limit_reached = false;
    TimeManager::WaitUntil(
        5,
        [&] {
            // Counts checks made after the wait has ended; there must be none, as the condition
            // may use things the callback has disposed of.
            if (limit_reached)
                ++checks_after;
            return false;
        },
        [&] {
            ++never;
            fired_at = engine_.time().time();
            limit_reached = true;
        });
    engine_.advance_frames(30, 0.25);
    EXPECT_EQ(never, 1);
    // No frame ran before this wait, so the clock value is also its length. The tolerance is just
    // over one tick of 0.25 s.
    EXPECT_NEAR(fired_at, 5.0, 0.26);
    EXPECT_EQ(checks_after, 0);

    bool flag = false;
    int later = 0;
    TimeManager::WaitUntil(
        100, [&] { return flag; }, [&] { ++later; });
    engine_.advance_frames(3);
    EXPECT_EQ(later, 0);
    flag = true;
    // Two frames rather than one, so a wait that was not removed after firing would raise the
    // count to 2.
    engine_.advance_frames(2);
    EXPECT_EQ(later, 1);
}

TEST_F(TimeManagerTest, ThrowingCallbackIsLoggedOnceAndTheOthersStillRun) {
    testing_support::CapturedLog log;
    int throws = 0;
    int others = 0;
    TimeManager::DelayFrames(1, [&] { ++others; });
    // Placed between two others so that the timer after it shows the tick going on past the
    // exception.
    TimeManager::DelayFrames(1, [&] {
        ++throws;
        throw std::runtime_error("bad effect");
    });
    TimeManager::DelayFrames(1, [&] { ++others; });
    TimeManager::DelaySeconds(0, [&] {
        ++throws;
        throw std::runtime_error("bad seconds");
    });
    TimeManager::DelaySeconds(0, [&] { ++others; });
    engine_.advance_frames(4);
    // Each throwing timer ran once in four frames: a timer is removed even if its callback throws.
    // The three others are two frame timers and one seconds timer.
    EXPECT_EQ(throws, 2);
    EXPECT_EQ(others, 3);
    EXPECT_EQ(log.count(engine::LogKind::Exception), 2);
    EXPECT_TRUE(log.has(engine::LogKind::Exception, "[Timer] delayed callback threw: bad effect"));
    EXPECT_EQ(TimeManager::GetInstance().ScheduledCount(), 0);
}

TEST_F(TimeManagerTest, RecordsAreReusedAndHoldNoCallbackWhenIdle) {
    TimeManager::GetInstance();
    const int frames_idle = TimeManager::FreeFrameTimerCount();
    const int seconds_idle = TimeManager::FreeSecondTimerCount();
    // Each callback holds a copy of the pointer, so use_count() tells whether a finished record
    // still keeps its callback.
    auto token = std::make_shared<int>(0);
    for (int round = 0; round < 3; ++round) {
        // Two more than the pool holds, all pending at once, so the first round has to make two
        // records and later rounds can reuse them.
        for (int i = 0; i < frames_idle + 2; ++i)
            TimeManager::DelayFrames(1, [token] { ++*token; });
        TimeManager::DelaySeconds(0, [token] { ++*token; });
        engine_.advance_frames(2);
    }
    // Each round runs frames_idle + 2 frame callbacks and one seconds callback. With 8 idle
    // records at first that is 11 a round and 33 in all.
    EXPECT_EQ(*token, 3 * (frames_idle + 3));
    // Two records were made beyond the pool once; every one came back.
    EXPECT_EQ(TimeManager::FreeFrameTimerCount(), frames_idle + 2);
    EXPECT_EQ(TimeManager::FreeSecondTimerCount(), seconds_idle);
    EXPECT_EQ(token.use_count(), 1);
}

TEST_F(TimeManagerTest, AManagerLostWithItsObjectIsMadeAgain) {
    // This reference must not be used after the scene load below, which destroys the manager.
    TimeManager& first = TimeManager::GetInstance();
    EXPECT_EQ(first.object().name(), "TimeManager");
    bool old_timer = false;
    TimeManager::DelayFrames(5, [&] { old_timer = true; });
    engine_.scene().load_scene();  // the manager's object is not kept
    engine_.advance_frames(1);
    bool new_timer = false;
    TimeManager::DelayFrames(1, [&] { new_timer = true; });
    // More than the five frames the old timer asked for, so it would have fired had it been
    // carried over to the new manager.
    engine_.advance_frames(6);
    EXPECT_TRUE(new_timer);
    EXPECT_FALSE(old_timer);
}

TEST_F(TimeManagerTest, RoutinesRunOnTheManagerUntilStopped) {
    int steps = 0;
    // The routine keeps count as a reference, so steps must outlive it. The loop has no end of its
    // own; StopRoutine ends it.
    auto routine = [](int& count) -> engine::Routine {
        for (;;) {
            ++count;
            co_await engine::next_frame();
        }
    };
    engine::RoutineHandle handle = TimeManager::StartRoutine(routine(steps));
    // StartRoutine runs the body up to its first co_await before returning; after that it takes
    // one step a frame.
    EXPECT_EQ(steps, 1);
    engine_.advance_frames(2);
    EXPECT_EQ(steps, 3);
    TimeManager::StopRoutine(handle);
    engine_.advance_frames(2);
    EXPECT_EQ(steps, 3);
    EXPECT_FALSE(handle.running());
}

TEST_F(TimeManagerTest, LateUpdateDriverTicksQueuesPlayedEarlierInTheFrame) {
    // Queues are static and outlast the fixture. Resetting at both ends keeps other tests' queues
    // out and drops this one, whose action refers to a local variable.
    game::ActionQueueManager::Reset();
    game::LateUpdateDriver::Instance().Init();
    auto& caller = engine_.scene().create("caller").add_component<Caller>();
    auto queue = game::ActionQueueManager::GetQueue("GameWinActionQueue");
    std::int64_t ran = 0;
    queue->AddDoOnce([&] { ran = Frame(); }, nullptr, nullptr, 0);
    caller.on_update = [&] {
        if (Frame() == 2)
            queue->Play();
    };
    engine_.advance_frames(3);
    // The queue was filled before frame 1 but did nothing until played. Played in an update, it
    // ran in the late update of that same frame, without a frame of delay.
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(queue->State(), game::ActionQueueState::Complete);

    // The driver survives a scene load.
    engine_.scene().load_scene();
    engine_.advance_frames(1);
    EXPECT_EQ(&game::LateUpdateDriver::Instance().object(),
              engine_.scene().find("LateUpdateDriver"));
    game::ActionQueueManager::Reset();
}

}  // namespace
