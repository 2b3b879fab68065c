/*
 * Resolves world placement by combining local matrices from the root object down, walking up the
 * parents on every query. space_of collects that chain, each step's space coming from child_space
 * or from a driving canvas, and world_of adds the transform's own matrix. The position, scale and
 * axis queries read from that result, while set_position goes the other way through the parent's
 * inverse.
 */
#include "engine/transform.h"

#include "engine/canvas.h"
#include "engine/object.h"
#include "engine/rect_transform.h"

#include <cmath>
#include <vector>

namespace engine {
namespace {

// The space `t` gives its children when its parent's space is `parent`.
Space own_space(const Transform& t, const Space& parent) {
    // A driving canvas replaces the parent's matrix and rectangle altogether; only z still adds
    // up.
    if (t.is_rect_transform()) {
        if (const Canvas* canvas = static_cast<const RectTransform&>(t).driving_canvas()) {
            return {canvas->root_matrix(), canvas->root_rect(), parent.z + t.local_z()};
        }
    }
    return t.child_space(parent);
}

Affine2 world_of(const Transform& t) {
    const Space parent = Transform::space_of(t.object().parent());
    if (t.is_rect_transform()) {
        if (const Canvas* canvas = static_cast<const RectTransform&>(t).driving_canvas()) {
            return canvas->root_matrix();
        }
    }
    return parent.world * t.local_matrix(parent.rect);
}

}  // namespace

Transform* Transform::of(const Object& object) {
    return object.get_component<Transform>();
}

Space Transform::space_of(const Object* object) {
    // Root first, so each step needs only its parent's space.
    std::vector<const Object*> chain;
    for (const Object* o = object; o; o = o->parent())
        chain.push_back(o);
    Space space;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Transform* t = Transform::of(**it);
        // An object without a transform passes on the matrix and z but not the rectangle.
        space = t ? own_space(*t, space) : Space{space.world, {}, space.z};
    }
    return space;
}

Space Transform::child_space(const Space& parent) const {
    return {parent.world * local_matrix(parent.rect), child_rect(parent.rect),
            parent.z + local_z()};
}

Affine2 Transform::local_matrix(const Rect& /*parent_rect*/) const {
    return Affine2::trs(position_.xy(), rotation_, {scale_.x, scale_.y});
}

Affine2 Transform::local_to_world() const {
    return world_of(*this);
}

Vec3 Transform::position() const {
    const Space parent = space_of(object().parent());
    const Vec2 xy = world_of(*this).translation_part();
    return {xy.x, xy.y, parent.z + local_z()};
}

void Transform::set_position(Vec3 world) {
    const Space parent = space_of(object().parent());
    // Under an unrotated, unscaled parent at x 10, world x 12 becomes local 2.
    const Vec2 local = parent.world.inverse().apply(world.xy());
    set_local_position({local.x, local.y, world.z - parent.z});
}

float Transform::rotation() const {
    float sum = 0;
    for (const Object* o = &object(); o; o = o->parent()) {
        if (const Transform* t = Transform::of(*o))
            sum += t->local_rotation();
    }
    return sum;
}

void Transform::set_rotation(float degrees) {
    // rotation() includes the local angle: local 30 under a parent at 60 reads 90, so asking for
    // 100 stores 40.
    set_local_rotation(local_rotation() + degrees - rotation());
}

Vec2 Transform::lossy_scale() const {
    const Affine2 m = local_to_world();
    return {std::hypot(m.a, m.b), std::hypot(m.c, m.d)};
}

Vec2 Transform::right() const {
    const Vec2 v = local_to_world().apply_vector({1, 0});
    const float n = v.length();
    // A zero scale leaves no direction to normalise, so the unrotated axis stands in and nothing
    // is divided by zero.
    return n > 0 ? v / n : Vec2{1, 0};
}

Vec2 Transform::up() const {
    const Vec2 v = local_to_world().apply_vector({0, 1});
    const float n = v.length();
    return n > 0 ? v / n : Vec2{0, 1};
}

}  // namespace engine
