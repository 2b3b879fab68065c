#pragma once
// A scroll view: a content rectangle moved inside a viewport rectangle by dragging, with
// inertia after the release and elastic (or clamped) bounds. Put it on an object with a
// raycast target (an image) so that drags reach it.
//
// The content and the viewport are rect transforms, the viewport usually the parent of the
// content. In templates they are given as paths of child names from the scroll view's own
// object ("Viewport", "Viewport/Content"); an empty viewport path is the object itself.
//
// Velocity is in content units per second: while dragging it follows the content's motion,
// after the release it decays by `deceleration_rate` per second. The drag handlers are
// virtual so that pagers can replace them and still call these for the plain behaviour.

#include "engine/component.h"
#include "engine/component_registry.h"
#include "engine/handle.h"
#include "engine/input.h"
#include "engine/math2d.h"
#include "engine/tween.h"

#include <functional>
#include <string>

namespace engine {

class RectTransform;

enum class ScrollMovementType {
    // The content goes anywhere.
    Unrestricted,
    // Drags past the bounds are resisted and the content springs back.
    Elastic,
    // The content never leaves the bounds.
    Clamped
};

class ScrollRect : public Cloneable<ScrollRect>,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler {
public:
    ScrollRect() = default;
    // A copy resolves its content and viewport again from its paths.
    ScrollRect(const ScrollRect& other);

    RectTransform* content() const;
    void set_content(RectTransform* content);
    // The viewport; the scroll view's own rectangle when none is set.
    RectTransform* viewport() const;
    void set_viewport(RectTransform* viewport);

    // Units per second of the content's anchored position.
    Vec2 velocity() const { return velocity_; }
    void set_velocity(Vec2 velocity) { velocity_ = velocity; }
    // Ends inertia and any elastic return in progress.
    void stop_movement() { velocity_ = {}; }
    bool dragging() const { return dragging_; }

    // Moves the content on the enabled axes only.
    void set_content_position(Vec2 position);

    void on_begin_drag(const PointerEvent& event) override;
    void on_drag(const PointerEvent& event) override;
    void on_end_drag(const PointerEvent& event) override;

    // Settings (templates write them by name).
    std::string content_path;
    std::string viewport_path;
    bool horizontal = true;
    bool vertical = true;
    ScrollMovementType movement_type = ScrollMovementType::Elastic;
    // Seconds the content takes to spring back (about).
    float elasticity = 0.1f;
    bool inertia = true;
    // Share of the velocity left after one second.
    float deceleration_rate = 0.135f;

protected:
    void late_update() override;
    // Moves the content's x to `target` in `duration` seconds with a tween linked to this
    // component (kept in `running`), and calls `done` at the end; at once, leaving `running`
    // alone, when there is no tween system or no duration.
    void tween_content_x(float target, float duration, Ease ease, std::function<void()> done,
                         Tween& running);

private:
    // Where the content's edges are in the viewport's space, widened to the viewport's
    // size when the content is smaller.
    Rect content_bounds(Vec2 shift) const;
    // The move that brings the content (moved by `shift`) back inside the viewport.
    Vec2 bounds_offset(Vec2 shift) const;
    bool cursor_in_viewport(const PointerEvent& event, Vec2& local) const;
    RectTransform* resolve(const std::string& path) const;

    mutable Handle<RectTransform> content_;
    mutable Handle<RectTransform> viewport_;
    Vec2 velocity_;
    Vec2 pointer_start_;
    Vec2 content_start_;
    Vec2 previous_position_;
    bool dragging_ = false;
};

// Eases `current` towards `target` like a critically damped spring taking about
// `smooth_time` seconds; `speed` carries the spring's velocity between calls.
float smooth_damp(float current, float target, float& speed, float smooth_time, float dt);

template <>
struct EnumNames<ScrollMovementType> {
    static constexpr std::array<const char*, 3> names{"Unrestricted", "Elastic", "Clamped"};
};

// The scroll view's template fields, for it and for the types derived from it.
template <typename T, typename V>
void add_scroll_rect_field(TypeBuilder<T>& b, std::string name, V ScrollRect::*member) {
    b.template property<V>(
        std::move(name), [member](const T& c) { return c.*member; },
        [member](T& c, V v) { c.*member = std::move(v); });
}
template <typename T>
void add_scroll_rect_fields(TypeBuilder<T>& b) {
    add_scroll_rect_field(b, "content", &ScrollRect::content_path);
    add_scroll_rect_field(b, "viewport", &ScrollRect::viewport_path);
    add_scroll_rect_field(b, "horizontal", &ScrollRect::horizontal);
    add_scroll_rect_field(b, "vertical", &ScrollRect::vertical);
    add_scroll_rect_field(b, "movement_type", &ScrollRect::movement_type);
    add_scroll_rect_field(b, "elasticity", &ScrollRect::elasticity);
    add_scroll_rect_field(b, "inertia", &ScrollRect::inertia);
    add_scroll_rect_field(b, "deceleration_rate", &ScrollRect::deceleration_rate);
}

}  // namespace engine
