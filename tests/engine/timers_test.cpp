/*
 * Runs timers against a hand-stepped engine and checks the exact frames in which their callbacks
 * fire. A test makes timers on the host object, moves time on with advance_frames, then compares
 * the recorded frame numbers with a list. Frame timers count frames, while second timers add up
 * the step length given to advance_frames. The other cases cover how a timer ends: by cancel, by
 * destruction of its host, or after its single shot, also when that happens inside a callback.
 */
#include "engine/engine.h"

#include "support/captured_log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

class Timers : public ::testing::Test {
protected:
    std::int64_t frame() { return e.time().frame_count(); }
    std::vector<std::int64_t> fired;
    engine::Engine e;
    // Initialised from e, so it has to stay declared after it.
    engine::Object& host = e.scene().create("host");
    // The callback holds the fixture pointer and asks for the frame number when it fires, not when
    // the timer is made.
    std::function<void()> record() {
        return [this] { fired.push_back(frame()); };
    }
};

TEST_F(Timers, RepeatingFrameTimersFireEveryInterval) {
    e.timers().after_frames(host, 3, record(), engine::TimerMode::Repeat);
    e.advance_frames(10);
    EXPECT_EQ(fired, (std::vector<std::int64_t>{3, 6, 9}));
}

TEST_F(Timers, RepeatingSecondTimersKeepTheirRhythmWithoutDrift) {
    // Due at 0.25, 0.5, 0.75 and 1.0 s: in steps of 0.1 s that is not every third step.
    e.timers().after_seconds(host, 0.25, record(), engine::TimerMode::Repeat);
    // The due times fall inside steps ending at 0.3, 0.5, 0.8 and 1.0 s. Counting each interval
    // from the last firing instead would give frames 3, 6 and 9.
    e.advance_frames(10, 0.1);
    EXPECT_EQ(fired, (std::vector<std::int64_t>{3, 5, 8, 10}));
}

TEST_F(Timers, ARepeatingTimerFiresAtMostOncePerFrame) {
    e.timers().after_seconds(host, 0.01, record(), engine::TimerMode::Repeat);
    // Ten intervals fit into one 0.1 s step, yet a frame yields a single call and the missed ones
    // are dropped.
    e.advance_frames(3, 0.1);
    EXPECT_EQ(fired, (std::vector<std::int64_t>{1, 2, 3}));
}

TEST_F(Timers, CancelledTimersNeverFire) {
    auto once = e.timers().after_frames(host, 2, record());
    once.cancel();
    EXPECT_FALSE(once.pending());

    // Declared ahead of the timer because the callback captures it by reference and cancels the
    // timer from within its own call.
    engine::TimerHandle self;
    self = e.timers().after_frames(
        host, 1,
        [&] {
            fired.push_back(frame());
            self.cancel();
        },
        engine::TimerMode::Repeat);
    e.advance_frames(4);
    EXPECT_EQ(fired, (std::vector<std::int64_t>{1}));
    EXPECT_FALSE(self.pending());
    EXPECT_EQ(e.timers().count(), 0u);
}

TEST_F(Timers, ATimerOfADestroyedHostNeverFiresAndLetsGoOfItsCaptures) {
    auto& child = host.create_child("child");
    auto held = std::make_shared<int>(0);
    auto handle = e.timers().after_frames(child, 2, [this, held] { fired.push_back(frame()); });
    e.run_frame(1.0 / 60);
    host.destroy();
    EXPECT_FALSE(handle.pending());
    // Back to one owner: the timer's copy of the callback is gone as soon as the parent's
    // destruction takes the child along, without waiting for a frame.
    EXPECT_EQ(held.use_count(), 1);
    e.advance_frames(3);
    EXPECT_TRUE(fired.empty());
}

TEST_F(Timers, TimersOfAnInactiveHostStillFire) {
    e.timers().after_frames(host, 2, record());
    host.set_active(false);
    e.advance_frames(3);
    EXPECT_EQ(fired, (std::vector<std::int64_t>{2}));
}

TEST_F(Timers, ATimerOnADestroyedHostIsRefused) {
    testing_support::CapturedLog log;
    host.destroy();
    auto handle = e.timers().after_frames(host, 1, record());
    EXPECT_FALSE(handle.pending());
    EXPECT_EQ(log.count(engine::LogKind::Error), 1);
}

TEST_F(Timers, AThrowingCallbackIsLoggedAndTheOthersGoOn) {
    testing_support::CapturedLog log;
    int throws = 0;
    e.timers().after_frames(
        host, 1,
        [&] {
            ++throws;
            throw std::runtime_error("callback broke");
        },
        engine::TimerMode::Repeat);
    // Due in the same frame as the throwing timer. It still fires, and the throwing one keeps
    // repeating, hence three throws in three frames.
    e.timers().after_frames(host, 1, record());
    e.advance_frames(3);
    EXPECT_EQ(fired, (std::vector<std::int64_t>{1}));
    EXPECT_EQ(throws, 3);
    EXPECT_EQ(log.count(engine::LogKind::Exception), 3);
    EXPECT_TRUE(log.has(engine::LogKind::Exception, "callback broke"));
}

TEST_F(Timers, ATimerMadeByACallbackStartsCountingFromThatFrame) {
    e.timers().after_frames(host, 1, [&] {
        fired.push_back(frame());
        e.timers().after_seconds(host, 0, record());
        e.timers().after_frames(host, 1, record());
    });
    e.advance_frames(4);
    // Both inner timers are made in frame 1 and fire in frame 2. Even a delay of 0 s waits for the
    // next frame.
    EXPECT_EQ(fired, (std::vector<std::int64_t>{1, 2, 2}));
}

TEST_F(Timers, ACallbackThatDestroysItsHostStopsItsRepeating) {
    e.timers().after_frames(
        host, 1,
        [&] {
            fired.push_back(frame());
            host.destroy();
        },
        engine::TimerMode::Repeat);
    e.advance_frames(3);
    EXPECT_EQ(fired, (std::vector<std::int64_t>{1}));
    EXPECT_EQ(e.timers().count(), 0u);
}

}  // namespace
