/*
 * Switches the mask's object on and off at once; the durations are ignored and no tween starts
 * here.
 */
#include "ui/ctr_page_black_mask.h"

#include "engine/object.h"
#include "engine/tween.h"

namespace game {

void CtrPageBlackMask::Init() {
    canvasGroup = object().get_component<engine::CanvasGroup>();
    SetShown(false);
}

void CtrPageBlackMask::Hide() {
    // Init must have found the group, otherwise just the deactivation happens.
    if (canvasGroup && engine::Tweens::has_current())
        engine::Tweens::current().kill(canvasGroup);
    object().set_active(false);
}

void CtrPageBlackMask::SetShown(bool shown) {
    object().set_active(shown);
}

void CtrPageBlackMask::HideOver(float) {
    SetShown(false);
}

void CtrPageBlackMask::ShowOver(float) {}

}  // namespace game
