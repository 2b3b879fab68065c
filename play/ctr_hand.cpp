/*
 * Puts the hand on a bottle and starts its fade and clip anew with each call. Init looks up the
 * parts beforehand, and PointAt skips a part that was not found, so an incomplete template still
 * works with what it has.
 */
#include "play/ctr_hand.h"

#include "engine/component_tweens.h"
#include "engine/object.h"
#include "engine/tween.h"
#include "play/guide_bottle.h"

namespace game {

void CtrHand::Init() {
    rectTrans = engine::RectTransform::of(object());
    handAnim = object().get_component<engine::Animation>();
    if (engine::Object* img = object().find("handImg"))
        handImg = img->get_component<engine::Image>();
    particle = object().find("particle");
    if (particle) {
        particleAlpha = particle->get_component<ParticleSystemAlphaHelper>();
        if (!particleAlpha)
            particleAlpha = &particle->add_component<ParticleSystemAlphaHelper>();
        particleAlpha->Init();
        particleAlpha->SetAlpha(0);
    }
    if (handImg)
        handImg->set_alpha(0);
}

void CtrHand::SetShown(bool on) {
    if (object().active_self() != on)
        object().set_active(on);
}

void CtrHand::PointAt(const IGuideBottle& bottle, float seconds) {
    const engine::Vec2 mid = bottle.GetMidWorldPos();
    // Only x and y follow the bottle; the hand keeps its own depth.
    if (rectTrans)
        rectTrans->set_position({mid.x, mid.y, rectTrans->position().z});
    if (handImg) {
        // A fade still running from an earlier call would pull the alpha back down.
        engine::Tweens::current().kill(handImg);
        handImg->set_alpha(0);
        // With 0.5 the image climbs from 0 to 1 in half a second; with 0 no tween is made and it
        // is opaque at once.
        if (seconds > 0)
            engine::tween_alpha(*handImg, 1, seconds);
        else
            handImg->set_alpha(1);
    }
    if (particleAlpha)
        particleAlpha->DOFade(0, 1, seconds);
    if (handAnim)
        handAnim->play();
}

}  // namespace game
