#pragma once
// Routines: C++20 coroutines that resume on later frames, started on a host object.
//
//   engine::Routine blink(Lamp& lamp) {
//       for (;;) {
//           lamp.toggle();
//           co_await engine::wait_seconds(0.5);
//       }
//   }
//   object.start_routine(blink(lamp));
//
// Starting runs the routine at once up to its first suspension. Suspended routines
// resume in the "routines and timers" phase, in the order they were started, and never
// in the frame they suspended in. A routine stops (its frame destroyed, locals
// destructed, never resumed again) when it returns, when it is stopped through its
// handle, or when its host is destroyed or becomes inactive in the hierarchy. A routine
// that stops itself or its host runs on to its next suspension and is destroyed there.
// An exception that leaves a routine is logged (Exception) and ends that routine only.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <utility>

namespace engine {

class Object;
class Time;

namespace detail {
class RoutineCore;
struct RoutineState;
struct NestedAwaiter;
}  // namespace detail

// Observes a started routine; empty when the routine was never started.
class RoutineHandle {
public:
    RoutineHandle() = default;
    // True until the routine ends or is stopped.
    bool running() const;
    // Stops the routine; does nothing once it has ended.
    void stop() const;

private:
    friend class detail::RoutineCore;
    std::weak_ptr<detail::RoutineCore> core_;
    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;
};

// The return type of a routine. It owns its coroutine until started (or awaited).
class [[nodiscard]] Routine {
public:
    struct promise_type {
        // The slot of the started routine; shared by every routine nested in it.
        detail::RoutineState* state = nullptr;
        // The routine that awaits this one, when nested.
        std::coroutine_handle<> continuation;
        std::exception_ptr error;

        Routine get_return_object() noexcept {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto next = h.promise().continuation;
                return next ? next : std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using CoroutineHandle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle_)
                handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Routine() {
        if (handle_)
            handle_.destroy();
    }

    explicit operator bool() const { return static_cast<bool>(handle_); }

    // Awaiting a routine runs it inside the awaiting one; the awaiter continues the
    // moment it ends and sees its exception, if any.
    detail::NestedAwaiter operator co_await() && noexcept;

    // Hands the coroutine to the scheduler.
    CoroutineHandle release() noexcept { return std::exchange(handle_, {}); }

private:
    friend struct detail::NestedAwaiter;
    explicit Routine(CoroutineHandle handle) : handle_(handle) {}
    CoroutineHandle handle_;
};

namespace detail {

struct NestedAwaiter {
    Routine child;
    bool await_ready() const noexcept { return !child.handle_; }
    std::coroutine_handle<> await_suspend(Routine::CoroutineHandle parent) noexcept {
        auto& promise = child.handle_.promise();
        promise.state = parent.promise().state;
        promise.continuation = parent;
        return child.handle_;
    }
    void await_resume() const {
        if (child.handle_ && child.handle_.promise().error) {
            std::rethrow_exception(child.handle_.promise().error);
        }
    }
};

}  // namespace detail

inline detail::NestedAwaiter Routine::operator co_await() && noexcept {
    return detail::NestedAwaiter{std::move(*this)};
}

namespace detail {

enum class Clock : std::uint8_t { Frames, Game, Real };

// Record the wait of the routine suspended at `leaf`; called by the awaiters.
// `amount` is frames or seconds.
void wait_on_clock(std::coroutine_handle<Routine::promise_type> leaf, Clock clock, double amount);
void wait_on_check(std::coroutine_handle<Routine::promise_type> leaf, bool (*check)(void*),
                   void* context);
// False when it must not suspend: a routine waiting for itself.
bool wait_on_routine(std::coroutine_handle<Routine::promise_type> leaf, const RoutineHandle& other);

struct ClockAwaiter {
    Clock clock;
    double amount;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> leaf) const {
        wait_on_clock(leaf, clock, amount);
    }
    void await_resume() const noexcept {}
};

template <typename Predicate>
struct UntilAwaiter {
    Predicate predicate;
    bool await_ready() { return static_cast<bool>(predicate()); }
    void await_suspend(std::coroutine_handle<Routine::promise_type> leaf) {
        wait_on_check(
            leaf,
            [](void* self) {
                return static_cast<bool>(static_cast<UntilAwaiter*>(self)->predicate());
            },
            this);
    }
    void await_resume() const noexcept {}
};

struct HandleAwaiter {
    RoutineHandle other;
    bool await_ready() const { return !other.running(); }
    bool await_suspend(std::coroutine_handle<Routine::promise_type> leaf) const {
        return wait_on_routine(leaf, other);
    }
    void await_resume() const noexcept {}
};

}  // namespace detail

// Resumes in the next frame.
inline detail::ClockAwaiter next_frame() {
    return {detail::Clock::Frames, 1};
}
// Resumes `frames` frames later (at least one).
inline detail::ClockAwaiter wait_frames(int frames) {
    return {detail::Clock::Frames, static_cast<double>(frames)};
}
// Resumes in the first frame whose game time is `seconds` past the suspension (scaled
// time: never while the time scale is 0). At least one frame later.
inline detail::ClockAwaiter wait_seconds(double seconds) {
    return {detail::Clock::Game, seconds};
}
// As wait_seconds, on unscaled real time.
inline detail::ClockAwaiter wait_real_seconds(double seconds) {
    return {detail::Clock::Real, seconds};
}
// Goes on at once when `predicate()` is already true, otherwise checks it once a frame.
template <typename Predicate>
detail::UntilAwaiter<Predicate> wait_until(Predicate predicate) {
    return {std::move(predicate)};
}
// Waits until a routine started elsewhere ends (at once when it has ended). Checked once a
// frame in start order, so a waiter started after `other` resumes in the frame it ends.
inline detail::HandleAwaiter operator co_await(const RoutineHandle& other) {
    return {other};
}

// The scheduler: owns every started routine and resumes them.
class Routines {
public:
    explicit Routines(const Time& time);
    ~Routines();
    Routines(const Routines&) = delete;
    Routines& operator=(const Routines&) = delete;

    // Runs `routine` up to its first suspension. On an inactive or destroyed host it
    // starts nothing (logged as an error); an empty routine neither. Either way the
    // handle is empty.
    RoutineHandle start(Object& host, Routine routine);
    void stop(const RoutineHandle& handle);
    void stop_all(Object& host);
    // Stops every routine; with `refuse_new`, every later start is refused (shutdown).
    void stop_everything(bool refuse_new = false);

    // Live routines.
    std::size_t count() const;

    // Resumes the routines whose waits are over; the engine calls it once per frame.
    void tick();

private:
    std::shared_ptr<detail::RoutineCore> core_;
};

}  // namespace engine
