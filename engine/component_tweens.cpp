/*
 * Builds tweens that animate one property of a component. Each public function passes linked() a
 * getter and a setter lambda, and linked() creates the tween on the current tween system and ties
 * it to the component by both link and target. The lambdas hold a reference to the component
 * itself, not a copy, so values are read from and written to the live object, and the link is what
 * keeps them from running on a destroyed one.
 */
#include "engine/component_tweens.h"

#include "engine/canvas.h"
#include "engine/rect_transform.h"
#include "engine/renderer.h"
#include "engine/transform.h"

namespace engine {
namespace {

// The setters may use the component directly: a linked tween never runs once its
// component is gone.
template <typename T>
Tween linked(Component& component, std::function<T()> getter, std::function<void(T)> setter, T end,
             double duration) {
    // The current system is looked up once, here, so the tween belongs to whichever system is
    // current at the time of the call.
    return Tweens::current()
        .to<T>(std::move(getter), std::move(setter), end, duration)
        .set_link(component)
        .set_target(&component);
}

}  // namespace

Tween tween_local_position(Transform& transform, Vec3 end, double duration) {
    // The value type is spelled out because a lambda's type cannot be deduced as a std::function
    // parameter.
    return linked<Vec3>(
        transform, [&transform] { return transform.local_position(); },
        [&transform](Vec3 v) { transform.set_local_position(v); }, end, duration);
}

Tween tween_local_position_y(Transform& transform, float end, double duration) {
    return linked<float>(
        transform, [&transform] { return transform.local_position().y; },
        [&transform](float y) {
            // The whole position is read again at each step and only y replaced, so x and z
            // changed meanwhile by other code are kept: with y = 5, (3, 0, 1) becomes (3, 5, 1).
            Vec3 p = transform.local_position();
            p.y = y;
            transform.set_local_position(p);
        },
        end, duration);
}

Tween tween_position(Transform& transform, Vec3 end, double duration) {
    return linked<Vec3>(
        transform, [&transform] { return transform.position(); },
        [&transform](Vec3 v) { transform.set_position(v); }, end, duration);
}

Tween tween_local_rotation(Transform& transform, float degrees, double duration) {
    return linked<float>(
        transform, [&transform] { return transform.local_rotation(); },
        [&transform](float r) { transform.set_local_rotation(r); }, degrees, duration);
}

Tween tween_local_scale(Transform& transform, Vec3 end, double duration) {
    return linked<Vec3>(
        transform, [&transform] { return transform.local_scale(); },
        [&transform](Vec3 s) { transform.set_local_scale(s); }, end, duration);
}

Tween tween_local_scale(Transform& transform, float end, double duration) {
    return tween_local_scale(transform, Vec3{end, end, end}, duration);
}

Tween tween_anchored_position(RectTransform& rect, Vec2 end, double duration) {
    return linked<Vec2>(
        rect, [&rect] { return rect.anchored_position(); },
        [&rect](Vec2 p) { rect.set_anchored_position(p); }, end, duration);
}

Tween tween_anchor_max(RectTransform& rect, Vec2 end, double duration) {
    return linked<Vec2>(
        rect, [&rect] { return rect.anchor_max(); }, [&rect](Vec2 a) { rect.set_anchor_max(a); },
        end, duration);
}

Tween tween_color(Renderer& renderer, Color end, double duration) {
    return linked<Color>(
        renderer, [&renderer] { return renderer.color(); },
        [&renderer](Color c) { renderer.set_color(c); }, end, duration);
}

// Only the alpha is read and set here, while tween_color() writes a whole colour including its
// alpha, so the two running on one renderer both drive the alpha.
Tween tween_alpha(Renderer& renderer, float end, double duration) {
    return linked<float>(
        renderer, [&renderer] { return renderer.color().a; },
        [&renderer](float a) { renderer.set_alpha(a); }, end, duration);
}

Tween tween_alpha(CanvasGroup& group, float end, double duration) {
    return linked<float>(
        group, [&group] { return group.alpha(); }, [&group](float a) { group.set_alpha(a); }, end,
        duration);
}

}  // namespace engine
