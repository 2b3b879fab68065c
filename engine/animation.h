#pragma once
// Plays keyframe clips by name on its object and the objects under it. One clip plays at a
// time, on game time, advanced in the update phase. Playing shows the clip's first pose at
// once; a clip that plays once shows its last pose when it ends and stops. Events fire as
// play passes their times (an event at 0 in the first update after play), in time order,
// each play; an event handler may play or stop clips.

#include "engine/animation_clip.h"
#include "engine/component.h"
#include "engine/json.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Animation : public Cloneable<Animation> {
public:
    Animation() = default;
    // A copy has the clips and the default clip, and is not playing.
    Animation(const Animation& other);

    // A clip under the name it plays by. `written` is the clip's JSON when a template wrote
    // the clip out in place (kept so the template saves again); null otherwise.
    struct NamedClip {
        std::string name;
        std::shared_ptr<const AnimationClip> clip;
        Json written;
    };

    // Adds a clip under `name` (the clip's own name when empty), replacing one of that name.
    void add_clip(std::shared_ptr<const AnimationClip> clip, std::string name = {},
                  Json written = {});
    // Null when there is none of that name.
    const AnimationClip* clip(std::string_view name) const;
    std::size_t clip_count() const { return clips_.size(); }
    // In the order added.
    const std::vector<NamedClip>& clips() const { return clips_; }

    // The clip play() plays; the first clip added until one is chosen.
    const std::string& default_clip() const { return default_; }
    // False (and unchanged) for a name without a clip.
    bool set_default_clip(std::string_view name);
    // Plays the default clip whenever the component becomes enabled.
    bool play_automatically() const { return play_automatically_; }
    void set_play_automatically(bool on) { play_automatically_ = on; }

    // Plays the clip from its start; false, changing nothing, when there is no such clip.
    bool play(std::string_view name);
    bool play();
    // Stops advancing; the pose stays as last shown and the time goes back to 0.
    void stop();
    bool is_playing() const { return playing_; }
    bool is_playing(std::string_view name) const { return playing_ && current_ == name; }
    // The clip last played (empty before any).
    const std::string& current_clip() const { return current_; }

    // Seconds into the current clip.
    double time() const { return time_; }
    // Moves play to `seconds` (clamped to 0..length); events in between do not fire.
    void set_time(double seconds);
    // Shows the current clip's pose at its current time now.
    void sample();
    // Length of a clip in seconds; 0 when there is none of that name.
    double length(std::string_view name) const;

    void set_event_handler(std::function<void(const ClipEvent&)> handler) {
        event_handler_ = std::move(handler);
    }

protected:
    void on_enable() override;
    void update() override;

private:
    const NamedClip* find(std::string_view name) const;
    void bind();
    void apply(float time);
    // Fires events in (from, to]; false when a handler changed what plays.
    bool fire(float from, float to);

    std::vector<NamedClip> clips_;
    std::string default_;
    std::string current_;
    std::shared_ptr<const AnimationClip> playing_clip_;
    std::vector<detail::TrackBinding> bindings_;
    std::function<void(const ClipEvent&)> event_handler_;
    double time_ = 0;
    // No update has run since play: events at 0 are still due.
    bool fresh_ = false;
    bool playing_ = false;
    bool play_automatically_ = true;
    // Counts plays and stops, so an event handler's change is noticed.
    std::uint64_t generation_ = 0;
};

}  // namespace engine
