/*
 * Finds the mark's sprite and transform, then places, scales and fades them. Init runs first,
 * because the other methods work through the two pointers it sets and skip their writes while
 * these are null. SetBaseScale and SetInitHeight keep the full-size values, and ApplyOpenFraction
 * derives the shown size and height from them.
 */
#include "play/ctr_water_qus_mark.h"

#include "engine/component_tweens.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/sprite_renderer.h"
#include "engine/tween.h"

namespace game {

void CtrWaterQusMark::Init() {
    // The drawing may sit on a child, raised so the glyph centres on its unit.
    shapeRenderer = object().get_component<engine::SpriteRenderer>();
    // The object's own renderer wins, else that of the first direct child that has one; deeper
    // levels are not searched.
    for (std::size_t i = 0; !shapeRenderer && i < object().child_count(); ++i)
        shapeRenderer = object().child(i).get_component<engine::SpriteRenderer>();
    rectTrans = engine::RectTransform::of(object());
    // Heights are measured from the bottom of the bottle's tilting part.
    if (rectTrans)
        rectTrans->set_anchors({0.5f, 0}, {0.5f, 0});
}

void CtrWaterQusMark::SetAlpha(float alpha) {
    SetSpriteAlpha(shapeRenderer, alpha);
}

void CtrWaterQusMark::SetSpriteAlpha(engine::SpriteRenderer* renderer, float alpha) {
    if (renderer)
        renderer->set_alpha(alpha);
}

void CtrWaterQusMark::SetBaseScale(float scale) {
    baseScale = scale;
    if (rectTrans)
        rectTrans->set_local_scale({scale, scale, scale});
}

void CtrWaterQusMark::SetInitHeight(float y) {
    initHeight = y;
    SetPosY(y);
}

void CtrWaterQusMark::SetPosY(float y) {
    if (rectTrans)
        rectTrans->set_anchored_position({0, y});
}

void CtrWaterQusMark::SetSortingOrder(int order) {
    if (shapeRenderer)
        shapeRenderer->set_sorting_order(order);
}

void CtrWaterQusMark::FadeOut(double seconds) {
    if (!shapeRenderer)
        return;
    // Ends a running fade first, so that FadeOut and FadeIn do not drive the same alpha towards
    // different ends.
    engine::Tweens::current().kill(shapeRenderer);
    engine::tween_alpha(*shapeRenderer, 0, seconds);
}

void CtrWaterQusMark::FadeIn(double seconds) {
    if (!shapeRenderer)
        return;
    engine::Tweens::current().kill(shapeRenderer);
    engine::tween_alpha(*shapeRenderer, 1, seconds).set_ease(engine::Ease::InQuad);
}

// Starts from the stored full values, so repeated calls do not add up: initHeight 200 and
// baseScale 0.8 at fraction 0.5 give y 100 and scale 0.4.
void CtrWaterQusMark::ApplyOpenFraction(float fraction) {
    SetPosY(initHeight * fraction);
    const float s = baseScale * fraction;
    if (rectTrans)
        rectTrans->set_local_scale({s, s, s});
}

// Showing restores full alpha, since FadeOut leaves the sprite at 0 with the object still active.
void CtrWaterQusMark::SetShown(bool on) {
    if (on)
        SetAlpha(1);
    if (object().active_self() != on)
        object().set_active(on);
}

bool CtrWaterQusMark::Shown() const {
    return object().active_self();
}

float CtrWaterQusMark::Alpha() const {
    return shapeRenderer ? shapeRenderer->color().a : 0;
}

}  // namespace game
