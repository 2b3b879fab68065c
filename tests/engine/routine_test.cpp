#include "engine/engine.h"

#include "support/captured_log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using engine::Routine;

// Counts its destruction, to see a routine's locals go.
struct Local {
    int* destroyed;
    ~Local() { ++*destroyed; }
};

class Routines : public ::testing::Test {
protected:
    std::int64_t frame() { return e.time().frame_count(); }
    // Declared before the engine: routines left suspended still see them at teardown.
    std::vector<std::string> trace;
    int destroyed = 0;
    int resumes = 0;
    engine::Engine e;
    engine::Object& host = e.scene().create("host");
};

Routine steps(std::vector<std::string>& trace) {
    trace.push_back("before");
    co_await engine::next_frame();
    trace.push_back("after");
}

TEST_F(Routines, StartRunsToTheFirstSuspensionBeforeReturning) {
    auto handle = host.start_routine(steps(trace));
    EXPECT_EQ(trace, (std::vector<std::string>{"before"}));
    EXPECT_TRUE(handle.running());
    e.run_frame(1.0 / 60);
    EXPECT_EQ(trace, (std::vector<std::string>{"before", "after"}));
    EXPECT_FALSE(handle.running());
    EXPECT_EQ(e.routines().count(), 0u);
}

Routine until_then(std::vector<std::string>& trace, bool& ready) {
    co_await engine::wait_until([&] { return ready; });
    trace.push_back("done");
}

TEST_F(Routines, AConditionAlreadyTrueFinishesBeforeStartReturns) {
    bool ready = true;
    auto handle = host.start_routine(until_then(trace, ready));
    EXPECT_EQ(trace, (std::vector<std::string>{"done"}));
    EXPECT_FALSE(handle.running());
    EXPECT_EQ(e.routines().count(), 0u);
}

TEST_F(Routines, ConditionIsCheckedOncePerFrameAndResumesTheFrameItHolds) {
    int checks = 0;
    std::int64_t resumed = -1;
    auto waiter = [&]() -> Routine {
        co_await engine::wait_until([&] {
            ++checks;
            return frame() >= 5;
        });
        resumed = frame();
    };
    host.start_routine(waiter());
    EXPECT_EQ(checks, 1);
    e.advance_frames(8);
    EXPECT_EQ(resumed, 5);
    EXPECT_EQ(checks, 6);  // at start, then frames 1 to 5
}

Routine child_waits(std::vector<std::string>& trace, engine::Engine& e, int frames) {
    trace.push_back("child begins");
    co_await engine::wait_frames(frames);
    trace.push_back("child ends on " + std::to_string(e.time().frame_count()));
}

Routine parent_awaits(std::vector<std::string>& trace, engine::Engine& e, int frames) {
    trace.push_back("parent begins");
    co_await child_waits(trace, e, frames);
    trace.push_back("parent goes on on " + std::to_string(e.time().frame_count()));
    co_await child_waits(trace, e, frames);
    trace.push_back("parent ends on " + std::to_string(e.time().frame_count()));
}

TEST_F(Routines, AwaitedRoutineRunsInsideAndTheParentGoesOnTheFrameItEnds) {
    auto handle = host.start_routine(parent_awaits(trace, e, 3));
    EXPECT_EQ(trace, (std::vector<std::string>{"parent begins", "child begins"}));
    e.advance_frames(10);
    EXPECT_EQ(trace, (std::vector<std::string>{"parent begins", "child begins", "child ends on 3",
                                               "parent goes on on 3", "child begins",
                                               "child ends on 6", "parent ends on 6"}));
    EXPECT_FALSE(handle.running());
}

Routine finishes_at_once(std::vector<std::string>& trace) {
    trace.push_back("child");
    co_return;
}

TEST_F(Routines, AwaitingARoutineThatNeverSuspendsGoesOnAtOnce) {
    auto parent = [&]() -> Routine {
        co_await finishes_at_once(trace);
        trace.push_back("parent");
    };
    auto handle = host.start_routine(parent());
    EXPECT_EQ(trace, (std::vector<std::string>{"child", "parent"}));
    EXPECT_FALSE(handle.running());
}

Routine throws_after_a_frame() {
    co_await engine::next_frame();
    throw std::runtime_error("child broke");
}

TEST_F(Routines, ANestedRoutinesExceptionReachesTheParent) {
    auto parent = [&]() -> Routine {
        try {
            co_await throws_after_a_frame();
        } catch (const std::runtime_error& error) {
            trace.push_back(std::string("caught ") + error.what());
        }
        co_await engine::next_frame();
        trace.push_back("parent ends");
    };
    testing_support::CapturedLog log;
    host.start_routine(parent());
    e.advance_frames(3);
    EXPECT_EQ(trace, (std::vector<std::string>{"caught child broke", "parent ends"}));
    EXPECT_EQ(log.count(engine::LogKind::Exception), 0);
}

TEST_F(Routines, WaitingOnAHandleResumesTheFrameTheOtherEnds) {
    auto target = host.start_routine(child_waits(trace, e, 5));
    std::int64_t resumed = -1;
    auto waiter = [&](engine::RoutineHandle other) -> Routine {
        co_await other;
        resumed = frame();
    };
    host.start_routine(waiter(target));
    e.advance_frames(8);
    EXPECT_EQ(resumed, 5);

    // An ended or empty handle does not hold the waiter at all.
    resumed = -1;
    host.start_routine(waiter(target));
    EXPECT_EQ(resumed, 8);
    resumed = -1;
    host.start_routine(waiter(engine::RoutineHandle{}));
    EXPECT_EQ(resumed, 8);
}

TEST_F(Routines, WaitingOnAStoppedRoutineResumesTheNextFrame) {
    auto target = host.start_routine(child_waits(trace, e, 100));
    std::int64_t resumed = -1;
    auto waiter = [&]() -> Routine {
        co_await target;
        resumed = frame();
    };
    host.start_routine(waiter());
    e.advance_frames(2);
    target.stop();
    e.advance_frames(2);
    EXPECT_EQ(resumed, 3);
}

Routine holds_a_local(int& destroyed, int& resumes) {
    Local local{&destroyed};
    for (;;) {
        co_await engine::next_frame();
        ++resumes;
    }
}

TEST_F(Routines, RoutinesOfAHostThatIsDestroyedOrDeactivatedStopAtOnce) {
    enum class Cut { DestroyHost, DestroyParent, DeactivateHost, DeactivateParent };
    for (Cut cut :
         {Cut::DestroyHost, Cut::DestroyParent, Cut::DeactivateHost, Cut::DeactivateParent}) {
        SCOPED_TRACE(static_cast<int>(cut));
        auto& parent = e.scene().create("parent");
        auto& child = parent.create_child("child");
        destroyed = 0;
        resumes = 0;
        auto handle = child.start_routine(holds_a_local(destroyed, resumes));
        e.advance_frames(2);
        ASSERT_EQ(resumes, 2);
        switch (cut) {
            case Cut::DestroyHost:
                child.destroy();
                break;
            case Cut::DestroyParent:
                parent.destroy();
                break;
            case Cut::DeactivateHost:
                child.set_active(false);
                break;
            case Cut::DeactivateParent:
                parent.set_active(false);
                break;
        }
        EXPECT_EQ(destroyed, 1);
        EXPECT_FALSE(handle.running());
        e.advance_frames(3);
        const bool deactivated = cut == Cut::DeactivateHost || cut == Cut::DeactivateParent;
        if (deactivated) {
            // Coming back does not bring the routine back.
            parent.set_active(true);
            child.set_active(true);
            e.advance_frames(2);
        }
        EXPECT_EQ(resumes, 2);
        EXPECT_EQ(destroyed, 1);
        if (deactivated)
            parent.destroy();
        e.run_frame(1.0 / 60);
    }
}

Routine marks_and_waits(std::shared_ptr<int> ran) {
    *ran = 1;
    co_await engine::next_frame();
}

TEST_F(Routines, StartOnAnInactiveOrDestroyedHostIsRefused) {
    testing_support::CapturedLog log;
    auto& off = e.scene().create("off");
    off.set_active(false);
    auto& gone = e.scene().create("gone");
    gone.destroy();
    for (engine::Object* target : {&off, &gone}) {
        auto ran = std::make_shared<int>(0);
        auto handle = target->start_routine(marks_and_waits(ran));
        EXPECT_FALSE(handle.running());
        EXPECT_EQ(*ran, 0);
        EXPECT_EQ(ran.use_count(), 1);  // its frame is gone
    }
    EXPECT_EQ(e.routines().count(), 0u);
    EXPECT_EQ(log.count(engine::LogKind::Error), 2);
}

TEST_F(Routines, StopThroughHandleOrStopAllDestroysTheFrame) {
    auto first = host.start_routine(holds_a_local(destroyed, resumes));
    auto second = host.start_routine(holds_a_local(destroyed, resumes));
    auto& other = e.scene().create("other");
    auto elsewhere = other.start_routine(holds_a_local(destroyed, resumes));
    e.run_frame(1.0 / 60);
    EXPECT_EQ(resumes, 3);

    host.stop_routine(first);
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(first.running());
    first.stop();  // stopping again does nothing
    EXPECT_EQ(destroyed, 1);

    host.stop_all_routines();
    EXPECT_EQ(destroyed, 2);
    EXPECT_TRUE(elsewhere.running());
    e.run_frame(1.0 / 60);
    EXPECT_EQ(resumes, 4);
}

TEST_F(Routines, AStaleHandleDoesNotStopTheRoutineThatReusedItsSlot) {
    auto old = host.start_routine(holds_a_local(destroyed, resumes));
    old.stop();
    auto fresh = host.start_routine(holds_a_local(destroyed, resumes));
    old.stop();
    EXPECT_TRUE(fresh.running());
    EXPECT_FALSE(old.running());
}

TEST_F(Routines, ARoutineThatStopsItselfRunsOnlyToItsNextSuspension) {
    engine::RoutineHandle self;
    auto body = [&]() -> Routine {
        Local local{&destroyed};
        co_await engine::next_frame();
        self.stop();
        trace.push_back("after stop");
        co_await engine::next_frame();
        trace.push_back("never");
    };
    self = host.start_routine(body());
    e.run_frame(1.0 / 60);
    EXPECT_EQ(trace, (std::vector<std::string>{"after stop"}));
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(self.running());
    e.advance_frames(2);
    EXPECT_EQ(trace, (std::vector<std::string>{"after stop"}));
}

TEST_F(Routines, ARoutineThatDestroysItsHostEndsAtItsNextSuspension) {
    auto body = [&]() -> Routine {
        Local local{&destroyed};
        co_await engine::next_frame();
        host.destroy();
        trace.push_back("host destroyed");
        co_await engine::next_frame();
        trace.push_back("never");
    };
    auto handle = host.start_routine(body());
    e.advance_frames(3);
    EXPECT_EQ(trace, (std::vector<std::string>{"host destroyed"}));
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(handle.running());
}

TEST_F(Routines, AnExceptionIsLoggedAndEndsOnlyThatRoutine) {
    testing_support::CapturedLog log;
    auto thrower = [&]() -> Routine {
        Local local{&destroyed};
        co_await engine::wait_frames(2);
        throw std::runtime_error("bad state");
    };
    auto bad = host.start_routine(thrower());
    auto good = host.start_routine(holds_a_local(destroyed, resumes));
    e.advance_frames(4);
    EXPECT_FALSE(bad.running());
    EXPECT_TRUE(good.running());
    EXPECT_EQ(resumes, 4);
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(log.has(engine::LogKind::Exception, "bad state"));
    EXPECT_TRUE(log.has(engine::LogKind::Exception, "'host'"));
}

TEST_F(Routines, AThrowingConditionIsLoggedAndEndsThatRoutine) {
    testing_support::CapturedLog log;
    auto body = [&]() -> Routine {
        Local local{&destroyed};
        co_await engine::wait_until([&]() -> bool {
            if (frame() == 2)
                throw std::runtime_error("condition broke");
            return false;
        });
        trace.push_back("never");
    };
    auto handle = host.start_routine(body());
    e.advance_frames(3);
    EXPECT_FALSE(handle.running());
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(trace.empty());
    EXPECT_TRUE(log.has(engine::LogKind::Exception, "condition broke"));
}

TEST_F(Routines, ARoutineStartedByARoutineWaitsForTheNextFrame) {
    std::vector<std::int64_t> resumed;
    auto inner = [&]() -> Routine {
        co_await engine::wait_seconds(0);
        resumed.push_back(frame());
    };
    auto outer = [&]() -> Routine {
        co_await engine::next_frame();
        host.start_routine(inner());
    };
    host.start_routine(outer());
    e.advance_frames(3);
    EXPECT_EQ(resumed, (std::vector<std::int64_t>{2}));
}

TEST_F(Routines, ARoutineWaitingForItselfIsNotHeldForever) {
    testing_support::CapturedLog log;
    engine::RoutineHandle self;
    auto body = [&]() -> Routine {
        co_await engine::next_frame();
        co_await self;
        trace.push_back("went on");
    };
    self = host.start_routine(body());
    e.run_frame(1.0 / 60);
    EXPECT_EQ(trace, (std::vector<std::string>{"went on"}));
    EXPECT_EQ(log.count(engine::LogKind::Error), 1);
}

Routine nests_a_local(int& destroyed, int& resumes) {
    Local outer{&destroyed};
    co_await holds_a_local(destroyed, resumes);
}

Routine waits_forever(int& destroyed) {
    Local local{&destroyed};
    co_await engine::wait_until([] { return false; });
}

TEST(RoutineShutdown, EngineShutdownDestroysEverySuspendedRoutine) {
    int destroyed = 0;
    int resumes = 0;
    engine::RoutineHandle handle;
    {
        engine::Engine e;
        auto& host = e.scene().create("host");
        handle = host.start_routine(nests_a_local(destroyed, resumes));
        host.start_routine(waits_forever(destroyed));
        e.advance_frames(2);
        EXPECT_EQ(resumes, 2);
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 3);
    // The handle outlives its engine safely.
    EXPECT_FALSE(handle.running());
    handle.stop();
}

}  // namespace
