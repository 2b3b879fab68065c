/*
 * Shows one bag slot of a deliver level, either locked and waiting for a press or as two skeleton
 * layers in the bag's colour. InitUI finds the parts and loads the rigs; StartGame comes after it
 * and ties the view to a slot of the game. The real state is in the game's Bags, which data()
 * searches on each call, while anim_data is the view's own copy. UnlockAdBag changes the model at
 * once but passes the collected packs on only when the entering clip ends. StartPackRoutine plays
 * the leaving clip after a delay.
 */
#include "play/ctr_deliver_bag.h"

#include <algorithm>
#include <map>
#include <memory>

#include "bundles/address_local.h"
#include "engine/handle.h"
#include "framework/debug_tool.h"
#include "framework/input_manager.h"
#include "framework/ui_utils.h"
#include "play/ctr_water_bottle.h"
#include "play/deliver_bottle_collect_anim.h"
#include "play/play_assets.h"
#include "play/water_game_play.h"
#include "puzzle/water_game.h"
#include "ui/save_area.h"

namespace game {

namespace {

void SetActive(engine::Object* o, bool on) {
    if (o && o->active_self() != on)
        o->set_active(on);
}

engine::Object* ObjectOf(engine::Component* c) {
    return c ? &c->object() : nullptr;
}

// Colour skins of a rig: every skin but the default one.
int ColourSkins(const engine::SkeletonAnimation* skeleton) {
    if (!skeleton || !skeleton->data())
        return 0;
    const auto& skins = skeleton->data()->skins();
    return static_cast<int>(std::count_if(
        skins.begin(), skins.end(), [](const engine::RigSkin& s) { return s.name != "default"; }));
}

// A skin change keeps every fade an animation has made.
void SwitchSkinKeepingAlpha(engine::SkeletonAnimation* skeleton, const std::string& skin) {
    engine::Skeleton* s = skeleton ? skeleton->skeleton() : nullptr;
    if (!s)
        return;
    // Saved by slot name before the change and written back after it. Only alpha is restored; the
    // other colour channels stay as set_skin leaves them.
    std::map<std::string, float> alpha;
    const auto& slots = s->data().slots();
    for (std::size_t i = 0; i < slots.size(); ++i)
        alpha[slots[i].name] = s->slots()[i].color.a;
    s->set_skin(skin);
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (auto it = alpha.find(slots[i].name); it != alpha.end())
            s->slots()[i].color.a = it->second;
}

}  // namespace

void CtrDeliverBag::InitUI(WaterGamePlay& gamePlay) {
    gamePlay_ = &gamePlay;
    rectTransform_ = object().get_component<engine::RectTransform>();
    IsWorking = false;
    IsOutdoor = false;
    // A part that is already set is kept; only empty fields are looked up by name.
    if (!frontSkeleton)
        if (engine::Object* o = object().find("front"))
            frontSkeleton = o->get_component<engine::SkeletonAnimation>();
    if (!backSkeleton)
        if (engine::Object* o = object().find("back"))
            backSkeleton = o->get_component<engine::SkeletonAnimation>();
    if (!ADBag)
        ADBag = object().find("ADBag");
    if (!clickArea)
        if (engine::Object* o = object().find("clickArea"))
            clickArea = o->get_component<WaterBottleClickArea>();
    // Has to come before StartGame, which initializes only skeletons that already have data.
    LoadRigs();
    bagScale = SaveArea::GetTopInset() > 0 ? kScaleWithTopInset : kScaleDefault;
    if (clickArea) {
        // The click callback may outlive the bag, so it goes through a handle and does nothing
        // once the bag is gone.
        engine::Handle<CtrDeliverBag> self(*this);
        InputManger::GetClick(clickArea->object()).onDown = [self](engine::Object&) {
            if (CtrDeliverBag* bag = self.get())
                bag->OnPress();
        };
    }
}

void CtrDeliverBag::LoadRigs() {
    const std::string& bundle = AddressLocal::DeliverBag.bundleId;
    for (auto [skeleton, name] : {std::pair{frontSkeleton, &frontRig}, {backSkeleton, &backRig}}) {
        // Skeletons that have data are passed over, so a second InitUI loads nothing twice.
        if (!skeleton || skeleton->data() || name->empty())
            continue;
        if (auto rig = PlayAssets::LoadRig(bundle, *name))
            skeleton->set_data(std::move(rig));
    }
}

// Only forwards the press; nothing is unlocked here.
void CtrDeliverBag::OnPress() {
    if (gamePlay_)
        gamePlay_->TryOpenAdBag(*this);
}

void CtrDeliverBag::StartGame(WaterGame& game, const BagData& bag, engine::Vec2 pos, int) {
    game_ = &game;
    // The slot is remembered by its index value and not by a pointer into Bags, so data() can find
    // the bag again on each call.
    slot_ = bag.index;
    anim_data = bag.Clone();
    IsWorking = false;
    IsOutdoor = false;
    isRunningDeliverRoutine = false;
    packList.clear();
    // A leaving clip still waiting from the previous round would otherwise play on the new bag.
    StopPackRoutine();
    // Has to come before RefreshBag: SwitchSkinKeepingAlpha carries the slots' alpha over, so
    // fades from the last round would survive into this one.
    for (engine::SkeletonAnimation* s : {frontSkeleton, backSkeleton})
        if (s && s->data())
            s->initialize(true);
    RefreshBag();
    if (rectTransform_)
        rectTransform_->set_anchored_position(pos);
    frontRenderer = frontSkeleton;
    ResetSortingOrder();
}

// Compares the bag's index field, not its position in the list. Null before a game is set or when
// no bag has this index. The pointer leads into the game's own data, so writing through it changes
// the model.
BagData* CtrDeliverBag::data() const {
    if (!game_)
        return nullptr;
    for (BagData& bag : game_->Bags)
        if (bag.index == slot_)
            return &bag;
    return nullptr;
}

void CtrDeliverBag::Show(bool on) {
    SetActive(&object(), on);
}

void CtrDeliverBag::RefreshBag() {
    const BagData* d = data();
    // A missing or invalid bag also passes -1, but SetupBag tests for the locked state first, so
    // it shows the locked look instead of hiding.
    SetupBag(d && d->isValid ? d->color : -1, nullptr, true);
    if (rectTransform_)
        rectTransform_->set_local_scale({bagScale, bagScale, 1});
}

// A locked slot shows only the ADBag look and its click area, a valid bag with colour -1 is
// hidden, and any other colour shows the skeletons. onDone runs before returning in all cases but
// the last without `immediate`, where it waits for the entering clip.
void CtrDeliverBag::SetupBag(int colour, std::function<void()> onDone, bool immediate) {
    const BagData* d = data();
    const bool locked = !d || !d->isValid;
    auto done = [&onDone] {
        if (onDone)
            onDone();
    };
    if (locked) {
        Show(true);
        SetActive(ObjectOf(frontSkeleton), false);
        SetActive(ObjectOf(backSkeleton), false);
        SetActive(ADBag, true);
        SetActive(ObjectOf(clickArea), true);
        done();
        return;
    }
    if (colour == -1) {
        Show(false);
        done();
        return;
    }
    ShowColourLook(colour);
    if (immediate)
        done();
    else
        PlayBagAnim(kIn, std::move(onDone));
}

// The smaller of the two layers counts, because a colour needs a skin in both: 12 in front and 10
// behind give 10, so colours 0 to 9 pass. A layer without a rig gives 0.
int CtrDeliverBag::SkinCount() const {
    return std::min(ColourSkins(frontSkeleton), ColourSkins(backSkeleton));
}

// The bag's two layers in the colour's skin, without the locked look.
void CtrDeliverBag::ShowColourLook(int colour) {
    Show(true);
    SetActive(ObjectOf(frontSkeleton), true);
    SetActive(ObjectOf(backSkeleton), true);
    SetActive(ADBag, false);
    SetActive(ObjectOf(clickArea), false);
    SetBagSkin(colour);
}

void CtrDeliverBag::SetBagSkin(int colour) {
    // A colour out of range is logged and leaves both the old skin and anim_data as they were.
    if (colour < 0 || colour >= SkinCount()) {
        DebugTool::LogErrorFormat(DebugTag::GamePlay, "Error Bag Color:{0}", colour);
        return;
    }
    anim_data.color = colour;
    const std::string skin = SkinName(colour);
    SwitchSkinKeepingAlpha(frontSkeleton, skin);
    SwitchSkinKeepingAlpha(backSkeleton, skin);
}

void CtrDeliverBag::PlayBagAnim(const std::string& name, std::function<void()> onComplete) {
    std::shared_ptr<engine::TrackEntry> front;
    // Both layers play the clip, but only the front entry reports its end, so onComplete runs once
    // and not once per layer.
    for (engine::SkeletonAnimation* s : {backSkeleton, frontSkeleton}) {
        if (!s || !s->state())
            continue;
        auto entry = s->state()->set_animation(0, name, false);
        if (s == frontSkeleton)
            front = entry;
    }
    if (!onComplete)
        return;
    // Without the front layer's animation nothing would ever finish the bag's work.
    if (!front) {
        onComplete();
        return;
    }
    front->on_complete(std::move(onComplete));
}

void CtrDeliverBag::StartPackRoutine(std::function<void()> endAct) {
    // A second start would otherwise leave the first routine running unseen.
    StopPackRoutine();
    engine::Handle<CtrDeliverBag> self(*this);
    // The handle and the callback are parameters, not captures: a coroutine copies its parameters
    // into its own frame, whereas captures would be gone with this local lambda before the wait
    // ends.
    auto routine = [](engine::Handle<CtrDeliverBag> bag,
                      std::function<void()> end) -> engine::Routine {
        co_await engine::wait_seconds(kOutDelaySeconds);
        if (CtrDeliverBag* b = bag.get())
            b->PlayBagAnim(kOut, std::move(end));
    };
    packRoutine = object().start_routine(routine(self, std::move(endAct)));
}

void CtrDeliverBag::StopPackRoutine() {
    if (packRoutine.running())
        object().stop_routine(packRoutine);
    packRoutine = {};
}

// Moves the front layer alone; the back keeps its order. StartGame sets frontRenderer.
void CtrDeliverBag::RaiseSortingOrder() {
    if (frontRenderer)
        frontRenderer->set_sorting_order(kFrontRaisedOrder);
}

void CtrDeliverBag::ResetSortingOrder() {
    if (frontRenderer)
        frontRenderer->set_sorting_order(kFrontResetOrder);
}

engine::Vec2 CtrDeliverBag::GetUpperPosWorld() const {
    if (!rectTransform_)
        return {};
    // Distance from the pivot up to the top edge: height 200 with pivot 0.5 gives 100, which the
    // factor then scales.
    const float top = (1 - rectTransform_->pivot().y) * rectTransform_->rect().height;
    return rectTransform_->transform_point({0, top * kUpperPointFactor});
}

engine::Vec2 CtrDeliverBag::GetPackedPosWorld() const {
    if (!rectTransform_)
        return {};
    // Measured from bagSize and not from the rect: half the bag's height plus a fixed offset above
    // the pivot.
    return rectTransform_->transform_point({0, bagSize.y * 0.5f + kPackedPointOffset});
}

engine::Vec2 CtrDeliverBag::GetUIViewSize() {
    return UIUtils::GetReferenceResolution();
}

int CtrDeliverBag::TakeNextBagColor() {
    if (!game_)
        return -1;
    // The number of visible bags doubles as the index of the next colour: with 3 visible, entry 3,
    // the fourth, is next. The entry is not removed; UnlockAdBag moves the count on. -1 means that
    // no colour is left.
    const int next = game_->GetVisibleCount();
    if (next >= static_cast<int>(game_->BagsRemaining.size()))
        return -1;
    const int colour = game_->BagsRemaining[static_cast<std::size_t>(next)];
    if (BagData* d = data())
        d->color = colour;
    return colour;
}

void CtrDeliverBag::UnlockAdBag() {
    BagData* d = data();
    if (!game_ || !d)
        return;
    // Read before the bag turns valid, so the count set below is exactly one more than the old
    // one.
    const int next = game_->GetVisibleCount();
    const int colour = TakeNextBagColor();
    // Returning here leaves isValid untouched, so the slot stays locked.
    if (colour == -1) {
        DebugTool::LogError(DebugTag::GamePlay, "No Bag Left");
        return;
    }
    d->isValid = true;
    anim_data = *d;
    game_->SetValidBagCount(next + 1);
    // Collected only after the colour, the valid flag and the new count are in the model, so the
    // packs are worked out from the updated state.
    std::vector<PackData> packs = game_->CollectPackData();
    ShowColourLook(colour);
    engine::Handle<WaterGamePlay> play(gamePlay_);
    // The play object is held by a handle because the clip may outlast it. The packs are added
    // before the collecting animation for this colour is tried, so they are already in place when
    // it starts.
    PlayBagAnim(kIn, [play, packs = std::move(packs), colour] {
        WaterGamePlay* p = play.get();
        if (!p)
            return;
        p->AddToCollectData(packs);
        if (p->CollectAnim)
            p->CollectAnim->TryStartCollectAnimByBag(colour);
    });
}

}  // namespace game
