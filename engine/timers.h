#pragma once
// Delayed callbacks on the engine's clocks, each tied to a host object: a timer of a
// destroyed host never fires. Timers keep running while their host is inactive.
// Due timers fire in the "routines and timers" phase (after the routines), in the order
// they were made, never in the frame they were made in and at most once per frame.
// A callback that throws is logged (Exception); other timers go on, and a repeating
// timer keeps repeating.

#include <cstdint>
#include <functional>
#include <memory>

namespace engine {

class Object;
class Time;

namespace detail {
class TimerCore;
}  // namespace detail

enum class TimerMode { Once, Repeat };

// Observes a timer; empty when none was made.
class TimerHandle {
public:
    TimerHandle() = default;
    // True until the timer has fired its last time or was cancelled.
    bool pending() const;
    void cancel() const;

private:
    friend class detail::TimerCore;
    std::weak_ptr<detail::TimerCore> core_;
    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;
};

class Timers {
public:
    explicit Timers(const Time& time);
    ~Timers();
    Timers(const Timers&) = delete;
    Timers& operator=(const Timers&) = delete;

    // Fires `frames` frames from now (at least 1); a repeating timer then every `frames`.
    TimerHandle after_frames(Object& host, int frames, std::function<void()> callback,
                             TimerMode mode = TimerMode::Once);
    // Fires in the first frame whose game time is `seconds` later (scaled time: not while
    // the time scale is 0); a repeating timer then every `seconds` without drift.
    TimerHandle after_seconds(Object& host, double seconds, std::function<void()> callback,
                              TimerMode mode = TimerMode::Once);
    // As after_seconds, on unscaled real time.
    TimerHandle after_real_seconds(Object& host, double seconds, std::function<void()> callback,
                                   TimerMode mode = TimerMode::Once);

    void cancel(const TimerHandle& handle) { handle.cancel(); }
    void cancel_all(Object& host);
    // Cancels every timer; with `refuse_new`, every later timer is refused (shutdown).
    void cancel_everything(bool refuse_new = false);

    // Pending timers.
    std::size_t count() const;

    // Fires the due timers; the engine calls it once per frame.
    void tick();

private:
    std::shared_ptr<detail::TimerCore> core_;
};

}  // namespace engine
