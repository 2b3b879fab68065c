#pragma once
// Keyframe clips: tracks of keyed values on objects under the animated one, and events at
// times. Clips are assets (JSON text) and can sit inside templates (a JSON value):
//
//   {"name": "In", "length": 0.5, "wrap": "once",
//    "tracks": [
//      {"path": "popup", "property": "scale",
//       "keys": [{"t": 0, "v": [0.6, 0.6, 1]}, {"t": 0.3, "v": [1, 1, 1], "in": [0, 0, 0]}]},
//      {"path": "", "property": "group_alpha", "keys": [{"t": 0, "v": 0}, {"t": 0.2, "v": 1}]},
//      {"path": "popup/close", "property": "active", "keys": [{"t": 0, "v": false}, {"t": 0.4, "v":
//      true}]},
//      {"path": "popup/icon", "property": "sprite", "keys": [{"t": 0, "v": "coin_01"}]}],
//    "events": [{"t": 0.4, "name": "OnShown", "string": "", "float": 0, "int": 0}]}
//
// Properties: "position" (local, x y and optionally z), "anchored_position" (x y),
// "rotation" (degrees), "scale" (x y and optionally z), "alpha" (the renderer's), "group_alpha"
// (the canvas group's), "color" (the renderer's, r g b and optionally a), "active" and "sprite"
// (a sprite renderer's or image's sprite, by name). Numeric keys interpolate as curves do
// (see Curve: optional "in"/"out" slopes and "step"); active and sprite keys hold until the
// next key. A path names children from the animated object ("" is the object itself); a
// missing target is skipped.

#include "engine/ease.h"
#include "engine/handle.h"
#include "engine/json.h"
#include "engine/sprite.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class CanvasGroup;
class Image;
class Object;
class RectTransform;
class Renderer;
class SpriteRenderer;
class Transform;

enum class ClipProperty {
    Position,
    AnchoredPosition,
    Rotation,
    Scale,
    Alpha,
    GroupAlpha,
    Color,
    Active,
    Sprite
};

enum class ClipWrap {
    // Plays to the end, shows the end, stops.
    Once,
    Loop
};

struct ClipEvent {
    float time = 0;
    std::string name;
    std::string string_value;
    float float_value = 0;
    int int_value = 0;
};

// Finds a sprite by name for sprite keys (an atlas lookup).
using SpriteResolver = std::function<std::optional<Sprite>(std::string_view name)>;

struct ClipTrack {
    struct Step {
        float time = 0;
        bool active = false;
        std::string sprite_name;
        // Invalid when the name was not found.
        Sprite sprite;
    };

    std::string path;
    ClipProperty property = ClipProperty::Position;
    // Numeric properties: one curve per component (x, y, z; or r, g, b, a).
    std::vector<Curve> curves;
    // Active and sprite properties, by time.
    std::vector<Step> steps;
};

class AnimationClip {
public:
    // nullopt, with `error` set, when the value is not a clip. Sprite names are looked up
    // with `sprites` (a name it does not find is logged and its keys are skipped).
    static std::optional<AnimationClip> from_json(const Json& value, std::string* error = nullptr,
                                                  const SpriteResolver& sprites = {});
    static std::optional<AnimationClip> parse(std::string_view text, std::string* error = nullptr,
                                              const SpriteResolver& sprites = {});

    const std::string& name() const { return name_; }
    // Seconds; "length" when given, otherwise the time of the last key or event.
    float length() const { return length_; }
    ClipWrap wrap() const { return wrap_; }
    const std::vector<ClipTrack>& tracks() const { return tracks_; }
    // By time.
    const std::vector<ClipEvent>& events() const { return events_; }

    // Applies the pose at `time` (clamped to 0..length) to `root` and the objects under it.
    void sample(Object& root, float time) const;

private:
    std::string name_;
    float length_ = 0;
    ClipWrap wrap_ = ClipWrap::Once;
    std::vector<ClipTrack> tracks_;
    std::vector<ClipEvent> events_;
};

namespace detail {

// A track's target, found once and observed by handles (empty where the object lacks the
// component).
struct TrackBinding {
    Handle<Object> object;
    Handle<Transform> transform;
    Handle<RectTransform> rect;
    Handle<Renderer> renderer;
    Handle<CanvasGroup> group;
    Handle<SpriteRenderer> sprite_renderer;
    Handle<Image> image;
};
TrackBinding bind_track(Object& root, const ClipTrack& track);
void apply_track(const ClipTrack& track, const TrackBinding& binding, float time);

}  // namespace detail

}  // namespace engine
