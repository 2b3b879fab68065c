#include "play/water_game_play.h"

#include <algorithm>
#include <cmath>

#include "bundles/address_local.h"
#include "engine/canvas.h"
#include "engine/component_tweens.h"
#include "engine/engine.h"
#include "framework/debug_tool.h"
#include "play/ctr_water_bottle.h"
#include "play/ctr_water_single_complete_effect.h"
#include "play/play_assets.h"
#include "puzzle/board_rows.h"
#include "ui/toast.h"

namespace game {

int WaterGamePlay::CurMovingCount = 0;
int WaterGamePlay::CurMaxLayer = WaterGamePlay::kBaseMaxLayer;
int WaterGamePlay::CurMovingCountEffect = 0;
int WaterGamePlay::CurMaxLayerEffect = WaterGamePlay::kBaseMaxLayerEffect;

namespace {

// The board's area in canvas units (1080 x 1920 reference), between the top bar and the
// tool buttons.
constexpr float kBoardWidth = 1000;
constexpr float kBoardHeight = 1250;
constexpr float kBoardCentreY = 20;
constexpr float kMinGap = 30;

engine::RectTransform& MakeLayer(engine::Object& parent, const char* name, bool stretch) {
    engine::Object& o = parent.create_child(name);
    auto& rect = o.add_component<engine::RectTransform>();
    if (stretch) {
        rect.set_anchors({0, 0}, {1, 1});
        rect.set_size_delta({0, 0});
    } else {
        rect.set_size_delta({kBoardWidth, kBoardHeight});
    }
    return rect;
}

struct BoardLayout {
    float scale = 1;
    float gap = 0;
    std::vector<engine::Vec2> positions;
};

// Rows are filled in board order and the first (count mod rows) rows hold one more.
BoardLayout LayOut(int count, const BottleShapeMetrics& size) {
    BoardLayout layout;
    if (count <= 0)
        return layout;
    const int rows = GetRowKind(count, 5, 16);
    const int base = count / rows;
    const int extra = count % rows;
    const int widest = base + (extra > 0 ? 1 : 0);
    const float cell = kBoardWidth / static_cast<float>(widest);
    const float byWidth = (cell - kMinGap) / size.borderSize.x;
    const float byHeight = (kBoardHeight / rows) / (size.borderSize.y * 1.3f);
    layout.scale = std::clamp(std::min(byWidth, byHeight), 0.2f, 1.0f);
    const float rowHeight = std::min(kBoardHeight / rows, size.borderSize.y * layout.scale * 1.35f);
    layout.gap = cell - size.borderSize.x * layout.scale;
    int index = 0;
    for (int row = 0; row < rows; ++row) {
        const int inRow = base + (row < extra ? 1 : 0);
        const float y = kBoardCentreY + ((rows - 1) * 0.5f - row) * rowHeight;
        for (int k = 0; k < inRow; ++k, ++index)
            layout.positions.push_back({(k - (inRow - 1) * 0.5f) * cell, y});
    }
    return layout;
}

}  // namespace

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

void WaterGamePlay::Init(GamePlayPage page) {
    page_ = std::move(page);
    CurMaxLayer = kBaseMaxLayer;
    CurMaxLayerEffect = kBaseMaxLayerEffect;
    boardRoot_ = &MakeLayer(object(), "Board", true);
    boardRoot_->object().add_component<engine::SortingGroup>().set_sorting_order(sortingOrder_);
    BottlesParent = &MakeLayer(boardRoot_->object(), "Bottles", false);
    BottlesParent->set_anchored_position({0, 0});
    waterMoveParent = &MakeLayer(boardRoot_->object(), "WaterMove", true);
    waterFlowParent = &MakeLayer(boardRoot_->object(), "WaterFlow", true);
    effectPool_ = std::make_unique<WaterEffectPool>();
    effectPool_->Init(waterFlowParent->object(), waterMoveParent->object());
    bottleList.reserve(kBottlePoolSize);
}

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

CtrWaterBottle* WaterGamePlay::Bottle(int index) const {
    if (index < 0 || index >= activeCount_)
        return nullptr;
    return bottleList[static_cast<std::size_t>(index)];
}

void WaterGamePlay::StartGame(WaterGame& game) {
    CtrWaterBottle::ClickCount = 0;
    game_ = &game;
    game.ApplyCanCompleteRule();
    CurCtrWaterTuber = nullptr;
    winHandOvers_ = 0;
    // Every view is restarted below, so no earlier pour will report its end any more.
    SetCurMovingCount(0);
    SetCurMovingCountEffect(0);
    BottlesParent->set_anchored_position({0, 0});
    const int count = static_cast<int>(game.Bottles.size());
    if (!standardLook_) {
        // Built once: the skins are asked for the standard kind on the first level only.
        standardLook_ = std::make_unique<StandardLook>(
            StandardLook{BottleLook::StandardBottleSize(), BottleLook::StandardBottleSprites()});
    }
    BottleShapeMetrics size = standardLook_->size;
    const BoardLayout layout = LayOut(count, size);
    size.SizeScale = layout.scale;
    const BottleSpriteSet& sprites = standardLook_->sprites;
    for (int i = 0; i < count; ++i) {
        CtrWaterBottle& view = TakeView(i);
        view.StartGame(game, i, size, sprites, layout.positions[static_cast<std::size_t>(i)],
                       layout.gap);
        view.Show(!view.IsHiddenInDeliverLevel());
        view.RefreshClickable();
    }
    for (std::size_t i = static_cast<std::size_t>(count); i < bottleList.size(); ++i)
        bottleList[i]->Retire();
    activeCount_ = count;
}

void WaterGamePlay::RefreshBottleState() {
    if (!game_) {
        DebugTool::LogError(DebugTag::GamePlay, "RefreshExtraBottleState null");
        return;
    }
    StartGame(*game_);
}

void WaterGamePlay::ChangeLayer(int order) {
    sortingOrder_ = order + 5;
    if (auto* group = boardRoot_->object().get_component<engine::SortingGroup>())
        group->set_sorting_order(sortingOrder_);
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
        if (game_->IsPlayModeGroupA())
            Toast::AddToast(ToastType::Normal, "Unable to undo");
        return false;
    }
    CtrWaterBottle* target = Bottle(op->bottle_idx_add);
    CtrWaterBottle* source = Bottle(op->bottle_idx_minus);
    for (CtrWaterBottle* view : {target, source}) {
        if (!view)
            continue;
        view->ResetAllColorAndMask();
        view->ForceUpdataWaterPos();
        view->UpdateLayerBorders();
    }
    if (source && source->data() && source->data()->IsComplete()) {
        game_->RefreshWin();
        source->OnUndoFinish();
    }
    if (CurCtrWaterTuber) {
        CurCtrWaterTuber->UnSelectSelfAni();
        CurCtrWaterTuber = nullptr;
    }
    return true;
}

void WaterGamePlay::PrepareForOpenAni() {
    for (int i = 0; i < activeCount_; ++i)
        bottleList[static_cast<std::size_t>(i)]->PrepareForOpenAni();
}

bool WaterGamePlay::CheckGuideLogic(const WaterGame& game, bool& showGuide, bool& flag) {
    const bool first = game.IsFirstMainLevel();
    showGuide = first && game.ExtraInfo.main_level == 1 && game.Stats.moveWaterStep == 0;
    flag = false;
    return first;
}

void WaterGamePlay::StartOpenAni(std::function<void()> onEnd) {
    openTimer_.cancel();
    openTween_.kill();
    isPlayingOpenAni = true;
    BottlesParent->set_anchored_position({kOpenSlideFrom, 0});
    openTween_ = engine::tween_anchored_position(*BottlesParent, {0, 0}, kOpenSlideSeconds)
                     .set_ease(engine::Ease::OutCubic);
    for (int i = 0; i < activeCount_; ++i)
        bottleList[static_cast<std::size_t>(i)]->PlayOpenAni(static_cast<float>(kOpenSlideSeconds));
    auto& timers = engine::Engine::current().timers();
    openTimer_ = timers.after_seconds(object(), kOpenSlideSeconds, [this, onEnd] {
        openTimer_ = engine::Engine::current().timers().after_frames(object(), 1, [this, onEnd] {
            isPlayingOpenAni = false;
            if (onEnd)
                onEnd();
        });
    });
}

void WaterGamePlay::SetHasADState() {
    for (CtrWaterBottle* view : bottleList)
        view->SetHasADState();
}

void WaterGamePlay::SetNoADState() {
    for (CtrWaterBottle* view : bottleList)
        view->SetNoADState();
}

// The bag collection of deliver levels is not on this board yet: packs have nowhere to go.
void WaterGamePlay::AddToCollectData(const std::vector<PackData>& packs) {
    if (packs.empty())
        return;
    DebugTool::LogWarning(DebugTag::GamePlay,
                          "Packs without a collect animation: " + std::to_string(packs.size()));
}

void WaterGamePlay::TryCollect(int, int) {}

void WaterGamePlay::OnGameWinUI() {
    ++winHandOvers_;
    if (page_.OnGameWinAfterAni)
        page_.OnGameWinAfterAni();
}

void WaterGamePlay::ShowDeadState() {
    if (page_.ShowDeadState)
        page_.ShowDeadState();
}

void WaterGamePlay::RequestAdBottle(CtrWaterBottle& view) {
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
    engine::Handle<CtrWaterSingleCompleteEffect> handle(*effect);
    effect->PlayEffect(
        color, secondColor, scale, parent, capPos, std::move(done),
        [this, handle, pool] {
            CtrWaterSingleCompleteEffect* e = handle.get();
            if (!e)
                return;
            e->Show(false);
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
    static const AssetAddress* const kTemplates[3] = {&AddressLocal::WaterBottleCompleteNew,
                                                      &AddressLocal::WaterBottleCompleteLong,
                                                      &AddressLocal::WaterBottleCompleteBig};
    engine::Object* made = PlayAssets::MakeTemplate(*kTemplates[pool], waterMoveParent->object());
    auto* effect = made ? made->get_component<CtrWaterSingleCompleteEffect>() : nullptr;
    if (!effect) {
        if (made)
            made->destroy();
        return nullptr;
    }
    effect->CacheComponents();
    effect->Show(false);
    ++p.made;
    return effect;
}

int WaterGamePlay::CompleteEffectsMade(int pool) const {
    return pool >= 0 && pool < 3 ? completeEffects_[pool].made : 0;
}

}  // namespace game
