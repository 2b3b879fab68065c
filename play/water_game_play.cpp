/*
 * Puts a puzzle model on screen through a growing list of bottle views that are reused from level
 * to level. Init builds the parents, the effect pool and the helpers that the other methods use,
 * so it comes before everything else. StartGame then binds a game, fits and places one view for
 * each bottle, and sets activeCount_, which divides the views in play from the spares behind them.
 * Undo changes the model first and refreshes the two views afterwards. Static counters of moving
 * bottles are shared by all views, and a count that reaches zero resets its drawing layer.
 * Completion bursts are recycled in three pools chosen by bottle size and mode.
 */
#include "play/water_game_play.h"

#include <algorithm>
#include <cmath>

#include "bundles/address_local.h"
#include "engine/canvas.h"
#include "engine/component_tweens.h"
#include "engine/engine.h"
#include "engine/screen.h"
#include "framework/debug_tool.h"
#include "play/ctr_deliver_bag.h"
#include "play/ctr_gou_cha.h"
#include "play/ctr_guide_panel.h"
#include "play/ctr_water_bottle.h"
#include "play/ctr_water_single_complete_effect.h"
#include "play/play_assets.h"
#include "play/water_hooks.h"
#include "puzzle/board_rows.h"
#include "puzzle/bottle_module.h"
#include "puzzle/puzzle_modules.h"
#include "puzzle/special_layout_config.h"
#include "ui/toast.h"

namespace game {

// Static values outlive a controller, so a new one can find counts left by the last; ResetStatics
// restores all four.
int WaterGamePlay::CurMovingCount = 0;
int WaterGamePlay::CurMaxLayer = WaterGamePlay::kBaseMaxLayer;
int WaterGamePlay::CurMovingCountEffect = 0;
int WaterGamePlay::CurMaxLayerEffect = WaterGamePlay::kBaseMaxLayerEffect;

namespace {

// With `stretch`, anchors at opposite corners and a zero size delta make the layer follow its
// parent's size.
engine::RectTransform& MakeLayer(engine::Object& parent, const char* name, bool stretch) {
    engine::Object& o = parent.create_child(name);
    auto& rect = o.add_component<engine::RectTransform>();
    if (stretch) {
        rect.set_anchors({0, 0}, {1, 1});
        rect.set_size_delta({0, 0});
    }
    return rect;
}

// Takes the metrics by value, so the caller's stay unchanged. The scale is replaced, not
// multiplied.
BottleShapeMetrics Scaled(BottleShapeMetrics size, float scale) {
    size.SizeScale = scale;
    return size;
}

}  // namespace

// A stray end at 0 would give -1 and is clamped to 0. With two bottles moving, the first end
// leaves 1 and keeps CurMaxLayer, so the other bottle's band is not handed out again; the second
// end puts it back to 650.
void WaterGamePlay::SetCurMovingCount(int count) {
    CurMovingCount = std::max(count, 0);
    if (CurMovingCount == 0)
        CurMaxLayer = kBaseMaxLayer;
}

void WaterGamePlay::SetCurMovingCountEffect(int count) {
    CurMovingCountEffect = std::max(count, 0);
    if (CurMovingCountEffect == 0)
        CurMaxLayerEffect = kBaseMaxLayerEffect;
}

void WaterGamePlay::ResetStatics() {
    CurMovingCount = 0;
    CurMaxLayer = kBaseMaxLayer;
    CurMovingCountEffect = 0;
    CurMaxLayerEffect = kBaseMaxLayerEffect;
}

WaterGamePlay::WaterGamePlay() : gouChaHelps_(std::make_unique<CtrGouChaHelps<CtrWaterBottle>>()) {}

// Defined here because the header only forward-declares CtrGouChaHelps, and the unique_ptr needs
// the complete type to delete it.
WaterGamePlay::~WaterGamePlay() = default;

void WaterGamePlay::Init(GamePlayPage page) {
    page_ = std::move(page);
    CurMaxLayer = kBaseMaxLayer;
    CurMaxLayerEffect = kBaseMaxLayerEffect;
    boardRoot_ = &MakeLayer(object(), "Board", true);
    boardRoot_->object().add_component<engine::SortingGroup>().set_sorting_order(sortingOrder_);
    BottlesParent = &MakeLayer(boardRoot_->object(), "Bottles", true);
    // The size goes in as a callback, so it can be read when a level is fitted and not just once
    // during Init.
    adapt_ = std::make_unique<WaterGamePlayAdapt>([this] { return BottlesParent->rect().size(); },
                                                  static_cast<float>(engine::screen().width()),
                                                  static_cast<float>(engine::screen().height()));
    waterMoveParent = &MakeLayer(boardRoot_->object(), "WaterMove", true);
    waterFlowParent = &MakeLayer(boardRoot_->object(), "WaterFlow", true);
    effectPool_ = std::make_unique<WaterEffectPool>();
    effectPool_->Init(waterFlowParent->object(), waterMoveParent->object());
    bottleList.reserve(kBottlePoolSize);
    InitDeliver();
    gouChaHelps_->Init(*BottlesParent, bottleList);
    if (engine::Object* panel = object().find_child("GuidePanel"))
        ctrGuidePanel = panel->get_component<CtrGuidePanel>();
    if (ctrGuidePanel)
        ctrGuidePanel->Init();
    else
        DebugTool::LogError(DebugTag::GamePlay, "no guide panel under the play controller");
    ApplyGuideLayer();
}

// Fills the list up to `index`, so a view's place in it equals its board index: with 3 views,
// index 5 builds 3, 4 and 5. New views stay hidden until a level uses them. `index` must not be
// negative.
CtrWaterBottle& WaterGamePlay::TakeView(int index) {
    while (static_cast<int>(bottleList.size()) <= index) {
        CtrWaterBottle& view = CtrWaterBottle::BuildBottleView(
            BottlesParent->object(), "Bottle" + std::to_string(bottleList.size()));
        view.InitUI(
            *this, *effectPool_, [this] { OnBottleMoveStart(); }, [this] { OnBottleMoveEnd(); });
        view.Show(false);
        bottleList.push_back(&view);
    }
    return *bottleList[static_cast<std::size_t>(index)];
}

// The bound is activeCount_, not the list's size: with 16 views built and 12 in play, index 12
// gives null instead of a spare view.
CtrWaterBottle* WaterGamePlay::Bottle(int index) const {
    if (index < 0 || index >= activeCount_)
        return nullptr;
    return bottleList[static_cast<std::size_t>(index)];
}

void WaterGamePlay::StartGame(WaterGame& game) {
    CtrWaterBottle::ClickCount = 0;
    game_ = &game;
    game.ApplyCanCompleteRule();
    // Views are reused, so a selection kept from the last level would point at a bottle of this
    // one.
    CurCtrWaterTuber = nullptr;
    gouChaHelps_->ClearPoints();
    winHandOvers_ = 0;
    // Every view is restarted below, so no earlier pour will report its end any more.
    SetCurMovingCount(0);
    SetCurMovingCountEffect(0);
    BottlesParent->set_anchored_position({0, 0});
    const int count = static_cast<int>(game.Bottles.size());
    // Done before the views start, so that the colours of this level are in place by then.
    ApplySpecialColors(game);
    const BottleSize standardSize =
        PuzzleModules::Bottle().GetBottleSize(BottleModule::kStandardKind);
    BottleSize fitted = standardSize;
    // Writes the fitted scale into `fitted`. Positions below are all computed from this standard
    // size, whatever kind a bottle is drawn as.
    adapt_->FitBottleScale(game, fitted);
    const BottleShapeMetrics standard = Scaled(BottleLook::StandardBottleSize(), fitted.SizeScale);
    const BottleSpriteSet standardSprites = BottleLook::StandardBottleSprites();
    for (int i = 0; i < count; ++i) {
        engine::Vec2 pos;
        float gap = 0;
        adapt_->GetTubeAnchorPos(game.PlayMode, fitted, i, count, pos, gap);
        const BottleData& data = game.Bottles[static_cast<std::size_t>(i)];
        const BottleChoice choice = ChooseKind(game, data, i, fitted);
        CtrWaterBottle& view = TakeView(i);
        if (choice.kind == BottleModule::kStandardKind) {
            view.StartGame(game, i, standard, standardSprites, pos, gap);
        } else {
            view.StartGame(game, i, Scaled(BottleLook::KindBottleSize(choice.kind), choice.scale),
                           BottleLook::KindBottleSprites(choice.kind), pos, gap);
        }
        view.Show(!view.IsHiddenInDeliverLevel());
        view.RefreshClickable();
        // The tick mark sits 60 units above the scaled top edge: a border height of 400 at scale
        // 0.5 gives pos.y + 100 + 60.
        gouChaHelps_->AddPoint(pos.x, pos.y + standard.borderSize.y * standard.SizeScale / 2 + 60);
    }
    // After a level of 14 bottles, one of 10 retires views 10 to 13.
    for (std::size_t i = static_cast<std::size_t>(count); i < bottleList.size(); ++i)
        bottleList[i]->Retire();
    // Set before StartDeliver, so that Bottle() already answers for the new level there.
    activeCount_ = count;
    StartDeliver(game);
}

// Special layouts are tested first, then the long-tube modes; the rest get the standard kind at
// the fitted scale.
WaterGamePlay::BottleChoice WaterGamePlay::ChooseKind(const WaterGame& game, const BottleData& data,
                                                      int index, const BottleSize& standard) {
    const int mode = static_cast<int>(game.PlayMode);
    BottleModule& skins = PuzzleModules::Bottle();
    if (game.IsSpecialLayoutMode()) {
        // In a special layout only bottles marked isLimitMoveable can take a shape of their own.
        if (!data.isLimitMoveable)
            return {BottleModule::kStandardKind, standard.SizeScale};
        int highIndex = -1;
        const int kind = GamePlayConst::GetPuzzleShapeId(game.PlayMode, index, highIndex);
        if (kind == BottleModule::kStandardKind)
            return {kind, standard.SizeScale};
        // The height match relates the shape to the fitted standard bottle, and the layout's extra
        // factor multiplies it: 0.8 and 1.1 give 0.88.
        const float scale =
            WaterGamePlayAdapt::GetHeightMatchScale(skins.GetBottleSize(kind), standard) *
            adapt_->GetExtraScale(game.PlayMode, highIndex);
        return {kind, scale};
    }
    if (mode >= 15 && mode <= 17) {
        // The long tubes: the immovable one drawn at the scale fitted for the movable kind.
        BottleSize tube = skins.GetLongBottleSize();
        adapt_->FitBottleScale(game, tube);
        return {data.isLimitMoveable ? 101 : 102, tube.SizeScale};
    }
    return {BottleModule::kStandardKind, standard.SizeScale};
}

void WaterGamePlay::ApplySpecialColors(const WaterGame& game) {
    IWaterColors& colors = WaterHooks::Colors();
    // Reset even for ordinary levels, or the colour of an earlier special layout would stay
    // registered.
    colors.ResetSpecialColors();
    if (!game.IsSpecialLayoutMode())
        return;
    SpecialModeConfig config;
    if (GamePlayConst::TryGetSpecialModeConfig(game.PlayMode, config) && config.HasSpecifyColors())
        colors.SetSpecialColor(config.SpecialBottleColorId(), config.SpecifyColor,
                               config.SpecifyLightColor);
}

void WaterGamePlay::RefreshBottleState() {
    if (!game_) {
        DebugTool::LogError(DebugTag::GamePlay, "RefreshExtraBottleState null");
        return;
    }
    // Restarts every view from the game's present data, which also clears the selection, the
    // moving counts and the win count.
    StartGame(*game_);
}

void WaterGamePlay::ChangeLayer(int order) {
    // An order of 20 puts the board at 25 and the guide at 26. The order is stored because
    // ApplyGuideLayer reads it.
    sortingOrder_ = order + 5;
    if (auto* group = boardRoot_->object().get_component<engine::SortingGroup>())
        group->set_sorting_order(sortingOrder_);
    ApplyGuideLayer();
}

void WaterGamePlay::PlayAddBottleAni(int index) {
    if (CtrWaterBottle* view = Bottle(index))
        view->PlayAddBottleAni();
}

bool WaterGamePlay::TryUndo() {
    if (!game_)
        return false;
    std::optional<WaterOperate> op = game_->Undo();
    if (!op) {
        // A failed undo shows the message only in group A modes; elsewhere just the false result
        // tells of it.
        if (game_->IsPlayModeGroupA())
            Toast::AddToast(ToastType::Normal, "Unable to undo");
        return false;
    }
    CtrWaterBottle* target = Bottle(op->bottle_idx_add);
    CtrWaterBottle* source = Bottle(op->bottle_idx_minus);
    // Both ends of the undone pour have changed. An index outside the active views gave null and
    // is skipped.
    for (CtrWaterBottle* view : {target, source}) {
        if (!view)
            continue;
        view->ResetAllColorAndMask();
        view->ForceUpdataWaterPos();
        view->UpdateLayerBorders();
    }
    // Getting its water back can make the source complete again, so the win state is worked out
    // anew before the view is told.
    if (source && source->data() && source->data()->IsComplete()) {
        game_->RefreshWin();
        source->OnUndoFinish();
    }
    // The selection was made on the board as it stood before the undo, so it is dropped.
    if (CurCtrWaterTuber) {
        CurCtrWaterTuber->UnSelectSelfAni();
        CurCtrWaterTuber = nullptr;
    }
    return true;
}

void WaterGamePlay::PrepareForOpenAni() {
    // Zero scale keeps the bags out of sight until StartOpenAni sets the scale back to 1.
    BagsParent->set_local_scale({0, 0, 0});
    for (int i = 0; i < activeCount_; ++i)
        bottleList[static_cast<std::size_t>(i)]->PrepareForOpenAni();
}

// Returns whether this is the first main level. `showGuide` also needs main_level 1 and no pour
// yet: after one pour it is false, while the guide text is still shown. `flag` always comes back
// false.
bool WaterGamePlay::CheckGuideLogic(const WaterGame& game, bool& showGuide, bool& flag) {
    const bool first = game.IsFirstMainLevel();
    showGuide = first && game.ExtraInfo.main_level == 1 && game.Stats.moveWaterStep == 0;
    flag = false;
    gouChaHelps_->Refresh();
    if (ctrGuidePanel) {
        if (showGuide) {
            std::vector<IGuideBottle*> views;
            for (int i = 0; i < activeCount_; ++i)
                views.push_back(bottleList[static_cast<std::size_t>(i)]);
            ctrGuidePanel->BindGuideBottles(views);
        } else {
            ctrGuidePanel->UnbindGuideBottles();
        }
        ctrGuidePanel->SetGuideTextShown(first);
        // The panel is left hidden in both cases; a later ShowGuidePanel(true) brings it up.
        ctrGuidePanel->ShowGuidePanel(false);
    }
    return first;
}

void WaterGamePlay::ShowGuidePanel(bool show) {
    if (ctrGuidePanel)
        ctrGuidePanel->ShowGuidePanel(show);
}

void WaterGamePlay::GuideHand() {
    if (ctrGuidePanel)
        ctrGuidePanel->MoveHandToCurrent();
}

void WaterGamePlay::ApplyGuideLayer() {
    // Just above the board, so the hand and the line draw over the bottles.
    if (ctrGuidePanel)
        if (auto* canvas = ctrGuidePanel->object().get_component<engine::Canvas>())
            canvas->set_sorting_order(sortingOrder_ + 1);
}

void WaterGamePlay::StartOpenAni(std::function<void()> onEnd) {
    // Stops an opening that is still running, so its `onEnd` is not called and two slides don't
    // move the same parent.
    openTimer_.cancel();
    openTween_.kill();
    isPlayingOpenAni = true;
    // A pose set in this frame is drawn in it: the bags come in with the board.
    for (CtrDeliverBag* bag : bagList)
        bag->PlayGameIn();
    BagsParent->set_local_scale({1, 1, 1});
    BottlesParent->set_anchored_position({kOpenSlideFrom, 0});
    openTween_ = engine::tween_anchored_position(*BottlesParent, {0, 0}, kOpenSlideSeconds)
                     .set_ease(engine::Ease::OutCubic);
    for (int i = 0; i < activeCount_; ++i)
        bottleList[static_cast<std::size_t>(i)]->PlayOpenAni(static_cast<float>(kOpenSlideSeconds));
    auto& timers = engine::Engine::current().timers();
    openTimer_ = timers.after_seconds(object(), kOpenSlideSeconds, [this, onEnd] {
        // Waits one more frame, so the flag is not cleared in a frame where the tween may still
        // write its last position. Reusing openTimer_ lets a single cancel stop either stage.
        openTimer_ = engine::Engine::current().timers().after_frames(object(), 1, [this, onEnd] {
            isPlayingOpenAni = false;
            if (onEnd)
                onEnd();
        });
    });
}

void WaterGamePlay::SetHasADState() {
    // Covers the spare views as well, so one taken into play later does not carry the other state.
    for (CtrWaterBottle* view : bottleList)
        view->SetHasADState();
}

void WaterGamePlay::SetNoADState() {
    for (CtrWaterBottle* view : bottleList)
        view->SetNoADState();
}

void WaterGamePlay::OnGameWinUI() {
    // Counted before the page is called, so its handler already sees this hand-over.
    ++winHandOvers_;
    ShowGuidePanel(false);
    if (page_.OnGameWinAfterAni)
        page_.OnGameWinAfterAni();
}

void WaterGamePlay::ShowDeadState() {
    if (page_.ShowDeadState)
        page_.ShowDeadState();
}

void WaterGamePlay::RequestAdBottle(CtrWaterBottle& view) {
    // Without data the view has no board index to ask for, so the request is dropped.
    if (page_.TryAddBottle && view.data())
        page_.TryAddBottle(view.data()->index);
}

// Pools: 0 plain, 1 the 16-unit bottles, 2 special shapes above 11 units (sized to them).
void WaterGamePlay::PlaySingleCompleteEffect(engine::Color color, engine::Color secondColor,
                                             float scale, int capacity,
                                             engine::RectTransform& parent, engine::Vec2 capPos,
                                             engine::Vec2 size, std::function<void()> done) {
    const bool special = game_ && game_->IsPlayModeGroupB();
    int pool = 0;
    // An ordinary 16-unit bottle gets pool 1. A special shape gets pool 2 from 12 units up, so one
    // of 11 units falls back to pool 0 and one of 16 gets 2, not 1.
    if (!special && capacity == 16)
        pool = 1;
    else if (special && capacity > 11)
        pool = 2;
    CtrWaterSingleCompleteEffect* effect = TakeCompleteEffect(pool);
    if (!effect) {
        // Without a burst the completion still ends on time.
        engine::Engine::current().timers().after_seconds(
            parent.object(), CtrWaterSingleCompleteEffect::kMiddleSeconds,
            [done = std::move(done)] {
                if (done)
                    done();
            });
        return;
    }
    // The burst may be destroyed before its return callback runs; the handle then gives null,
    // where a plain pointer would dangle.
    engine::Handle<CtrWaterSingleCompleteEffect> handle(*effect);
    effect->PlayEffect(
        color, secondColor, scale, parent, capPos, std::move(done),
        [this, handle, pool] {
            CtrWaterSingleCompleteEffect* e = handle.get();
            if (!e)
                return;
            e->Show(false);
            // Moved off the bottle it played on, so an idle burst does not depend on that parent.
            e->object().set_parent(&waterMoveParent->object());
            completeEffects_[pool].idle.push_back(e);
        },
        pool == 2, size);
}

CtrWaterSingleCompleteEffect* WaterGamePlay::TakeCompleteEffect(int pool) {
    BurstPool& p = completeEffects_[pool];
    while (!p.idle.empty()) {
        CtrWaterSingleCompleteEffect* e = p.idle.back();
        p.idle.pop_back();
        if (e && !e->object().is_destroyed())
            return e;
    }
    // Indexed by pool number, so the order must match the choice made in PlaySingleCompleteEffect.
    static const AssetAddress* const kTemplates[3] = {&AddressLocal::WaterBottleCompleteNew,
                                                      &AddressLocal::WaterBottleCompleteLong,
                                                      &AddressLocal::WaterBottleCompleteBig};
    auto* effect = PlayAssets::MakeComponent<CtrWaterSingleCompleteEffect>(
        *kTemplates[pool], waterMoveParent->object());
    // Null is a normal answer here: the caller then ends the completion with a timer.
    if (!effect)
        return nullptr;
    effect->CacheComponents();
    effect->Show(false);
    // Counts successful builds only, and reuse does not raise it.
    ++p.made;
    return effect;
}

int WaterGamePlay::CompleteEffectsMade(int pool) const {
    // A pool number outside 0 to 2 gives 0 instead of reading past the array.
    return pool >= 0 && pool < 3 ? completeEffects_[pool].made : 0;
}

}  // namespace game
