/*
 * Drives a whole engine through frames and checks the order of work inside a frame, how the clocks
 * move and when a worker's result lands. Most tests pass the frame time in, through run_frame(dt),
 * advance_frames or advance_seconds, so their numbers are exact; the two real-clock tests call
 * run_frame() with no argument and check only bounds on time. Only one engine may be live at a
 * time, so each engine is a local that is gone before the next one is built. Hooks capture test
 * locals by reference and are read after the frames have run.
 */
#include "engine/engine.h"
#include "engine/thread_pool.h"

#include "support/captured_log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Trace = std::vector<std::string>;

// Writes into a trace it does not own, so the trace must outlive the component. The test below
// declares the trace before the engine, which therefore goes first.
class Notes : public engine::Cloneable<Notes> {
public:
    explicit Notes(Trace& trace) : trace_(&trace) {}
    void update() override { trace_->push_back("component update"); }
    void late_update() override { trace_->push_back("component late update"); }

private:
    Trace* trace_;
};

TEST(Engine, AFrameRunsItsPhasesInOrder) {
    Trace trace;
    engine::Engine e;
    // Added in scrambled order: the phase decides when a hook runs, then the order added.
    const std::pair<engine::Phase, const char*> hooks[] = {
        {engine::Phase::Render, "render"},          {engine::Phase::Tweens, "tweens"},
        {engine::Phase::LateUpdate, "late hook"},   {engine::Phase::Routines, "routines hook"},
        {engine::Phase::Update, "update hook"},     {engine::Phase::Input, "input"},
        {engine::Phase::BeginFrame, "begin frame"}, {engine::Phase::BeginFrame, "begin frame 2"},
    };
    for (const auto& [phase, name] : hooks) {
        // Each hook gets its own string through an init-capture, since a structured binding cannot
        // be captured directly before C++20.
        e.add_phase_hook(phase, [&trace, name = std::string(name)] { trace.push_back(name); });
    }
    auto& host = e.scene().create("host");
    host.add_component<Notes>(trace);
    // The lambda is a coroutine, and its captures live in the closure object, not in the coroutine
    // frame. The named local keeps the closure alive until the body resumes in the frame below; a
    // temporary would be gone by then.
    auto routine = [&]() -> engine::Routine {
        co_await engine::next_frame();
        trace.push_back("routine");
    };
    host.start_routine(routine());
    e.timers().after_frames(host, 1, [&] { trace.push_back("timer"); });

    e.run_frame(1.0 / 60);
    // Within a phase the engine's own work comes before the hooks: component update before "update
    // hook", routine and timer before "routines hook", late update before "late hook".
    EXPECT_EQ(trace, (Trace{"begin frame", "begin frame 2", "input", "component update",
                            "update hook", "routine", "timer", "routines hook",
                            "component late update", "late hook", "tweens", "render"}));
}

TEST(Engine, HooksCanBeRemovedEvenWhileRunningAndAddedOnesStartNextFrame) {
    engine::Engine e;
    int self_removing = 0;
    int added = 0;
    int kept = 0;
    // Declared ahead of the hook because the lambda reads the id when it runs, after
    // add_phase_hook has returned it.
    engine::HookId self = 0;
    self = e.add_phase_hook(engine::Phase::Update, [&] {
        ++self_removing;
        EXPECT_TRUE(e.remove_phase_hook(self));
        e.add_phase_hook(engine::Phase::Update, [&] { ++added; });
    });
    const auto other = e.add_phase_hook(engine::Phase::Input, [&] { ++kept; });
    e.advance_frames(3);
    EXPECT_EQ(self_removing, 1);
    // Added during frame 1, it first runs in frame 2 and again in frame 3.
    EXPECT_EQ(added, 2);
    EXPECT_EQ(kept, 3);
    EXPECT_TRUE(e.remove_phase_hook(other));
    EXPECT_FALSE(e.remove_phase_hook(other));
    e.run_frame(1.0 / 60);
    EXPECT_EQ(kept, 3);
}

TEST(Engine, AThrowingHookIsLoggedAndTheFrameGoesOn) {
    testing_support::CapturedLog log;
    engine::Engine e;
    int later = 0;
    // The throwing hook is added first, so both a later hook of the same phase and one of a later
    // phase have to survive it.
    e.add_phase_hook(engine::Phase::Input, [] { throw std::runtime_error("hook broke"); });
    e.add_phase_hook(engine::Phase::Input, [&] { ++later; });
    e.add_phase_hook(engine::Phase::Render, [&] { ++later; });
    e.run_frame(1.0 / 60);
    EXPECT_EQ(later, 2);
    EXPECT_TRUE(log.has(engine::LogKind::Exception, "hook broke"));
}

TEST(Engine, TheCurrentEngineIsTheOneLive) {
    EXPECT_FALSE(engine::Engine::has_current());
    EXPECT_THROW(engine::Engine::current(), std::logic_error);
    {
        engine::Engine e;
        EXPECT_EQ(&engine::Engine::current(), &e);
        EXPECT_THROW(engine::Engine second, std::logic_error);
        // The constructor that threw must leave the first engine registered.
        EXPECT_EQ(&engine::Engine::current(), &e);
    }
    EXPECT_FALSE(engine::Engine::has_current());
}

TEST(Engine, TimeScaleStopsGameTimeWhileRealTimeGoesOn) {
    engine::Engine e;
    engine::Time& t = e.time();
    e.advance_frames(30);
    EXPECT_DOUBLE_EQ(t.time(), 0.5);
    t.set_time_scale(0);
    e.advance_frames(30);
    EXPECT_DOUBLE_EQ(t.time(), 0.5);
    EXPECT_NEAR(t.unscaled_time(), 1.0, 1e-9);
    EXPECT_EQ(t.delta_time(), 0.0);
    EXPECT_DOUBLE_EQ(t.unscaled_delta_time(), 1.0 / 60);
    t.set_time_scale(2);
    e.run_frame(0.25);
    EXPECT_DOUBLE_EQ(t.delta_time(), 0.5);
    EXPECT_DOUBLE_EQ(t.time(), 1.0);
    // 30 normal, 30 stopped and 1 doubled frame: frames count even while game time stands still.
    EXPECT_EQ(t.frame_count(), 61);

    // Bad input never runs a clock backwards.
    t.set_time_scale(-3);
    EXPECT_EQ(t.time_scale(), 0.0);
    t.set_time_scale(1);
    e.run_frame(-1);
    e.run_frame(std::numeric_limits<double>::quiet_NaN());
    EXPECT_DOUBLE_EQ(t.time(), 1.0);
    // The negative and the NaN frame still count, but add no time.
    EXPECT_EQ(t.frame_count(), 63);
}

TEST(Engine, AdvanceSecondsRunsWholeFramesUpToTheGivenTime) {
    // Ten additions of 0.1 fall just short of 1.0 in doubles, yet the second case must give 10
    // frames, not 11. A part of a frame runs as one (0.05 at 0.1), and a zero step runs none
    // instead of looping forever.
    const struct {
        double seconds;
        double dt;
        std::int64_t frames;
    } cases[] = {{0.5, 1.0 / 60, 30}, {1.0, 0.1, 10}, {0.05, 0.1, 1}, {0, 0.1, 0}, {1, 0, 0}};
    for (const auto& c : cases) {
        engine::Engine e;
        e.advance_seconds(c.seconds, c.dt);
        EXPECT_EQ(e.time().frame_count(), c.frames) << c.seconds << " s at " << c.dt;
    }
}

// CPU time of the calling thread stands still while it sleeps, which tells a sleeping wait from a
// spinning one.
double thread_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The real-clock loop sleeps to each frame's deadline instead of spinning; without a
// target it runs as fast as it can.
TEST(Engine, TheRealClockLoopSleepsToTheTargetFrameRate) {
    // The first frame has no earlier one to wait for, so 30 frames at 60 fps take at least 29
    // intervals, about 0.48 s. A rate of 0 means no target.
    const struct {
        int fps;
        int frames;
        double min_seconds;
        double max_seconds;
    } cases[] = {{60, 30, 29.0 / 60, 1.5}, {20, 10, 9.0 / 20, 1.5}, {0, 30, 0, 0.2}};
    for (const auto& c : cases) {
        engine::Engine e;
        e.set_target_frame_rate(c.fps);
        EXPECT_EQ(e.target_frame_rate(), c.fps);
        const double cpu_before = thread_cpu_seconds();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < c.frames; ++i)
            e.run_frame();
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double cpu = thread_cpu_seconds() - cpu_before;
        EXPECT_GE(wall, c.min_seconds) << c.fps << " fps";
        EXPECT_LE(wall, c.max_seconds) << c.fps << " fps";
        EXPECT_LT(cpu, 0.1) << c.fps << " fps: the wait spins";
        if (c.fps > 0) {
            // Game time advances by the real frame time, so the clocks match the pace.
            EXPECT_NEAR(e.time().unscaled_time(), wall, 0.1);
        }
    }
}

TEST(Engine, TheRealClockFrameMeasuresElapsedTime) {
    engine::Engine e;
    e.run_frame();
    e.run_frame();
    EXPECT_EQ(e.time().frame_count(), 2);
    EXPECT_GE(e.time().unscaled_delta_time(), 0.0);
    EXPECT_LT(e.time().unscaled_time(), 60.0);
}

}  // namespace

namespace {

TEST(EngineServices, WorkerResultsArriveAtTheStartOfTheNextFrame) {
    engine::Engine engine;
    // Atomic because the worker sets it while this thread polls it. The plain ints are touched
    // only by the completion and the hook, which run within the frame.
    std::atomic<bool> job_ran = false;
    int seen_in_update = -1;
    int result = 0;
    engine.thread_pool().submit_then(
        [&] {
            job_ran = true;
            return 42;
        },
        [&](int value) { result = value; });
    while (!job_ran)
        std::this_thread::yield();
    // The completion is posted just after the job; give it a moment to land.
    for (int i = 0; i < 1000 && engine.main_queue().pending() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Copies the result during Update, so 42 proves that the completion ran earlier in the same
    // frame; a later one would leave 0 here.
    engine.add_phase_hook(engine::Phase::Update, [&] { seen_in_update = result; });
    engine.advance_frames(1);
    EXPECT_EQ(seen_in_update, 42);
}

}  // namespace
