/*
 * Describes component types by name, with named fields that read and write a component through its
 * getters and setters. Building a registry registers the engine's own types; lookups then go by
 * name or by a component's runtime type, while sprites and clips are found through source
 * functions that may be unset. One shared registry is made on first use and can be dropped, after
 * which the next use builds a fresh one.
 */
#include "engine/component_registry.h"

#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/canvas.h"
#include "engine/image.h"
#include "engine/input_field.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "engine/raw_image.h"
#include "engine/rect_mask.h"
#include "engine/rect_transform.h"
#include "engine/scroll_rect.h"
#include "engine/skeleton_animation.h"
#include "engine/sprite_renderer.h"
#include "engine/toggle.h"
#include "engine/transform.h"

#include <algorithm>
#include <stdexcept>

namespace engine {

template <>
struct EnumNames<ImageType> {
    static constexpr std::array<const char*, 4> names{"Simple", "Sliced", "Tiled", "Filled"};
};
// The array holds no enum values, so a name's position is its only link to an enumerator: 0 is
// "Camera" and 1 is "World", as CanvasMode declares them. Reordering or adding enumerators means
// changing the list with them.
template <>
struct EnumNames<CanvasMode> {
    static constexpr std::array<const char*, 2> names{"Camera", "World"};
};
template <>
struct EnumNames<MaskInteraction> {
    static constexpr std::array<const char*, 3> names{"None", "VisibleInsideMask",
                                                      "VisibleOutsideMask"};
};
template <>
struct EnumNames<SpriteDrawMode> {
    static constexpr std::array<const char*, 3> names{"Simple", "Sliced", "Tiled"};
};
template <>
struct EnumNames<FillMethod> {
    static constexpr std::array<const char*, 5> names{"Horizontal", "Vertical", "Radial90",
                                                      "Radial180", "Radial360"};
};

template <>
struct EnumNames<TextAlignX> {
    static constexpr std::array<const char*, 3> names{"Left", "Center", "Right"};
};
template <>
struct EnumNames<TextAlignY> {
    static constexpr std::array<const char*, 3> names{"Top", "Middle", "Bottom"};
};

namespace field_detail {

// Reads a JSON array of exactly `count` numbers; one entry that does not read as a float fails the
// whole read. `count` must not exceed 4, the size of the result. Slots beyond it stay zero: [1, 2]
// with count 2 gives 1, 2, 0, 0.
std::optional<std::array<float, 4>> read_floats(const Json& j, std::size_t count) {
    if (!j.is_array() || j.size() != count)
        return std::nullopt;
    std::array<float, 4> out{};
    for (std::size_t i = 0; i < count; ++i) {
        const std::optional<float> v = FieldCodec<float>::read(j[i]);
        if (!v)
            return std::nullopt;
        out[i] = *v;
    }
    return out;
}

}  // namespace field_detail

namespace {

// The single-clip form of a template's Animation: no clip, or one found by its name.
bool one_named_clip(const Animation& a) {
    // A null `written` marks a clip that was found by name; a clip written out in place keeps its
    // JSON there.
    return a.clip_count() == 0 || (a.clip_count() == 1 && a.clips().front().written.is_null());
}

// Several clips of an Animation: each a name the clip source finds, or a clip written out
// in place. Written as null (left out of a saved template) when empty.
struct ClipList {
    std::vector<Animation::NamedClip> clips;
};

}  // namespace

template <>
struct FieldCodec<ClipList> {
    // Gives nullopt only when the value is not an array. A bad entry throws instead, so that the
    // message can tell which entry it was, counted from 0, and what was wrong with it.
    static std::optional<ClipList> read(const Json& j) {
        if (!j.is_array())
            return std::nullopt;
        ClipList list;
        for (std::size_t i = 0; i < j.size(); ++i) {
            const Json& entry = j[i];
            if (entry.is_object()) {
                std::string error;
                // Sprite names inside the clip are resolved through the shared registry, so its
                // sprite source has to be set before such a clip is read.
                std::optional<AnimationClip> clip = AnimationClip::from_json(
                    entry, &error,
                    [](std::string_view name) { return component_registry().find_sprite(name); });
                // The name is required because it becomes the key the clip is added under, and an
                // entry written in place has no other name to use.
                if (!clip || clip->name().empty())
                    throw std::invalid_argument("clip " + std::to_string(i) + ": " +
                                                (clip ? "it needs a name" : error));
                // Copied out before the clip is moved into shared ownership. The entry's JSON is
                // stored beside it, so write() can put back the same text rather than a bare name.
                std::string name = clip->name();
                list.clips.push_back(
                    {std::move(name), std::make_shared<AnimationClip>(std::move(*clip)), entry});
                continue;
            }
            std::optional<ClipRef> ref = FieldCodec<ClipRef>::read(entry);
            if (!ref || !ref->clip)
                throw std::invalid_argument("clip " + std::to_string(i) + ": no clip " +
                                            dump_json(entry));
            list.clips.push_back({std::move(ref->name), std::move(ref->clip), nullptr});
        }
        return list;
    }
    static Json write(const ClipList& list) {
        if (list.clips.empty())
            return nullptr;
        Json out = Json::array();
        for (const Animation::NamedClip& c : list.clips)
            out.push_back(c.written.is_null() ? Json(c.name) : c.written);
        return out;
    }
};

namespace {

// Fields every renderer has.
template <typename T>
void renderer_fields(TypeBuilder<T>& b) {
    // A type passed here has to offer these three getter and setter pairs under the same names, or
    // the call does not compile.
    b.field("color", &T::color, &T::set_color)
        .field("sorting_order", &T::sorting_order, &T::set_sorting_order)
        .field("mask_interaction", &T::mask_interaction, &T::set_mask_interaction);
}

// Text, animation, effects and sound.
void register_media_types(ComponentRegistry& r) {
    auto label = r.add<Label>("Label");
    renderer_fields(label);
    // Alignment and best fit have setters that take several values at once, so each field passes
    // the label's current values for the rest. Fields can then be applied one at a time: with best
    // fit on and a minimum of 10, setting best_fit_max to 40 calls set_best_fit(true, 10, 40).
    label.field("raycast_target", &Label::raycast_target, &Label::set_raycast_target)
        .field("text", &Label::text, &Label::set_text)
        .field("rich_text", &Label::rich_text, &Label::set_rich_text)
        .field("font_size", &Label::font_size, &Label::set_font_size)
        .field("line_spacing", &Label::line_spacing, &Label::set_line_spacing)
        .field(
            "align_x", [](const Label& l) { return l.align_x(); },
            [](Label& l, TextAlignX x) { l.set_alignment(x, l.align_y()); })
        .field(
            "align_y", [](const Label& l) { return l.align_y(); },
            [](Label& l, TextAlignY y) { l.set_alignment(l.align_x(), y); })
        .field("wrap", &Label::wrap, &Label::set_wrap)
        .field(
            "best_fit", [](const Label& l) { return l.best_fit(); },
            [](Label& l, bool on) { l.set_best_fit(on, l.best_fit_min(), l.best_fit_max()); })
        .field(
            "best_fit_min", [](const Label& l) { return l.best_fit_min(); },
            [](Label& l, float min) { l.set_best_fit(l.best_fit(), min, l.best_fit_max()); })
        .field(
            "best_fit_max", [](const Label& l) { return l.best_fit_max(); },
            [](Label& l, float max) { l.set_best_fit(l.best_fit(), l.best_fit_min(), max); });
    // A lone clip found by name is given by `clip` and leaves `clips` empty; several clips, or one
    // written out in place, do the reverse. Saving therefore does not list the same clip twice.
    r.add<Animation>("Animation")
        .field(
            "clip",
            [](const Animation& a) {
                return ClipRef{one_named_clip(a) ? a.default_clip() : std::string(), nullptr};
            },
            [](Animation& a, ClipRef ref) {
                // Added under the name it was found by, so a saved template names it again.
                if (!ref.clip)
                    return;
                // The clip is moved but the name is copied, since the next line still needs it.
                a.add_clip(std::move(ref.clip), ref.name);
                a.set_default_clip(ref.name);
            })
        .field(
            "clips",
            [](const Animation& a) {
                ClipList list;
                if (one_named_clip(a))
                    return list;
                // The default first: it is the default again when read back.
                for (const Animation::NamedClip& c : a.clips()) {
                    // Inserting at the front keeps the others in their order: a, b, c with default
                    // b gives b, a, c.
                    if (c.name == a.default_clip())
                        list.clips.insert(list.clips.begin(), c);
                    else
                        list.clips.push_back(c);
                }
                return list;
            },
            [](Animation& a, ClipList list) {
                // No default is set by name here; the order of the list is all that carries it.
                for (Animation::NamedClip& c : list.clips)
                    a.add_clip(std::move(c.clip), std::move(c.name), std::move(c.written));
            })
        .field("play_automatically", &Animation::play_automatically,
               &Animation::set_play_automatically);
    auto particles = r.add<ParticleSystem>("ParticleSystem");
    renderer_fields(particles);
    particles.field("sprite", &ParticleSystem::sprite, &ParticleSystem::set_sprite)
        .field(
            "seed", [](const ParticleSystem& p) { return p.settings().seed; },
            [](ParticleSystem& p, std::uint32_t seed) { p.settings().seed = seed; });
    auto skeleton = r.add<SkeletonAnimation>("SkeletonAnimation");
    renderer_fields(skeleton);
    skeleton.field("initial_skin", &SkeletonAnimation::initial_skin,
                   &SkeletonAnimation::set_initial_skin);
    r.add<AudioSource>("AudioSource")
        .field("volume", &AudioSource::volume, &AudioSource::set_volume)
        .field("pitch", &AudioSource::pitch, &AudioSource::set_pitch)
        .field("loop", &AudioSource::loop, &AudioSource::set_loop);
}

void register_engine_types(ComponentRegistry& r) {
    // `position`, `rotation` and `scale` are the local values, relative to the parent, not the
    // place in the world.
    r.add<Transform>("Transform")
        .field("position", &Transform::local_position, &Transform::set_local_position)
        .field("rotation", &Transform::local_rotation, &Transform::set_local_rotation)
        .field("scale", &Transform::local_scale, &Transform::set_local_scale);
    r.add<RectTransform>("RectTransform")
        .field("anchor_min", &RectTransform::anchor_min, &RectTransform::set_anchor_min)
        .field("anchor_max", &RectTransform::anchor_max, &RectTransform::set_anchor_max)
        .field("pivot", &RectTransform::pivot, &RectTransform::set_pivot)
        .field("anchored_position", &RectTransform::anchored_position,
               &RectTransform::set_anchored_position)
        .field("size_delta", &RectTransform::size_delta, &RectTransform::set_size_delta)
        .field(
            "z", [](const RectTransform& t) { return t.local_z(); },
            [](RectTransform& t, float z) {
                // Only z: x and y come from the anchors, which need no parent here.
                Vec3 p = t.Transform::local_position();
                // Naming Transform:: on both calls picks the base class's accessors, so the stored
                // x and y go back as they were read instead of passing through the anchor layout.
                p.z = z;
                t.Transform::set_local_position(p);
            })
        .field("rotation", &RectTransform::local_rotation, &RectTransform::set_local_rotation)
        .field("scale", &RectTransform::local_scale, &RectTransform::set_local_scale);
    r.add<Canvas>("Canvas")
        .field("sorting_order", &Canvas::sorting_order, &Canvas::set_sorting_order)
        .field("override_sorting", &Canvas::override_sorting, &Canvas::set_override_sorting)
        .field("mode", &Canvas::mode, &Canvas::set_mode);
    r.add<CanvasGroup>("CanvasGroup")
        .field("alpha", &CanvasGroup::alpha, &CanvasGroup::set_alpha)
        .field("interactable", &CanvasGroup::interactable, &CanvasGroup::set_interactable)
        .field("blocks_raycasts", &CanvasGroup::blocks_raycasts, &CanvasGroup::set_blocks_raycasts)
        .field("ignore_parent_groups", &CanvasGroup::ignore_parent_groups,
               &CanvasGroup::set_ignore_parent_groups);
    r.add<RectMask>("RectMask");
    r.add<SortingGroup>("SortingGroup")
        .field("sorting_order", &SortingGroup::sorting_order, &SortingGroup::set_sorting_order);
    auto image = r.add<Image>("Image");
    renderer_fields(image);
    image.field("raycast_target", &Image::raycast_target, &Image::set_raycast_target)
        .field("sprite", &Image::sprite, &Image::set_sprite)
        .field("image_type", &Image::type, &Image::set_type)
        .field("preserve_aspect", &Image::preserve_aspect, &Image::set_preserve_aspect)
        .field("fill_center", &Image::fill_center, &Image::set_fill_center)
        .field("pixels_per_unit_multiplier", &Image::pixels_per_unit_multiplier,
               &Image::set_pixels_per_unit_multiplier)
        .field(
            "fill_method", [](const Image& i) { return i.fill().method; },
            [](Image& i, FillMethod m) {
                // The fill settings are set as one struct, so this setter and those for origin and
                // direction copy it, change one member and hand the whole back. Building a new
                // Fill instead would reset the other members.
                Fill f = i.fill();
                f.method = m;
                i.set_fill(f);
            })
        .field(
            "fill_origin", [](const Image& i) { return i.fill().origin; },
            [](Image& i, int o) {
                Fill f = i.fill();
                f.origin = o;
                i.set_fill(f);
            })
        .field("fill_amount", &Image::fill_amount, &Image::set_fill_amount)
        .field(
            "fill_clockwise", [](const Image& i) { return i.fill().clockwise; },
            [](Image& i, bool c) {
                Fill f = i.fill();
                f.clockwise = c;
                i.set_fill(f);
            })
        .field("alpha_hit_test_threshold", &Image::alpha_hit_test_threshold,
               &Image::set_alpha_hit_test_threshold);
    auto raw = r.add<RawImage>("RawImage");
    renderer_fields(raw);
    raw.field("raycast_target", &RawImage::raycast_target, &RawImage::set_raycast_target)
        .field("texture", &RawImage::texture, &RawImage::set_texture)
        .field(
            "uv_rect",
            [](const RawImage& i) {
                // z and w carry the width and height, not a far corner: {0.5, 0, 0.5, 1} covers
                // the right half of the texture. The setter unpacks in the same order.
                const Rect& r = i.uv_rect();
                return Vec4{r.x, r.y, r.width, r.height};
            },
            [](RawImage& i, Vec4 v) {
                i.set_uv_rect({v.x, v.y, v.z, v.w});
            });
    auto sprite = r.add<SpriteRenderer>("SpriteRenderer");
    renderer_fields(sprite);
    // set_flip takes both axes, so each flip field passes the other's current value: with flip_y
    // on, setting flip_x to true calls set_flip(true, true).
    sprite.field("sprite", &SpriteRenderer::sprite, &SpriteRenderer::set_sprite)
        .field("draw_mode", &SpriteRenderer::draw_mode, &SpriteRenderer::set_draw_mode)
        .field("size", &SpriteRenderer::size, &SpriteRenderer::set_size)
        .field(
            "flip_x", [](const SpriteRenderer& s) { return s.flip_x(); },
            [](SpriteRenderer& s, bool x) { s.set_flip(x, s.flip_y()); })
        .field(
            "flip_y", [](const SpriteRenderer& s) { return s.flip_y(); },
            [](SpriteRenderer& s, bool y) { s.set_flip(s.flip_x(), y); });
    r.add<SpriteMask>("SpriteMask")
        .field("sprite", &SpriteMask::sprite, &SpriteMask::set_sprite)
        .field("draw_mode", &SpriteMask::draw_mode, &SpriteMask::set_draw_mode)
        .field("size", &SpriteMask::size, &SpriteMask::set_size)
        .field("alpha_cutoff", &SpriteMask::alpha_cutoff, &SpriteMask::set_alpha_cutoff)
        .field("custom_range", &SpriteMask::custom_range, &SpriteMask::set_custom_range)
        .field(
            "back_order", [](const SpriteMask& m) { return m.back_order(); },
            [](SpriteMask& m, int back) {
                // The flag is read before set_range and put back after it, so writing an order
                // leaves custom_range as it was, whatever set_range does to it. The result then
                // does not depend on whether custom_range is applied before or after the two
                // orders.
                const bool custom = m.custom_range();
                m.set_range(back, m.front_order());
                m.set_custom_range(custom);
            })
        .field(
            "front_order", [](const SpriteMask& m) { return m.front_order(); },
            [](SpriteMask& m, int front) {
                const bool custom = m.custom_range();
                m.set_range(m.back_order(), front);
                m.set_custom_range(custom);
            });
    r.add<Camera>("Camera")
        .field("orthographic_size", &Camera::orthographic_size, &Camera::set_orthographic_size)
        .field("background", &Camera::background, &Camera::set_background);
    auto scroll = r.add<ScrollRect>("ScrollRect");
    add_scroll_rect_fields(scroll);
    auto field = r.add<InputField>("InputField");
    add_input_field_fields(field);
    // `is_on` is bound to the setter without notification, so filling in the field is not
    // announced as a change.
    r.add<Toggle>("Toggle")
        .field("is_on", &Toggle::is_on, &Toggle::set_is_on_without_notify)
        .field("interactable", &Toggle::interactable, &Toggle::set_interactable)
        .field("graphic", &Toggle::graphic_path, &Toggle::set_graphic_path);
    register_media_types(r);
}

// Held by pointer so that it can be emptied and filled again; null means no registry has been
// built since the start or the last reset.
std::unique_ptr<ComponentRegistry>& registry_slot() {
    static std::unique_ptr<ComponentRegistry> registry;
    return registry;
}

}  // namespace

const FieldInfo* ComponentType::field(std::string_view field_name) const {
    for (const FieldInfo& f : fields) {
        if (f.name == field_name)
            return &f;
    }
    return nullptr;
}

// Registration works on *this because the shared slot is still empty while the constructor runs:
// calling component_registry() from here would start building another registry, and so on without
// end.
ComponentRegistry::ComponentRegistry() {
    register_engine_types(*this);
}

// Adds a type after dropping any entry with the same name or the same C++ type, so both find()
// overloads have at most one match. One call can drop two entries: registering the Label class
// under the name "Image" removes the old "Label" and the old "Image". Pointers handed out earlier
// for a dropped entry must not be used again.
ComponentType& ComponentRegistry::add_type(std::string name, std::type_index type,
                                           std::function<std::unique_ptr<Component>()> make) {
    const auto before = types_.size();
    std::erase_if(types_, [&](const auto& t) { return t->name == name || t->type == type; });
    if (types_.size() != before)
        log_warning("ComponentRegistry: '" + name + "' replaces an earlier registration");
    auto added = std::make_unique<ComponentType>();
    added->name = std::move(name);
    added->type = type;
    added->make = std::move(make);
    types_.push_back(std::move(added));
    // Entries are allocated one by one and listed by pointer, so this reference stays good when
    // the list grows.
    return *types_.back();
}

const ComponentType* ComponentRegistry::find(std::string_view name) const {
    for (const auto& t : types_) {
        if (t->name == name)
            return t.get();
    }
    return nullptr;
}

// typeid on a polymorphic reference gives the object's runtime type, so the match is on the exact
// class. A RectTransform is found under its own entry, not under Transform's, and a class derived
// from a registered one gives nullptr unless it is registered itself.
const ComponentType* ComponentRegistry::find(const Component& component) const {
    const std::type_index type = typeid(component);
    for (const auto& t : types_) {
        if (t->type == type)
            return t.get();
    }
    return nullptr;
}

// With no source set the answer is the same as for an unknown name; find_clip() follows the same
// rule with nullptr.
std::optional<Sprite> ComponentRegistry::find_sprite(std::string_view name) const {
    if (!sprites_)
        return std::nullopt;
    return sprites_(name);
}

std::shared_ptr<const AnimationClip> ComponentRegistry::find_clip(std::string_view name) const {
    if (!clips_)
        return nullptr;
    return clips_(name);
}

// The first call builds the registry with the engine's types in it. The reference holds until
// reset_component_registry() runs, so don't keep it across a reset.
ComponentRegistry& component_registry() {
    auto& slot = registry_slot();
    if (!slot)
        slot = std::make_unique<ComponentRegistry>();
    return *slot;
}

// Destroys the shared registry along with its entries, which ends the use of any type or field
// pointer taken from it. The next component_registry() call starts again with the engine's types,
// so types and sources added by other code have to be set again.
void reset_component_registry() {
    registry_slot().reset();
}

}  // namespace engine
