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

// StartDeliver hands this to the collect animator as its colour callback. It checks the first
// activeCount_ views and counts down those whose number is still above zero and whose target is
// the given colour or -1, which matches any colour. For colour 3, covers with target 3 or -1 react
// and one with target 5 stays as it is.
void WaterGamePlay::UncoverForColor(int colour) {
    for (int i = 0; i < activeCount_; ++i) {
        CtrWaterBottle& view = *bottleList[static_cast<std::size_t>(i)];
        const BottleData* d = view.data();
        // The null test has to come first, because the target colour is read through d.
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
            // An index without a bottle ends the whole call: for {2, 99, 4} with no bottle 99,
            // bottle 2 has already been handled and bottle 4 is not reached.
            return;
        }
        view->PlayCoverMaskOpen();
    }
}

// Each of the three paths ends in RefreshClickable: at once for a FuDai cover, after a fixed delay
// when no effect can be had, and otherwise when the effect reports its end.
void WaterGamePlay::PlayUncover(CtrWaterBottle& view) {
    if (view.IsFuDaiCover()) {
        view.RefreshClickable();
        return;
    }
    // The callbacks below run later, when the bottle may be gone, so they hold a handle and test
    // it instead of keeping the reference.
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
                           // An effect destroyed while playing is not given back. The bottle is
                           // tested separately, so it is refreshed even if its effect is lost.
                           if (handle && uncoverPool_)
                               uncoverPool_->Release(handle);
                           if (bottle)
                               bottle->RefreshClickable();
                       });
}

CtrUncoverEffect* WaterGamePlay::TakeUncoverEffect() {
    // The pool is built on first use. If the template cannot be made the pool stays unset, so the
    // next call tries again.
    if (!uncoverPool_) {
        engine::Object* prototype =
            PlayAssets::MakeTemplate(AddressLocal::UncoverEffect, waterMoveParent->object());
        if (!prototype)
            return nullptr;
        prototype->set_name("UncoverEffectTemplate");
        // The template serves only to be copied, so it is kept inactive and does not show up on
        // the board.
        prototype->set_active(false);
        uncoverPool_ = std::make_unique<SimpleObjectPool<engine::Handle<CtrUncoverEffect>>>(
            kUncoverPoolSize, &waterMoveParent->object(), *prototype,
            [this](engine::Object& copy) {
                auto& effect = copy.add_component<CtrUncoverEffect>();
                effect.Init();
                effect.Show(false);
                ++uncoverEffectsMade_;
                return engine::Handle<CtrUncoverEffect>(effect);
            },
            nullptr,
            [this](engine::Handle<CtrUncoverEffect>& effect) {
                if (!effect)
                    return;
                // Hiding and moving the effect back under waterMoveParent detaches it from the
                // bottle, so the pooled effect does not depend on that bottle's life.
                effect->Show(false);
                effect->object().set_parent(&waterMoveParent->object());
            });
    }
    // An effect destroyed with the bottle it played on is passed over.
    for (;;) {
        // Read before Get, which may itself take an entry off the free list. A dead handle from
        // the list is skipped and the loop tries again; an empty handle that did not come from the
        // list ends the loop with null, so it cannot spin forever.
        const bool fromFreeList = uncoverPool_->FreeCount() > 0;
        engine::Handle<CtrUncoverEffect> effect = uncoverPool_->Get();
        if (effect || !fromFreeList)
            return effect.get();
    }
}

}  // namespace game
