/*
 * Gives flying coins a place to land: it reports the icon's position, shakes on a hit and shows
 * the amount. Bind finds the parts and runs on awake; the other methods skip a part that was not
 * found. Raising the icon's canvas saves its sorting settings, and lowering it or calling
 * ResetState puts them back.
 */
#include "play/ctr_default_coin_target.h"

#include <string>

#include "framework/debug_tool.h"
#include "framework/localized_text.h"

namespace game {

bool CtrDefaultCoinTarget::Bind() {
    engine::Object& root = object();
    engine::Object* icon = root.find("coinIcon");
    coinRect = icon ? icon->get_component<engine::RectTransform>() : nullptr;
    coinIconCanvas = icon ? icon->get_component<engine::Canvas>() : nullptr;
    engine::Object* amount = root.find("coinNumText");
    txt = amount ? amount->get_component<engine::Label>() : nullptr;
    anim = root.get_component<engine::Animation>();
    eff = root.find("eff");
    if (!coinRect || !txt) {
        DebugTool::LogError(DebugTag::FlyEffect,
                            "CtrDefaultCoinTarget misses coinIcon or coinNumText");
        return false;
    }
    return true;
}

void CtrDefaultCoinTarget::DoHit() {
    if (!anim)
        return;
    // Stopping first lets coins that land in quick succession each restart the shake.
    if (anim->is_playing())
        anim->stop();
    if (anim->clip(kShakeClip))
        anim->play(kShakeClip);
}

void CtrDefaultCoinTarget::SetOverrideCanvas(bool on) {
    if (!coinIconCanvas)
        return;
    if (on) {
        if (raised)
            return;
        raised = true;
        savedOverrideSorting = coinIconCanvas->override_sorting();
        savedSortingOrder = coinIconCanvas->sorting_order();
        coinIconCanvas->set_override_sorting(true);
        coinIconCanvas->set_sorting_order(kRaisedOrder);
        return;
    }
    // One lowering undoes any number of raises. Lowering a canvas that is not raised must do
    // nothing, or stale saved values would overwrite its settings.
    if (!raised)
        return;
    raised = false;
    coinIconCanvas->set_override_sorting(savedOverrideSorting);
    coinIconCanvas->set_sorting_order(savedSortingOrder);
}

void CtrDefaultCoinTarget::SetCoinTxt(int amount) {
    if (txt)
        EnhanceTextMeshPro::SetRawText(*txt, std::to_string(amount));
}

// Falls back from the icon to this object's own rect, then to the zero vector.
engine::Vec3 CtrDefaultCoinTarget::GetFlyTargetWorldPos() {
    if (coinRect)
        return coinRect->position();
    auto* rect = object().get_component<engine::RectTransform>();
    return rect ? rect->position() : engine::Vec3{};
}

void CtrDefaultCoinTarget::ResetState() {
    if (coinRect)
        coinRect->set_local_scale({1, 1, 1});
    if (eff && eff->active_self())
        eff->set_active(false);
    if (anim)
        anim->stop();
    SetOverrideCanvas(false);
}

}  // namespace game
