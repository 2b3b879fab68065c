#pragma once
// The play controller: the mid end between the water game (the puzzle model) and the
// screen. It builds and pools the bottle views, starts a level on them, keeps the
// selected bottle and the class-wide counters of moving bottles and drawing bands,
// performs undo on model and views, and runs the board's opening slide. Taps are handled
// by the bottle views, which use the controller's selection and call the model's pour.
//
// It lives on a scene object under the play page and owns the board's objects below it:
// a view never outlives its controller. The page calls it through IGamePlay.

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/timers.h"
#include "engine/tween.h"
#include "framework/object_pool.h"
#include "play/bottle_look.h"
#include "play/water_effect_pool.h"
#include "puzzle/bag_data.h"
#include "puzzle/water_game.h"
#include "puzzle/water_game_play_adapt.h"

namespace game {

class CtrDeliverBag;
class CtrWaterBottle;
class CtrWaterSingleCompleteEffect;
class DeliverBottleCollectAnim;
class CtrUncoverEffect;
class CtrGuidePanel;
template <typename Bottle>
class CtrGouChaHelps;

class IGamePlay {
public:
    virtual ~IGamePlay() = default;
    virtual void ShowGuidePanel(bool show) = 0;
    virtual void RefreshBottleState() = 0;
    virtual void ChangeLayer(int order) = 0;
    virtual void OnPageCovered() = 0;
    virtual bool CheckIsPlayOpenAni() const = 0;
    virtual void PlayAddBottleAni(int index) = 0;
    virtual bool TryUndo() = 0;
    virtual void StartGame(WaterGame& game) = 0;
    virtual void PrepareForOpenAni() = 0;
    virtual bool CheckGuideLogic(const WaterGame& game, bool& showGuide, bool& flag) = 0;
    virtual void StartOpenAni(std::function<void()> onEnd) = 0;
    virtual void GuideHand() = 0;
    virtual void SetHasADState() = 0;
    virtual void SetNoADState() = 0;
    virtual int GetCurMovingCount() const = 0;
    virtual void DoUpdate() = 0;
};

// What the controller asks of the page above it.
struct GamePlayPage {
    // The win animation has ended: run the win sequence.
    std::function<void()> OnGameWinAfterAni;
    // The add-bottle request for a tapped closed extra bottle (its board index).
    std::function<void(int index)> TryAddBottle;
    // A pour left no useful move: the tool buttons play their dead-state animation.
    std::function<void()> ShowDeadState;
    std::function<void()> RefreshTopUI;
    // A locked deliver bag was pressed: the page offers a video that unlocks it.
    std::function<void(CtrDeliverBag& bag)> TryOpenAdBag;
};

class WaterGamePlay : public engine::Component, public IGamePlay {
public:
    static constexpr int kBottlePoolSize = 16;
    static constexpr int kLayerBand = 26;
    static constexpr int kBaseMaxLayer = 650;
    static constexpr int kBaseMaxLayerEffect = 26;
    static constexpr float kOpenSlideFrom = 1500;
    static constexpr double kOpenSlideSeconds = 0.45;
    static constexpr int kBagPoolSize = 4;

    // --- Class-wide counters shared by all bottle views
    static int CurMovingCount;
    static int CurMaxLayer;
    static int CurMovingCountEffect;
    static int CurMaxLayerEffect;
    // Setting a count back to 0 frees its drawing bands.
    static void SetCurMovingCount(int count);
    static void SetCurMovingCountEffect(int count);
    static void ResetStatics();

    WaterGamePlay();
    ~WaterGamePlay() override;

    // Builds the board's parents under this object and remembers the page.
    void Init(GamePlayPage page);

    // --- IGamePlay
    void ShowGuidePanel(bool show) override;
    void RefreshBottleState() override;
    void ChangeLayer(int order) override;
    void OnPageCovered() override {}
    bool CheckIsPlayOpenAni() const override { return isPlayingOpenAni; }
    void PlayAddBottleAni(int index) override;
    bool TryUndo() override;
    void StartGame(WaterGame& game) override;
    void PrepareForOpenAni() override;
    bool CheckGuideLogic(const WaterGame& game, bool& showGuide, bool& flag) override;
    void StartOpenAni(std::function<void()> onEnd) override;
    void GuideHand() override;
    void SetHasADState() override;
    void SetNoADState() override;
    int GetCurMovingCount() const override { return CurMovingCount; }
    void DoUpdate() override;

    // --- Used by the bottle views
    CtrWaterBottle* CurCtrWaterTuber = nullptr;
    std::vector<CtrWaterBottle*> bottleList;
    void OnBottleMoveStart() { SetCurMovingCount(CurMovingCount + 1); }
    void OnBottleMoveEnd() { SetCurMovingCount(CurMovingCount - 1); }
    void AddToCollectData(const std::vector<PackData>& packs);
    void TryCollect(int bottleIndex, int colour);
    // A bag left with a bottle of `colour`: every cover still counting for that colour (or
    // for any colour) steps down once.
    void UncoverForColor(int colour);
    // One cover step for each listed bottle, in order; a bad index is logged and ends the
    // list there.
    void PlayCoverMaskOpen(const std::vector<int>& bottleIndices);
    // A cover has opened: a bag's bottle is clickable at once, a cloth's after the 1.5 s
    // uncover effect.
    void PlayUncover(CtrWaterBottle& view);
    // Uncover effects made so far.
    int UncoverEffectsMade() const { return uncoverEffectsMade_; }
    void OnGameWinUI();
    void ShowDeadState();
    void RequestAdBottle(CtrWaterBottle& view);
    void TryOpenAdBag(CtrDeliverBag& bag);
    // The winning pour of a deliver level blocks input; the controller lifts it when it
    // hands the win over.
    void BlockForDeliverWin(const CtrWaterBottle& view);
    bool HoldsDeliverWinBlock() const { return deliverWinBlocked_; }
    // Plays a completion burst from the pool for the bottle's kind on `parent`; `done` after
    // 1.4 s, the burst goes back after 2.1 s. `secondColor` and `capPos` are passed on.
    void PlaySingleCompleteEffect(engine::Color color, engine::Color secondColor, float scale,
                                  int capacity, engine::RectTransform& parent, engine::Vec2 capPos,
                                  engine::Vec2 size, std::function<void()> done);
    // Bursts made so far for each pool: plain, 16-unit, large special.
    int CompleteEffectsMade(int pool) const;
    engine::RectTransform* EffectParent() const { return waterMoveParent; }
    WaterGame* BoundGame() const { return game_; }

    // The live views of the level, by board index.
    int ActiveBottleCount() const { return activeCount_; }
    CtrWaterBottle* Bottle(int index) const;
    WaterEffectPool& EffectPool() { return *effectPool_; }
    engine::RectTransform* BottlesParent = nullptr;
    // --- Deliver levels
    engine::RectTransform* BagsParent = nullptr;
    std::vector<CtrDeliverBag*> bagList;
    DeliverBottleCollectAnim* CollectAnim = nullptr;
    // The first level's guide (the child "GuidePanel"; null when the page has none) and the
    // tick marks over the bottles.
    CtrGuidePanel* ctrGuidePanel = nullptr;
    CtrGouChaHelps<CtrWaterBottle>& GouChaHelps() { return *gouChaHelps_; }
    // Times the win sequence was handed to the page in this level.
    int WinHandOvers() const { return winHandOvers_; }

    std::unique_ptr<engine::Component> clone() const override { return nullptr; }

protected:
    void on_destroy() override;

private:
    CtrWaterBottle& TakeView(int index);
    // Bag views of a deliver level (others hide them), and the collect animator's reset.
    void InitDeliver();
    void StartDeliver(WaterGame& game);
    CtrDeliverBag* TakeBag(int slot);
    // Hands the deliver win to the page when it is won and nothing moves any more.
    void CheckDeliverWin();
    void ReleaseDeliverWinBlock();
    CtrWaterSingleCompleteEffect* TakeCompleteEffect(int pool);
    CtrUncoverEffect* TakeUncoverEffect();

    struct BurstPool {
        std::vector<CtrWaterSingleCompleteEffect*> idle;
        int made = 0;
    };
    BurstPool completeEffects_[3];
    static constexpr int kUncoverPoolSize = 4;
    // Copies of a hidden prototype made from the uncover template on first need.
    std::unique_ptr<SimpleObjectPool<engine::Handle<CtrUncoverEffect>>> uncoverPool_;
    int uncoverEffectsMade_ = 0;

    // The kind a bottle of the level is drawn as, and its scale.
    struct BottleChoice {
        int kind = 104;
        float scale = 1;
    };
    BottleChoice ChooseKind(const WaterGame& game, const BottleData& data, int index,
                            const BottleSize& standard);
    void ApplyGuideLayer();
    // Registers the special layout's own bottle colour, if it has one.
    void ApplySpecialColors(const WaterGame& game);

    GamePlayPage page_;
    std::unique_ptr<WaterGamePlayAdapt> adapt_;
    WaterGame* game_ = nullptr;
    engine::RectTransform* boardRoot_ = nullptr;
    engine::RectTransform* waterMoveParent = nullptr;
    engine::RectTransform* waterFlowParent = nullptr;
    std::unique_ptr<WaterEffectPool> effectPool_;
    std::unique_ptr<CtrGouChaHelps<CtrWaterBottle>> gouChaHelps_;
    int activeCount_ = 0;
    bool isPlayingOpenAni = false;
    engine::TimerHandle openTimer_;
    engine::Tween openTween_;
    int winHandOvers_ = 0;
    int sortingOrder_ = 5;
    bool deliverWinBlocked_ = false;
    bool deliverWinHanded_ = false;
};

}  // namespace game
