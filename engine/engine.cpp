/*
 * Keeps at most one engine live and drives its scene, routines, timers and phase hooks through a
 * fixed frame order. The stepping calls all end in run_frame(double); only the overload without
 * arguments reads the clock and paces itself. As the scene's host observer, the engine also ends
 * the routines and timers tied to a host. The thread pool and web client are made on first use.
 */
#include "engine/engine.h"

#include "engine/log.h"
#include "engine/thread_pool.h"
#include "engine/web.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>
#include <thread>

namespace engine {
namespace {

Engine* g_current = nullptr;

}  // namespace

Engine::Engine() {
    // Throwing before g_current is assigned leaves the live engine registered, since a failed
    // constructor runs no destructor.
    if (g_current)
        throw std::logic_error("Another engine is live; destroy it first");
    g_current = this;
    scene_.add_host_observer(this);
}

Engine::~Engine() {
    // Routines and timers first: their locals and captures may still use objects.
    routines_.stop_everything(true);
    timers_.cancel_everything(true);
    scene_.destroy_everything();
    // Stopped a second time to catch whatever was started while the scene was being destroyed.
    routines_.stop_everything(true);
    timers_.cancel_everything(true);
    scene_.remove_host_observer(this);
    for (auto& list : hooks_)
        list.clear();
    // Transfers end without callbacks; queued jobs finish, their completions are dropped.
    web_.reset();
    thread_pool_.reset();
    // Cleared last, so current() still answers during the teardown above.
    g_current = nullptr;
}

Engine& Engine::current() {
    if (!g_current)
        throw std::logic_error("No engine is live");
    return *g_current;
}

bool Engine::has_current() {
    return g_current != nullptr;
}

ThreadPool& Engine::thread_pool() {
    // The pool is handed main_queue_, which run_frame drains near the start of each frame.
    if (!thread_pool_)
        thread_pool_ = std::make_unique<ThreadPool>(main_queue_);
    return *thread_pool_;
}

WebClient& Engine::web() {
    if (!web_)
        web_ = std::make_unique<WebClient>();
    return *web_;
}

// Deactivation ends the host's routines but leaves its timers alone; only destruction cancels
// both.
void Engine::host_deactivated(Object& host) {
    routines_.stop_all(host);
}

void Engine::host_destroyed(Object& host) {
    routines_.stop_all(host);
    timers_.cancel_all(host);
}

HookId Engine::add_phase_hook(Phase phase, std::function<void()> hook) {
    const HookId id = next_hook_++;
    hooks_[static_cast<int>(phase)].push_back({id, std::move(hook)});
    return id;
}

// Returns false for an unknown id and for a second removal of the same hook.
bool Engine::remove_phase_hook(HookId id) {
    for (auto& list : hooks_) {
        for (auto& hook : list) {
            if (hook.id == id && !hook.removed) {
                // Kept until no hook runs: it may be the one running now.
                hook.removed = true;
                hooks_removed_ = true;
                return true;
            }
        }
    }
    return false;
}

void Engine::run_hooks(Phase phase) {
    auto& list = hooks_[static_cast<int>(phase)];
    // Counted before the loop, so a hook added to this phase while it runs first runs in the next
    // frame.
    const std::size_t count = list.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (list[i].removed)
            continue;
        // Catching per hook lets the later hooks and the rest of the frame go on.
        try {
            list[i].run();
        } catch (const std::exception& e) {
            log(LogKind::Exception, std::string("Frame hook threw: ") + e.what());
        } catch (...) {
            log(LogKind::Exception, "Frame hook threw");
        }
    }
}

void Engine::drop_removed_hooks() {
    if (!hooks_removed_)
        return;
    for (auto& list : hooks_)
        std::erase_if(list, [](const Hook& h) { return h.removed; });
    hooks_removed_ = false;
}

void Engine::run_frame(double real_dt) {
    // A nested call returns before time advances, so no step is counted twice.
    if (in_frame_) {
        log_error("run_frame called from inside a frame; ignored");
        return;
    }
    in_frame_ = true;
    time_.advance(real_dt);
    main_queue_.drain();
    if (web_)
        web_->poll();
    run_hooks(Phase::BeginFrame);
    run_hooks(Phase::Input);
    scene_.run_update();
    run_hooks(Phase::Update);
    routines_.tick();
    timers_.tick();
    run_hooks(Phase::Routines);
    scene_.run_late_update();
    run_hooks(Phase::LateUpdate);
    run_hooks(Phase::Tweens);
    // Flushed before the Render hooks so they don't meet objects already destroyed this frame, and
    // again afterwards for those destroyed by the hooks themselves.
    scene_.flush_destroyed();
    run_hooks(Phase::Render);
    scene_.flush_destroyed();
    in_frame_ = false;
    drop_removed_hooks();
}

void Engine::set_target_frame_rate(int fps) {
    // Zero or less means no waiting. Resetting the deadline makes the next wait start afresh at
    // the new rate.
    target_frame_rate_ = std::max(0, fps);
    next_deadline_ = {};
}

void Engine::wait_for_frame_deadline() {
    if (target_frame_rate_ <= 0)
        return;
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(1.0 / target_frame_rate_));
    const auto now = Clock::now();
    // Deadlines follow each other by whole periods, so sleeping late now and then does not
    // lower the rate; a loop more than a frame behind starts afresh instead of racing.
    if (next_deadline_ + period < now) {
        next_deadline_ = now;
    } else if (now < next_deadline_) {
        std::this_thread::sleep_until(next_deadline_);
    }
    next_deadline_ += period;
}

void Engine::run_frame() {
    // A nested call is going to be refused, so it must not sleep first.
    if (!in_frame_)
        wait_for_frame_deadline();
    const auto now = std::chrono::steady_clock::now();
    const double dt = std::chrono::duration<double>(now - last_clock_).count();
    last_clock_ = now;
    // Measured after the wait, so dt includes the sleep. Time beyond the cap is dropped, not
    // carried over to later frames.
    run_frame(std::min(dt, kMaxRealFrameStep));
}

void Engine::advance_frames(int frames, double dt) {
    for (int i = 0; i < frames; ++i)
        run_frame(dt);
}

void Engine::advance_seconds(double seconds, double dt) {
    if (!(dt > 0) || !std::isfinite(seconds) || seconds <= 0)
        return;
    // Part frames round up: 1.05 seconds at dt 0.5 runs 3 frames. The epsilon stops a quotient
    // that rounding left a hair above a whole number from adding a frame.
    const auto frames = static_cast<long long>(std::ceil(seconds / dt - kTimeEpsilon));
    for (long long i = 0; i < frames; ++i)
        run_frame(dt);
}

}  // namespace engine
