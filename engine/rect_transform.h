#pragma once
// A transform laid out in its parent's rectangle, for UI. Each edge of the rectangle is
// tied to an anchor (a fraction of the parent's rectangle) plus an offset:
//   size            = parent size * (anchor_max - anchor_min) + size_delta
//   pivot position  = parent min + parent size * lerp(anchor_min, anchor_max, pivot)
//                     + anchored_position
// The rectangle is drawn around the pivot, which is a fraction of its own size
// (0, 0 bottom-left, 1, 1 top-right), and is the centre of rotation and scale.
// The rectangle of a root camera canvas is driven by the canvas (the screen's size in
// canvas units, centred); its own fields are then ignored.

#include "engine/transform.h"

#include <array>

namespace engine {

class Canvas;

enum class RectEdge { Left, Right, Bottom, Top };

class RectTransform : public Cloneable<RectTransform, Transform> {
public:
    RectTransform() = default;
    // A copy belongs to no canvas until the copied canvas wakes.
    RectTransform(const RectTransform& other);

    Vec2 anchor_min() const { return anchor_min_; }
    Vec2 anchor_max() const { return anchor_max_; }
    void set_anchor_min(Vec2 anchor) { anchor_min_ = anchor; }
    void set_anchor_max(Vec2 anchor) { anchor_max_ = anchor; }
    void set_anchors(Vec2 min, Vec2 max) {
        anchor_min_ = min;
        anchor_max_ = max;
    }
    Vec2 pivot() const { return pivot_; }
    // The anchored position stays, so the rectangle moves around its pivot point.
    void set_pivot(Vec2 pivot) { pivot_ = pivot; }
    Vec2 anchored_position() const { return anchored_position_; }
    void set_anchored_position(Vec2 position) { anchored_position_ = position; }
    Vec2 size_delta() const { return size_delta_; }
    void set_size_delta(Vec2 size) { size_delta_ = size; }

    // Corner offsets from the anchors: lower-left corner from anchor_min, upper-right
    // from anchor_max. Setting one keeps the other corner in place.
    Vec2 offset_min() const;
    Vec2 offset_max() const;
    void set_offset_min(Vec2 offset);
    void set_offset_max(Vec2 offset);

    // The rectangle in its own space: the pivot is the origin.
    Rect rect() const;
    // Sets size_delta so the rectangle is `size` under the current anchors.
    void set_size_with_current_anchors(Vec2 size);
    // Anchors to one parent edge, `inset` from it, `size` long across it (the other axis
    // is untouched).
    void set_inset_and_size_from_parent_edge(RectEdge edge, float inset, float size);

    // The local position is the pivot's place in the parent's space; setting it moves the
    // anchored position (z is kept as given).
    Vec3 local_position() const override;
    void set_local_position(Vec3 position) override;

    // World corners: bottom-left, top-left, top-right, bottom-right.
    std::array<Vec2, 4> world_corners() const;
    // A world point in the rectangle's own space (compare with rect()).
    Vec2 world_to_local(Vec2 world) const { return inverse_transform_point(world); }
    // Whether a world point falls inside the rectangle.
    bool contains_world_point(Vec2 world) const { return rect().contains(world_to_local(world)); }

    // The first live rect transform on `object`, or nullptr.
    static RectTransform* of(const Object& object);

    // --- Layout, for the drawing walk
    Rect rect_in(const Rect& parent_rect) const;
    Vec2 local_position_in(const Rect& parent_rect) const;
    Affine2 local_matrix(const Rect& parent_rect) const override;
    Rect child_rect(const Rect& parent_rect) const override { return rect_in(parent_rect); }
    bool is_rect_transform() const override { return true; }
    // The canvas whose root this is, while that canvas drives it.
    const Canvas* driving_canvas() const;

private:
    friend class Canvas;

    Rect parent_rect() const;

    Vec2 anchor_min_{0.5f, 0.5f};
    Vec2 anchor_max_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 anchored_position_;
    Vec2 size_delta_{100, 100};
    const Canvas* canvas_ = nullptr;
};

}  // namespace engine
