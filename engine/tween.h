#pragma once
// Tweens: a value driven from a start to an end over a duration, handed each frame to a
// setter. Eased, delayed, looped, grouped into sequences, killed with or without
// completion, linked to an object (or component) so that they die with it, on game time or
// unscaled time. Driven in the engine's Tweens phase.
//
//   auto& tweens = engine::Tweens::current();
//   tweens.to<float>([&] { return alpha; }, [&](float a) { alpha = a; }, 1.0f, 0.3)
//       .set_ease(engine::Ease::InQuad)
//       .set_link(object)
//       .on_complete([] { ... });
//
// Timing follows the clocks, as timers do: a tween made at game time T shows the value for
// (now - T) in every Tweens phase from then on, so one made between frames has moved one
// step by the next frame, and one made during a frame starts at its start value in that
// frame. The setter runs in every Tweens phase while the tween plays (also during a
// frame where the time scale is 0, with an unchanged value). A tween whose link is gone
// is dropped before it runs again; its setter and callbacks never run afterwards.
//
// A callback or setter that throws is logged (Exception) and kills that tween only.
// Main thread only.

#include "engine/ease.h"
#include "engine/math2d.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class Component;
class Engine;
class Object;
class Tweens;

enum class TweenClock { Game, Unscaled };
enum class LoopType {
    // Every play runs from the start to the end.
    Restart,
    // Every other play runs from the end back to the start.
    Yoyo
};

namespace detail {

struct Life;

template <typename T>
T tween_lerp(const T& a, const T& b, float t) {
    return a + (b - a) * t;
}
template <>
inline int tween_lerp(const int& a, const int& b, float t) {
    return static_cast<int>(std::lround(a + (b - a) * static_cast<double>(t)));
}
template <>
inline Vec3 tween_lerp(const Vec3& a, const Vec3& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}
template <>
inline Color tween_lerp(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

// One tween or sequence. Owned by the tween system (top level) or by its sequence.
struct TweenState {
    virtual ~TweenState() = default;

    // Captures start values when it first starts.
    virtual void on_start() {}
    // Shows the tween `local` seconds into one play (0..duration).
    virtual void render(double local) = 0;
    // A restarting loop begins again (sequences rewind their steps).
    virtual void on_restart() {}

    // Moves to `position` seconds of play over all loops; true once at or past the end.
    bool seek(double position);
    double total_duration() const;
    float eased(double local) const;
    TweenState& root();
    // Dead: killed, completed, or its link is gone.
    bool stopped() const;

    Tweens* owner = nullptr;
    TweenState* parent = nullptr;
    double duration = 0;
    double delay_left = 0;
    double position = 0;
    double last_clock = 0;
    int loops = 1;
    int current_loop = 0;
    LoopType loop_type = LoopType::Restart;
    TweenClock clock = TweenClock::Game;
    Ease ease = kDefaultEase;
    std::shared_ptr<const Curve> curve;
    std::shared_ptr<const Life> link;
    const void* target = nullptr;
    std::function<void()> complete_callback;
    bool started = false;
    bool finished = false;
    bool completed = false;
    // kill(true) is moving it to its end.
    bool completing = false;
    // Inside a sequence: its completion callback has run in this play of the sequence.
    bool completed_in_parent = false;
};

template <typename T>
struct ValueTween final : TweenState {
    void on_start() override {
        if (getter)
            from = getter();
    }
    void render(double local) override {
        if (setter)
            setter(tween_lerp(from, to, eased(local)));
    }

    std::function<T()> getter;
    std::function<void(T)> setter;
    T from{};
    T to{};
};

}  // namespace detail

// Observes a tween; every copy refers to the same tween. Empty once the tween has ended and
// been dropped, or when none was made. Settings apply until the tween has started; set
// them right after making it.
class Tween {
public:
    Tween() = default;

    // Made and not yet completed or killed.
    bool active() const;
    // Reached its end, by playing or by kill(true).
    bool is_complete() const;
    // Stops it for good. With `complete` it first jumps to its end (the setter gets the end
    // value, a sequence passes its remaining steps) and its completion callback runs; a
    // tween that already ended is left alone, so the callback runs at most once. A tween
    // placed in a sequence is the sequence's to drive: killing it alone is refused (logged).
    void kill(bool complete = false) const;

    Tween& set_ease(Ease ease);
    // A custom curve from progress (0..1) to the share of the way; null restores the default.
    Tween& set_ease(std::shared_ptr<const Curve> curve);
    // Seconds before it starts (start values are read when it starts).
    Tween& set_delay(double seconds);
    // Plays `count` times in all (-1: forever); with Yoyo every other play runs backwards.
    Tween& set_loops(int count, LoopType type = LoopType::Restart);
    Tween& set_clock(TweenClock clock);
    // Dies with the object (or component) when it is destroyed.
    Tween& set_link(const Object& object);
    Tween& set_link(const Component& component);
    // An identity for Tweens::kill(target); the convenience tweens use their component.
    Tween& set_target(const void* target);
    // Runs once when it reaches its end (after the end value is set), or on kill(true).
    Tween& on_complete(std::function<void()> callback);

    // Replaces the setter of a running value tween of T (null: a setter that does nothing);
    // false when this is no value tween of T.
    template <typename T>
    bool set_setter(std::function<void(T)> setter) const {
        auto* value = dynamic_cast<detail::ValueTween<T>*>(state_.lock().get());
        if (!value)
            return false;
        value->setter = std::move(setter);
        return true;
    }

    // Seconds of one play, without delay or loops.
    double duration() const;
    // Seconds played since it started, over all loops (not counting the delay).
    double elapsed() const;
    const void* target() const;

    explicit operator bool() const { return !state_.expired(); }

protected:
    friend class Tweens;
    friend class Sequence;
    explicit Tween(std::weak_ptr<detail::TweenState> state) : state_(std::move(state)) {}
    // Null for an empty handle, or a tween that has started (settings are then refused).
    detail::TweenState* settable() const;

    std::weak_ptr<detail::TweenState> state_;
};

// Tweens and callbacks placed on one timeline. A tween placed in a sequence stops running
// on its own; its delay shifts its place, its loops repeat inside its place, and its clock
// and link-free settings come from the sequence. Steps run in time order; steps at the same
// time in the order they were placed. Steps are placed before the sequence starts.
class Sequence : public Tween {
public:
    Sequence() = default;

    // After everything placed so far.
    Sequence& append(const Tween& tween);
    // At the start of the step placed last by append or join (time 0 when none).
    Sequence& join(const Tween& tween);
    Sequence& insert(double at, const Tween& tween);
    Sequence& append_callback(std::function<void()> callback);
    Sequence& insert_callback(double at, std::function<void()> callback);
    // Empty time after everything placed so far.
    Sequence& append_interval(double seconds);

private:
    friend class Tweens;
    explicit Sequence(std::weak_ptr<detail::TweenState> state) : Tween(std::move(state)) {}
};

// The tween system of an engine: owns every tween and advances them in its Tweens phase.
class Tweens {
public:
    // Becomes the current tween system; one at a time (throws otherwise). The engine must
    // outlive it.
    explicit Tweens(Engine& engine);
    ~Tweens();
    Tweens(const Tweens&) = delete;
    Tweens& operator=(const Tweens&) = delete;

    // Throws std::logic_error when there is none.
    static Tweens& current();
    static bool has_current();

    // From the getter's value when it starts, to `end`.
    template <typename T>
    Tween to(std::function<T()> getter, std::function<void(T)> setter, T end, double duration) {
        auto state = std::make_shared<detail::ValueTween<T>>();
        state->getter = std::move(getter);
        state->setter = std::move(setter);
        state->to = end;
        return add(std::move(state), duration);
    }
    // From `from` to `end`.
    template <typename T>
    Tween from_to(T from, T end, double duration, std::function<void(T)> setter) {
        auto state = std::make_shared<detail::ValueTween<T>>();
        state->setter = std::move(setter);
        state->from = from;
        state->to = end;
        return add(std::move(state), duration);
    }
    // An empty sequence; its default ease is linear.
    Sequence sequence();

    // Kills the running tweens and sequences with this target (see Tween::kill); returns
    // how many. Tweens inside sequences are not searched.
    int kill(const void* target, bool complete = false);
    int kill_all(bool complete = false);
    bool is_tweening(const void* target) const;
    // Tweens and sequences running on their own.
    int count() const;

    // Multiplies every tween's time step (negative or non-finite counts as 0).
    double time_scale() const { return time_scale_; }
    void set_time_scale(double scale);

    // Advances every tween; the engine's Tweens phase calls it.
    void update();

    // Current value of a clock.
    double clock_now(TweenClock clock) const;

private:
    Tween add(std::shared_ptr<detail::TweenState> state, double duration);
    void step(detail::TweenState& state);

    Engine& engine_;
    std::uint64_t hook_ = 0;
    std::vector<std::shared_ptr<detail::TweenState>> live_;
    double time_scale_ = 1;
};

}  // namespace engine
