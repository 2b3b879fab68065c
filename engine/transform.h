#pragma once
// Placement of a scene object relative to its parent: position, rotation about the
// screen's axis (degrees) and scale. World values are computed from the parents on each
// call, so they are always current whatever moved; the frame's drawing walk computes them
// once per object top-down instead. An object without a transform sits where its parent is.
//
// z is carried for the game's positions (a local z adds to the parent's) but does not
// affect drawing: drawing order comes from sorting orders and the hierarchy.

#include "engine/draw_node.h"
#include "engine/math2d.h"

namespace engine {

class Object;

// The frame a child is placed in: its parent's local-to-world matrix and the rectangle the
// parent gives its children (a zero rectangle at the origin for a parent without one).
struct Space {
    Affine2 world;
    Rect rect;
    float z = 0;
};

class Transform : public Cloneable<Transform, detail::DrawNode> {
public:
    Transform() : Cloneable(detail::NodeKind::Transform) {}

    virtual Vec3 local_position() const { return position_; }
    // The local z alone (cheap: needs no layout).
    float local_z() const { return position_.z; }
    virtual void set_local_position(Vec3 position) { position_ = position; }
    // Degrees, counter-clockwise.
    float local_rotation() const { return rotation_; }
    void set_local_rotation(float degrees) { rotation_ = degrees; }
    Vec3 local_scale() const { return scale_; }
    void set_local_scale(Vec3 scale) { scale_ = scale; }

    // --- World space (walks up the parents)
    Affine2 local_to_world() const;
    Affine2 world_to_local() const { return local_to_world().inverse(); }
    Vec3 position() const;
    void set_position(Vec3 world);
    // The sum of the rotations up the tree.
    float rotation() const;
    void set_rotation(float degrees);
    // Lengths of the world x and y axes of this transform.
    Vec2 lossy_scale() const;
    Vec2 transform_point(Vec2 local) const { return local_to_world().apply(local); }
    Vec2 inverse_transform_point(Vec2 world) const { return world_to_local().apply(world); }
    // World directions of the local x and y axes, unit length.
    Vec2 right() const;
    Vec2 up() const;

    // The first live transform on `object`, or nullptr.
    static Transform* of(const Object& object);
    // The frame `object`'s children are placed in (the world itself for nullptr).
    static Space space_of(const Object* object);

    // --- Used by the drawing walk and by RectTransform
    // Matrix from this object's space to its parent's, given the parent's rectangle.
    virtual Affine2 local_matrix(const Rect& parent_rect) const;
    // The rectangle this object gives its children.
    virtual Rect child_rect(const Rect& /*parent_rect*/) const { return {}; }
    virtual bool is_rect_transform() const { return false; }
    // The child space of this transform placed in `parent`.
    Space child_space(const Space& parent) const;

protected:
    Vec3 position_;
    float rotation_ = 0;
    Vec3 scale_{1, 1, 1};
};

}  // namespace engine
