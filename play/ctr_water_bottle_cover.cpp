// The bottle view's cover: made for a covered bottle of a deliver level, counted down as
// bags leave, and the bottle handed back (clickable again) once it has opened.

#include "bundles/address_local.h"
#include "engine/object.h"
#include "framework/debug_tool.h"
#include "framework/ui_utils.h"
#include "play/ctr_cover_mask.h"
#include "play/ctr_water_bottle.h"
#include "play/ctr_water_bottle_parts.h"
#include "play/play_assets.h"
#include "play/water_game_play.h"

namespace game {

namespace {

constexpr const char* kShakeClip = "WaterBottle_Shake";
constexpr int kCoverOverBorder = 2;

}  // namespace

// A closed bottle's own ad view takes the presses while it exists; a covered one takes
// none until its cover has opened.
void CtrWaterBottle::RefreshClickable() {
    const BottleData* d = data();
    if (clickAera)
        clickAera->set_raycast_target(clickEnabled_ && d && d->uncoverRemainingCount <= 0 &&
                                      !(isAdState && bottleAD));
}

void CtrWaterBottle::SetupCoverMask() {
    if (CtrCoverMask* old = ctrCoverMask.get())
        old->DestroySelf();
    ctrCoverMask.reset();
    const BottleData* d = data();
    if (!game_ || !game_->IsPlayModeGroupA() || !d || d->uncoverRemainingCount <= 0)
        return;
    if (!coverParent) {
        DebugTool::LogError(DebugTag::GamePlay, "Cover Mask Parent null");
        return;
    }
    auto* cover =
        PlayAssets::MakeComponent<CtrCoverMask>(AddressLocal::CoverMask, coverParent->object());
    if (!cover)
        return;
    cover->Setup(*d);
    ctrCoverMask = engine::Handle<CtrCoverMask>(*cover);
}

// The cover is drawn in the frame's units, 100 to a rig unit.
void CtrWaterBottle::ScaleCoverMask() {
    if (CtrCoverMask* cover = ctrCoverMask.get())
        cover->SetScale(100 * bottleSize.SizeScale);
}

void CtrWaterBottle::SortCoverMask(int border) {
    if (CtrCoverMask* cover = ctrCoverMask.get())
        cover->SetSortingOrder(border + kCoverOverBorder);
}

bool CtrWaterBottle::IsFuDaiCover() const {
    const CtrCoverMask* cover = ctrCoverMask.get();
    return cover && cover->isFuDai;
}

int CtrWaterBottle::CoverNumberView() const {
    const CtrCoverMask* cover = ctrCoverMask.get();
    return cover ? cover->uncoverNumberView : 0;
}

void CtrWaterBottle::PlayCoverMaskOpen() {
    CtrCoverMask* cover = ctrCoverMask.get();
    if (cover && cover->IsActive())
        cover->CountDown(Guard([this] { OnUncovered(); }));
}

void CtrWaterBottle::OnUncovered() {
    if (gamePlay_)
        gamePlay_->PlayUncover(*this);
    if (!IsFuDaiCover())
        return;
    // The bag falls away and the bottle shakes itself free.
    if (!bottleOpenAni->clip(kShakeClip))
        if (auto clip = bottle_view::LoadBottleClip(kShakeClip))
            bottleOpenAni->add_clip(std::move(clip), kShakeClip);
    UIUtils::PlayClip(*bottleOpenAni, kShakeClip);
}

}  // namespace game
