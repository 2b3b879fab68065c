/*
 * Holds what the water shapes share: the layer's geometry values, placement by height, sizing by
 * scale, colour, sorting order and two rise tweens. Init stores the geometry; InitUI finds the
 * rectangle and renderer and remembers the owner. Setters that need a missing rectangle or
 * renderer do nothing, and the getters fall back to neutral values. Subclasses supply the
 * conversion between height and position, and both tweens move the shape through their
 * SetHeightAndWidth.
 */
#include "play/ctr_water_base.h"

#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/sprite_renderer.h"
#include "framework/debug_tool.h"
#include "play/ctr_water_rising_effect.h"
#include "play/water_shape_host.h"

namespace game {

void CtrWaterBase::Init(float baseYValue, float h, bool pourOut, float t2Tri, float pourStart,
                        float pourOver) {
    baseY = baseYValue;
    init_water_height = h;
    isTPourOut = pourOut;
    theta_T2Tri_Shape = t2Tri;
    thetaPourOutStart = pourStart;
    thetaPourOutOver = pourOver;
}

void CtrWaterBase::InitUI(IWaterShapeHost& bottle) {
    rectTrans = engine::RectTransform::of(object());
    // A renderer already set by a factory is kept; the lookup serves objects that come without
    // one.
    if (!shapeRenderer)
        shapeRenderer = object().get_component<engine::SpriteRenderer>();
    ownerBottle = &bottle;
}

engine::Vec3 CtrWaterBase::GetRisingEffectScale() const {
    return GetScale();
}

// Sizes by scale and leaves the rectangle's own height alone: for a rectangle 100 high, h = 25
// gives scale.y 0.25. A zero height gives scale 0 instead of a division by zero.
void CtrWaterBase::SetSizeY(float h) {
    if (!rectTrans)
        return;
    engine::Vec3 scale = rectTrans->local_scale();
    const float height = rectTrans->rect().height;
    scale.y = height != 0 ? h / height : 0;
    rectTrans->set_local_scale(scale);
}

void CtrWaterBase::SetSizeX(float w) {
    if (!rectTrans)
        return;
    engine::Vec3 scale = rectTrans->local_scale();
    const float width = rectTrans->rect().width;
    scale.x = width != 0 ? w / width : 0;
    rectTrans->set_local_scale(scale);
}

void CtrWaterBase::SetColor(engine::Color color) {
    if (shapeRenderer)
        shapeRenderer->set_color(color);
}

void CtrWaterBase::DoColor(engine::Color color, float seconds) {
    if (!shapeRenderer)
        return;
    engine::SpriteRenderer* renderer = shapeRenderer;
    // A newer colour change replaces one still running.
    engine::Tweens::current().kill(renderer);
    // The renderer is also the tween's target, the key by which the kill above finds an earlier
    // change.
    engine::Tweens::current()
        .to<engine::Color>([renderer] { return renderer->color(); },
                           [renderer](engine::Color c) { renderer->set_color(c); }, color, seconds)
        .set_ease(engine::Ease::Linear)
        .set_link(*renderer)
        .set_target(renderer);
}

// A reflection sent to order 0 is out of every mask's range and would be drawn unclipped
// over the board, so it is also switched off until it takes its surface's order again.
void CtrWaterBase::SetSortingOrder(int order) {
    if (shapeRenderer)
        shapeRenderer->set_sorting_order(order);
    if (reflectionRenderer) {
        reflectionRenderer->set_sorting_order(0);
        reflectionRenderer->set_enabled(false);
    }
}

void CtrWaterBase::SetReflectionSortingOrder() {
    if (reflectionRenderer && shapeRenderer) {
        reflectionRenderer->set_sorting_order(shapeRenderer->sorting_order());
        reflectionRenderer->set_enabled(true);
    }
}

bool CtrWaterBase::SetVisible(bool on) {
    if (object().active_self() == on)
        return false;
    object().set_active(on);
    return true;
}

void CtrWaterBase::SetHeight(float height) {
    if (rectTrans)
        rectTrans->set_anchored_position({0, HeightToPosY(height)});
}

int CtrWaterBase::GetSortingOrder() const {
    return shapeRenderer ? shapeRenderer->sorting_order() : 0;
}

engine::Vec2 CtrWaterBase::GetWorldPos() const {
    if (!rectTrans)
        return {};
    const engine::Vec3 p = rectTrans->position();
    return {p.x, p.y};
}

engine::Vec3 CtrWaterBase::GetScale() const {
    return rectTrans ? rectTrans->local_scale() : engine::Vec3{1, 1, 1};
}

void CtrWaterBase::SetObjectName(std::string name) {
    object().set_name(std::move(name));
}

// The setter is removed before the completing kill, so the end value is not written to the shape.
// It stays at its present height, from which the next tween can start.
void CtrWaterBase::KillCompleting(engine::Tween& tween) {
    if (!tween.active())
        return;
    tween.set_setter<float>(nullptr);
    tween.kill(true);
}

void CtrWaterBase::TweenRiseWithEffect(CtrWaterRisingEffect* effect, float target, float seconds,
                                       engine::Ease ease, std::function<void()> done) {
    // The old rise's done action runs inside this call, so the start height is read only
    // afterwards, in case that action moved the shape.
    KillCompleting(riseTween);
    const float start = GetCurHeight();
    engine::Handle<CtrWaterRisingEffect> follower(effect);
    riseTween =
        engine::Tweens::current()
            .from_to<float>(start, target, seconds,
                            [this, follower](float value) {
                                // The shape is placed first, because the effect's position and
                                // scale are read from it. If the effect is gone the shape still
                                // rises and only the effect part is skipped.
                                SetHeightAndWidth(0, value, 1, false);
                                CtrWaterRisingEffect* fx = follower.get();
                                if (!fx) {
                                    DebugTool::LogError(DebugTag::GamePlay, "RisingEffect is null");
                                    return;
                                }
                                fx->SetWorldPos(GetWorldPos());
                                const engine::Vec3 scale = GetRisingEffectScale();
                                fx->SetMaskScale(scale);
                                if (fx->IsBigEffect())
                                    fx->SetBowenWidth(scale.x);
                            })
            .set_ease(ease)
            .set_link(*this)
            .on_complete([done = std::move(done)] {
                if (done)
                    done();
            });
}

// startHeight is the fixed bottom of the body, not the start of the tween. With startHeight 40, a
// step at value 55 makes the body 15 thick with its top at 55, so its bottom stays at 40.
void CtrWaterBase::TweenBodyRise(float startHeight, float target, float seconds,
                                 engine::Ease ease) {
    KillCompleting(bodyRiseTween);
    const float start = GetCurHeight();
    bodyRiseTween = engine::Tweens::current()
                        .from_to<float>(start, target, seconds,
                                        [this, startHeight](float value) {
                                            // Thickness before position: the body's HeightToPosY
                                            // uses the scaled height, so the other order would
                                            // place it by the last step's size.
                                            SetSizeY(value - startHeight);
                                            SetHeightAndWidth(0, value, 1, false);
                                        })
                        .set_ease(ease)
                        .set_link(*this);
}

}  // namespace game
