#pragma once
// The component types templates can name: type name -> factory and the fields written by
// name. The engine registers its own (Transform, RectTransform, Canvas, CanvasGroup,
// SortingGroup, Image, RawImage, SpriteRenderer, SpriteMask, Camera, Label, Animation,
// ParticleSystem, SkeletonAnimation, AudioSource, ScrollRect, InputField, Toggle); the game adds
// its types at start-up:
//   component_registry().add<Spin>("Spin").field("speed", &Spin::speed);
// Field values in JSON: numbers, booleans, strings, [x, y] / [x, y, z] / [x, y, z, w] for
// vectors, [r, g, b, a] (0..1) for colours, enumerations by name, sprites and animation clips
// by name (looked up through the registry's sprite and clip sources). Fields are set before the
// component is on an object, so a setter must not reach for object().

#include "engine/component.h"
#include "engine/json.h"
#include "engine/math2d.h"
#include "engine/sprite.h"

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace engine {

class AnimationClip;

// An animation clip named in a template: the name it was found by, and the clip (null for
// the empty name).
struct ClipRef {
    std::string name;
    std::shared_ptr<const AnimationClip> clip;
};

// Names of an enumeration's values in order, for templates; specialise per enumeration.
template <typename E>
struct EnumNames;

// JSON <-> field value. read gives nullopt when the JSON does not fit.
template <typename V, typename = void>
struct FieldCodec;

struct FieldInfo {
    std::string name;
    // False when the value does not fit the field (the component is then unchanged).
    std::function<bool(Component&, const Json&)> set;
    std::function<Json(const Component&)> get;
};

struct ComponentType {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> make;
    std::vector<FieldInfo> fields;

    const FieldInfo* field(std::string_view field_name) const;
};

class ComponentRegistry;

// Adds fields to a registered type.
template <typename T>
class TypeBuilder {
public:
    TypeBuilder(ComponentType& type) : type_(type) {}

    // A public data member.
    template <typename V>
    TypeBuilder& field(std::string name, V T::*member) {
        return property<V>(
            std::move(name), [member](const T& c) { return c.*member; },
            [member](T& c, V v) { c.*member = std::move(v); });
    }
    // A getter and a setter (V as the getter returns it, decayed).
    template <typename Get, typename Set>
    TypeBuilder& field(std::string name, Get get, Set set) {
        using V = std::decay_t<std::invoke_result_t<Get, const T&>>;
        return property<V>(std::move(name), get, set);
    }
    template <typename V, typename Get, typename Set>
    TypeBuilder& property(std::string name, Get get, Set set) {
        FieldInfo info;
        info.name = std::move(name);
        info.set = [set](Component& c, const Json& json) {
            std::optional<V> value = FieldCodec<V>::read(json);
            if (!value)
                return false;
            std::invoke(set, static_cast<T&>(c), std::move(*value));
            return true;
        };
        info.get = [get](const Component& c) {
            return FieldCodec<V>::write(std::invoke(get, static_cast<const T&>(c)));
        };
        type_.fields.push_back(std::move(info));
        return *this;
    }

private:
    ComponentType& type_;
};

class ComponentRegistry {
public:
    ComponentRegistry();

    // Registers T under `name` (made with its default constructor). A name or type already
    // registered is replaced (logged).
    template <typename T>
    TypeBuilder<T> add(std::string name) {
        return TypeBuilder<T>(
            add_type(std::move(name), typeid(T), [] { return std::make_unique<T>(); }));
    }
    const ComponentType* find(std::string_view name) const;
    // The type registered for the component's exact type, or nullptr.
    const ComponentType* find(const Component& component) const;

    // Sprites named in templates ("atlas/sprite" or whatever the game's source takes).
    using SpriteSource = std::function<std::optional<Sprite>(std::string_view name)>;
    void set_sprite_source(SpriteSource source) { sprites_ = std::move(source); }
    std::optional<Sprite> find_sprite(std::string_view name) const;

    // Animation clips named in templates; a clip it does not find is null.
    using ClipSource = std::function<std::shared_ptr<const AnimationClip>(std::string_view name)>;
    void set_clip_source(ClipSource source) { clips_ = std::move(source); }
    std::shared_ptr<const AnimationClip> find_clip(std::string_view name) const;

private:
    ComponentType& add_type(std::string name, std::type_index type,
                            std::function<std::unique_ptr<Component>()> make);

    // Deque-like stability: builders hold references while more types are added.
    std::vector<std::unique_ptr<ComponentType>> types_;
    SpriteSource sprites_;
    ClipSource clips_;
};

// The process's registry, with the engine's types registered on first use.
ComponentRegistry& component_registry();
// Back to the engine's types only and no sprite or clip source (between tests).
void reset_component_registry();

// --- Codecs

template <>
struct FieldCodec<bool> {
    static std::optional<bool> read(const Json& j) {
        return j.is_boolean() ? std::optional<bool>(j.get<bool>()) : std::nullopt;
    }
    static Json write(bool v) { return v; }
};

template <typename V>
struct FieldCodec<V, std::enable_if_t<json_detail::Number<V>>> {
    static std::optional<V> read(const Json& j) {
        std::optional<V> v = json_detail::exact_number<V>(j);
        if constexpr (std::is_floating_point_v<V>) {
            if (v && !std::isfinite(*v))
                return std::nullopt;
        }
        return v;
    }
    static Json write(V v) { return v; }
};

template <>
struct FieldCodec<std::string> {
    static std::optional<std::string> read(const Json& j) {
        return j.is_string() ? std::optional<std::string>(j.get<std::string>()) : std::nullopt;
    }
    static Json write(const std::string& v) { return v; }
};

namespace field_detail {
// `count` finite numbers in an array.
std::optional<std::array<float, 4>> read_floats(const Json& j, std::size_t count);
}  // namespace field_detail

template <>
struct FieldCodec<Vec2> {
    static std::optional<Vec2> read(const Json& j) {
        auto f = field_detail::read_floats(j, 2);
        return f ? std::optional<Vec2>(Vec2{(*f)[0], (*f)[1]}) : std::nullopt;
    }
    static Json write(Vec2 v) { return Json::array({v.x, v.y}); }
};

template <>
struct FieldCodec<Vec3> {
    static std::optional<Vec3> read(const Json& j) {
        auto f = field_detail::read_floats(j, 3);
        return f ? std::optional<Vec3>(Vec3{(*f)[0], (*f)[1], (*f)[2]}) : std::nullopt;
    }
    static Json write(Vec3 v) { return Json::array({v.x, v.y, v.z}); }
};

template <>
struct FieldCodec<Vec4> {
    static std::optional<Vec4> read(const Json& j) {
        auto f = field_detail::read_floats(j, 4);
        return f ? std::optional<Vec4>(Vec4{(*f)[0], (*f)[1], (*f)[2], (*f)[3]}) : std::nullopt;
    }
    static Json write(Vec4 v) { return Json::array({v.x, v.y, v.z, v.w}); }
};

template <>
struct FieldCodec<Color> {
    static std::optional<Color> read(const Json& j) {
        auto f = field_detail::read_floats(j, 4);
        return f ? std::optional<Color>(Color{(*f)[0], (*f)[1], (*f)[2], (*f)[3]}) : std::nullopt;
    }
    static Json write(Color c) { return Json::array({c.r, c.g, c.b, c.a}); }
};

template <>
struct FieldCodec<Sprite> {
    static std::optional<Sprite> read(const Json& j) {
        if (j.is_string() && j.get<std::string>().empty())
            return Sprite{};
        return j.is_string() ? component_registry().find_sprite(j.get<std::string>())
                             : std::nullopt;
    }
    static Json write(const Sprite& s) { return s.name; }
};

template <>
struct FieldCodec<ClipRef> {
    static std::optional<ClipRef> read(const Json& j) {
        if (!j.is_string())
            return std::nullopt;
        ClipRef ref{j.get<std::string>(), nullptr};
        if (ref.name.empty())
            return ref;
        ref.clip = component_registry().find_clip(ref.name);
        return ref.clip ? std::optional<ClipRef>(std::move(ref)) : std::nullopt;
    }
    static Json write(const ClipRef& c) { return c.name; }
};

// A list of any field type; one item that does not fit makes the whole list not fit.
template <typename V>
struct FieldCodec<std::vector<V>> {
    static std::optional<std::vector<V>> read(const Json& j) {
        if (!j.is_array())
            return std::nullopt;
        std::vector<V> out;
        for (const Json& item : j) {
            std::optional<V> v = FieldCodec<V>::read(item);
            if (!v)
                return std::nullopt;
            out.push_back(std::move(*v));
        }
        return out;
    }
    static Json write(const std::vector<V>& v) {
        Json out = Json::array();
        for (const V& item : v)
            out.push_back(FieldCodec<V>::write(item));
        return out;
    }
};

template <typename E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static std::optional<E> read(const Json& j) {
        if (!j.is_string())
            return std::nullopt;
        const auto& names = EnumNames<E>::names;
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (j.get<std::string>() == names[i])
                return static_cast<E>(i);
        }
        return std::nullopt;
    }
    static Json write(E v) {
        const auto& names = EnumNames<E>::names;
        const auto i = static_cast<std::size_t>(v);
        return i < names.size() ? Json(names[i]) : Json(static_cast<int>(v));
    }
};

}  // namespace engine
