#pragma once
// A rectangular clip for UI: everything drawn under its object (itself included) shows
// only inside the object's world rectangle, and raycasts under it miss outside it. Clips
// nested in clips keep their common part. Pieces are cut on the CPU, so clipped and
// unclipped drawing merge into the same draw calls.
//
// The clip is the axis-aligned bounds of the world rectangle: scroll viewports are not
// rotated, and a rotated clip would need the stencil.

#include "engine/draw_node.h"
#include "engine/math2d.h"

namespace engine {

class Object;

class RectMask : public Cloneable<RectMask, detail::DrawNode> {
public:
    RectMask() : Cloneable(detail::NodeKind::RectMask) {}

protected:
    // The clip is its rect transform's rectangle; one is added when the object has none.
    void awake() override;
};

// The world clip of `rect` placed by `world`.
Rect clip_bounds(const Affine2& world, const Rect& rect);
// Whether an enabled rect mask on `object` keeps `world` out.
bool rect_mask_excludes(const Object& object, Vec2 world);

}  // namespace engine
