#pragma once
// Runs a routine to its end in one call: started on the modules' host, then one fixed
// step a frame.

#include "engine/engine.h"
#include "engine/routine.h"
#include "framework/base_module.h"

namespace testing_support {

// False when the routine has not ended within `maxFrames`.
inline bool RunToEnd(engine::Engine& engine, engine::Routine routine, int maxFrames = 600) {
    const engine::RoutineHandle handle = game::BaseModule::StartRoutine(std::move(routine));
    for (int i = 0; i < maxFrames && handle.running(); ++i)
        engine.advance_frames(1);
    return !handle.running();
}

}  // namespace testing_support
