/*
 * Turns drags into content movement and keeps the content moving after the release. The drag
 * handlers note where pointer and content started and place the content from those two points.
 * late_update then runs each frame: during a drag it measures the velocity, afterwards it spends
 * that velocity as inertia or springs the content back. Both paths ask bounds_offset how far the
 * content lies outside the viewport, and both move it through set_content_position, which holds
 * disabled axes still.
 */
#include "engine/scroll_rect.h"

#include "engine/engine.h"
#include "engine/object.h"
#include "engine/rect_transform.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// How far a drag past the bounds shows: less and less the further it goes.
float rubber_delta(float overstretch, float view_size) {
    // The result keeps the sign of `overstretch` and approaches `view_size` without reaching it:
    // with a view of 100, a stretch of 100 shows as about 35.5.
    if (view_size <= 0)
        return 0;
    return (1 - 1 / (std::abs(overstretch) * 0.55f / view_size + 1)) * view_size *
           (overstretch < 0 ? -1.0f : 1.0f);
}

float axis(Vec2 v, int i) {
    return i == 0 ? v.x : v.y;
}
void set_axis(Vec2& v, int i, float value) {
    (i == 0 ? v.x : v.y) = value;
}

}  // namespace

float smooth_damp(float current, float target, float& speed, float smooth_time, float dt) {
    smooth_time = std::max(0.0001f, smooth_time);
    const float omega = 2 / smooth_time;
    const float x = omega * dt;
    const float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (speed + omega * change) * dt;
    speed = (speed - omega * temp) * decay;
    float result = target + (change + temp) * decay;
    // Never overshoot the target.
    if ((target - current > 0) == (result > target)) {
        result = target;
        speed = dt > 0 ? (result - target) / dt : 0;
    }
    return result;
}

// Velocity, drag state and both handles start fresh; copied handles would point at the rectangles
// of the original. A content given only through set_content is therefore not carried over.
ScrollRect::ScrollRect(const ScrollRect& other)
    : Cloneable(other),
      content_path(other.content_path),
      viewport_path(other.viewport_path),
      horizontal(other.horizontal),
      vertical(other.vertical),
      movement_type(other.movement_type),
      elasticity(other.elasticity),
      inertia(other.inertia),
      deceleration_rate(other.deceleration_rate) {}

RectTransform* ScrollRect::resolve(const std::string& path) const {
    const Object* found = path.empty() ? &object() : object().find(path);
    return found ? RectTransform::of(*found) : nullptr;
}

// The path is looked up while the handle is empty, so a child that appears later is still found.
// Unlike the viewport, an empty path here means no content, not the scroll view's own rectangle.
RectTransform* ScrollRect::content() const {
    if (!content_ && !content_path.empty())
        content_ = Handle<RectTransform>(resolve(content_path));
    return content_.get();
}

void ScrollRect::set_content(RectTransform* content) {
    content_ = Handle<RectTransform>(content);
}

RectTransform* ScrollRect::viewport() const {
    if (!viewport_)
        viewport_ = Handle<RectTransform>(resolve(viewport_path));
    return viewport_.get();
}

void ScrollRect::set_viewport(RectTransform* viewport) {
    viewport_ = Handle<RectTransform>(viewport);
}

void ScrollRect::set_content_position(Vec2 position) {
    RectTransform* c = content();
    if (!c)
        return;
    const Vec2 now = c->anchored_position();
    if (!horizontal)
        position.x = now.x;
    if (!vertical)
        position.y = now.y;
    c->set_anchored_position(position);
}

// Needs both content and viewport, which bounds_offset checks first. Taking the extremes of all
// corners in the viewport's space gives an upright box even when the content is scaled or rotated.
Rect ScrollRect::content_bounds(Vec2 shift) const {
    RectTransform* c = content();
    RectTransform* view = viewport();
    Vec2 lo{INFINITY, INFINITY};
    Vec2 hi{-INFINITY, -INFINITY};
    for (Vec2 corner : c->world_corners()) {
        const Vec2 p = view->world_to_local(corner);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    lo = lo + shift;
    hi = hi + shift;
    // A content smaller than the view scrolls as if it were the view's size, grown around
    // its pivot, so it rests where its pivot puts it.
    const Rect view_rect = view->rect();
    for (int i = 0; i < 2; ++i) {
        const float excess = axis(view_rect.size(), i) - (axis(hi, i) - axis(lo, i));
        if (excess > 0) {
            // With a view 100 high, a content 60 high and pivot 1, the excess of 40 all goes
            // below, so the content's top edge rests at the top of the view.
            const float pivot = axis(c->pivot(), i);
            set_axis(lo, i, axis(lo, i) - excess * pivot);
            set_axis(hi, i, axis(hi, i) + excess * (1 - pivot));
        }
    }
    return Rect::from_min_max(lo, hi);
}

Vec2 ScrollRect::bounds_offset(Vec2 shift) const {
    Vec2 offset;
    if (movement_type == ScrollMovementType::Unrestricted || !content() || !viewport())
        return offset;
    const Rect bounds = content_bounds(shift);
    const Rect view = viewport()->rect();
    for (int i = 0; i < 2; ++i) {
        if ((i == 0 && !horizontal) || (i == 1 && !vertical))
            continue;
        // For a view from 0 to 100, content from 10 to 210 gives min_gap -10 and moves back by
        // -10; content from -150 to 50 gives max_gap 50 and moves by 50. Both cannot apply at
        // once, because content_bounds is at least as large as the view. The small tolerance keeps
        // rounding errors from counting as a gap.
        const float min_gap = axis(view.min(), i) - axis(bounds.min(), i);
        const float max_gap = axis(view.max(), i) - axis(bounds.max(), i);
        if (min_gap < -0.001f)
            set_axis(offset, i, min_gap);
        else if (max_gap > 0.001f)
            set_axis(offset, i, max_gap);
    }
    return offset;
}

// `local` is written only when this returns true.
bool ScrollRect::cursor_in_viewport(const PointerEvent& event, Vec2& local) const {
    RectTransform* view = viewport();
    if (!view)
        return false;
    const std::optional<Vec2> world = Input::world_point_at(view->object(), event.position);
    if (!world)
        return false;
    local = view->world_to_local(*world);
    return true;
}

void ScrollRect::on_begin_drag(const PointerEvent& event) {
    if (!content() || !cursor_in_viewport(event, pointer_start_))
        return;
    content_start_ = content()->anchored_position();
    previous_position_ = content_start_;
    dragging_ = true;
}

void ScrollRect::on_drag(const PointerEvent& event) {
    Vec2 local;
    if (!dragging_ || !content() || !cursor_in_viewport(event, local))
        return;
    // Measured from the start of the drag rather than the last event, so errors do not add up and
    // the content returns with the pointer.
    Vec2 position = content_start_ + (local - pointer_start_);
    const Vec2 offset = bounds_offset(position - content()->anchored_position());
    // Adding the offset puts the content exactly on its bound; the elastic case then lets part of
    // the overshoot back in. In a view of 100, a drag 100 past the edge has offset -100, and
    // subtracting rubber_delta's -35.5 leaves the content 35.5 past it.
    position = position + offset;
    if (movement_type == ScrollMovementType::Elastic) {
        const Vec2 view = viewport()->rect().size();
        if (offset.x != 0)
            position.x -= rubber_delta(offset.x, view.x);
        if (offset.y != 0)
            position.y -= rubber_delta(offset.y, view.y);
    }
    set_content_position(position);
}

void ScrollRect::on_end_drag(const PointerEvent&) {
    dragging_ = false;
}

void ScrollRect::late_update() {
    RectTransform* c = content();
    if (!c || !viewport())
        return;
    // Unscaled time keeps scrolling independent of the game's time scale. The check below also
    // protects the division by dt further down.
    const float dt = static_cast<float>(Engine::current().time().unscaled_delta_time());
    if (dt <= 0)
        return;
    const Vec2 offset = bounds_offset({});
    if (!dragging_ && (offset.x != 0 || offset.y != 0 || velocity_.x != 0 || velocity_.y != 0)) {
        Vec2 position = c->anchored_position();
        for (int i = 0; i < 2; ++i) {
            float speed = axis(velocity_, i);
            float p = axis(position, i);
            if (movement_type == ScrollMovementType::Elastic && axis(offset, i) != 0) {
                // The spring takes over the speed left from the drag or inertia, so crossing a
                // bound causes no jump in motion.
                p = smooth_damp(p, p + axis(offset, i), speed, elasticity, dt);
                if (std::abs(speed) < 1)
                    speed = 0;
            } else if (inertia) {
                // The power makes the decay independent of frame rate: at 0.135, a speed of 1000
                // falls to about 367 after half a second and 135 after a whole one, however many
                // frames that takes.
                speed *= std::pow(deceleration_rate, dt);
                if (std::abs(speed) < 1)
                    speed = 0;
                p += speed * dt;
            } else {
                speed = 0;
            }
            set_axis(velocity_, i, speed);
            set_axis(position, i, p);
        }
        if (movement_type == ScrollMovementType::Clamped)
            position = position + bounds_offset(position - c->anchored_position());
        set_content_position(position);
    }
    // Read back from the content, so moves made by other code during a drag count towards the
    // velocity too.
    const Vec2 now = c->anchored_position();
    if (dragging_ && inertia) {
        const Vec2 moved = (now - previous_position_) / dt;
        // Blending evens out jerky frames: at dt 0.02 the weight is 0.2, so a measured 500 lifts a
        // velocity of 0 to 100. Holding the pointer still fades the velocity, so a pause before
        // the release does not fling the content.
        velocity_ = lerp(velocity_, moved, std::min(1.0f, dt * 10));
    }
    previous_position_ = now;
}

// Writes the content's x directly, so the `horizontal` flag does not hold it back. On the
// immediate path `done` runs before this returns, even when there is no content.
void ScrollRect::tween_content_x(float target, float duration, Ease ease,
                                 std::function<void()> done, Tween& running) {
    RectTransform* box = content();
    if (!box || !Tweens::has_current() || duration <= 0) {
        if (box)
            box->set_anchored_position({target, box->anchored_position().y});
        if (done)
            done();
        return;
    }
    // The callbacks hold a handle rather than a pointer and test it at each step, since the
    // content may go away before the tween ends. They also reread y each time, which preserves
    // vertical movement made meanwhile.
    Handle<RectTransform> handle(*box);
    running =
        Tweens::current()
            .to<float>([handle] { return handle ? handle->anchored_position().x : 0.0f; },
                       [handle](float x) {
                           if (handle)
                               handle->set_anchored_position({x, handle->anchored_position().y});
                       },
                       target, duration)
            .set_ease(ease)
            .set_link(*this)
            .on_complete(std::move(done));
}

}  // namespace engine
