#pragma once
// The engine: owns the clocks, the scene, the routine scheduler and the timers, and runs
// frames. One frame runs these phases in order:
//   BeginFrame  the main-thread queue drains and web requests move on, then hooks
//   Input       hooks only
//   Update      component start and update, then hooks
//   Routines    routines, then timers, then hooks
//   LateUpdate  component late_update, then hooks
//   Tweens      hooks, then the end-of-frame destruction of what was destroyed so far
//   Render      hooks, then the destruction of what was destroyed while rendering
// Hooks of a phase run in the order they were added; one added while its own phase runs
// first runs in the next frame. A throwing hook is logged (Exception) and the frame goes
// on. All of it is main-thread only.

#include "engine/main_queue.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/timers.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

namespace engine {

class ThreadPool;
class WebClient;

enum class Phase { BeginFrame, Input, Update, Routines, LateUpdate, Tweens, Render };
inline constexpr int kPhaseCount = 7;

using HookId = std::uint64_t;

// The step of the fixed-step driver unless a test gives another.
inline constexpr double kDefaultStep = 1.0 / 60.0;
// The real-clock loop never feeds game time more than this in one frame, so a
// stall (a debugger, a slow disk) does not leap every timer and tween forward.
inline constexpr double kMaxRealFrameStep = 1.0 / 3.0;

class Engine : private HostObserver {
public:
    // Becomes the current engine; there may be only one at a time (throws otherwise).
    Engine();
    // Stops every routine and timer, destroys every object (hooks run), then clears
    // the current engine.
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The live engine; throws std::logic_error when there is none.
    static Engine& current();
    static bool has_current();

    Time& time() { return time_; }
    Scene& scene() { return scene_; }
    Routines& routines() { return routines_; }
    Timers& timers() { return timers_; }
    // Work done on other threads reports back here; drained at the start of each frame.
    MainThreadQueue& main_queue() { return main_queue_; }
    // Made on first use, so logic tests start no threads and no transfer machinery.
    ThreadPool& thread_pool();
    WebClient& web();

    HookId add_phase_hook(Phase phase, std::function<void()> hook);
    // False when no such hook exists. A hook may remove itself while running.
    bool remove_phase_hook(HookId id);

    // Runs one frame in which `real_dt` real seconds passed.
    void run_frame(double real_dt);
    // Runs one frame timed by the steady clock (the game's loop). With a target frame
    // rate it first sleeps until the frame's deadline.
    void run_frame();

    // Frames per second the real-clock loop keeps to; 0 (the default) runs unpaced, so
    // offscreen runs and tests go as fast as they can. Negative counts as 0.
    void set_target_frame_rate(int fps);
    int target_frame_rate() const { return target_frame_rate_; }

    // Fixed-step driver: exactly `frames` frames of `dt` seconds each.
    void advance_frames(int frames, double dt = kDefaultStep);
    // Frames of `dt` until `seconds` of real time have passed (rounded up to whole frames).
    void advance_seconds(double seconds, double dt = kDefaultStep);

private:
    struct Hook {
        HookId id;
        std::function<void()> run;
        bool removed = false;
    };

    void host_deactivated(Object& host) override;
    void host_destroyed(Object& host) override;
    void run_hooks(Phase phase);
    void drop_removed_hooks();
    void wait_for_frame_deadline();

    MainThreadQueue main_queue_;
    // Declared after the queue: the pool posts completions to it while shutting down.
    std::unique_ptr<ThreadPool> thread_pool_;
    std::unique_ptr<WebClient> web_;
    Time time_;
    Routines routines_{time_};
    Timers timers_{time_};
    Scene scene_{&routines_};
    // Deques: a hook may add hooks while it runs without moving the running one.
    std::array<std::deque<Hook>, kPhaseCount> hooks_;
    HookId next_hook_ = 1;
    bool hooks_removed_ = false;
    bool in_frame_ = false;
    std::chrono::steady_clock::time_point last_clock_ = std::chrono::steady_clock::now();
    int target_frame_rate_ = 0;
    // When the next paced frame may start; the epoch until the first paced frame.
    std::chrono::steady_clock::time_point next_deadline_{};
};

}  // namespace engine
