/*
 * Shows one of two icons on a closed bottle, chosen by the player's shown count of extra bottles.
 * Init finds the icons, listens to that counter and wires the presses; each later change of the
 * counter comes back through RefreshAdView, which first asks the gate. The listener and press
 * callbacks hold a handle rather than a bare pointer and do nothing once it yields no view.
 * Dispose ends the listening, also on destruction.
 */
#include "play/ctr_water_bottle_ad.h"

#include "engine/canvas.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "framework/input_manager.h"
#include "play/core_play_services.h"

namespace game {

namespace {

void SetActive(engine::Object* o, bool on) {
    if (o && o->active_self() != on)
        o->set_active(on);
}

}  // namespace

int CtrWaterBottleAD::HeldCount() {
    return CorePlayServices::UserProperties().AddBottle().GetShownCount();
}

void CtrWaterBottleAD::Init(Gate gate, PressAction press, float scale) {
    showGate = std::move(gate);
    press_ = std::move(press);
    sortingGroup = object().get_component<engine::SortingGroup>();
    addIcon = object().find("Icons/addIcon");
    adIcon = object().find("Icons/adIcon");
    // Drops the listener of an earlier Init before listener_ is overwritten, as removal needs the
    // old delegate.
    Dispose();
    engine::Handle<CtrWaterBottleAD> self(*this);
    listener_ = Delegate<>([self] {
        if (CtrWaterBottleAD* view = self.get())
            view->OnCounterChanged();
    });
    listened_ = &CorePlayServices::UserProperties().AddBottle();
    listened_->AddChangedListener(listener_);
    auto onPress = [self](engine::Object&) {
        if (CtrWaterBottleAD* view = self.get(); view && view->press_)
            view->press_();
    };
    for (engine::Object* target : {adIcon, addIcon, &object()})
        if (target)
            InputManger::AddClick(*target, onPress);
    SetIconScale(scale);
    RefreshAdView();
}

void CtrWaterBottleAD::RefreshAdView() {
    // With no gate, or one that answers false, both icons stay as they are.
    if (!showGate || !showGate())
        return;
    const bool held = HeldCount() > 0;
    SetActive(addIcon, held);
    SetActive(adIcon, !held);
}

void CtrWaterBottleAD::SetShown(bool on) {
    SetActive(&object(), on);
    // The gate is not asked here: with 2 held, true shows addIcon alone, while false hides both
    // icons.
    const bool held = HeldCount() > 0;
    SetActive(addIcon, on && held);
    SetActive(adIcon, on && !held);
}

void CtrWaterBottleAD::SetLayer(int order) {
    if (sortingGroup)
        sortingGroup->set_sorting_order(order);
}

void CtrWaterBottleAD::SetIconScale(float scale) {
    // Both icons are looked up under "Icons", so scaling that parent sizes them together.
    if (!addIcon || !addIcon->parent())
        return;
    if (auto* t = engine::Transform::of(*addIcon->parent()))
        t->set_local_scale({scale, scale, scale});
}

void CtrWaterBottleAD::Dispose() {
    // A counter replaced since (tests, a reload) is gone with its listeners.
    if (listened_ && listened_ == &CorePlayServices::UserProperties().AddBottle())
        listened_->RemoveChangedListener(listener_);
    // Makes a second Dispose harmless.
    listened_ = nullptr;
}

bool CtrWaterBottleAD::AddIconShown() const {
    return addIcon && addIcon->active_in_hierarchy();
}

bool CtrWaterBottleAD::AdIconShown() const {
    return adIcon && adIcon->active_in_hierarchy();
}

}  // namespace game
