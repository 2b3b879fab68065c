/*
 * Runs coroutines across frames. A started routine gets a slot, which owns its coroutine frame,
 * and an entry in a dense scan list that says when its wait is over. start runs it at once, the
 * awaiters record each wait through wait_on_clock or wait_on_check, and tick resumes what is due
 * in start order. Resuming or destroying a frame can run user code that starts or stops other
 * routines, and much of the ordering here exists for that.
 */
#include "engine/routine.h"

#include "engine/log.h"
#include "engine/object.h"
#include "engine/slot_pool.h"
#include "engine/time.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace engine {
namespace detail {

// One per started routine and shared by its whole chain: NestedAwaiter copies the parent's state
// pointer into the child, so a wait by a nested routine lands here too.
struct RoutineState {
    RoutineCore* core = nullptr;
    // The innermost routine of the chain, the one to resume.
    std::coroutine_handle<> leaf;
    // A condition wait's check, or the handle a routine wait watches; both live in the
    // awaiter inside the suspended frame.
    bool (*check)(void*) = nullptr;
    void* context = nullptr;
    const RoutineHandle* other = nullptr;
    std::uint32_t index = 0;
    // Place of its entry in the scan order.
    std::uint32_t order_pos = 0;
};

class RoutineCore : public std::enable_shared_from_this<RoutineCore> {
public:
    explicit RoutineCore(const Time& time) : time_(time) {}

    RoutineHandle start(Object& host, Routine routine);
    bool running(std::uint32_t index, std::uint32_t generation) const;
    void stop(std::uint32_t index, std::uint32_t generation);
    void stop_all(Object& host);
    void stop_everything(bool refuse_new);
    std::size_t count() const { return live_; }
    void tick();
    void wait_on_clock(RoutineState& state, std::coroutine_handle<> leaf, Clock clock,
                       double amount);
    void wait_on_check(RoutineState& state, std::coroutine_handle<> leaf, bool (*check)(void*),
                       void* context, const RoutineHandle* other);
    bool is_self(const RoutineState& state, const RoutineHandle& other) const;

private:
    // What a resume touches fits the first cache line.
    struct alignas(64) Slot {
        RoutineState state;
        Routine::CoroutineHandle root;
        // Goes up at each release, so handles from an earlier use stop matching: one that holds 1
        // finds nothing once the slot is at 2.
        std::uint32_t generation = 1;
        bool live = false;
        bool running = false;
        bool stop_requested = false;
        // Whether the slot is in its host's list; lets unlink run twice, from stop_slot and then
        // from release.
        bool linked = false;
        Object* host = nullptr;
        std::uint32_t prev = kNoLink;
        std::uint32_t next = kNoLink;
    };
    // What a wait needs from the clocks; Check asks the slot (a condition, a routine).
    enum class Due : std::uint8_t { None, Frames, Game, Real, Check };
    // The per-frame scan reads only these, kept dense and apart from the slots.
    struct Entry {
        std::uint32_t index;
        Due due;
        std::int64_t since_frame;
        // Frame number or clock reading at which the wait is over.
        double target;
    };
    enum class Check { Wait, Go, Failed };

    Slot* find(std::uint32_t index, std::uint32_t generation);
    void run(Slot& slot);
    Check check(Slot& slot);
    void compact();
    void stop_slot(Slot& slot);
    void release(Slot& slot);
    void link(Slot& slot);
    void unlink(Slot& slot);
    void report(Slot& slot, std::exception_ptr error, const char* where);

    const Time& time_;
    // Promises point at their slot's state, so slots never move.
    SlotPool<Slot> slots_;
    // Live routines in start order; ended ones stay as Due::None until compacted.
    std::vector<Entry> order_;
    std::size_t dead_entries_ = 0;
    std::size_t live_ = 0;
    bool refuse_ = false;
};

namespace {

// NaN fails every comparison, so it needs its own test; it would otherwise give a target that is
// never reached.
double non_negative(double value) {
    return std::isnan(value) || value < 0 ? 0.0 : value;
}

std::string describe(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

}  // namespace

RoutineHandle RoutineCore::start(Object& host, Routine routine) {
    // On these early returns a non-empty parameter still owns its coroutine, and its destructor
    // destroys the frame without the body having run.
    if (refuse_ || !routine)
        return {};
    if (host.is_destroyed() || !host.active_in_hierarchy()) {
        log_error("Routine not started: its host '" + host.name() + "' is " +
                  (host.is_destroyed() ? "destroyed" : "inactive"));
        return {};
    }
    const std::uint32_t index = slots_.take();
    Slot& slot = slots_[index];
    slot.root = routine.release();
    slot.root.promise().state = &slot.state;
    slot.state.core = this;
    slot.state.index = index;
    slot.state.leaf = slot.root;
    slot.host = &host;
    slot.live = true;
    slot.running = false;
    slot.stop_requested = false;
    link(slot);
    slot.state.order_pos = static_cast<std::uint32_t>(order_.size());
    order_.push_back({index, Due::None, 0, 0});
    ++live_;

    RoutineHandle handle;
    handle.core_ = weak_from_this();
    handle.index_ = index;
    // Read before run: a routine that ends at once is released there and the generation moves on,
    // so the caller gets a handle that already reports not running.
    handle.generation_ = slot.generation;
    run(slot);
    return handle;
}

RoutineCore::Slot* RoutineCore::find(std::uint32_t index, std::uint32_t generation) {
    if (index >= slots_.size())
        return nullptr;
    Slot& slot = slots_[index];
    return slot.live && slot.generation == generation ? &slot : nullptr;
}

bool RoutineCore::running(std::uint32_t index, std::uint32_t generation) const {
    if (index >= slots_.size())
        return false;
    const Slot& slot = slots_[index];
    // A routine stopped while it runs counts as ended here, although find still returns it until
    // it suspends.
    return slot.live && slot.generation == generation && !slot.stop_requested;
}

void RoutineCore::stop(std::uint32_t index, std::uint32_t generation) {
    if (Slot* slot = find(index, generation))
        stop_slot(*slot);
}

void RoutineCore::stop_all(Object& host) {
    if (host.routine_head_ == kNoLink)
        return;
    // Only those running now: a destructor that starts another is not chased.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> hosted;
    // Links and slots can change as soon as one routine is stopped, so the list is copied first;
    // the generation makes stop skip a slot released or reused meanwhile.
    for (std::uint32_t i = host.routine_head_; i != kNoLink; i = slots_[i].next) {
        hosted.emplace_back(i, slots_[i].generation);
    }
    for (const auto& [index, generation] : hosted)
        stop(index, generation);
}

void RoutineCore::stop_everything(bool refuse_new) {
    refuse_ = refuse_ || refuse_new;
    for (std::uint32_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].live && !slots_[i].stop_requested)
            stop_slot(slots_[i]);
    }
}

void RoutineCore::stop_slot(Slot& slot) {
    // Leaves the host's list even when destruction has to wait, so a later stop_all no longer
    // meets it.
    unlink(slot);
    if (slot.running) {
        // Destroying a running coroutine is not allowed; it goes at its next suspension.
        slot.stop_requested = true;
    } else {
        release(slot);
    }
}

void RoutineCore::run(Slot& slot) {
    slot.running = true;
    // Resumes the innermost routine. When that one ends, its final awaiter passes control to the
    // routine awaiting it, so several levels may run within this one call.
    slot.state.leaf.resume();
    slot.running = false;
    // Tested before stop_requested, so an exception from a routine that was stopped while running
    // is still reported. Only the root's error is read, since a nested one is rethrown in its
    // awaiter.
    if (slot.root.done()) {
        if (auto error = slot.root.promise().error)
            report(slot, error, "threw");
        release(slot);
    } else if (slot.stop_requested) {
        release(slot);
    }
}

void RoutineCore::report(Slot& slot, std::exception_ptr error, const char* what) {
    const std::string host = slot.host ? slot.host->name() : std::string("?");
    log(LogKind::Exception, "Routine on '" + host + "' " + what + ": " + describe(error));
}

// Ends a routine for good, whether it returned, threw or was stopped. The coroutine must be
// suspended or done, as its frame is destroyed here; nested frames go with it, since each child is
// held by an awaiter in its parent's frame.
void RoutineCore::release(Slot& slot) {
    auto root = std::exchange(slot.root, {});
    unlink(slot);
    slot.live = false;
    slot.running = false;
    slot.stop_requested = false;
    slot.host = nullptr;
    ++slot.generation;
    --live_;
    // Marked rather than erased, because tick walks order_ by index and the other slots remember
    // their positions.
    order_[slot.state.order_pos].due = Due::None;
    ++dead_entries_;
    // Locals are destructed here and may start or stop other routines: the slot is
    // already dead, and becomes free only afterwards.
    root.destroy();
    slots_.give_back(slot.state.index);
}

void RoutineCore::link(Slot& slot) {
    Object& host = *slot.host;
    slot.prev = kNoLink;
    // New routines go to the front: starting slot 3 and then slot 5 gives head 5, next 3, so
    // stop_all meets the newest first.
    slot.next = host.routine_head_;
    if (slot.next != kNoLink)
        slots_[slot.next].prev = slot.state.index;
    host.routine_head_ = slot.state.index;
    slot.linked = true;
}

void RoutineCore::unlink(Slot& slot) {
    if (!slot.linked)
        return;
    if (slot.prev != kNoLink) {
        slots_[slot.prev].next = slot.next;
    } else {
        slot.host->routine_head_ = slot.next;
    }
    if (slot.next != kNoLink)
        slots_[slot.next].prev = slot.prev;
    slot.prev = slot.next = kNoLink;
    slot.linked = false;
}

void RoutineCore::wait_on_clock(RoutineState& state, std::coroutine_handle<> leaf, Clock clock,
                                double amount) {
    state.leaf = leaf;
    state.other = nullptr;
    Entry& entry = order_[state.order_pos];
    entry.since_frame = time_.frame_count();
    amount = non_negative(amount);
    switch (clock) {
        case Clock::Frames:
            entry.due = Due::Frames;
            // At least one frame ahead: at frame 10, amounts 0 and 1 both give 11, 3 gives 13, and
            // 2.5 gives 12.5, first reached at frame 13.
            entry.target = static_cast<double>(entry.since_frame) + (amount < 1 ? 1 : amount);
            break;
        case Clock::Game:
            entry.due = Due::Game;
            entry.target = time_.time() + amount;
            break;
        case Clock::Real:
            entry.due = Due::Real;
            entry.target = time_.unscaled_time() + amount;
            break;
    }
}

void RoutineCore::wait_on_check(RoutineState& state, std::coroutine_handle<> leaf,
                                bool (*check)(void*), void* context, const RoutineHandle* other) {
    state.leaf = leaf;
    state.check = check;
    state.context = context;
    state.other = other;
    Entry& entry = order_[state.order_pos];
    entry.since_frame = time_.frame_count();
    entry.due = Due::Check;
}

// The state belongs to the chain, so a nested routine that waits for the handle of its outermost
// one is caught as well; that wait could never end.
bool RoutineCore::is_self(const RoutineState& state, const RoutineHandle& other) const {
    return other.core_.lock().get() == this && other.index_ == state.index &&
           other.generation_ == slots_[state.index].generation;
}

// Decides whether a Due::Check wait is over. An exception from the condition is reported, not
// passed into the coroutine, and tick then stops the routine.
RoutineCore::Check RoutineCore::check(Slot& slot) {
    const RoutineState& state = slot.state;
    if (state.other)
        return state.other->running() ? Check::Wait : Check::Go;
    try {
        return state.check(state.context) ? Check::Go : Check::Wait;
    } catch (...) {
        report(slot, std::current_exception(), "wait condition threw");
        return Check::Failed;
    }
}

// Closes the gaps in place: kept never passes the entry being read, so only entries already
// handled are overwritten and start order survives. With 40 entries, tick leaves 20 dead ones
// alone and compacts at 21.
void RoutineCore::compact() {
    std::uint32_t kept = 0;
    for (const Entry& entry : order_) {
        if (entry.due == Due::None)
            continue;
        slots_[entry.index].state.order_pos = kept;
        order_[kept++] = entry;
    }
    order_.resize(kept);
    dead_entries_ = 0;
}

void RoutineCore::tick() {
    // Compacting only once half are dead keeps ending routines O(1) on average.
    if (dead_entries_ > 16 && dead_entries_ * 2 > order_.size())
        compact();
    const std::int64_t frame = time_.frame_count();
    // The small allowance keeps a clock that rounding left just under a target from costing one
    // more frame.
    const double game = time_.time() + kTimeEpsilon;
    const double real = time_.unscaled_time() + kTimeEpsilon;
    // Routines started during the tick wait at least for the next frame anyway.
    const std::size_t count = order_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // A copy, since running a routine may start others, and the growing vector would move its
        // elements.
        const Entry entry = order_[i];
        // The frame test makes even a wait of zero seconds last until a later frame.
        if (entry.due == Due::None || frame <= entry.since_frame)
            continue;
        bool go = false;
        switch (entry.due) {
            case Due::None:
                break;
            case Due::Frames:
                go = static_cast<double>(frame) >= entry.target;
                break;
            case Due::Game:
                go = game >= entry.target;
                break;
            case Due::Real:
                go = real >= entry.target;
                break;
            case Due::Check: {
                Slot& slot = slots_[entry.index];
                // A routine is found running here when tick is entered from inside it; it must not
                // be polled or resumed then.
                if (slot.running)
                    break;
                const Check result = check(slot);
                if (result == Check::Failed)
                    stop_slot(slot);
                go = result == Check::Go;
                break;
            }
        }
        if (!go)
            continue;
        Slot& slot = slots_[entry.index];
        if (!slot.running)
            run(slot);
    }
}

void wait_on_clock(std::coroutine_handle<Routine::promise_type> leaf, Clock clock, double amount) {
    RoutineState& state = *leaf.promise().state;
    state.core->wait_on_clock(state, leaf, clock, amount);
}

void wait_on_check(std::coroutine_handle<Routine::promise_type> leaf, bool (*check)(void*),
                   void* context) {
    RoutineState& state = *leaf.promise().state;
    state.core->wait_on_check(state, leaf, check, context, nullptr);
}

bool wait_on_routine(std::coroutine_handle<Routine::promise_type> leaf,
                     const RoutineHandle& other) {
    RoutineState& state = *leaf.promise().state;
    if (state.core->is_self(state, other)) {
        log_error("A routine cannot wait for itself; it goes on");
        // Makes the coroutine go on at once, with no wait recorded for it.
        return false;
    }
    state.core->wait_on_check(state, leaf, nullptr, nullptr, &other);
    return true;
}

}  // namespace detail

bool RoutineHandle::running() const {
    auto core = core_.lock();
    return core && core->running(index_, generation_);
}

void RoutineHandle::stop() const {
    if (auto core = core_.lock())
        core->stop(index_, generation_);
}

Routines::Routines(const Time& time) : core_(std::make_shared<detail::RoutineCore>(time)) {}

Routines::~Routines() {
    // Refuses new starts, so a destructor run by this stop cannot leave a routine behind in a core
    // about to be let go.
    core_->stop_everything(true);
}

RoutineHandle Routines::start(Object& host, Routine routine) {
    return core_->start(host, std::move(routine));
}

void Routines::stop(const RoutineHandle& handle) {
    handle.stop();
}

void Routines::stop_all(Object& host) {
    core_->stop_all(host);
}

void Routines::stop_everything(bool refuse_new) {
    core_->stop_everything(refuse_new);
}

std::size_t Routines::count() const {
    return core_->count();
}

void Routines::tick() {
    core_->tick();
}

}  // namespace engine
