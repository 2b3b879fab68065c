// The controller's share of covered bottles: the count-down when a bag is delivered or for
// listed bottles, and the uncover effect of an opened cloth cover.
#include "bundles/address_local.h"
#include "engine/engine.h"
#include "engine/handle.h"
#include "engine/timers.h"
#include "framework/debug_tool.h"
#include "play/ctr_uncover_effect.h"
#include "play/ctr_water_bottle.h"
#include "play/play_assets.h"
#include "play/water_game_play.h"

namespace game {

void WaterGamePlay::UncoverForColor(int colour) {
    for (int i = 0; i < activeCount_; ++i) {
        CtrWaterBottle& view = *bottleList[static_cast<std::size_t>(i)];
        const BottleData* d = view.data();
        if (d && view.CoverNumberView() > 0 &&
            (d->uncoverTargetColor == colour || d->uncoverTargetColor == -1))
            view.PlayCoverMaskOpen();
    }
}

void WaterGamePlay::PlayCoverMaskOpen(const std::vector<int>& bottleIndices) {
    for (int index : bottleIndices) {
        CtrWaterBottle* view = Bottle(index);
        if (!view) {
            DebugTool::LogError(DebugTag::GamePlay, "Bottle Index Error");
            return;
        }
        view->PlayCoverMaskOpen();
    }
}

void WaterGamePlay::PlayUncover(CtrWaterBottle& view) {
    if (view.IsFuDaiCover()) {
        view.RefreshClickable();
        return;
    }
    engine::Handle<CtrWaterBottle> bottle(view);
    CtrUncoverEffect* effect = TakeUncoverEffect();
    if (!effect) {
        // Without the sparkle the bottle still comes back on time.
        engine::Engine::current().timers().after_seconds(view.object(),
                                                         CtrUncoverEffect::kPlaySeconds, [bottle] {
                                                             if (bottle)
                                                                 bottle->RefreshClickable();
                                                         });
        return;
    }
    engine::Handle<CtrUncoverEffect> handle(*effect);
    effect->PlayEffect(*view.GetRectTrans(), view.GetBottleSize().SizeScale,
                       [this, handle, bottle] {
                           if (CtrUncoverEffect* e = handle.get()) {
                               e->Show(false);
                               e->object().set_parent(&waterMoveParent->object());
                               uncoverEffects_.idle.push_back(e);
                           }
                           if (bottle)
                               bottle->RefreshClickable();
                       });
}

CtrUncoverEffect* WaterGamePlay::TakeUncoverEffect() {
    UncoverPool& pool = uncoverEffects_;
    while (!pool.idle.empty()) {
        CtrUncoverEffect* e = pool.idle.back();
        pool.idle.pop_back();
        if (e && !e->object().is_destroyed())
            return e;
    }
    pool.idle.reserve(UncoverPool::kCapacity);
    engine::Object* made =
        PlayAssets::MakeTemplate(AddressLocal::UncoverEffect, waterMoveParent->object());
    if (!made)
        return nullptr;
    auto& effect = made->add_component<CtrUncoverEffect>();
    effect.Init();
    effect.Show(false);
    ++pool.made;
    return &effect;
}

}  // namespace game
