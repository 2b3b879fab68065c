/*
 * Switches one mark between its two child pictures and places it; Init must have found the
 * children first, and a missing one is skipped.
 */
#include "play/ctr_gou_cha.h"

namespace game {

void CtrGouCha::Init() {
    rectTrans = engine::RectTransform::of(object());
    gouObject = object().find_child("gou");
    chaObject = object().find_child("cha");
}

void CtrGouCha::ShowGouOrCha(bool gou, engine::Vec3 position) {
    SetShown(true);
    if (gouObject)
        gouObject->set_active(gou);
    if (chaObject)
        chaObject->set_active(!gou);
    // The point's z is dropped.
    if (rectTrans)
        rectTrans->set_anchored_position({position.x, position.y});
}

void CtrGouCha::SetShown(bool on) {
    if (object().active_self() != on)
        object().set_active(on);
}

}  // namespace game
