/*
 * Moves values, callbacks and nested timelines along game or unscaled time. update passes the
 * running top-level tweens to step, which turns clock change into play time and calls seek; seek
 * finds the loop that time falls in and calls render, and a sequence's render drives its steps
 * through their own seek. Handles hold weak references, while live_ or a sequence owns the state.
 * Ending a tween only sets a flag, and update removes it after its pass, so setters and callbacks
 * may kill or add tweens while the list is being walked.
 */
#include "engine/tween.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/time.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

namespace engine {
namespace {

Tweens* g_current = nullptr;

// A frame that jumps over many plays of a short looping tween shows only the last ones.
constexpr int kMaxLoopsPerSeek = 64;

// NaN, infinity and negative input become 0, which keeps them from spreading into the timeline
// sums.
double finite_non_negative(double value) {
    return std::isfinite(value) && value > 0 ? value : 0.0;
}

// Marks a tween completed and runs its completion callback, once.
void finish_completed(detail::TweenState& state) {
    // Set before the callback runs, so a kill from inside it finds the tween ended and does
    // nothing.
    state.finished = true;
    state.completed = true;
    if (!state.complete_callback)
        return;
    // The null below is needed because a moved-from std::function holds an unspecified value.
    auto callback = std::move(state.complete_callback);
    state.complete_callback = nullptr;
    try {
        callback();
    } catch (const std::exception& e) {
        log(LogKind::Exception, std::string("Tweens: a completion callback failed: ") + e.what());
    }
}

}  // namespace

namespace detail {

struct SequenceState final : TweenState {
    struct Step {
        double at = 0;
        // A tween step, or a callback step when null.
        std::shared_ptr<TweenState> tween;
        std::function<void()> callback;
    };

    void render(double local) override;
    void on_restart() override;
    void place(double at, std::shared_ptr<TweenState> tween, std::function<void()> callback);
    void drive(Step& step, double from, double to);

    std::vector<Step> steps;
    // Start of the step placed last by append or join.
    double last_start = 0;
    // End of everything placed so far.
    double end = 0;
    // Local time last shown; below 0 before the first.
    double shown = -1;
};

// Infinity keeps an endless tween from passing the end test in seek; 3 loops of 2 seconds give 6.
double TweenState::total_duration() const {
    if (loops < 0)
        return std::numeric_limits<double>::infinity();
    return duration * loops;
}

float TweenState::eased(double local) const {
    // A zero-length tween counts as fully played, which avoids a division by zero.
    const float t = duration > 0 ? static_cast<float>(local / duration) : 1.0f;
    if (curve)
        return curve->evaluate(std::clamp(t, 0.0f, 1.0f));
    return evaluate_ease(ease, t);
}

// Tween::kill refuses a placed tween, so code deep inside a sequence asks the outermost one
// whether to go on.
TweenState& TweenState::root() {
    TweenState* state = this;
    while (state->parent)
        state = state->parent;
    return *state;
}

bool TweenState::stopped() const {
    // link is shared, so its flag can still be read after the linked object is gone.
    return finished || (link && !link->alive);
}

bool TweenState::seek(double to) {
    if (!started) {
        started = true;
        on_start();
    }
    TweenState& top = root();
    const double total = total_duration();
    // A zero-length tween that loops forever would never end; it plays once.
    const bool done = to >= total - kTimeEpsilon || duration <= 0;
    int loop = 0;
    double local = duration;
    if (done) {
        // At the end the last play is shown at full length: 3 loops of 2 seconds give loop 2 and
        // local 2, not the start of a fourth play.
        loop = loops < 0 ? std::max(current_loop, 0) : std::max(loops - 1, 0);
    } else {
        // With duration 2, seeking from 0 to 5 gives loop 2 and local 1: plays 0 and 1 are first
        // shown at their ends, then play 2 at 1.
        loop = static_cast<int>(std::floor(to / duration));
        local = to - loop * duration;
    }
    // Going from play 0 to play 100 skips to 36, so 64 play ends are shown.
    if (loop > current_loop + kMaxLoopsPerSeek)
        current_loop = loop - kMaxLoopsPerSeek;
    while (current_loop < loop) {
        const bool backwards = loop_type == LoopType::Yoyo && current_loop % 2 == 1;
        // Finishes the play being left, so its last value is shown and a sequence passes its
        // remaining steps. An odd Yoyo play ends at 0.
        render(backwards ? 0 : duration);
        ++current_loop;
        if (loop_type == LoopType::Restart)
            on_restart();
        // A setter or callback may have killed the whole tween; returning false keeps the caller
        // from completing it too.
        if (top.stopped())
            return false;
    }
    // Seeking back, as when an enclosing sequence runs in reverse, jumps to the earlier play
    // without showing those between.
    if (loop < current_loop)
        current_loop = loop;
    // A Yoyo tween of duration 2 at 2.5 is in loop 1 with local 0.5, and renders 1.5.
    const bool backwards = loop_type == LoopType::Yoyo && loop % 2 == 1;
    render(backwards ? duration - local : local);
    return done;
}

void SequenceState::place(double at, std::shared_ptr<TweenState> tween,
                          std::function<void()> callback) {
    Step step{at, std::move(tween), std::move(callback)};
    // An endless step gets one play as its place, and ends it on its end value.
    if (step.tween && step.tween->loops < 0)
        step.tween->loops = 1;
    // Loops count towards the space taken: half a second played twice from 1 ends at 2.
    double span = 0;
    if (step.tween)
        span = step.tween->total_duration();
    end = std::max(end, at + span);
    // seek works from duration, so it has to follow end.
    duration = end;
    // Stable by time: after every step at the same time or earlier.
    auto it = std::upper_bound(steps.begin(), steps.end(), at,
                               [](double t, const Step& s) { return t < s.at; });
    steps.insert(it, std::move(step));
}

void SequenceState::render(double local) {
    // Easing bends the whole timeline. Where a curve dips, mapped falls and the steps play
    // backwards.
    const double mapped = curve || ease != Ease::Linear ? eased(local) * duration : local;
    const double from = shown;
    // Stored before the steps run: a step that completes the sequence re-enters render, which must
    // carry on from here and not from the old time.
    shown = mapped;
    TweenState& top = root();
    if (mapped >= from) {
        for (auto& step : steps) {
            drive(step, from, mapped);
            if (top.stopped())
                return;
        }
    } else {
        // Going back, the latest step runs first, so the earliest has the last word where two set
        // the same value.
        for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
            drive(*it, from, mapped);
            if (top.stopped())
                return;
        }
    }
}

void SequenceState::drive(Step& step, double from, double to) {
    if (!step.tween) {
        // The arrival time counts and the departure time does not. A callback at 0 therefore fires
        // on the first render, from -1 to 0, and turning round exactly on a callback does not fire
        // it again.
        const bool crossed = to >= from ? (from < step.at && step.at <= to + kTimeEpsilon)
                                        : (to <= step.at && step.at < from);
        if (crossed && step.callback)
            step.callback();
        return;
    }
    TweenState& tween = *step.tween;
    if (tween.link && !tween.link->alive)
        return;
    double span = tween.total_duration();
    if (!std::isfinite(span))
        span = tween.duration;
    // Times relative to the step. For a 2-second tween placed at 1, moving from 0.5 to 1.5 gives b
    // 0.5, which is sought as it is; moving from 2.5 to 4 gives b 3, clamped to 2, so a long frame
    // still shows the end value.
    const double a = from - step.at;
    const double b = to - step.at;
    if (to >= from) {
        // Not reached yet, or already past its end. The started test still lets in a tween that
        // has never run.
        if (b < 0 || (a >= span && tween.started))
            return;
    } else if (a <= 0 || b > span) {
        return;
    }
    const double local = std::clamp(b, 0.0, span);
    tween.position = local;
    const bool at_end = tween.seek(local);
    // Unlike in finish_completed the callback is kept, because on_restart clears the flag and the
    // next play calls it again.
    if (at_end && to >= from && !tween.completed_in_parent) {
        tween.completed_in_parent = true;
        if (tween.complete_callback)
            tween.complete_callback();
    }
}

void SequenceState::on_restart() {
    // Back to every step's start, latest first, so earlier steps win where they overlap.
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        // A step that never started has shown nothing to put back. Started ones keep the start
        // values they captured.
        if (!it->tween || !it->tween->started)
            continue;
        TweenState& tween = *it->tween;
        if (tween.link && !tween.link->alive)
            continue;
        tween.current_loop = 0;
        tween.position = 0;
        tween.completed_in_parent = false;
        tween.seek(0);
    }
    // Below every step's time, so callbacks at 0 fire again in the next play.
    shown = -1;
}

}  // namespace detail

// --- Tween

detail::TweenState* Tween::settable() const {
    // The raw pointer outlasts this local because live_ or a sequence still owns the state.
    // Started tweens are returned too; the delay, loop and clock setters test for that themselves.
    auto state = state_.lock();
    if (!state || state->finished)
        return nullptr;
    return state.get();
}

bool Tween::active() const {
    auto state = state_.lock();
    return state && !state->stopped();
}

// Once update has dropped the ended tween the handle is empty and this gives false.
bool Tween::is_complete() const {
    auto state = state_.lock();
    return state && state->completed;
}

void Tween::kill(bool complete) const {
    auto state = state_.lock();
    if (!state || state->finished)
        return;
    if (state->parent) {
        log_warning("Tweens: a tween inside a sequence is killed with its sequence");
        return;
    }
    // Ends at once, running neither the setter nor the completion callback.
    if (!complete || (state->link && !state->link->alive)) {
        state->finished = true;
        return;
    }
    // A setter or step that completes its own tween again is already on its way there.
    if (state->completing)
        return;
    state->completing = true;
    // An endless loop ends with its current play: seeking to the start of the next
    // would show that play's first value.
    if (state->loops < 0)
        state->loops = state->current_loop + 1;
    // An endless 2-second tween with current_loop 3 now has 4 loops, so end is 8 and seek shows
    // the end of that play.
    const double end = state->total_duration();
    try {
        state->delay_left = 0;
        state->position = end;
        // A tween still in its delay starts here, reading its start value just before the jump.
        state->seek(end);
    } catch (const std::exception& e) {
        log(LogKind::Exception, std::string("Tweens: completing a tween failed: ") + e.what());
        state->finished = true;
        return;
    }
    // The setter may have killed the tween during seek; its callback then stays unused.
    if (!state->finished)
        finish_completed(*state);
}

Tween& Tween::set_ease(Ease ease) {
    if (auto* state = settable()) {
        state->ease = ease;
        // eased prefers a curve, so a leftover one would hide the new ease.
        state->curve = nullptr;
    }
    return *this;
}

Tween& Tween::set_ease(std::shared_ptr<const Curve> curve) {
    // ease is left alone, so a null curve brings it back into use.
    if (auto* state = settable())
        state->curve = std::move(curve);
    return *this;
}

Tween& Tween::set_delay(double seconds) {
    if (auto* state = settable(); state && !state->started)
        state->delay_left = finite_non_negative(seconds);
    return *this;
}

Tween& Tween::set_loops(int count, LoopType type) {
    if (auto* state = settable(); state && !state->started) {
        // A count of 0 means one play, and any negative count means endless.
        state->loops = count < 0 ? -1 : std::max(count, 1);
        state->loop_type = type;
    }
    return *this;
}

Tween& Tween::set_clock(TweenClock clock) {
    if (auto* state = settable(); state && !state->started && state->clock != clock) {
        state->clock = clock;
        // last_clock was read from the old clock. With game time at 10 and unscaled time at 50,
        // keeping it would make the first step 40 seconds long.
        if (state->owner)
            state->last_clock = state->owner->clock_now(clock);
    }
    return *this;
}

Tween& Tween::set_link(const Object& object) {
    // Object and component links share this field, so the later call replaces the earlier.
    if (auto* state = settable())
        state->link = object.life();
    return *this;
}

Tween& Tween::set_link(const Component& component) {
    if (auto* state = settable())
        state->link = component.life();
    return *this;
}

Tween& Tween::set_target(const void* target) {
    if (auto* state = settable())
        state->target = target;
    return *this;
}

Tween& Tween::on_complete(std::function<void()> callback) {
    if (auto* state = settable())
        state->complete_callback = std::move(callback);
    return *this;
}

double Tween::duration() const {
    auto state = state_.lock();
    return state ? state->duration : 0;
}

double Tween::elapsed() const {
    auto state = state_.lock();
    return state ? state->position : 0;
}

const void* Tween::target() const {
    auto state = state_.lock();
    return state ? state->target : nullptr;
}

// --- Sequence

namespace {

detail::SequenceState* open_sequence(const std::weak_ptr<detail::TweenState>& handle) {
    auto state = handle.lock();
    if (!state || state->finished)
        return nullptr;
    if (state->started) {
        log_error("Tweens: steps are placed in a sequence before it starts");
        return nullptr;
    }
    // The cast holds because a non-empty Sequence handle comes from Tweens::sequence, which makes
    // a SequenceState.
    return static_cast<detail::SequenceState*>(state.get());
}

// The tween to place, or null (logged) when it cannot be placed in `sequence`.
std::shared_ptr<detail::TweenState> placeable(const Tween& tween,
                                              const std::weak_ptr<detail::TweenState>& weak,
                                              detail::TweenState& sequence) {
    auto state = weak.lock();
    if (!state || state->finished) {
        log_error("Tweens: a tween that has ended cannot join a sequence");
        return nullptr;
    }
    if (state->parent || state->started) {
        log_error("Tweens: a tween joins one sequence, before it starts");
        return nullptr;
    }
    // If A holds B, appending A to B meets A on the way up. Such a ring would leave root() looping
    // forever.
    for (detail::TweenState* s = &sequence; s; s = s->parent) {
        if (s == state.get()) {
            log_error("Tweens: a sequence cannot contain itself");
            return nullptr;
        }
    }
    (void)tween;
    return state;
}

// Places the tween in the open sequence at `start_of(sequence)` plus its own delay and
// gives the sequence and that start; null (logged) when either cannot take part.
template <typename StartOf>
detail::SequenceState* place_tween(const std::weak_ptr<detail::TweenState>& handle,
                                   const Tween& tween,
                                   const std::weak_ptr<detail::TweenState>& weak, StartOf start_of,
                                   double& start) {
    auto* sequence = open_sequence(handle);
    if (!sequence)
        return nullptr;
    auto child = placeable(tween, weak, *sequence);
    if (!child)
        return nullptr;
    // The delay becomes an offset: an end of 2 and a delay of 0.5 place the tween at 2.5. It is
    // then cleared, since step does not count delays down for placed tweens.
    start = start_of(*sequence) + child->delay_left;
    child->delay_left = 0;
    // From here on update, count and the kills by target pass over this tween.
    child->parent = sequence;
    sequence->place(start, std::move(child), nullptr);
    return sequence;
}

}  // namespace

Sequence& Sequence::append(const Tween& tween) {
    double start = 0;
    auto at_end = [](const detail::SequenceState& sequence) { return sequence.end; };
    // A joined tween starts with the last appended one, that one's delay included.
    if (auto* sequence = place_tween(state_, tween, tween.state_, at_end, start))
        sequence->last_start = start;
    return *this;
}

// last_start is not changed, so joins in a row line up with the same appended tween, each shifted
// by its own delay.
Sequence& Sequence::join(const Tween& tween) {
    double start = 0;
    place_tween(
        state_, tween, tween.state_,
        [](const detail::SequenceState& sequence) { return sequence.last_start; }, start);
    return *this;
}

Sequence& Sequence::insert(double at, const Tween& tween) {
    double start = 0;
    const double from = finite_non_negative(at);
    place_tween(
        state_, tween, tween.state_, [from](const detail::SequenceState&) { return from; }, start);
    return *this;
}

Sequence& Sequence::append_callback(std::function<void()> callback) {
    if (auto* sequence = open_sequence(state_))
        sequence->place(sequence->end, nullptr, std::move(callback));
    return *this;
}

Sequence& Sequence::insert_callback(double at, std::function<void()> callback) {
    // A time past the end lengthens the sequence to reach it.
    if (auto* sequence = open_sequence(state_))
        sequence->place(finite_non_negative(at), nullptr, std::move(callback));
    return *this;
}

Sequence& Sequence::append_interval(double seconds) {
    if (auto* sequence = open_sequence(state_)) {
        // No step is stored. A later append starts after the gap, and a trailing interval holds
        // back completion.
        sequence->end += finite_non_negative(seconds);
        sequence->duration = sequence->end;
    }
    return *this;
}

// --- Tweens

Tweens::Tweens(Engine& engine) : engine_(engine) {
    if (g_current)
        throw std::logic_error("Another tween system is live; destroy it first");
    g_current = this;
    // The hook captures this, so the destructor has to remove it.
    hook_ = engine_.add_phase_hook(Phase::Tweens, [this] { update(); });
}

Tweens::~Tweens() {
    engine_.remove_phase_hook(hook_);
    g_current = nullptr;
}

Tweens& Tweens::current() {
    if (!g_current)
        throw std::logic_error("No tween system is live");
    return *g_current;
}

bool Tweens::has_current() {
    return g_current != nullptr;
}

double Tweens::clock_now(TweenClock clock) const {
    const Time& time = engine_.time();
    return clock == TweenClock::Game ? time.time() : time.unscaled_time();
}

void Tweens::set_time_scale(double scale) {
    time_scale_ = finite_non_negative(scale);
}

Tween Tweens::add(std::shared_ptr<detail::TweenState> state, double duration) {
    state->owner = this;
    state->duration = finite_non_negative(duration);
    // Time between this call and the next update counts towards the first step.
    state->last_clock = clock_now(state->clock);
    live_.push_back(state);
    return Tween(std::weak_ptr<detail::TweenState>(state));
}

Sequence Tweens::sequence() {
    auto state = std::make_shared<detail::SequenceState>();
    state->ease = Ease::Linear;
    // The duration grows as steps are placed; a sequence left empty completes at its first update.
    Tween tween = add(std::move(state), 0);
    return Sequence(tween.state_);
}

int Tweens::kill(const void* target, bool complete) {
    int killed = 0;
    // Completion callbacks may add tweens: walk a snapshot.
    const std::size_t n = live_.size();
    // Walked by index because an added tween may reallocate live_; the copied pointer keeps the
    // state alive through its kill.
    for (std::size_t i = 0; i < n; ++i) {
        auto state = live_[i];
        // Targets compare by address, so null matches tweens that have no target.
        if (state->parent || state->stopped() || state->target != target)
            continue;
        Tween(state).kill(complete);
        ++killed;
    }
    return killed;
}

int Tweens::kill_all(bool complete) {
    int killed = 0;
    const std::size_t n = live_.size();
    for (std::size_t i = 0; i < n; ++i) {
        auto state = live_[i];
        if (state->parent || state->stopped())
            continue;
        Tween(state).kill(complete);
        ++killed;
    }
    return killed;
}

bool Tweens::is_tweening(const void* target) const {
    // A placed tween stays in live_ until the next update, hence the parent test.
    return std::any_of(live_.begin(), live_.end(), [&](const auto& state) {
        return !state->parent && !state->stopped() && state->target == target;
    });
}

int Tweens::count() const {
    return static_cast<int>(std::count_if(live_.begin(), live_.end(), [](const auto& state) {
        return !state->parent && !state->stopped();
    }));
}

void Tweens::step(detail::TweenState& state) {
    const double now = clock_now(state.clock);
    double dt = (now - state.last_clock) * time_scale_;
    // Read on every step, even in a delay or at time scale 0, so skipped time does not arrive
    // later as one jump.
    state.last_clock = now;
    if (state.delay_left > 0) {
        state.delay_left -= dt;
        if (state.delay_left > kTimeEpsilon)
            return;
        // The overshoot goes into play: 0.3 left and a step of 0.5 start the tween 0.2 seconds in.
        dt = std::max(0.0, -state.delay_left);
        state.delay_left = 0;
    }
    state.position += dt;
    // A setter may have killed or completed the tween inside seek, and then nothing is left to
    // finish.
    if (!state.seek(state.position) || state.finished)
        return;
    finish_completed(state);
}

void Tweens::update() {
    // Tweens made by callbacks during this pass wait for the next one.
    const std::size_t n = live_.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Adding tweens can move the shared pointers but not the states, and erasing waits until
        // after the loop, so this pointer stays valid.
        detail::TweenState* state = live_[i].get();
        if (state->parent || state->stopped())
            continue;
        try {
            step(*state);
        } catch (const std::exception& e) {
            log(LogKind::Exception, std::string("Tweens: a tween failed: ") + e.what());
            // A failed tween ends without its completion callback, and the pass goes on with the
            // next.
            state->finished = true;
        }
    }
    // Placed tweens leave the list here too; their sequence keeps them alive.
    std::erase_if(live_, [](const auto& state) { return state->parent || state->stopped(); });
}

}  // namespace engine
