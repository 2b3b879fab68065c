/*
 * Runs the view of one bottle on the board: builds its object tree, fits it to a level, draws the
 * water its model holds and answers presses. InitUI wires a built view to the play controller and
 * effect pool; StartGame then ties it to a game and slot, and Retire unties it for reuse. The
 * model is looked up through data() at each use. Tweens, timers, input blocks and shared counts
 * outlive single calls, so a restart ends them, and a generation number drops delayed actions of
 * an earlier level.
 */
#include "play/ctr_water_bottle.h"

#include <algorithm>
#include <cmath>

#include "bundles/address_local.h"
#include "engine/component_tweens.h"
#include "engine/engine.h"
#include "engine/timers.h"
#include "framework/debug_tool.h"
#include "framework/input_manager.h"
#include "play/core_play_services.h"
#include "play/ctr_water_bottle_ad.h"
#include "play/ctr_water_bottle_cap.h"
#include "play/ctr_water_bottle_parts.h"
#include "play/ctr_water_circle.h"
#include "play/ctr_water_flow.h"
#include "play/ctr_water_qus_mark.h"
#include "play/ctr_water_rising_effect.h"
#include "play/ctr_water_shining.h"
#include "play/play_assets.h"
#include "play/water_effect_pool.h"
#include "play/water_game_play.h"
#include "play/water_hooks.h"
#include "puzzle/bottle_module.h"
#include "puzzle/model_hooks.h"
#include "puzzle/puzzle_modules.h"
#include "puzzle/water_ani_const.h"

namespace game {

using bottle_view::kAddGlowClip;
using bottle_view::kMaskFront;
using bottle_view::LoadBottleClip;

int CtrWaterBottle::PlayAddBottleAnimCount = 0;
int CtrWaterBottle::PouringAndPlayCompleteCount = 0;
int CtrWaterBottle::ClickCount = 0;

namespace {

// Added to the bottle's base order for the question marks and the shining. Layer shapes go up to
// base + max_capacity, so the marks stay over the water while a bottle has fewer than 21 layers.
constexpr int kMarkOrder = 21;
constexpr const char* kAnimFolder = "Assets/AssetBundles/Local/prefab/GamePlay/WaterCorePlay/Anim/";
constexpr int kStandardCapEffect = 1;

engine::RectTransform& AddRect(engine::Object& o) {
    return o.add_component<engine::RectTransform>();
}

engine::SpriteRenderer& AddSliced(engine::Object& parent, const char* name, engine::Vec2 anchor) {
    engine::Object& o = parent.create_child(name);
    auto& rect = AddRect(o);
    rect.set_anchors(anchor, anchor);
    rect.set_size_delta({0, 0});
    auto& r = o.add_component<engine::SpriteRenderer>();
    r.set_draw_mode(engine::SpriteDrawMode::Sliced);
    return r;
}

// Changes its own copy, so the sprite in the caller's skin set keeps its pivot.
engine::Sprite WithPivot(engine::Sprite sprite, engine::Vec2 pivot) {
    sprite.pivot = pivot;
    return sprite;
}

engine::Animation& AddAnimationObject(engine::Object& parent, const char* name) {
    engine::Object& o = parent.create_child(name);
    auto& rect = AddRect(o);
    rect.set_anchors({0.5f, 0.5f}, {0.5f, 0.5f});
    auto& animation = o.add_component<engine::Animation>();
    animation.set_play_automatically(false);
    return animation;
}

}  // namespace

std::shared_ptr<const engine::AnimationClip> bottle_view::LoadBottleClip(const std::string& name) {
    return PlayAssets::LoadClip(BottleModule::kAnimBundle, kAnimFolder + name + ".anim");
}

void CtrWaterBottle::ResetStatics() {
    PlayAddBottleAnimCount = 0;
    PouringAndPlayCompleteCount = 0;
    ClickCount = 0;
}

// The bottle template: the bottle's rectangle (pivot at the mouth corner), the tilting
// child with the frame, mask, water and cap, and the hit area.
CtrWaterBottle& CtrWaterBottle::BuildBottleView(engine::Object& parent, const std::string& name) {
    engine::Object& root = parent.create_child(name);
    auto& rect = AddRect(root);
    engine::Object& rotation = root.create_child("Rotation");
    auto& rot = AddRect(rotation);
    engine::Object& water = rotation.create_child("Water");
    auto& waterRect = AddRect(water);
    // A point at the bottom middle: the water shapes are placed by height from there.
    waterRect.set_anchors({0.5f, 0}, {0.5f, 0});
    waterRect.set_pivot({0.5f, 0.5f});
    auto& group = water.add_component<engine::CanvasGroup>();
    auto& back = AddSliced(rotation, "BorderBack", {0.5f, 0.5f});
    engine::Object& maskObject = rotation.create_child("Mask");
    AddRect(maskObject);
    auto& mask = maskObject.add_component<engine::SpriteMask>();
    mask.set_draw_mode(engine::SpriteDrawMode::Sliced);
    // Water was created before the back border; taking the mask's index moves it behind that
    // border in the sibling list.
    water.set_sibling_index(maskObject.sibling_index());
    auto& bottom = AddSliced(rotation, "Bottom", {0.5f, 0});
    auto& border = AddSliced(rotation, "Border", {0.5f, 0.5f});
    auto& light = AddSliced(rotation, "BorderLight", {0.5f, 0.5f});
    auto& cap = CtrWaterBottleCap::Create(root, kStandardCapEffect);
    if (auto* capRect = engine::RectTransform::of(cap.object()))
        capRect->set_anchors({0.5f, 0.5f}, {0.5f, 0.5f});
    // A starting look from the default bottle id; EnsureCap replaces it when a level brings
    // another one.
    cap.InitUIByBottleId(BottleShapeMetrics{}.bottleID);
    auto& circle = CtrWaterCircle::Build(rotation);
    auto& shining = CtrWaterShining::Build(rotation);
    // The completion and add clips light this copy of the frame.
    auto& openAni = AddAnimationObject(rotation, "bottleOpenAni");
    auto& glow = AddSliced(openAni.object(), "glow", {0.5f, 0.5f});
    glow.object().set_active(false);
    // A clip that cannot be loaded is left out and the view is still built.
    if (auto clip = LoadBottleClip(kAddGlowClip))
        openAni.add_clip(std::move(clip), kAddGlowClip);
    auto& maskAni = AddAnimationObject(rotation, "maskOpenAni");
    engine::Object& addEffect = rotation.create_child("addBottleEffect");
    AddRect(addEffect);
    addEffect.set_active(false);
    engine::Object& cover = rotation.create_child("coverParent");
    auto& coverRect = AddRect(cover);
    engine::Object& click = root.create_child("ClickArea");
    auto& clickRect = AddRect(click);
    clickRect.set_anchors({0.5f, 0.5f}, {0.5f, 0.5f});
    auto& area = click.add_component<WaterBottleClickArea>();

    auto& view = root.add_component<CtrWaterBottle>();
    view.rectTrans = &rect;
    view.rotationTrans = &rot;
    view.animLayer = &waterRect;
    view.animLayer_cg = &group;
    view.waterMask = &mask;
    view.waterBorder = &border;
    view.waterBorder_back = &back;
    view.waterBorder_light = &light;
    view.waterBottle_bottom = &bottom;
    view.bottleCap = &cap;
    view.clickAera = &area;
    view.waterCircle = &circle;
    view.waterShining = &shining;
    view.bottleOpenAni = &openAni;
    view.maskOpenAni = &maskAni;
    view.addBottleEffect = &addEffect;
    view.coverParent = &coverRect;
    return view;
}

// --- Set-up

void CtrWaterBottle::InitUI(WaterGamePlay& gamePlay, WaterEffectPool& effectPool,
                            MoveAction onMovingStart, MoveAction onMovingEnd) {
    gamePlay_ = &gamePlay;
    effectPool_ = &effectPool;
    onMovingStart_ = std::move(onMovingStart);
    onMovingEnd_ = std::move(onMovingEnd);
    // Room for eight layers avoids early reallocation. It is no limit, since EnsureLayerViews adds
    // as many as a level asks for.
    waterLayers.reserve(8);
    geometryList.reserve(8);
    qusMarks.reserve(8);
    if (waterCircle && waterBorder)
        waterCircle->InitUI(*waterBorder);
    if (clickAera) {
        BtnClick& click = InputManger::GetClick(clickAera->object());
        click.onDown = [this](engine::Object&) { OnClickDown(); };
    }
}

// The order matters. Work of the last level ends before the game and index change; layer views and
// marks exist before the skin and geometry touch them; ApplySkin sets the sizes and pivot that the
// later steps read. The colours decide which shapes are visible, so the water is placed after
// them, and the resting position comes late because it depends on the pivot and size.
void CtrWaterBottle::StartGame(WaterGame& game, int bottleIndex, const BottleShapeMetrics& size,
                               const BottleSpriteSet& sprites, engine::Vec2 anchorPos, float gap) {
    // Whatever the previous level left running on this pooled view ends here.
    ++generation_;
    KillOwnTweens();
    if (engine::Engine::has_current())
        engine::Engine::current().timers().cancel_all(object());
    // Comes after the tweens and timers are stopped: the actions that would have given these holds
    // back can no longer run.
    ReleaseHeld();
    EndBottleClips();
    game_ = &game;
    index_ = bottleIndex;
    bottleSize = size;
    initAnchorPos = anchorPos;
    // Orders are handed out in bands. A bottle with sorting index 3 has its base 3 bands up and
    // its frame 4 bands up, so its water lies between the two.
    baseLayer = SortingIndex(game, bottleIndex) * WaterGamePlay::kLayerBand;
    borderLayer = baseLayer + WaterGamePlay::kLayerBand;
    completeAniRunning_ = 0;
    completionsPlayed_ = 0;
    PouringInFrom = 0;
    PouringInCount = 0;
    risingLayerIndex = -1;
    risingTargetHeight = 0;
    winPending_ = false;
    clickEnabled_ = true;
    packSequence.kill();
    BottleData* d = data();
    // Sized for max_capacity and not the present capacity, so layers unlocked during the level
    // already have their views. Without a model the count is 0.
    EnsureLayerViews(d ? d->max_capacity : 0);
    SetupCoverMask();
    ApplySkin(sprites);
    SetupClickArea(gap);
    RefreshAdBottleLook();
    BuildLayerGeometry();
    UpdateLayerBorders();
    ResetAllColorAndMask();
    ForceUpdataWaterPos();
    // Killed tweens leave the tilt and scale where they stopped, so both are put back by hand.
    rotationTrans->set_local_rotation(0);
    rotationTrans->set_local_scale({1, 1, 1});
    rectTrans->set_anchored_position(GetRealInitAnchorPos());
    AniState = WaterBottleAniState::NoMoving;
}

// The same clean-up as StartGame, after which the game and index are dropped. From then on data()
// gives null and a press ends early in OnClickDown, until StartGame binds the view again.
void CtrWaterBottle::Retire() {
    ++generation_;
    KillOwnTweens();
    if (engine::Engine::has_current())
        engine::Engine::current().timers().cancel_all(object());
    ReleaseHeld();
    EndBottleClips();
    PouringInCount = 0;
    PouringInFrom = 0;
    completeAniRunning_ = 0;
    risingLayerIndex = -1;
    game_ = nullptr;
    index_ = -1;
    Show(false);
}

void CtrWaterBottle::Show(bool on) {
    if (object().active_self() == on)
        return;
    object().set_active(on);
    // Surfaces ignore placing while hidden; place them now they show.
    if (on)
        ForceUpdataWaterPos();
}

bool CtrWaterBottle::IsHiddenInDeliverLevel() const {
    const BottleData* d = data();
    return d && d->isPacked;
}

void CtrWaterBottle::SetHasADState() {
    if (isAdState && bottleAD)
        bottleAD->SetHasADState();
}

void CtrWaterBottle::SetNoADState() {
    if (isAdState && bottleAD)
        bottleAD->SetNoADState();
}

bool CtrWaterBottle::isSpecialShapeBottle() const {
    const BottleData* d = data();
    return game_ && d && d->isLimitMoveable && game_->IsPlayModeGroupB();
}

// The result points into the game's Bottles vector and dies if that vector reallocates, so it is
// fetched anew by each method and not stored. It is null without a game or with an index out of
// range, which includes the -1 set by Retire.
BottleData* CtrWaterBottle::data() const {
    if (!game_ || index_ < 0 || index_ >= static_cast<int>(game_->Bottles.size()))
        return nullptr;
    return &game_->Bottles[static_cast<std::size_t>(index_)];
}

void CtrWaterBottle::on_destroy() {
    ReleaseHeld();
}

// Input blocks and class-wide counts this view raised and whose lowering will not come
// now (the view is restarted or goes away).
void CtrWaterBottle::ReleaseHeld() {
    for (; heldBlocks_ > 0; --heldBlocks_)
        InputManger::SetBlock(*this, false, "");
    // Only this view's share comes off: with a total of 3 and 2 held here, 1 remains for the other
    // bottles. The clamp at 0 matters when ResetStatics has cleared the totals while a view still
    // holds a share.
    PlayAddBottleAnimCount = std::max(0, PlayAddBottleAnimCount - heldAddAnims_);
    heldAddAnims_ = 0;
    PouringAndPlayCompleteCount = std::max(0, PouringAndPlayCompleteCount - heldWinCompletes_);
    heldWinCompletes_ = 0;
    if (CtrWaterFlow* flow = activeStream_.get())
        ReleaseFlow(*flow);
    activeStream_.reset();
    ReleasePourSound();
    ReleaseRisingEffect(false);
}

// A view that has not been given a pool can only hide the flow.
void CtrWaterBottle::ReleaseFlow(CtrWaterFlow& flow) {
    if (effectPool_)
        effectPool_->ReleaseFlow(flow);
    else
        flow.Hide();
}

void CtrWaterBottle::ReleaseRisingEffect(bool fade) {
    CtrWaterRisingEffect* effect = risingEffect_.get();
    // The handle is emptied before the effect is released or faded, so a second call during the
    // fade finds nothing and cannot release the same effect twice.
    risingEffect_.reset();
    if (!effect)
        return;
    if (!fade || !effectPool_) {
        if (effectPool_)
            effectPool_->ReleaseRisingEffect(*effect);
        else
            effect->Show(false);
        return;
    }
    // The fade ends after this call and perhaps after the view itself. The callback therefore
    // holds the pool and a checked handle to the effect, and does not touch this.
    engine::Handle<CtrWaterRisingEffect> h(*effect);
    WaterEffectPool* pool = effectPool_;
    effect->FadeOut([h, pool] {
        if (CtrWaterRisingEffect* e = h.get())
            pool->ReleaseRisingEffect(*e);
    });
}

// Counts the blocks raised here so that ReleaseHeld can lower as many. A lowering without a
// matching raise is ignored, so a late Block(false) after ReleaseHeld changes nothing.
void CtrWaterBottle::Block(bool on) {
    if (on) {
        ++heldBlocks_;
        InputManger::SetBlock(*this, true, "");
    } else if (heldBlocks_ > 0) {
        --heldBlocks_;
        InputManger::SetBlock(*this, false, "");
    }
}

// The wrapped action runs only while the view exists and is still in the same generation. An
// action made in generation 4 does nothing once StartGame or Retire has moved the counter to 5, so
// callbacks of an old level cannot touch the new one.
std::function<void()> CtrWaterBottle::Guard(std::function<void()> action) {
    return [self = engine::Handle<CtrWaterBottle>(this), gen = generation_,
            action = std::move(action)] {
        if (self && self->generation_ == gen && action)
            action();
    };
}

// The timer belongs to this object, so the cancel_all in StartGame and Retire ends it as well.
void CtrWaterBottle::After(double seconds, std::function<void()> action) {
    engine::Engine::current().timers().after_seconds(object(), seconds, Guard(std::move(action)));
}

// Stops the tweens where they are, without the completing kill used in CtrWaterBase, so rises do
// not finish into a level that is being left. Position, rotation, light and mark tweens are found
// by their target; the rise, glow and pack tweens are held as members.
void CtrWaterBottle::KillOwnTweens() {
    if (!engine::Tweens::has_current())
        return;
    auto& tweens = engine::Tweens::current();
    if (rectTrans)
        tweens.kill(rectTrans);
    if (rotationTrans)
        tweens.kill(rotationTrans);
    if (waterBorder_light)
        tweens.kill(waterBorder_light);
    for (CtrWaterLayer& layer : waterLayers) {
        if (CtrWaterElipseGroup* top = layer.top())
            top->riseTween.kill();
        if (CtrWater* body = layer.body())
            body->bodyRiseTween.kill();
    }
    addGlowTween.kill();
    packSequence.kill();
    for (CtrWaterQusMark* mark : qusMarks)
        if (mark->shapeRenderer)
            tweens.kill(mark->shapeRenderer);
}

// The views only grow in number: after a level with 6 layers, one with 4 keeps all 6 and SetLayers
// hides the last two. Kept layers refresh their surface sprites because those are chosen by the
// game's play mode and the bottle index, which may have changed.
void CtrWaterBottle::EnsureLayerViews(int count) {
    for (CtrWaterLayer& layer : waterLayers)
        layer.RefreshSurfaceSprites();
    for (int i = static_cast<int>(waterLayers.size()); i < count; ++i) {
        // The body is sized by scale later; it needs a real width to scale from.
        const float width = std::max(bottleSize.borderSize.x * bottleSize.SizeScale, 1.0f);
        waterLayers.push_back(CtrWaterLayer::Create(*this, animLayer->object(), i, width));
        waterLayers.back().HideAll();
    }
    EnsureQusMarks(count);
}

void CtrWaterBottle::EnsureQusMarks(int count) {
    while (static_cast<int>(qusMarks.size()) < count) {
        auto* mark = PlayAssets::MakeComponent<CtrWaterQusMark>(AddressLocal::WaterQusMark,
                                                                rotationTrans->object());
        // Without this return a failed load would repeat for ever, as the list would not grow. The
        // list can thus be shorter than asked, which is why its users check the slot against its
        // size.
        if (!mark)
            return;
        mark->Init();
        mark->SetBaseScale(bottleSize.SizeScale);
        mark->SetShown(false);
        qusMarks.push_back(mark);
    }
}

// One cap per cap effect id: a skin with another id gets a cap of its own look.
void CtrWaterBottle::EnsureCap(int bottleID) {
    const int effectId = PuzzleModules::Bottle().GetCapEffectId(bottleID);
    if (bottleCap && bottleCap->EffectId == effectId) {
        // The same effect id with another bottle id keeps the cap object and only reloads its
        // look.
        if (bottleCap->skinId != bottleID)
            bottleCap->InitUIByBottleId(bottleID);
        return;
    }
    if (bottleCap) {
        // Destroyed at the end of the frame; it must not draw until then.
        bottleCap->object().set_active(false);
        bottleCap->DestroySelf();
    }
    bottleCap = &CtrWaterBottleCap::Create(rectTrans->object(), effectId);
    if (auto* capRect = engine::RectTransform::of(bottleCap->object()))
        capRect->set_anchors({0.5f, 0.5f}, {0.5f, 0.5f});
    bottleCap->InitUIByBottleId(bottleID);
    bottleCap->EffectId = effectId;
}

// The metrics of a skin are unscaled, so each size is multiplied by SizeScale here. EnsureCap
// comes first because the cap it may create receives its sprites and size further down.
void CtrWaterBottle::ApplySkin(const BottleSpriteSet& sprites) {
    EnsureCap(bottleSize.bottleID);
    const float s = bottleSize.SizeScale;
    const engine::Vec2 size = bottleSize.borderSize * s;
    bottle_pivot_right = true;
    waterBorder->set_sprite(sprites.border);
    waterBorder->set_size(size);
    waterBorder_light->set_sprite(sprites.circle_front);
    waterBorder_light->set_size(size);
    waterBorder_light->object().set_active(false);
    waterBorder_back->set_sprite(sprites.border_back);
    const engine::Vec2 backSize = bottleSize.borderSize_back * s;
    waterBorder_back->set_size(backSize);
    // Lines up the top edges of the two frame sprites. With heights 200 and 160 the back one moves
    // up by 20, and its top is at 20 + 80 = 100, the same as the front's.
    if (auto* backRect = engine::RectTransform::of(waterBorder_back->object()))
        backRect->set_anchored_position({0, (size.y - backSize.y) / 2});
    waterBottle_bottom->set_sprite(WithPivot(sprites.bottom, {0.5f, 0}));
    // A skin without a bottom size gets a derived one: with a scaled width of 100, a bottom_start
    // of 10 and scale 1 it is 80 by 10.
    const engine::Vec2 bottom = bottleSize.bottomSize.x > 0
                                    ? bottleSize.bottomSize * s
                                    : engine::Vec2{size.x * 0.8f, bottleSize.bottom_start * s};
    waterBottle_bottom->set_size(bottom);
    // Only the standard kind has a bottom piece.
    waterBottle_bottom->set_enabled(sprites.bottom.valid());
    waterMask->set_sprite(sprites.mask);
    // Slightly smaller than the frame, so clipped water ends inside the outline: a width of 100
    // gives a mask of 96, 2 units in on each side.
    waterMask->set_size(size * 0.96f);
    clickAera->SetMaskSprite(sprites.mask);
    bottleCap->SetSprites(sprites.cap, sprites.cap_front);
    bottleCap->ApplyBottleSize(GeometrySize());
    if (auto* glow = bottleOpenAni->object().find("glow")) {
        if (auto* r = glow->get_component<engine::SpriteRenderer>()) {
            r->set_sprite(sprites.border);
            r->set_size(size);
        }
    }
    waterCircle->pixelAccIn = PuzzleModules::Bottle().GetPixelAccIn(bottleSize.bottleID);
    waterCircle->pixelAccOut = PuzzleModules::Bottle().GetPixelAccOut(bottleSize.bottleID);
    waterCircle->SetSprite(bottleSize, sprites.circle_back, sprites.circle_front);
    waterCircle->Init(bottleSize.bottom_start * s, 0);
    waterCircle->SetHeight(0);
    waterCircle->SetScale(waterCircle->circleSize.x * s, waterCircle->circleSize.x * s);
    rectTrans->set_local_scale({1, 1, 1});
    for (CtrWaterQusMark* mark : qusMarks)
        mark->SetBaseScale(s);
    ScaleCoverMask();
    rectTrans->set_size_delta(size);
    rotationTrans->set_size_delta(size);
    animLayer->set_size_delta(size);
    ApplySizeMetrics();
}

// Height_Calc is the distance from the pivot down to the water bottom, Width_Calc the distance
// between the pivot and its mirror image. For a border of 100 x 300 at scale 1, pivot (0.9, 0.95)
// and bottom_start 15 they are 285 - 15 = 270 and 100 * 0.8 = 80.
void CtrWaterBottle::ApplySizeMetrics() {
    const float s = bottleSize.SizeScale;
    SetPivot(bottleSize.pivot);
    sizePivot = bottleSize.pivot;
    Height_Rect = bottleSize.borderSize.y * s;
    Width_Rect = bottleSize.borderSize.x * s;
    Height_Calc = Height_Rect * sizePivot.y - s * bottleSize.bottom_start;
    Width_Calc = Width_Rect * (2 * sizePivot.x - 1);
}

// The tilting part is anchored at the same point as its pivot with no offset. Both rectangles then
// coincide, and a rotation turns the bottle about that point.
void CtrWaterBottle::SetPivot(engine::Vec2 pivot) {
    rectTrans->set_pivot(pivot);
    rotationTrans->set_pivot(pivot);
    rotationTrans->set_anchors(pivot, pivot);
    rotationTrans->set_anchored_position({0, 0});
}

void CtrWaterBottle::SetupClickArea(float gap) {
    auto* rect = engine::RectTransform::of(clickAera->object());
    // The widening follows the gap but stops at 38% of the bottle's width. For a width of 100, a
    // scaled gap of 20 adds 20 and one of 50 adds 38; a negative gap adds nothing because of the
    // max below.
    const float extra = std::min(gap * WaterAniConst::GetLogicScale(), 0.38f * Width_Rect);
    rect->set_anchored_position(GetRealAnchorPos_MidAnchorPosOffSet(sizePivot) * -1.0f);
    rect->set_size_delta({Width_Rect + std::max(extra, 0.0f), 1.15f * Height_Rect});
    const bool special = game_ && game_->IsPlayModeGroupB() && data() && data()->isLimitMoveable;
    clickAera->SetIgnoreAlpha(special);
}

// Capacity below max_capacity marks an extra bottle, and capacity 0 means that none of it is
// unlocked yet. With a maximum of 4, capacity 0 shows the ad view and the water circle, 2 shows
// the circle alone, and 4 shows neither.
void CtrWaterBottle::RefreshAdBottleLook() {
    const BottleData* d = data();
    const bool extra = d && d->capacity < d->max_capacity;
    waterCircle->UseSharedGlowMaterial(extra);
    waterGeometry.shapeHeightLimit = 1;
    if (extra && d->capacity == 0) {
        isAdState = true;
        if (animLayer_cg)
            animLayer_cg->set_alpha(1);
        EnsureAdView();
        if (bottleAD) {
            if (CorePlayServices::Ads().HasRewardVideo())
                bottleAD->SetHasADState();
            else
                bottleAD->SetNoADState();
        }
        ShowAdView();
        SetBackBorderAlpha(0.4f);
        waterCircle->SetGlow(0, 0, 0.4f);
    } else {
        // The view is reused, so this branch has to undo what an earlier ad state set, including
        // the dimmed back border.
        isAdState = false;
        HideAdView();
        SetBackBorderAlpha(1);
    }
    waterCircle->SetVisible(extra);
    const float perLayer = GetWaterHeight_PerLayer();
    const int max = d ? d->max_capacity : 0;
    // Falls back to 1 because the water height is divided by it below.
    const float s = bottleSize.SizeScale > 0 ? bottleSize.SizeScale : 1;
    const float waterHeight = perLayer * static_cast<float>(max);
    waterShining->SetGemotryScale(bottleSize.borderSize.x * 0.8f, waterHeight / s);
    // The emitter sizes are unscaled: the sparkle takes the bottle's scale, over the water.
    if (auto* t = engine::RectTransform::of(waterShining->object())) {
        t->set_local_scale({s, s, s});
        t->set_anchored_position({0, bottleSize.bottom_start * s + waterHeight * 0.5f});
    }
    RefreshClickable();
}

void CtrWaterBottle::EnsureAdView() {
    if (bottleAD)
        return;
    bottleAD = PlayAssets::MakeComponent<CtrWaterBottleAD>(AddressLocal::WaterBottleAD,
                                                           rotationTrans->object());
    // bottleAD may stay null here; OnClickDown then lets the bottle itself ask for the ad.
    if (!bottleAD)
        return;
    if (auto* rect = engine::RectTransform::of(bottleAD->object()))
        rect->set_anchors({0.5f, 0.5f}, {0.5f, 0.5f});
    // Made once and kept for every level the view is reused on: no level guard on the press.
    bottleAD->Init([this] { return IsAdState(); },
                   [self = engine::Handle<CtrWaterBottle>(this)] {
                       if (self)
                           self->OnAdViewClick();
                   },
                   bottleSize.SizeScale);
}

void CtrWaterBottle::ShowAdView() {
    if (!bottleAD)
        return;
    bottleAD->SetShown(true);
    bottleAD->SetIconScale(bottleSize.SizeScale);
    // Over the middle of the bottle (its anchors are the tilting part's centre).
    if (auto* rect = engine::RectTransform::of(bottleAD->object())) {
        rect->set_anchored_position({0, 0});
        rect->set_size_delta({Width_Rect, Height_Rect});
    }
    bottleAD->SetLayer(borderLayer + 1);
}

void CtrWaterBottle::HideAdView() {
    if (bottleAD)
        bottleAD->SetShown(false);
}

void CtrWaterBottle::OnAdViewClick() {
    // The state is tested at the time of the press, so a press on an ad view whose bottle is
    // already unlocked asks for nothing.
    if (gamePlay_ && isAdState)
        gamePlay_->RequestAdBottle(*this);
}

void CtrWaterBottle::SetBackBorderAlpha(float alpha) {
    waterBorder_back->set_alpha(alpha);
}

BottleSize CtrWaterBottle::GeometrySize() const {
    BottleSize size;
    size.bottleID = bottleSize.bottleID;
    size.pivot = bottleSize.pivot;
    size.borderSize = bottleSize.borderSize;
    size.borderSize_back = bottleSize.borderSize_back;
    size.bottom_start = bottleSize.bottom_start;
    size.waterRate = bottleSize.waterRate;
    size.capAnchorPos = bottleSize.capAnchorPos;
    size.cap_over_bottle = bottleSize.cap_over_bottle;
    size.SizeScale = bottleSize.SizeScale;
    return size;
}

float CtrWaterBottle::GetWaterHeight_PerLayer() const {
    return waterGeometry.GetWaterHeight_PerLayer();
}

// The water geometry of the bottle's size and capacity; the layers take their pour
// angles and heights from it.
void CtrWaterBottle::BuildLayerGeometry() {
    const BottleData* d = data();
    const int max = d ? d->max_capacity : 0;
    // Special-shape kinds place their surfaces by the kind's inside shape.
    const bool shaped = BottleModule::IsSpecialPuzzle(bottleSize.bottleID);
    const BottleShape* shape =
        shaped ? &PuzzleModules::Bottle().GetBottleShape(bottleSize.bottleID) : nullptr;
    waterGeometry.Setup(GeometrySize(), d ? d->capacity : 0, max, shape, shaped,
                        bottle_pivot_right);
    // These replace the values from ApplySizeMetrics, so the view and the layer shapes work with
    // the same numbers.
    Height_Calc = waterGeometry.Height_Calc;
    Width_Calc = waterGeometry.Width_Calc;
    // Each layer's height is also reported for its question mark. The slot is checked because
    // there can be fewer marks than layers.
    waterGeometry.BuildLayerGeometry(waterLayers, [this](int slot, float y) {
        if (slot >= 0 && slot < static_cast<int>(qusMarks.size()))
            qusMarks[static_cast<std::size_t>(slot)]->SetInitHeight(y);
    });
    geometryList.clear();
    for (int i = 0; i < max && i < static_cast<int>(waterGeometry.geometryList.size()); ++i) {
        const WaterGeometryData& g = waterGeometry.geometryList[static_cast<std::size_t>(i)];
        LayerAngles a;
        a.init_water_height = g.layerHeight;
        a.isTPourOut = g.isUpper;
        a.theta_T2Tri_Shape = g.fullAngle;
        a.thetaPourOutStart = g.emptyAngle;
        a.thetaPourOutOver = g.startAngle;
        geometryList.push_back(a);
    }
}

// Stacks the parts within the bottle's own orders. With a maximum of 4 the bodies share base + 1,
// the layer bottoms take base + 1 to base + 4, the tops base + 4, and the marks and shining base +
// 21. The frame has the border order, with the ad view and glow one above it and the cap one above
// or one below, as the bottle kind asks.
void CtrWaterBottle::SetLayers(int base, int border) {
    // The mask's range starts at this bottle's base, so water outside that range of orders is not
    // clipped by it.
    waterMask->set_range(base, base + kMaskFront);
    waterBottle_bottom->set_sorting_order(base);
    waterBorder_back->set_sorting_order(base);
    waterBorder->set_sorting_order(border);
    waterBorder_light->set_sorting_order(border);
    bottleCap->SetSortingOrders(bottleSize.cap_over_bottle ? border + 1 : border - 1, base);
    waterCircle->SetSortingOrders(base, border);
    if (bottleAD)
        bottleAD->SetLayer(border + 1);
    SortCoverMask(border);
    if (auto* glow = bottleOpenAni->object().find("glow"))
        if (auto* r = glow->get_component<engine::SpriteRenderer>())
            r->set_sorting_order(border + 1);
    const BottleData* d = data();
    const int max = d ? d->max_capacity : 0;
    for (int i = 0; i < static_cast<int>(qusMarks.size()); ++i) {
        if (i < max)
            qusMarks[static_cast<std::size_t>(i)]->SetSortingOrder(base + kMarkOrder);
        else
            qusMarks[static_cast<std::size_t>(i)]->SetShown(false);
    }
    waterShining->SetLayer(base + kMarkOrder);
    for (int i = 0; i < static_cast<int>(waterLayers.size()); ++i) {
        CtrWaterLayer& layer = waterLayers[static_cast<std::size_t>(i)];
        if (i >= max) {
            // Views left over from a bottle with more layers are hidden rather than sorted.
            layer.HideAll();
            continue;
        }
        layer.SetTopSortingOrder(base + max);
        layer.SetBodySortingOrder(base + 1);
        layer.SetBottomSortingOrder(base + 1 + i);
    }
    // Setting an order on a shape in CtrWaterBase switches its reflection off, so the uppermost
    // filled layer gets its reflection back after the loop. An empty bottle gives -1 and no
    // reflection.
    const int top = (d ? std::min(d->TotalColorCount(), max) : 0) - 1;
    if (top >= 0 && top < static_cast<int>(waterLayers.size()))
        waterLayers[static_cast<std::size_t>(top)].SetReflectionSortingOrder();
}

void CtrWaterBottle::UpdateLayerBorders() {
    for (CtrWaterLayer& layer : waterLayers)
        layer.SetBodySizeX(Width_Rect);
    SetLayers(baseLayer, borderLayer);
}

// count lets a caller draw fewer layers than the model already holds; it is cut to the number of
// colours and to max_capacity. With count 3 and 4 colours, layers 0 to 2 are shown, layer 2
// carries the surface and layer 3 is hidden. With updateCap false the cap is left as it is.
void CtrWaterBottle::ApplyLayerColors(int count, bool updateCap) {
    const BottleData* d = data();
    if (!d) {
        DebugTool::LogError(DebugTag::GamePlay,
                            "data is null level:" +
                                std::to_string(ModelHooks::UserProgress().GetCurrentMainLevel()));
        return;
    }
    IWaterColors& colors = WaterHooks::Colors();
    const int n = std::min(count, std::min(d->TotalColorCount(), d->max_capacity));
    for (int i = 0; i < static_cast<int>(waterLayers.size()); ++i) {
        CtrWaterLayer& layer = waterLayers[static_cast<std::size_t>(i)];
        CtrWaterQusMark* mark =
            i < static_cast<int>(qusMarks.size()) ? qusMarks[static_cast<std::size_t>(i)] : nullptr;
        if (i >= n) {
            layer.HideAll();
            if (mark)
                mark->SetShown(false);
            continue;
        }
        // One bit for each layer, the lowest bit for layer 0. A maskBit of 5 (binary 101) draws
        // layers 0 and 2 in gray under question marks and leaves layer 1 in its own colour.
        const bool hidden = (d->maskBit >> i) & 1;
        const int colorId = d->colorList[static_cast<std::size_t>(i)];
        if (hidden)
            layer.SetColors(colors.GetGrayColor(), colors.GetGrayLightColor());
        else
            layer.SetColors(colors.GetColor(colorId), colors.GetLightColor(colorId));
        if (mark)
            mark->SetShown(hidden);
        layer.SetBodyVisible(true);
        // Layer 0 has no layer under it to be divided from, so its bottom shape stays hidden.
        layer.SetBottomVisible(i > 0 && !isSpecialShapeBottle());
        layer.SetTopVisible(i == n - 1);
    }
    // Marks beyond the last layer view were not reached by the loop above.
    for (int i = static_cast<int>(waterLayers.size()); i < static_cast<int>(qusMarks.size()); ++i)
        qusMarks[static_cast<std::size_t>(i)]->SetShown(false);
    bottleCap->SetCapImageVisible(true);
    if (updateCap)
        ShowCap(d->IsComplete());
    if (d->IsComplete() && !d->colorList.empty())
        waterShining->SetColor(d->colorList[0]);
}

void CtrWaterBottle::RefreshShining(bool show) {
    const BottleData* d = data();
    const bool complete = d && d->IsComplete();
    waterShining->Show(show && complete);
}

void CtrWaterBottle::ResetAllColorAndMask() {
    const BottleData* d = data();
    ApplyLayerColors(d ? d->TotalColorCount() : 0, true);
    RefreshShining(true);
}

// Every shape placed for the present tilt; a layer rising under a pour keeps its tween.
void CtrWaterBottle::ForceUpdataWaterPos() {
    const BottleData* d = data();
    if (!d)
        return;
    // With layer 2 rising in a bottle of capacity 4, only layers 0 and 1 are placed here.
    const int count = risingLayerIndex >= 0 ? std::min(risingLayerIndex, d->capacity) : d->capacity;
    waterGeometry.ForceUpdataWaterPos(WaterBottleGeometry::GetThetaForWater(TiltDegrees()),
                                      waterLayers, count);
}

// While the flag is set the water follows the tilt on each frame. ResetToIdle clears the flag and
// places the water one last time.
void CtrWaterBottle::late_update() {
    if (enablePhysicsCalc)
        ForceUpdataWaterPos();
}

void CtrWaterBottle::ShowCap(bool on) {
    bottleCap->ShowAtOnce(on);
    bottleCap->UpdateScale();
}

// A mirrored pour turns about the opposite corner: a pivot at 0.9 is reported as 0.1.
float CtrWaterBottle::GetRotationPivotX() const {
    return bottle_pivot_right ? sizePivot.x : 1 - sizePivot.x;
}

void CtrWaterBottle::CalcWaterAnchorPosAndWidth(float angle, float height, float limit,
                                                bool pourOut, float& pos, float& width,
                                                float& ellipseHeight) {
    waterGeometry.CalcWaterAnchorPosAndWidth(angle, height, limit, pourOut, pos, width,
                                             ellipseHeight);
}

void CtrWaterBottle::GetMultipleRegion(float height, float limit, std::vector<float>& positions,
                                       std::vector<float>& widths, std::vector<float>& heights) {
    waterGeometry.GetMultipleRegion(height, limit, positions, widths, heights);
}

GamePlayMode CtrWaterBottle::GetPlayMode() const {
    return game_ ? game_->PlayMode : GamePlayMode::Normal;
}

// initAnchorPos is where the middle of the bottle rests, while the rectangle is placed by its
// pivot. With size 100 x 300 and pivot (0.9, 0.95) the result lies 40 to the right and 135 up from
// it. The live pivot is used, so the answer still holds after SetPourPivot has mirrored it.
engine::Vec2 CtrWaterBottle::GetRealInitAnchorPos() const {
    const engine::Vec2 pivot = rectTrans ? rectTrans->pivot() : sizePivot;
    return initAnchorPos +
           engine::Vec2{Width_Rect, Height_Rect} * (pivot - engine::Vec2{0.5f, 0.5f});
}

engine::Vec2 CtrWaterBottle::GetRealAnchorPos_MidAnchorPosOffSet(engine::Vec2 pivot) const {
    return {(pivot.x - 0.5f) * Width_Rect, (pivot.y - 0.5f) * Height_Rect};
}

engine::Vec2 CtrWaterBottle::GetWorldPos() const {
    const engine::Vec3 p = rectTrans->position();
    return {p.x, p.y};
}

// The point lies straight below the pivot in the tilting part's own space, so it swings with the
// bottle.
engine::Vec2 CtrWaterBottle::GetInnerBottomWorldPos() const {
    return rotationTrans->transform_point({0, -Height_Calc});
}

float CtrWaterBottle::GetStreamLiftOffset() const {
    return bottleSize.bottleID == kHighMouthKind ? kHighMouthLift : 0;
}

// Without a game, or when the bottle module has no valid sprite for this slot, the host's default
// is used. GetReflectionSprite follows the same rule.
engine::Sprite CtrWaterBottle::GetSurfaceSprite() const {
    if (game_)
        if (BottleSprite sprite = PuzzleModules::Bottle().GetSurfaceSprite(game_->PlayMode, index_);
            sprite && sprite->valid())
            return *sprite;
    return IWaterShapeHost::GetSurfaceSprite();
}

engine::Sprite CtrWaterBottle::GetReflectionSprite() const {
    if (game_)
        if (BottleSprite sprite =
                PuzzleModules::Bottle().GetReflectionSprite(game_->PlayMode, index_);
            sprite && sprite->valid())
            return *sprite;
    return IWaterShapeHost::GetReflectionSprite();
}

engine::Vec2 CtrWaterBottle::GetMidWorldPos() const {
    const engine::Vec2 pivot = rectTrans->pivot();
    return rectTrans->transform_point(
        {(0.5f - pivot.x) * Width_Rect, (0.5f - pivot.y) * Height_Rect});
}

engine::Vec2 CtrWaterBottle::MouthWorldPos() const {
    const engine::Vec3 p = rotationTrans->position();
    return {p.x, p.y};
}

bool CtrWaterBottle::LayerShown(int slot) const {
    if (slot < 0 || slot >= static_cast<int>(waterLayers.size()))
        return false;
    const CtrWater* body = waterLayers[static_cast<std::size_t>(slot)].body();
    return body && body->object().active_self();
}

CtrWaterLayer* CtrWaterBottle::RisingLayer() {
    if (risingLayerIndex < 0 || risingLayerIndex >= static_cast<int>(waterLayers.size()))
        return nullptr;
    return &waterLayers[static_cast<std::size_t>(risingLayerIndex)];
}

// A rising layer's surface is read live. Otherwise the loop climbs from layer 0 while bodies are
// shown and returns the resting height of the last one, or 0 when the bottle is empty.
float CtrWaterBottle::DrawnWaterTop() const {
    if (risingLayerIndex >= 0 && risingLayerIndex < static_cast<int>(waterLayers.size()))
        if (const CtrWaterElipseGroup* top =
                waterLayers[static_cast<std::size_t>(risingLayerIndex)].top())
            return top->GetCurHeight();
    float height = 0;
    for (int i = 0; i < static_cast<int>(waterLayers.size()) && LayerShown(i); ++i)
        height = waterLayers[static_cast<std::size_t>(i)].Init_WaterHeight();
    return height;
}

int CtrWaterBottle::ShownLayerCount() const {
    int n = 0;
    for (int i = 0; i < static_cast<int>(waterLayers.size()); ++i)
        n += LayerShown(i) ? 1 : 0;
    return n;
}

bool CtrWaterBottle::SurfaceWobbling(int slot) const {
    return slot >= 0 && slot < static_cast<int>(waterLayers.size()) &&
           waterLayers[static_cast<std::size_t>(slot)].IsTopWobbling();
}

bool CtrWaterBottle::CapShown() const {
    return bottleCap && bottleCap->object().active_self();
}

bool CtrWaterBottle::BorderLightShown() const {
    return waterBorder_light && waterBorder_light->object().active_self();
}

engine::Vec2 CtrWaterBottle::WaterTopWorldPos() const {
    int slot = risingLayerIndex;
    // Turns the number of shown layers into the index of the highest, which relies on layers being
    // shown from 0 upward without gaps. An empty bottle gives -1 and falls through to the water
    // bottom below.
    if (slot < 0)
        slot = ShownLayerCount() - 1;
    if (slot >= 0 && slot < static_cast<int>(waterLayers.size()))
        return waterLayers[static_cast<std::size_t>(slot)].GetWaterTopWorldPos();
    return animLayer->transform_point({0, waterGeometry.BaseY()});
}

bool CtrWaterBottle::CheckPourInFrom(const IGuideBottle& other) const {
    const BottleData* source = other.GuideData();
    const BottleData* target = data();
    return game_ && source && target && game_->CanPour(*target, *source);
}

// --- Selection

void CtrWaterBottle::OnClickDown() {
    // Counted before any test, so presses that have no effect are included.
    ++ClickCount;
    if (!game_ || !gamePlay_ || !data())
        return;
    if (isAdState) {
        // The ad view takes the presses; without one the bottle itself asks.
        if (!bottleAD)
            OnAdViewClick();
        return;
    }
    if (game_->IsWin || data()->IsComplete())
        return;
    CtrWaterBottle* selected = gamePlay_->CurCtrWaterTuber;
    if (selected == this) {
        // A second press puts the selected bottle down, unless up and down moves are locked; then
        // the selection stays as it is.
        if (!upDownLocked) {
            WaterHooks::Audio().PlaySound(GameSounds::ClickTubeDown());
            UnSelectSelfAni();
            gamePlay_->CurCtrWaterTuber = nullptr;
        }
        return;
    }
    CtrWaterBottle* previous = nullptr;
    if (selected) {
        std::vector<PackData> packs;
        // The selected bottle is the source and this one the target. The packs are passed on
        // before the pour is tested, so they reach the controller even when no pour comes back.
        std::optional<PourData> pour = game_->TryPour(selected->index_, index_, packs);
        gamePlay_->AddToCollectData(packs);
        if (pour) {
            OnPouringIn.Invoke(*this);
            ReceivePour(*selected, *pour);
            // The source is not put down through ForceSetSelected, which would kill its tweens and
            // send it back to its place. Only its light goes out and the selection is cleared.
            selected->SetBorderLight(false);
            gamePlay_->CurCtrWaterTuber = nullptr;
            return;
        }
        if (upDownLocked)
            return;
        // A refused pour becomes an attempt to select this bottle instead; the old selection is
        // kept until TrySelect accepts it.
        previous = selected;
    } else {
        if (upDownLocked)
            return;
        if (game_->IsFirstMainLevel())
            ModelHooks::NewPlayerFunnel().LogStep(NewPlayerFunnelStep::Click_Level_1_Bottle1);
    }
    if (TrySelect(previous))
        WaterHooks::Audio().PlaySound(GameSounds::ClickTubeUp());
}

// The tests come before any change, so a refusal leaves the previous bottle lifted and still
// selected. A bottle that is receiving water, is complete or cannot pour out is refused.
bool CtrWaterBottle::TrySelect(CtrWaterBottle* previous) {
    const BottleData* d = data();
    if (PouringInCount > 0 || !d || d->IsComplete() || !d->IsCanPourOut())
        return false;
    if (previous)
        previous->ForceSetSelected(false);
    ForceSetSelected(true);
    gamePlay_->CurCtrWaterTuber = this;
    return true;
}

// Putting the bottle down by its own press raises OnUnSelectSelf and then OnUnSelect; when another
// bottle takes over, only OnUnSelect is raised. Clearing CurCtrWaterTuber is left to the caller.
void CtrWaterBottle::UnSelectSelfAni() {
    OnUnSelectSelf.Invoke(*this);
    ForceSetSelected(false);
}

void CtrWaterBottle::ForceSetSelected(bool on) {
    if (on)
        OnSelect.Invoke(*this);
    else
        OnUnSelect.Invoke(*this);
    auto& tweens = engine::Tweens::current();
    // A move still running would write the same position and rotation as the new one, so both
    // targets are freed first.
    tweens.kill(rectTrans);
    tweens.kill(rotationTrans);
    // The opening pop may have been cut short with the rotation's tweens.
    rotationTrans->set_local_scale({1, 1, 1});
    PlaySelectMove(on);
    SetBorderLight(on);
}

// The target is worked out from the resting position and not from the present one, so quick
// presses cannot add one lift to another. The rotation tween brings a tilted bottle upright on the
// way, and the completion goes through Guard so that a restart drops it.
void CtrWaterBottle::PlaySelectMove(bool on) {
    engine::Vec2 target = GetRealInitAnchorPos();
    if (on)
        target.y += kLiftUnits * bottleSize.SizeScale;
    AniState = on ? WaterBottleAniState::Select_Up : WaterBottleAniState::Select_Down;
    PlayTopSurfaceSway();
    engine::tween_anchored_position(*rectTrans, target, kSelectMoveSeconds)
        .set_ease(engine::Ease::OutQuad)
        .on_complete(Guard([this] { OnSelectMoveDone(); }));
    engine::tween_local_rotation(*rotationTrans, 0, kSelectMoveSeconds);
}

void CtrWaterBottle::OnSelectMoveDone() {
    // With a pour coming in the reset is skipped, since it would draw the model's full colours at
    // once and stop the per-frame water placing. Only the orders and the state are then settled
    // below.
    if (PouringInCount == 0 && AniState != WaterBottleAniState::NoMoving) {
        const BottleData* d = data();
        ResetToIdle(d ? d->TotalColorCount() : 0, false);
    }
    UpdateLayerBorders();
    AniState = WaterBottleAniState::NoMoving;
}

void CtrWaterBottle::SetBorderLight(bool on) {
    engine::Object& light = waterBorder_light->object();
    if (light.active_self() != on)
        light.set_active(on);
    // Set even when the light was already active, so one left partly faded shows in full.
    if (on)
        waterBorder_light->set_alpha(1);
}

// Returns the bottle to rest showing count layers. A hard reset also stops the move and rotation
// and snaps to the resting place; a soft one lets running tweens go on. The pivot is restored
// first because the resting position is worked out from it, and the water is placed last because
// surfaces ignore placing while hidden.
void CtrWaterBottle::ResetToIdle(int count, bool hard) {
    enablePhysicsCalc = false;
    AniState = WaterBottleAniState::NoMoving;
    SetPourPivot(false);
    if (hard) {
        auto& tweens = engine::Tweens::current();
        tweens.kill(rotationTrans);
        rotationTrans->set_local_rotation(0);
        tweens.kill(rectTrans);
        rectTrans->set_anchored_position(GetRealInitAnchorPos());
    }
    UpdateLayerBorders();
    ApplyLayerColors(count, false);
    ForceUpdataWaterPos();
}

// Moves the pivot to the other side without moving the bottle on screen. With width 100, going
// from 0.9 to 0.1 changes the anchored x by -0.8 * 100 = -80, which cancels the shift the new
// pivot would cause. This holds while the bottle is upright within its parent. Calling it again
// with the same side changes no positions.
void CtrWaterBottle::SetPourPivot(bool mirror) {
    const float px = mirror ? 1 - sizePivot.x : sizePivot.x;
    const engine::Vec2 old = rectTrans->pivot();
    if (old.x != px) {
        rectTrans->set_pivot({px, old.y});
        engine::Vec2 pos = rectTrans->anchored_position();
        pos.x += (px - old.x) * Width_Rect;
        rectTrans->set_anchored_position(pos);
        // The tilting part takes the same pivot and anchors, as in SetPivot, so it keeps covering
        // the root rectangle and turns about the new corner.
        rotationTrans->set_pivot({px, old.y});
        rotationTrans->set_anchors({px, old.y}, {px, old.y});
        rotationTrans->set_anchored_position({0, 0});
    }
    bottle_pivot_right = !mirror;
}

// A clip stopped part-way leaves what it animated as it was: the frame glow is put out.
void CtrWaterBottle::StopBottleClip() {
    bottleOpenAni->stop();
    if (engine::Object* glow = bottleOpenAni->object().find("glow"))
        glow->set_active(false);
}

// The clip and the add glow of an animation that will not finish now (the view restarts).
void CtrWaterBottle::EndBottleClips() {
    StopBottleClip();
    if (engine::Object* glow = addGlowEffect_.get())
        glow->destroy();
    addGlowEffect_.reset();
}

}  // namespace game
