/*
 * Computes a UI rectangle's size, place and matrix from its anchors, pivot, anchored position and
 * size delta. Results are worked out from the parent's rectangle at each call and not cached here,
 * while the setters by offset, size or edge rewrite the same few fields. When a canvas drives the
 * object, rect and local_position answer from the canvas; the functions that take a parent
 * rectangle use the fields alone.
 */
#include "engine/rect_transform.h"

#include "engine/canvas.h"
#include "engine/object.h"

namespace engine {

// canvas_ is left out and so starts as null. A new layout field has to be added to this list, or
// copies would get its default value.
RectTransform::RectTransform(const RectTransform& other)
    : Cloneable(other),
      anchor_min_(other.anchor_min_),
      anchor_max_(other.anchor_max_),
      pivot_(other.pivot_),
      anchored_position_(other.anchored_position_),
      size_delta_(other.size_delta_) {}

RectTransform* RectTransform::of(const Object& object) {
    return object.get_component<RectTransform>();
}

const Canvas* RectTransform::driving_canvas() const {
    const Canvas* canvas = object().get_component<Canvas>();
    return canvas && canvas->drives_root_rect() ? canvas : nullptr;
}

Rect RectTransform::parent_rect() const {
    return Transform::space_of(object().parent()).rect;
}

Vec2 RectTransform::offset_min() const {
    return anchored_position_ - size_delta_ * pivot_;
}

Vec2 RectTransform::offset_max() const {
    return anchored_position_ + size_delta_ * (Vec2{1, 1} - pivot_);
}

// The size loses the change and the position gains the part above the pivot, which leaves
// offset_max as it was. With position 10, size delta 100 and pivot 0.5 the offsets are -40 and 60;
// setting the minimum to -20 gives size 80 and position 20, and the maximum is still 60.
void RectTransform::set_offset_min(Vec2 offset) {
    const Vec2 change = offset - offset_min();
    size_delta_ -= change;
    anchored_position_ += change * (Vec2{1, 1} - pivot_);
}

// The position gains change * pivot, exactly what the larger size takes off offset_min, so the
// lower corner stays.
void RectTransform::set_offset_max(Vec2 offset) {
    const Vec2 change = offset - offset_max();
    size_delta_ += change;
    anchored_position_ += change * pivot_;
}

// With a parent 200 wide, anchors 0 and 1 and a size delta of -20, the width is 180; a pivot of
// 0.5 then puts x at -90.
Rect RectTransform::rect_in(const Rect& parent) const {
    const Vec2 size = parent.size() * (anchor_max_ - anchor_min_) + size_delta_;
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Rect RectTransform::rect() const {
    if (const Canvas* canvas = driving_canvas())
        return canvas->root_rect();
    return rect_in(parent_rect());
}

// Anchors 0 and 1 in a parent 200 wide already span 200, so asking for 150 stores -50. The
// anchored position is untouched, so the rectangle resizes around its pivot.
void RectTransform::set_size_with_current_anchors(Vec2 size) {
    const Vec2 span = parent_rect().size() * (anchor_max_ - anchor_min_);
    size_delta_ = size - span;
}

void RectTransform::set_inset_and_size_from_parent_edge(RectEdge edge, float inset, float size) {
    const bool horizontal = edge == RectEdge::Left || edge == RectEdge::Right;
    const bool far_edge = edge == RectEdge::Right || edge == RectEdge::Top;
    const float anchor = far_edge ? 1.0f : 0.0f;
    // Anchored at the edge, the pivot's place is inset plus the pivot's share of the size.
    auto apply = [&](float& amin, float& amax, float& delta, float& pos, float pivot) {
        amin = anchor;
        amax = anchor;
        delta = size;
        // From a far edge the position runs backwards: inset 10, size 100 and pivot 0.5 give -60,
        // which puts the rectangle's edge at -10, ten units inside the parent.
        pos = far_edge ? -inset - size * (1 - pivot) : inset + size * pivot;
    };
    if (horizontal) {
        apply(anchor_min_.x, anchor_max_.x, size_delta_.x, anchored_position_.x, pivot_.x);
    } else {
        apply(anchor_min_.y, anchor_max_.y, size_delta_.y, anchored_position_.y, pivot_.y);
    }
}

Vec2 RectTransform::local_position_in(const Rect& parent) const {
    const Vec2 anchor = parent.point_at(lerp(anchor_min_, anchor_max_, pivot_));
    return anchor + anchored_position_;
}

Vec3 RectTransform::local_position() const {
    if (const Canvas* canvas = driving_canvas()) {
        const Vec2 at = canvas->root_matrix().translation_part();
        return {at.x, at.y, position_.z};
    }
    const Vec2 at = local_position_in(parent_rect());
    return {at.x, at.y, position_.z};
}

// Undoes local_position_in by taking the anchor point off again. On a driven root the value is
// stored, but local_position goes on reporting the canvas's x and y; z takes effect either way.
void RectTransform::set_local_position(Vec3 position) {
    const Vec2 anchor = parent_rect().point_at(lerp(anchor_min_, anchor_max_, pivot_));
    anchored_position_ = position.xy() - anchor;
    position_.z = position.z;
}

// Rotation and scale act around the pivot because rect_in puts it at the origin; the translation
// then carries it to its place in the parent.
Affine2 RectTransform::local_matrix(const Rect& parent) const {
    return Affine2::trs(local_position_in(parent), rotation_, {scale_.x, scale_.y});
}

std::array<Vec2, 4> RectTransform::world_corners() const {
    const Rect r = rect();
    const Affine2 m = local_to_world();
    return {m.apply(r.min()), m.apply({r.x, r.y + r.height}), m.apply(r.max()),
            m.apply({r.x + r.width, r.y})};
}

}  // namespace engine
