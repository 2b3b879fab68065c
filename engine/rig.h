#pragma once
// A small skeletal rig: bones in a tree, slots on bones that show sprite attachments,
// skins that choose which sprite each attachment name shows, and animations of bones and
// slots played on tracks.
//
// Rig assets are JSON:
//   {"bones": [{"name": "root"},
//              {"name": "lid", "parent": "root", "x": 0, "y": 1.2, "rotation": 0, "scale": [1,
//              1]}],
//    "slots": [{"name": "front", "bone": "root", "attachment": "bag", "color": [1, 1, 1, 1]}],
//    "skins": {"default": {"front": {"bag": {"sprite": "bag_front", "x": 0, "y": 0,
//                                             "rotation": 0, "scale": [1, 1], "size":
//                                             [2.5, 4.5]}}},
//              "03": {"front": {"bag": {"sprite": "bag_front_03"}}}},
//    "animations": {"In": {"duration": 0.5,
//        "bones": {"lid": {"rotate": [{"t": 0, "v": -20}, {"t": 0.5, "v": 0}],
//                          "translate": [{"t": 0, "v": [0, 2]}, {"t": 0.5, "v": [0, 0]}],
//                          "scale": [{"t": 0, "v": [0.8, 0.8]}, {"t": 0.5, "v": [1, 1]}]}},
//        "slots": {"front": {"alpha": [{"t": 0, "v": 0}, {"t": 0.2, "v": 1}],
//                            "color": [{"t": 0, "v": [1, 1, 1, 1]}],
//                            "attachment": [{"t": 0, "v": "bag"}, {"t": 0.4, "v": null}]}}}}}
//
// Bone keys are offsets from the setup pose: rotate and translate add to it, scale
// multiplies it. Slot keys set the colour, the alpha alone, or the attachment name (null
// shows nothing). Numeric keys interpolate as curves do (optional "in"/"out" slopes and
// "step"). A skin's attachment is looked up by slot and attachment name, in the chosen skin
// first, then in "default". An animation lasts "duration", or to its last key.

#include "engine/animation_clip.h"
#include "engine/ease.h"
#include "engine/json.h"
#include "engine/math2d.h"
#include "engine/sprite.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

struct RigBone {
    std::string name;
    // Index of the parent bone, -1 for a root; parents come before their children.
    int parent = -1;
    float x = 0, y = 0;
    float rotation = 0;
    float scale_x = 1, scale_y = 1;
};

struct RigSlot {
    std::string name;
    int bone = 0;
    // Empty: nothing shown in the setup pose.
    std::string attachment;
    Color color = Color::white();
};

struct RigAttachment {
    std::string sprite_name;
    // Invalid when the sprite was not found (the attachment then draws nothing).
    Sprite sprite;
    float x = 0, y = 0;
    float rotation = 0;
    float scale_x = 1, scale_y = 1;
    // Drawn size in rig units; the sprite's size when not given.
    Vec2 size;
};

struct RigSkin {
    std::string name;
    // Per slot (by index), by attachment name.
    std::vector<std::map<std::string, RigAttachment, std::less<>>> attachments;
    const RigAttachment* find(int slot, std::string_view attachment) const;
};

struct RigAnimation {
    struct BoneTimeline {
        int bone = 0;
        std::optional<Curve> rotate;
        std::optional<Curve> translate_x, translate_y;
        std::optional<Curve> scale_x, scale_y;
    };
    struct SlotTimeline {
        int slot = 0;
        // r, g, b, a when keyed.
        std::vector<Curve> color;
        std::optional<Curve> alpha;
        // By time; an empty name shows nothing.
        std::vector<std::pair<float, std::string>> attachment;
    };
    std::string name;
    float duration = 0;
    std::vector<BoneTimeline> bones;
    std::vector<SlotTimeline> slots;
};

class RigData {
public:
    // nullopt, with `error` set, when the value is not a rig. Sprites are looked up by name
    // with `sprites`; a name it does not find is logged.
    static std::optional<RigData> from_json(const Json& value, std::string* error = nullptr,
                                            const SpriteResolver& sprites = {});
    static std::optional<RigData> parse(std::string_view text, std::string* error = nullptr,
                                        const SpriteResolver& sprites = {});

    const std::vector<RigBone>& bones() const { return bones_; }
    const std::vector<RigSlot>& slots() const { return slots_; }
    // In the asset's order, "default" included.
    const std::vector<RigSkin>& skins() const { return skins_; }
    const std::vector<RigAnimation>& animations() const { return animations_; }

    int find_bone(std::string_view name) const;
    int find_slot(std::string_view name) const;
    const RigSkin* find_skin(std::string_view name) const;
    const RigAnimation* find_animation(std::string_view name) const;

private:
    std::vector<RigBone> bones_;
    std::vector<RigSlot> slots_;
    std::vector<RigSkin> skins_;
    std::vector<RigAnimation> animations_;
};

// The posed state of one rig.
class Skeleton {
public:
    struct Bone {
        float x = 0, y = 0, rotation = 0, scale_x = 1, scale_y = 1;
        // Bone space to rig space, after update_world().
        Affine2 world;
    };
    struct Slot {
        Color color = Color::white();
    };

    explicit Skeleton(std::shared_ptr<const RigData> data);

    const RigData& data() const { return *data_; }
    const std::shared_ptr<const RigData>& shared_data() const { return data_; }

    void set_to_setup_pose();
    void set_bones_to_setup_pose();
    void set_slots_to_setup_pose();

    // False (unchanged) for an unknown skin name. Slots keep their attachment names and
    // colours; what the names show comes from the new skin.
    bool set_skin(std::string_view name);
    // Empty for the default skin alone.
    const std::string& skin() const { return skin_; }

    std::vector<Bone>& bones() { return bones_; }
    const std::vector<Bone>& bones() const { return bones_; }
    std::vector<Slot>& slots() { return slots_; }
    const std::vector<Slot>& slots() const { return slots_; }
    // Null for an unknown name.
    Slot* find_slot(std::string_view name);
    const Bone* find_bone(std::string_view name) const;

    // The attachment name a slot shows (empty: none), and what it shows under the skin.
    const std::string& attachment_name(int slot) const { return attachment_names_[slot]; }
    void set_attachment(int slot, std::string_view name);
    const RigAttachment* attachment(int slot) const { return shown_[slot]; }

    // Works out every bone's world matrix from the local values.
    void update_world();

private:
    std::shared_ptr<const RigData> data_;
    const RigSkin* skin_data_ = nullptr;
    std::string skin_;
    void resolve(int slot);

    std::vector<Bone> bones_;
    std::vector<Slot> slots_;
    std::vector<std::string> attachment_names_;
    std::vector<const RigAttachment*> shown_;
};

// One animation playing on a track.
class TrackEntry {
public:
    TrackEntry(const RigAnimation& animation, bool loop) : animation_(&animation), loop_(loop) {}

    const std::string& animation_name() const { return animation_->name; }
    const RigAnimation& animation() const { return *animation_; }
    bool loop() const { return loop_; }
    // Seconds since it started; keeps growing past the end.
    float track_time() const { return track_time_; }
    // The animation's length.
    float duration() const { return animation_->duration; }
    // Reached its end at least once.
    bool is_complete() const { return completions_ > 0; }

    // Runs when the entry reaches its end: once for a single play, at the end of every loop
    // when looping. The entry may be replaced from inside it.
    void on_complete(std::function<void()> callback) { on_complete_ = std::move(callback); }

private:
    friend class RigAnimationState;
    const RigAnimation* animation_;
    bool loop_;
    float track_time_ = 0;
    int completions_ = 0;
    std::function<void()> on_complete_;
};

// Plays animations on numbered tracks; higher tracks apply over lower ones.
class RigAnimationState {
public:
    explicit RigAnimationState(std::shared_ptr<const RigData> data) : data_(std::move(data)) {}

    // Replaces what plays on the track; null (logged) for an unknown animation or a
    // negative track. The entry stays valid while anyone holds it.
    std::shared_ptr<TrackEntry> set_animation(int track, std::string_view name, bool loop);
    // What plays on the track, or null.
    std::shared_ptr<TrackEntry> current(int track) const;
    void clear_track(int track);
    // Poses are kept as they are.
    void clear_tracks();

    // Advances every track and runs completion callbacks.
    void update(float seconds);
    // Poses the skeleton from the tracks, lowest first.
    void apply(Skeleton& skeleton) const;

private:
    std::shared_ptr<const RigData> data_;
    std::vector<std::shared_ptr<TrackEntry>> tracks_;
};

}  // namespace engine
