// The bottle view's undo completion and the opening of an extra bottle.

#include <algorithm>

#include "bundles/address_local.h"
#include "engine/engine.h"
#include "engine/timers.h"
#include "engine/tween.h"
#include "framework/ui_utils.h"
#include "play/ctr_water_bottle.h"
#include "play/ctr_water_bottle_parts.h"
#include "play/ctr_water_circle.h"
#include "play/ctr_water_single_complete_effect.h"
#include "play/play_assets.h"
#include "play/water_game_play.h"

namespace game {

using bottle_view::kAddGlowClip;

namespace {

// How long the glow object outlives the glow's tween, in seconds.
constexpr double kAddGlowEffectLife = 1.0;

}  // namespace

// Completes a bottle that an undo has left full. Unlike OnPourerBack it takes no block and no
// share of the win count, so its end step has none to give back.
void CtrWaterBottle::OnUndoFinish() {
    gamePlay_->AddToCollectData(game_->CollectPackData());
    ++completeAniRunning_;
    PlayCompleteAni(Guard([this] { OnUndoCompleteDone(); }));
    CheckUIWin();
}

void CtrWaterBottle::OnUndoCompleteDone() {
    if (completeAniRunning_ > 0)
        --completeAniRunning_;
    // The data is read when the animation ends, so a bottle no longer complete by then is not
    // collected.
    const BottleData* d = data();
    if (d && d->IsComplete() && game_->IsPlayModeGroupA())
        gamePlay_->TryCollect(d->index, d->TopColor());
}

// Must run before PlayAddBottleAni takes its own block, because ending an older glow lifts the
// block that glow had taken.
void CtrWaterBottle::ResetForAddAni() {
    rectTrans->set_anchored_position(GetRealInitAnchorPos());
    AniState = WaterBottleAniState::NoMoving;
    // A glow still rising ends as if it had run out: its block comes back and the bottle
    // is drawn from its data.
    addGlowTween.kill(true);
    addGlowTween = engine::Tween();
    StopBottleClip();
    if (addBottleEffect && addBottleEffect->active_self())
        addBottleEffect->set_active(false);
}

// Opens the extra bottle: the clip starts at once and the glow one frame later. When the glow has
// run its t seconds the bottle is rebuilt from its data and the block lifted; the count and the
// glow object go 1 s after that.
void CtrWaterBottle::PlayAddBottleAni() {
    isAdState = false;
    ResetForAddAni();
    // The material is asked for only when the border has one of its own, so tweens on a shared
    // material are left alone.
    if (waterBorder->has_own_material())
        engine::Tweens::current().kill(&waterBorder->material());
    HideAdView();
    const double t = UIUtils::PlayClip(*bottleOpenAni, kAddGlowClip);
    ++PlayAddBottleAnimCount;
    // This bottle's share of PlayAddBottleAnimCount, so that the timer below takes off only what
    // is still held.
    ++heldAddAnims_;
    Block(true);
    engine::Engine::current().timers().after_frames(
        object(), 1, Guard([this, t] {
            engine::Object* glow = PlayAssets::MakeTemplate(AddressLocal::BottleGlowNew, object());
            if (glow) {
                const float s = bottleSize.SizeScale;
                if (auto* tr = engine::Transform::of(*glow))
                    tr->set_local_scale({s, s, s});
                if (auto* effect = glow->get_component<CtrWaterSingleCompleteEffect>())
                    effect->CacheComponents();
                addGlowEffect_ = engine::Handle<engine::Object>(*glow);
            }
            // Without a template the handle is empty, and the timer then has nothing to destroy;
            // the rise of the glow and the rebuild run all the same.
            engine::Handle<engine::Object> glowHandle(glow);
            addGlowTween =
                engine::Tweens::current()
                    .from_to<float>(0.0f, 1.0f, t,
                                    [this](float v) { waterCircle->SetGlow(0, v, 0.4f); })
                    .set_ease(engine::Ease::Linear)
                    .set_link(*this)
                    .on_complete(Guard([this] {
                        RebuildFromData();
                        Block(false);
                    }));
            // With a clip of 1.5 s the bottle is rebuilt at 1.5 s and the glow object destroyed at
            // 2.5 s, both counted from the frame after the start.
            After(t + kAddGlowEffectLife, [this, glowHandle] {
                if (heldAddAnims_ > 0) {
                    --heldAddAnims_;
                    PlayAddBottleAnimCount = std::max(0, PlayAddBottleAnimCount - 1);
                }
                if (engine::Object* g = glowHandle.get())
                    g->destroy();
            });
        }));
}

// The order matters: the layer views must exist and the sizes be set before the geometry is built,
// and the colours are drawn on top of both. Pours still counted as running in are dropped.
void CtrWaterBottle::RebuildFromData() {
    const BottleData* d = data();
    EnsureLayerViews(d ? d->max_capacity : 0);
    ApplySizeMetrics();
    RefreshAdBottleLook();
    BuildLayerGeometry();
    UpdateLayerBorders();
    ResetAllColorAndMask();
    PouringInCount = 0;
    ForceUpdataWaterPos();
    rectTrans->set_anchored_position(GetRealInitAnchorPos());
    AniState = WaterBottleAniState::NoMoving;
    RefreshClickable();
}

}  // namespace game
