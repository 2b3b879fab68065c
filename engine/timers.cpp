/*
 * Keeps timers in reusable slots and fires those that are due, in the order they were made. Each
 * timer has a slot with its callback and host, an entry in order_ that the per-frame scan reads,
 * and a place in a linked list starting at its host. add fills all three, tick scans the entries
 * and calls fire, and release undoes them when a timer ends. Handles name a slot by index and
 * generation, so an old handle can't touch a later timer in the same slot.
 */
#include "engine/timers.h"

#include "engine/log.h"
#include "engine/object.h"
#include "engine/slot_pool.h"
#include "engine/time.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace engine {
namespace detail {

// Held by shared_ptr, so that handles can watch it weakly and simply read as not pending once it
// is gone.
class TimerCore : public std::enable_shared_from_this<TimerCore> {
public:
    enum class Clock : std::uint8_t { Frames, Game, Real };

    explicit TimerCore(const Time& time) : time_(time) {}

    TimerHandle add(Object& host, Clock clock, double interval, std::function<void()> callback,
                    TimerMode mode);
    bool pending(std::uint32_t index, std::uint32_t generation) const;
    void cancel(std::uint32_t index, std::uint32_t generation);
    void cancel_all(Object& host);
    void cancel_everything(bool refuse_new);
    std::size_t count() const { return live_; }
    void tick();

private:
    // live lasts from add to release. cancelled marks a timer ended during its own callback, whose
    // release must wait.
    struct Slot {
        bool repeat = false;
        bool live = false;
        bool linked = false;
        bool firing = false;
        bool cancelled = false;
        std::uint32_t generation = 1;
        std::uint32_t index = 0;
        // Place of its entry in order_.
        std::uint32_t order_pos = 0;
        double interval = 0;
        std::function<void()> callback;
        Object* host = nullptr;
        // Neighbours in the host's list, as slot indices.
        std::uint32_t prev = kNoLink;
        std::uint32_t next = kNoLink;
    };
    // The per-frame scan reads only these, kept dense and apart from the slots.
    struct Entry {
        std::uint32_t index;
        bool live;
        Clock clock;
        // The frame the timer was made or last fired in; it can't fire until a later one.
        std::int64_t since_frame;
        // The reading of the entry's clock at which it fires: a frame number or seconds.
        double due;
    };

    double now(Clock clock) const;
    void fire(Slot& slot);
    void compact();
    void cancel_slot(Slot& slot);
    void release(Slot& slot);
    void link(Slot& slot);
    void unlink(Slot& slot);

    const Time& time_;
    // A callback runs from its slot while it may add timers, so slots never move.
    SlotPool<Slot> slots_;
    // Timers in the order made; ended ones stay with live = false until compacted.
    std::vector<Entry> order_;
    std::size_t dead_entries_ = 0;
    std::size_t live_ = 0;
    bool refuse_ = false;
};

namespace {

double non_negative(double value) {
    // Infinity passes through, and a timer with that interval never comes due.
    return std::isnan(value) || value < 0 ? 0.0 : value;
}

}  // namespace

double TimerCore::now(Clock clock) const {
    switch (clock) {
        case Clock::Frames:
            return static_cast<double>(time_.frame_count());
        case Clock::Game:
            return time_.time();
        case Clock::Real:
            return time_.unscaled_time();
    }
    return 0;
}

TimerHandle TimerCore::add(Object& host, Clock clock, double interval,
                           std::function<void()> callback, TimerMode mode) {
    if (refuse_ || !callback)
        return {};
    if (host.is_destroyed()) {
        log_error("Timer not made: its host '" + host.name() + "' is destroyed");
        return {};
    }
    const std::uint32_t index = slots_.take();
    Slot& slot = slots_[index];
    slot.index = index;
    slot.repeat = mode == TimerMode::Repeat;
    slot.live = true;
    slot.firing = false;
    slot.cancelled = false;
    // At least one whole frame: 0 or -3 becomes 1. On the clocks in seconds 0 is kept, and such a
    // timer fires in the next frame.
    slot.interval = clock == Clock::Frames ? std::max(1.0, std::floor(non_negative(interval)))
                                           : non_negative(interval);
    slot.callback = std::move(callback);
    slot.host = &host;
    link(slot);
    slot.order_pos = static_cast<std::uint32_t>(order_.size());
    // Made at frame 10 with an interval of 3 frames, it is due at 13.
    order_.push_back({index, true, clock, time_.frame_count(), now(clock) + slot.interval});
    ++live_;

    TimerHandle handle;
    handle.core_ = weak_from_this();
    handle.index_ = index;
    handle.generation_ = slot.generation;
    return handle;
}

bool TimerCore::pending(std::uint32_t index, std::uint32_t generation) const {
    if (index >= slots_.size())
        return false;
    const Slot& slot = slots_[index];
    // A timer cancelled inside its callback stops being pending at once, though its slot is still
    // live; a one-shot that isn't cancelled stays pending until its callback returns.
    return slot.live && slot.generation == generation && !slot.cancelled;
}

void TimerCore::cancel(std::uint32_t index, std::uint32_t generation) {
    if (index >= slots_.size())
        return;
    Slot& slot = slots_[index];
    if (slot.live && slot.generation == generation)
        cancel_slot(slot);
}

void TimerCore::cancel_all(Object& host) {
    if (host.timer_head_ == kNoLink)
        return;
    // Only those pending now: a capture whose destructor adds another is not chased.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> hosted;
    // Listed first, since cancelling unlinks the very nodes this walk follows. The generation
    // guards against a slot that ends and is reused while earlier ones are cancelled.
    for (std::uint32_t i = host.timer_head_; i != kNoLink; i = slots_[i].next) {
        hosted.emplace_back(i, slots_[i].generation);
    }
    for (const auto& [index, generation] : hosted)
        cancel(index, generation);
}

void TimerCore::cancel_everything(bool refuse_new) {
    // Once set it stays set, and it is set before the loop so that destructors of captures can't
    // add timers during it.
    refuse_ = refuse_ || refuse_new;
    for (std::uint32_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].live && !slots_[i].cancelled)
            cancel_slot(slots_[i]);
    }
}

void TimerCore::cancel_slot(Slot& slot) {
    // Off the host's list at once, even if the callback is still running; the later release then
    // finds it unlinked and leaves the host alone.
    unlink(slot);
    if (slot.firing) {
        // Its callback is running; it is released when the callback returns.
        slot.cancelled = true;
    } else {
        release(slot);
    }
}

void TimerCore::release(Slot& slot) {
    // Moved out so that the captures outlive the bookkeeping below. By the time their destructors
    // run, the slot is dead and its generation has changed, so cancelling this timer from there
    // does nothing.
    auto callback = std::move(slot.callback);
    slot.callback = nullptr;
    unlink(slot);
    slot.live = false;
    slot.firing = false;
    slot.cancelled = false;
    slot.host = nullptr;
    ++slot.generation;
    --live_;
    order_[slot.order_pos].live = false;
    ++dead_entries_;
    // The captures die here and may run code that adds or cancels timers.
    callback = nullptr;
    slots_.give_back(slot.index);
}

void TimerCore::link(Slot& slot) {
    Object& host = *slot.host;
    // New timers go to the head, so cancel_all meets a host's newest timer first.
    slot.prev = kNoLink;
    slot.next = host.timer_head_;
    if (slot.next != kNoLink)
        slots_[slot.next].prev = slot.index;
    host.timer_head_ = slot.index;
    slot.linked = true;
}

void TimerCore::unlink(Slot& slot) {
    // release calls this again after cancel_slot has, so a second call must do nothing.
    if (!slot.linked)
        return;
    if (slot.prev != kNoLink) {
        slots_[slot.prev].next = slot.next;
    } else {
        slot.host->timer_head_ = slot.next;
    }
    if (slot.next != kNoLink)
        slots_[slot.next].prev = slot.prev;
    slot.prev = slot.next = kNoLink;
    slot.linked = false;
}

void TimerCore::fire(Slot& slot) {
    slot.firing = true;
    try {
        slot.callback();
    } catch (const std::exception& e) {
        log(LogKind::Exception,
            "Timer on '" + (slot.host ? slot.host->name() : "?") + "' threw: " + e.what());
    } catch (...) {
        log(LogKind::Exception, "Timer on '" + (slot.host ? slot.host->name() : "?") + "' threw");
    }
    slot.firing = false;
    // The slot is released only now, after the callback has returned, since releasing it earlier
    // would destroy the function while it runs.
    if (slot.cancelled || !slot.repeat) {
        release(slot);
        return;
    }
    // Fetched again: the callback may have added timers and moved the entries.
    Entry& entry = order_[slot.order_pos];
    entry.since_frame = time_.frame_count();
    // Counted from the old due time, not from now: due at 1.0 with interval 0.5 but fired at 1.03,
    // it is next due at 1.5. A timer several intervals behind catches up by one firing per frame.
    entry.due += slot.interval;
}

void TimerCore::compact() {
    // Slides live entries down in place, keeping their order: dead, B, dead, D becomes B, D. kept
    // never passes the entry being read, and each slot must learn its new position because fire
    // and release find the entry through it.
    std::uint32_t kept = 0;
    for (const Entry& entry : order_) {
        if (!entry.live)
            continue;
        slots_[entry.index].order_pos = kept;
        order_[kept++] = entry;
    }
    order_.resize(kept);
    dead_entries_ = 0;
}

void TimerCore::tick() {
    // Compacting only once half are dead keeps ending timers O(1) on average.
    if (dead_entries_ > 16 && dead_entries_ * 2 > order_.size())
        compact();
    const std::int64_t frame = time_.frame_count();
    const double frames = static_cast<double>(frame);
    const double game = time_.time() + kTimeEpsilon;
    const double real = time_.unscaled_time() + kTimeEpsilon;
    // Fixed before the loop, so timers that callbacks add at the end wait for a later tick.
    const std::size_t count = order_.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Entry entry = order_[i];
        // live is read when the scan gets here, so a timer cancelled by an earlier callback in
        // this tick is skipped.
        if (!entry.live || frame <= entry.since_frame)
            continue;
        const double reading = entry.clock == Clock::Frames ? frames
                               : entry.clock == Clock::Game ? game
                                                            : real;
        if (reading < entry.due)
            continue;
        Slot& slot = slots_[entry.index];
        if (!slot.firing)
            fire(slot);
    }
}

}  // namespace detail

bool TimerHandle::pending() const {
    auto core = core_.lock();
    return core && core->pending(index_, generation_);
}

void TimerHandle::cancel() const {
    if (auto core = core_.lock())
        core->cancel(index_, generation_);
}

Timers::Timers(const Time& time) : core_(std::make_shared<detail::TimerCore>(time)) {}

Timers::~Timers() {
    // The core is still owned here, so captures destroyed by this can use their handles, while new
    // timers are refused.
    core_->cancel_everything(true);
}

TimerHandle Timers::after_frames(Object& host, int frames, std::function<void()> callback,
                                 TimerMode mode) {
    return core_->add(host, detail::TimerCore::Clock::Frames, frames, std::move(callback), mode);
}

TimerHandle Timers::after_seconds(Object& host, double seconds, std::function<void()> callback,
                                  TimerMode mode) {
    return core_->add(host, detail::TimerCore::Clock::Game, seconds, std::move(callback), mode);
}

TimerHandle Timers::after_real_seconds(Object& host, double seconds, std::function<void()> callback,
                                       TimerMode mode) {
    return core_->add(host, detail::TimerCore::Clock::Real, seconds, std::move(callback), mode);
}

void Timers::cancel_all(Object& host) {
    core_->cancel_all(host);
}

void Timers::cancel_everything(bool refuse_new) {
    core_->cancel_everything(refuse_new);
}

std::size_t Timers::count() const {
    return core_->count();
}

void Timers::tick() {
    core_->tick();
}

}  // namespace engine
