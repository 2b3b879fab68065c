/*
 * Gives a mask the rect transform it takes its rectangle from, turns a placed rectangle into a
 * world clip, and tests points against that clip. The test works the clip out again on each call,
 * so it follows the object as it moves.
 */
#include "engine/rect_mask.h"

#include "engine/log.h"
#include "engine/object.h"
#include "engine/rect_transform.h"

#include <algorithm>

namespace engine {

void RectMask::awake() {
    if (!object().get_component<Transform>()) {
        object().add_component<RectTransform>();
    } else if (!RectTransform::of(object())) {
        // The plain transform is left in place; rect_mask_excludes then finds no rect transform
        // and keeps no point out.
        log_warning("RectMask on '" + object().name() +
                    "' has a plain transform; it clips nothing");
    }
}

Rect clip_bounds(const Affine2& world, const Rect& rect) {
    // All four corners are needed because rotation can make any of them the outermost: a 10 by 10
    // square turned 45 degrees has bounds about 14.1 wide.
    const Vec2 corners[4] = {world.apply(rect.min()), world.apply({rect.x, rect.y + rect.height}),
                             world.apply(rect.max()), world.apply({rect.x + rect.width, rect.y})};
    Vec2 lo = corners[0], hi = corners[0];
    for (const Vec2 p : corners) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    return Rect::from_min_max(lo, hi);
}

bool rect_mask_excludes(const Object& object, Vec2 world) {
    const RectMask* mask = object.get_component<RectMask>();
    if (!mask || mask->is_destroyed() || !mask->is_active_and_enabled())
        return false;
    const RectTransform* rect = RectTransform::of(object);
    if (!rect)
        return false;
    return !clip_bounds(rect->local_to_world(), rect->rect()).contains(world);
}

}  // namespace engine
