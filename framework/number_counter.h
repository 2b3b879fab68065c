#pragma once
// Rolls a shown number from one value to another over a time, one value a frame, on a
// routine of a host component (the flying coins' counter, for one). A new count replaces
// the running one.

#include <functional>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/routine.h"

namespace game {

class NumberCounter {
public:
    explicit NumberCounter(engine::Component& host) : host(host) {}

    // Each frame until `duration` seconds (game time) have passed, `setter` gets
    // start + (end - start) x the share of the time gone, ending on `end` exactly; then
    // `onEnd` runs. A duration of 0 or less runs `onEnd` at once without showing a value.
    // Without a setter only `onEnd` runs. With the host gone or inactive the end value is
    // shown at once, then `onEnd` runs.
    void Run(std::function<void(int)> setter, int start, int end, float duration,
             std::function<void()> onEnd);
    void Stop();
    bool IsRunning() const { return routine.running(); }

private:
    engine::Handle<engine::Component> host;
    engine::RoutineHandle routine;
};

}  // namespace game
