/*
 * Advances one clip at a time through its tracks and events. play() binds the clip's tracks to
 * target objects and shows the pose at 0; update() then moves time on, fires the events passed
 * through fire() and finally applies the new pose. Events go first, so a handler that plays or
 * stops something ends the update before its new state is overwritten. generation_ is how fire()
 * notices such a change, and bindings_ runs parallel to the tracks of playing_clip_.
 */
#include "engine/animation.h"

#include "engine/engine.h"
#include "engine/object.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Before the first update of a play: events at time 0 are due.
constexpr float kBeforeStart = -1.0f;
// A frame longer than this many plays of a looping clip skips the plays in between.
constexpr int kMaxWrapsPerUpdate = 4;

}  // namespace

Animation::Animation(const Animation& other)
    : Cloneable(other),
      clips_(other.clips_),
      default_(other.default_),
      event_handler_(other.event_handler_),
      play_automatically_(other.play_automatically_) {}

// Replacing the clip that is playing does not disturb it: playing_clip_ keeps the old one until
// the next play().
void Animation::add_clip(std::shared_ptr<const AnimationClip> clip, std::string name,
                         Json written) {
    if (!clip)
        return;
    if (name.empty())
        name = clip->name();
    auto it = std::find_if(clips_.begin(), clips_.end(),
                           [&](const NamedClip& e) { return e.name == name; });
    if (it != clips_.end()) {
        it->clip = std::move(clip);
        it->written = std::move(written);
    } else {
        // name is copied, not moved, because default_ may still take it below. The push can
        // reallocate clips_, so pointers from find() do not outlive it.
        clips_.push_back({name, std::move(clip), std::move(written)});
    }
    if (default_.empty())
        default_ = name;
}

const Animation::NamedClip* Animation::find(std::string_view name) const {
    auto it = std::find_if(clips_.begin(), clips_.end(),
                           [&](const NamedClip& e) { return e.name == name; });
    return it == clips_.end() ? nullptr : &*it;
}

const AnimationClip* Animation::clip(std::string_view name) const {
    const NamedClip* entry = find(name);
    return entry ? entry->clip.get() : nullptr;
}

bool Animation::set_default_clip(std::string_view name) {
    if (!find(name))
        return false;
    default_ = std::string(name);
    return true;
}

bool Animation::play(std::string_view name) {
    const NamedClip* entry = find(name);
    if (!entry)
        return false;
    // Nothing is touched before the lookup succeeds, so a failed play leaves the running clip
    // alone.
    ++generation_;
    current_ = entry->name;
    playing_clip_ = entry->clip;
    time_ = 0;
    fresh_ = true;
    playing_ = true;
    bind();
    apply(0);
    return true;
}

bool Animation::play() {
    return !default_.empty() && play(default_);
}

void Animation::stop() {
    ++generation_;
    playing_ = false;
    time_ = 0;
}

void Animation::set_time(double seconds) {
    // NaN is refused because std::clamp would let it through.
    if (!playing_clip_ || std::isnan(seconds))
        return;
    time_ = std::clamp(seconds, 0.0, static_cast<double>(playing_clip_->length()));
    // Events at or before the new time are then skipped, even one at 0 right after a play.
    fresh_ = false;
}

void Animation::sample() {
    if (!playing_clip_)
        return;
    if (bindings_.size() != playing_clip_->tracks().size())
        bind();
    apply(static_cast<float>(time_));
}

double Animation::length(std::string_view name) const {
    const AnimationClip* found = clip(name);
    return found ? found->length() : 0;
}

void Animation::on_enable() {
    if (play_automatically_)
        play();
}

void Animation::bind() {
    bindings_.clear();
    if (!playing_clip_)
        return;
    for (const auto& track : playing_clip_->tracks())
        bindings_.push_back(detail::bind_track(object(), track));
}

void Animation::apply(float time) {
    const auto& tracks = playing_clip_->tracks();
    for (std::size_t i = 0; i < tracks.size() && i < bindings_.size(); ++i)
        detail::apply_track(tracks[i], bindings_[i], time);
}

bool Animation::fire(float from, float to) {
    if (!event_handler_)
        return true;
    const std::uint64_t generation = generation_;
    // Held: a handler may replace the clip.
    const auto clip = playing_clip_;
    for (const ClipEvent& event : clip->events()) {
        // The start is open and the end closed: over (0, 0.2] and then (0.2, 0.4], an event at 0.2
        // fires once.
        if (event.time <= from)
            continue;
        if (event.time > to)
            break;
        event_handler_(event);
        // A handler that played another clip, or destroyed this one, ends the pass.
        if (generation_ != generation || is_destroyed())
            return false;
    }
    return true;
}

void Animation::update() {
    if (!playing_ || !playing_clip_)
        return;
    const float length = playing_clip_->length();
    float from = fresh_ ? kBeforeStart : static_cast<float>(time_);
    fresh_ = false;
    float to = static_cast<float>(time_ + Engine::current().time().delta_time());
    // A looping clip of length 0 falls through to the ending below, since the wrap loop would
    // never finish.
    if (playing_clip_->wrap() == ClipWrap::Loop && length > 0) {
        // With length 1, a time of 7.3 becomes 0.3 + 1 = 1.3: one wrap finishes the current play,
        // then 0.3 of the next.
        if (to > length * kMaxWrapsPerUpdate)
            to = std::fmod(to, length) + length;
        while (to > length) {
            if (!fire(from, length))
                return;
            from = kBeforeStart;
            to -= length;
        }
        if (!fire(from, to))
            return;
        time_ = to;
        apply(to);
        return;
    }
    if (to < length) {
        if (!fire(from, to))
            return;
        time_ = to;
        apply(to);
        return;
    }
    // playing_ is cleared only after the events, so a handler that restarts the clip at its end
    // keeps it playing.
    if (!fire(from, length))
        return;
    apply(length);
    playing_ = false;
    time_ = 0;
}

}  // namespace engine
