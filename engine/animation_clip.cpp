/*
 * Reads keyframe clips from JSON and puts their poses on objects. from_json() drives Parser over
 * tracks and then events, both raising a shared end time that becomes the length unless the JSON
 * gives one; the first failure sets the error and yields no clip. Numeric properties become one
 * curve per component, active and sprite ones become sorted steps. Showing a pose takes two
 * stages: bind_track() looks up a track's target and apply_track() writes the value at a time to
 * it, so a player can bind once and apply on each update.
 */
#include "engine/animation_clip.h"

#include "engine/canvas.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/renderer.h"
#include "engine/sprite_renderer.h"
#include "engine/transform.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

namespace engine {
namespace {

// What a property is called in JSON and how many numbers its keys carry. A max_components of 0
// sends a track to steps() instead of curves().
struct PropertyInfo {
    ClipProperty property;
    std::string_view name;
    // Numeric components allowed; 0 for stepped properties.
    int min_components;
    int max_components;
};
constexpr std::array<PropertyInfo, 9> kProperties{{
    {ClipProperty::Position, "position", 2, 3},
    {ClipProperty::AnchoredPosition, "anchored_position", 2, 2},
    {ClipProperty::Rotation, "rotation", 1, 1},
    {ClipProperty::Scale, "scale", 2, 3},
    {ClipProperty::Alpha, "alpha", 1, 1},
    {ClipProperty::GroupAlpha, "group_alpha", 1, 1},
    {ClipProperty::Color, "color", 3, 4},
    {ClipProperty::Active, "active", 0, 0},
    {ClipProperty::Sprite, "sprite", 0, 0},
}};

const PropertyInfo* find_property(std::string_view name) {
    for (const auto& info : kProperties) {
        if (info.name == name)
            return &info;
    }
    return nullptr;
}

// A key's time as a float; 1e300 is refused rather than turned into an infinity.
std::optional<float> time_of(const Json& value) {
    // Refusing non-objects here lets the later key readers call value() and contains() on a key
    // without checking again.
    if (!value.is_object())
        return std::nullopt;
    auto it = value.find("t");
    if (it == value.end() || !json_is_finite(*it))
        return std::nullopt;
    return json_detail::exact_number<float>(*it);
}

// An empty list passes, which suits slopes that were left out. NaN fails the comparison and is
// refused too.
bool fit_floats(const std::vector<double>& values) {
    return std::all_of(values.begin(), values.end(), [](double v) {
        return std::fabs(v) <= static_cast<double>(std::numeric_limits<float>::max());
    });
}

// Parses the parts of one clip for from_json(). It keeps a reference to the resolver, so it must
// not outlive that call's arguments.
class Parser {
public:
    Parser(std::string* error, const SpriteResolver& sprites) : error_(error), sprites_(sprites) {}

    // Returns false so a caller can report and give up in one statement; a null error pointer just
    // drops the text.
    bool fail(const std::string& why) {
        if (error_)
            *error_ = why;
        return false;
    }

    // end is only ever raised, so it carries the latest key time from track to track. It starts at
    // 0 in from_json(), so keys before 0 leave it there.
    bool track(const Json& value, std::size_t index, ClipTrack& out, float& end) {
        const std::string where = "track " + std::to_string(index) + ": ";
        if (!value.is_object())
            return fail(where + "not an object");
        out.path = json_get<std::string>(value, "path", "");
        const PropertyInfo* info = find_property(json_get<std::string>(value, "property", ""));
        if (!info)
            return fail(where + "unknown property");
        out.property = info->property;
        auto keys = value.find("keys");
        if (keys == value.end() || !keys->is_array() || keys->empty())
            return fail(where + "no keys");
        // Every key's time is checked before either reader runs; steps() relies on this when it
        // dereferences time_of().
        for (const Json& key : *keys) {
            const auto time = time_of(key);
            if (!time)
                return fail(where + "a key without a time");
            end = std::max(end, *time);
        }
        if (info->max_components == 0)
            return steps(*keys, out, where);
        return curves(*keys, *info, out, where);
    }

    // Splits vector keys into scalar ones. Scale keys [0.6, 0.6, 1] at 0 and [1, 1, 1] at 0.3 give
    // three lists: x and y go from 0.6 to 1, z stays at 1.
    bool curves(const Json& keys, const PropertyInfo& info, ClipTrack& out,
                const std::string& where) {
        // The first key fixes the component count for the track, and the rest must match it. The
        // minimum guarantees the curves that apply_track() indexes without a check.
        const std::size_t n = json_numbers(keys[0].value("v", Json())).size();
        if (n < static_cast<std::size_t>(info.min_components) ||
            n > static_cast<std::size_t>(info.max_components))
            return fail(where + "values of the wrong size");
        std::vector<Json> per_component(n, Json::array());
        for (const Json& key : keys) {
            const auto v = json_numbers(key.value("v", Json()));
            if (v.size() != n)
                return fail(where + "values of the wrong size");
            std::vector<double> in, out_slopes;
            // A slope list stays empty when the key has none, and the curve key built below then
            // omits it; a list that is present needs one slope per component.
            if (key.contains("in") && (in = json_numbers(key["in"])).size() != n)
                return fail(where + "slopes of the wrong size");
            if (key.contains("out") && (out_slopes = json_numbers(key["out"])).size() != n)
                return fail(where + "slopes of the wrong size");
            if (!fit_floats(v) || !fit_floats(in) || !fit_floats(out_slopes))
                return fail(where + "a value out of range");
            for (std::size_t c = 0; c < n; ++c) {
                Json k = {
                    {"t", key["t"]}, {"v", v[c]}, {"step", json_get<bool>(key, "step", false)}};
                if (!in.empty())
                    k["in"] = in[c];
                if (!out_slopes.empty())
                    k["out"] = out_slopes[c];
                per_component[c].push_back(std::move(k));
            }
        }
        for (const Json& component : per_component) {
            auto curve = Curve::from_json(component);
            if (!curve)
                return fail(where + "bad keys");
            out.curves.push_back(std::move(*curve));
        }
        return true;
    }

    bool steps(const Json& keys, ClipTrack& out, const std::string& where) {
        for (const Json& key : keys) {
            ClipTrack::Step step;
            step.time = *time_of(key);
            const Json v = key.value("v", Json());
            if (out.property == ClipProperty::Active) {
                if (!v.is_boolean())
                    return fail(where + "active keys take true or false");
                step.active = v.get<bool>();
            } else {
                if (!v.is_string())
                    return fail(where + "sprite keys take a sprite name");
                step.sprite_name = v.get<std::string>();
                // A missing resolver counts as not found. The step is still kept, with an invalid
                // sprite, so an unknown name does not fail the clip.
                if (auto sprite = sprites_ ? sprites_(step.sprite_name) : std::nullopt)
                    step.sprite = std::move(*sprite);
                else
                    log_error("AnimationClip: sprite '" + step.sprite_name + "' not found");
            }
            out.steps.push_back(std::move(step));
        }
        // step_at() uses a binary search and needs this order. The stable sort keeps keys with
        // equal times in file order, so the last of them wins.
        std::stable_sort(out.steps.begin(), out.steps.end(),
                         [](const auto& a, const auto& b) { return a.time < b.time; });
        return true;
    }

    bool event(const Json& value, ClipEvent& out, float& end) {
        const auto time = time_of(value);
        if (!time)
            return fail("an event without a time");
        // Animation::fire() skips times at or below its start, which is -1 on a fresh play, so an
        // event at -2 is moved to 0 to be due in the first update.
        out.time = std::max(0.0f, *time);
        out.name = json_get<std::string>(value, "name", "");
        if (out.name.empty())
            return fail("an event without a name");
        out.string_value = json_get<std::string>(value, "string", "");
        out.float_value = json_get<float>(value, "float", 0.0f);
        out.int_value = json_get<int>(value, "int", 0);
        end = std::max(end, out.time);
        return true;
    }

private:
    std::string* error_;
    const SpriteResolver& sprites_;
};

const ClipTrack::Step* step_at(const std::vector<ClipTrack::Step>& steps, float time) {
    if (steps.empty())
        return nullptr;
    auto next = std::upper_bound(steps.begin(), steps.end(), time,
                                 [](float t, const ClipTrack::Step& s) { return t < s.time; });
    return next == steps.begin() ? &steps.front() : &*(next - 1);
}

}  // namespace

std::optional<AnimationClip> AnimationClip::from_json(const Json& value, std::string* error,
                                                      const SpriteResolver& sprites) {
    Parser parser(error, sprites);
    if (!value.is_object()) {
        parser.fail("a clip is an object");
        return std::nullopt;
    }
    AnimationClip clip;
    clip.name_ = json_get<std::string>(value, "name", "");
    const std::string wrap = json_get<std::string>(value, "wrap", "once");
    if (wrap != "once" && wrap != "loop") {
        parser.fail("unknown wrap '" + wrap + "'");
        return std::nullopt;
    }
    clip.wrap_ = wrap == "loop" ? ClipWrap::Loop : ClipWrap::Once;
    // Keys ending at 0.3 and an event at 0.4 leave end at 0.4; a "length" of 0.5 then replaces it.
    float end = 0;
    if (auto tracks = value.find("tracks"); tracks != value.end()) {
        if (!tracks->is_array()) {
            parser.fail("tracks are a list");
            return std::nullopt;
        }
        for (std::size_t i = 0; i < tracks->size(); ++i) {
            ClipTrack track;
            if (!parser.track((*tracks)[i], i, track, end))
                return std::nullopt;
            clip.tracks_.push_back(std::move(track));
        }
    }
    if (auto events = value.find("events"); events != value.end()) {
        if (!events->is_array()) {
            parser.fail("events are a list");
            return std::nullopt;
        }
        for (const Json& item : *events) {
            ClipEvent event;
            if (!parser.event(item, event, end))
                return std::nullopt;
            clip.events_.push_back(std::move(event));
        }
        // Animation::fire() stops at the first event beyond its range, so the list has to be in
        // time order. Events sharing a time fire in file order.
        std::stable_sort(clip.events_.begin(), clip.events_.end(),
                         [](const auto& a, const auto& b) { return a.time < b.time; });
    }
    clip.length_ = end;
    if (value.contains("length")) {
        const float length = json_get<float>(value, "length", -1.0f);
        // Written as a negation so NaN is refused along with negatives, including the -1 fallback.
        if (!(length >= 0) || !std::isfinite(length)) {
            parser.fail("a bad length");
            return std::nullopt;
        }
        // A length shorter than the last event is allowed; Animation plays only up to the length,
        // so later events do not fire.
        clip.length_ = length;
    }
    return clip;
}

std::optional<AnimationClip> AnimationClip::parse(std::string_view text, std::string* error,
                                                  const SpriteResolver& sprites) {
    auto json = parse_json(text);
    if (!json) {
        if (error)
            *error = "not JSON";
        return std::nullopt;
    }
    return from_json(*json, error, sprites);
}

void AnimationClip::sample(Object& root, float time) const {
    // length_ is never negative, which std::clamp needs of its upper bound here.
    const float t = std::clamp(time, 0.0f, length_);
    for (const auto& track : tracks_)
        detail::apply_track(track, detail::bind_track(root, track), t);
}

namespace detail {

TrackBinding bind_track(Object& root, const ClipTrack& track) {
    TrackBinding binding;
    Object* object = track.path.empty() ? &root : root.find(track.path);
    // A missing target leaves all handles empty, and apply_track() then does nothing for this
    // track.
    if (!object)
        return binding;
    binding.object = object->handle();
    binding.transform = Transform::of(*object);
    binding.rect = RectTransform::of(*object);
    binding.renderer = object->get_component<Renderer>();
    binding.group = object->get_component<CanvasGroup>();
    binding.sprite_renderer = object->get_component<SpriteRenderer>();
    binding.image = object->get_component<Image>();
    return binding;
}

// Each case checks its handle before writing, so a target without the needed component is skipped.
void apply_track(const ClipTrack& track, const TrackBinding& binding, float time) {
    auto value = [&](std::size_t c) { return track.curves[c].evaluate(time); };
    const std::size_t n = track.curves.size();
    switch (track.property) {
        case ClipProperty::Position:
            if (Transform* t = binding.transform.get()) {
                // Starts from the current position so a two-number track leaves z as it was.
                Vec3 p = t->local_position();
                p.x = value(0);
                p.y = value(1);
                if (n > 2)
                    p.z = value(2);
                t->set_local_position(p);
            }
            break;
        case ClipProperty::AnchoredPosition:
            if (RectTransform* r = binding.rect.get())
                r->set_anchored_position({value(0), value(1)});
            break;
        case ClipProperty::Rotation:
            if (Transform* t = binding.transform.get())
                t->set_local_rotation(value(0));
            break;
        case ClipProperty::Scale:
            if (Transform* t = binding.transform.get()) {
                Vec3 s = t->local_scale();
                s.x = value(0);
                s.y = value(1);
                if (n > 2)
                    s.z = value(2);
                t->set_local_scale(s);
            }
            break;
        case ClipProperty::Alpha:
            if (Renderer* r = binding.renderer.get())
                r->set_alpha(value(0));
            break;
        case ClipProperty::GroupAlpha:
            if (CanvasGroup* g = binding.group.get())
                g->set_alpha(value(0));
            break;
        case ClipProperty::Color:
            if (Renderer* r = binding.renderer.get()) {
                // A three-number track keeps the alpha the renderer has now.
                Color c = r->color();
                c.r = value(0);
                c.g = value(1);
                c.b = value(2);
                if (n > 3)
                    c.a = value(3);
                r->set_color(c);
            }
            break;
        case ClipProperty::Active:
            if (Object* o = binding.object.get()) {
                if (const auto* step = step_at(track.steps, time))
                    o->set_active(step->active);
            }
            break;
        case ClipProperty::Sprite: {
            const auto* step = step_at(track.steps, time);
            // A step whose sprite was not found leaves the current sprite showing.
            if (!step || !step->sprite.valid())
                break;
            // An object with both components has only its sprite renderer changed.
            if (SpriteRenderer* s = binding.sprite_renderer.get())
                s->set_sprite(step->sprite);
            else if (Image* i = binding.image.get())
                i->set_sprite(step->sprite);
            break;
        }
    }
}

}  // namespace detail

}  // namespace engine
