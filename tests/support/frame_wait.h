#pragma once
// Runs engine frames while a loopback server answers on its own threads.

#include <chrono>
#include <functional>
#include <thread>

#include "engine/engine.h"
#include "engine/web.h"

namespace testing_support {

// Frames until `done` holds; false when `limit` of real time passes first.
inline bool RunFramesUntil(engine::Engine& engine, const std::function<bool()>& done,
                           std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        engine.advance_frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Frames until no transfer is in flight. A check that nothing was requested holds only
// after this: a request still on its way would reach the server after the check.
inline bool RunFramesUntilWebIdle(engine::Engine& engine,
                                  std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    return RunFramesUntil(
        engine, [&engine] { return engine.web().active_count() == 0; }, limit);
}

}  // namespace testing_support
