#pragma once
// One-shot delayed callbacks for all game code: after game seconds (the scaled
// clock, which stops while the time scale is 0), after real seconds, after a
// number of frames, or once a condition holds; and routines for code that has no
// scene object of its own. There is no cancel: a callback that may no longer be
// wanted checks its own state when it runs.

#include <functional>
#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/routine.h"

namespace game {

// Pooled records; an idle record holds no callback.
struct FrameTimer {
    int Elapsed = 0;
    int Target = 0;
    std::function<void()> Callback;
};

struct SecondTimer {
    float Elapsed = 0;
    float Duration = 0;
    std::function<void()> Callback;
};

// Lives on the scene object "TimeManager", made on first use in the current
// engine; that object is not kept across scene loads, and the next use after it
// is gone makes a new manager (the old one's timers are gone with it).
class TimeManager : public engine::Component {
public:
    static constexpr const char* kObjectName = "TimeManager";

    static TimeManager& GetInstance();

    // Frame counts below 1 count as 1. Timers asked for during a tick start
    // counting at the next tick. A callback that throws is logged; the other
    // timers due in that tick still run.
    static void DelaySeconds(float seconds, std::function<void()> callback);
    static void DelayFrames(int frames, std::function<void()> callback);
    static void DelayRealSeconds(float seconds, std::function<void()> callback);
    // Runs the callback once the check holds or `maxSeconds` of game time have
    // passed. A check already true runs the callback before this returns.
    static void WaitUntil(float maxSeconds, std::function<bool()> check,
                          std::function<void()> callback);

    static engine::RoutineHandle StartRoutine(engine::Routine routine);
    static void StopRoutine(const engine::RoutineHandle& handle);

    // Idle records of each kind (shared by every manager of the run).
    static int FreeSecondTimerCount();
    static int FreeFrameTimerCount();
    // Timers waiting or counting on this manager.
    int ScheduledCount() const;

    std::unique_ptr<engine::Component> clone() const override { return nullptr; }

protected:
    void update() override;

private:
    void Tick();
    void TickFrames();
    void TickSeconds();

    std::vector<std::unique_ptr<SecondTimer>> PendingSeconds;
    std::vector<std::unique_ptr<SecondTimer>> ActiveSeconds;
    std::vector<size_t> DoneSeconds;  // indices into ActiveSeconds fired in this tick
    std::vector<std::unique_ptr<FrameTimer>> PendingFrames;
    std::vector<std::unique_ptr<FrameTimer>> ActiveFrames;
    std::vector<size_t> DoneFrames;
};

// Ticks the action queues once per frame, after every ordinary per-frame callback.
// Lives on the scene object "LateUpdateDriver", kept across scene loads.
class LateUpdateDriver : public engine::Component {
public:
    static constexpr const char* kObjectName = "LateUpdateDriver";

    static LateUpdateDriver& Instance();
    // Makes sure the driver exists (start-up calls it once).
    void Init() {}

    std::unique_ptr<engine::Component> clone() const override { return nullptr; }

protected:
    void late_update() override;
};

}  // namespace game
