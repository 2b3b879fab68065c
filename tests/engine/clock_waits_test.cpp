// Routines and timers resume on exactly the frame their wait ends, on every clock.
#include "engine/engine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

namespace {

// One table row uses this value twice: wait_then_record picks the wait to await from it, and
// timer_for picks the matching timer call.
enum class Clock { Frames, Game, Real };

// Each row is run through both a routine and a timer, and both must end on the same expected
// frame.
struct WaitCase {
    std::string name;
    Clock clock;
    // Counted in frames for Clock::Frames, where it is cast to int, and in seconds for the other
    // two clocks.
    double amount;
    double dt;
    double time_scale;
    int start_frame;        // frames run before the wait begins
    std::int64_t expected;  // frame that resumes, or -1 for none within 400 frames
};

// Writes to resumed only after the wait ends, so the caller's starting value of -1 means "not
// resumed yet". The references are used when the coroutine continues, so the engine and resumed
// must outlive it.
engine::Routine wait_then_record(engine::Engine& e, Clock clock, double amount,
                                 std::int64_t& resumed) {
    switch (clock) {
        case Clock::Frames:
            co_await engine::wait_frames(static_cast<int>(amount));
            break;
        case Clock::Game:
            co_await engine::wait_seconds(amount);
            break;
        case Clock::Real:
            co_await engine::wait_real_seconds(amount);
            break;
    }
    resumed = e.time().frame_count();
}

engine::TimerHandle timer_for(engine::Engine& e, engine::Object& host, Clock clock, double amount,
                              std::int64_t& fired) {
    // The callback runs in a later frame than this call, so it holds references to the caller's
    // engine and counter, which must still exist then.
    auto record = [&e, &fired] { fired = e.time().frame_count(); };
    switch (clock) {
        case Clock::Frames:
            return e.timers().after_frames(host, static_cast<int>(amount), record);
        case Clock::Game:
            return e.timers().after_seconds(host, amount, record);
        case Clock::Real:
            return e.timers().after_real_seconds(host, amount, record);
    }
    return {};
}

TEST(ClockWaits, ResumeOnExactlyTheFrameTheWaitEnds) {
    const double step = 1.0 / 60.0;
    // At 1/60 s a step, 0.5 s is 30 frames. Ten additions of 0.1 in double give
    // 0.9999999999999999, so a plain "elapsed >= 1.0" would end on frame 11 instead of 10, while
    // three give slightly more than 0.3.
    const WaitCase cases[] = {
        {"next frame", Clock::Frames, 1, step, 1, 0, 1},
        {"30 frames", Clock::Frames, 30, step, 1, 0, 30},
        {"0 frames still waits one", Clock::Frames, 0, step, 1, 0, 1},
        {"frames ignore time scale 0", Clock::Frames, 4, step, 0, 0, 4},
        {"0.5 s at 1/60", Clock::Game, 0.5, step, 1, 0, 30},
        {"0.5 s begun on frame 100", Clock::Game, 0.5, step, 1, 100, 130},
        {"1/3 s at 1/60", Clock::Game, 1.0 / 3.0, step, 1, 0, 20},
        {"1 s in steps of 0.1 (sum falls short)", Clock::Game, 1.0, 0.1, 1, 0, 10},
        {"0.3 s in steps of 0.1", Clock::Game, 0.3, 0.1, 1, 0, 3},
        {"60 s at 1/60", Clock::Game, 60, step, 1, 0, 3600},
        {"0 s waits one frame", Clock::Game, 0, step, 1, 0, 1},
        {"negative seconds as 0", Clock::Game, -2, step, 1, 0, 1},
        {"time scale 0.5 doubles the wait", Clock::Game, 0.5, step, 0.5, 0, 60},
        {"time scale 2 halves it", Clock::Game, 0.5, step, 2, 0, 15},
        {"time scale 0 never ends game waits", Clock::Game, 0.5, step, 0, 0, -1},
        {"real seconds go on at time scale 0", Clock::Real, 0.5, step, 0, 0, 30},
        {"real seconds ignore time scale 2", Clock::Real, 0.5, step, 2, 0, 30},
        {"real 1 s in steps of 0.1", Clock::Real, 1.0, 0.1, 0, 0, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Engine e;
        auto& host = e.scene().create("host");
        e.time().set_time_scale(c.time_scale);
        // Moves the frame count before the wait starts, so expected is an absolute frame: 100 run
        // here plus 30 of waiting gives 130.
        e.advance_frames(c.start_frame, c.dt);

        std::int64_t resumed = -1;
        std::int64_t fired = -1;
        auto routine = host.start_routine(wait_then_record(e, c.clock, c.amount, resumed));
        auto timer = timer_for(e, host, c.clock, c.amount, fired);
        // Checked before another frame runs: even a zero or negative wait has to be still
        // outstanding here.
        ASSERT_TRUE(routine.running());
        ASSERT_TRUE(timer.pending());

        // Three extra frames let a timer that fires twice overwrite fired with a later number and
        // fail the check. Waits that should not end are watched up to frame 400.
        const std::int64_t last = c.expected < 0 ? 400 : c.expected + 3;
        while (e.time().frame_count() < last)
            e.run_frame(c.dt);
        EXPECT_EQ(resumed, c.expected);
        EXPECT_EQ(fired, c.expected);
        EXPECT_EQ(routine.running(), c.expected < 0);
        EXPECT_EQ(timer.pending(), c.expected < 0);
    }
}

TEST(ClockWaits, AWaitBegunMidFrameEndsInALaterFrame) {
    // Begun in the update phase, before routines and timers run: a zero wait still
    // belongs to the next frame.
    engine::Engine e;
    auto& host = e.scene().create("host");
    std::int64_t resumed = -1;
    std::int64_t fired = -1;
    bool begun = false;
    // The flag lets only the first call start the waits. Without it, each later frame would start
    // another pair that overwrites the recorded frames.
    e.add_phase_hook(engine::Phase::Update, [&] {
        if (std::exchange(begun, true))
            return;
        host.start_routine(wait_then_record(e, Clock::Game, 0, resumed));
        timer_for(e, host, Clock::Real, 0, fired);
    });
    // Frame 1 starts both waits, frame 2 must end them, and frame 3 would expose a second firing.
    e.advance_frames(3);
    EXPECT_EQ(resumed, 2);
    EXPECT_EQ(fired, 2);
}

}  // namespace
