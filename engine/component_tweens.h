#pragma once
// Tweens of the drawing components' properties. Each is linked to its component (it dies
// with the component or its object) and targeted at it, so Tweens::kill(&component) stops
// the component's tweens. They start from the property's value when they start and run on
// the current tween system (Tweens::current()).

#include "engine/math2d.h"
#include "engine/tween.h"

namespace engine {

class CanvasGroup;
class RectTransform;
class Renderer;
class Transform;

Tween tween_local_position(Transform& transform, Vec3 end, double duration);
Tween tween_local_position_y(Transform& transform, float end, double duration);
// World position.
Tween tween_position(Transform& transform, Vec3 end, double duration);
// Degrees, counter-clockwise; no wrapping, so 0 to 270 turns three quarters.
Tween tween_local_rotation(Transform& transform, float degrees, double duration);
Tween tween_local_scale(Transform& transform, Vec3 end, double duration);
// All three axes to `end`.
Tween tween_local_scale(Transform& transform, float end, double duration);

Tween tween_anchored_position(RectTransform& rect, Vec2 end, double duration);
// The upper anchor only (a bar that fills as its anchor moves right).
Tween tween_anchor_max(RectTransform& rect, Vec2 end, double duration);

// The tint of a sprite renderer, an image or any other renderer.
Tween tween_color(Renderer& renderer, Color end, double duration);
Tween tween_alpha(Renderer& renderer, float end, double duration);
Tween tween_alpha(CanvasGroup& group, float end, double duration);

}  // namespace engine
