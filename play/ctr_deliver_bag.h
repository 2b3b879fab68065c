#pragma once
// The view of one deliver bag slot: a front and a back rig (the bottle sinks in between),
// the locked-slot look with its press area, the colour skin, the points a bottle flies to,
// and the bag's own animations ("GameIn", "In", "Out") with the routine that sends it out.
//
// Made from the "DeliverBag" template by the play controller, one per slot, and reused
// across levels. The model's record of the slot stays in the game's bag list; the view
// keeps `anim_data`, the colour it shows, which lags behind while animations run.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math2d.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/routine.h"
#include "engine/skeleton_animation.h"
#include "puzzle/bag_data.h"

namespace game {

class WaterGame;
class WaterGamePlay;
class WaterBottleClickArea;

class CtrDeliverBag : public engine::Cloneable<CtrDeliverBag> {
public:
    static constexpr engine::Vec2 bagSize{248, 450};
    static constexpr const char* kGameIn = "GameIn";
    static constexpr const char* kIn = "In";
    static constexpr const char* kOut = "Out";
    static constexpr float kPackedPointOffset = 54;
    static constexpr float kUpperPointFactor = 1.4f;
    static constexpr int kFrontRaisedOrder = 9999;
    static constexpr int kFrontResetOrder = -1;
    static constexpr float kScaleWithTopInset = 0.55f;
    static constexpr float kScaleDefault = 0.46f;
    static constexpr double kOutDelaySeconds = 0.2;

    // --- Template fields (found by name in InitUI when not set)
    engine::SkeletonAnimation* frontSkeleton = nullptr;
    engine::SkeletonAnimation* backSkeleton = nullptr;
    engine::Object* ADBag = nullptr;
    WaterBottleClickArea* clickArea = nullptr;
    // Rig assets of the two layers, in the bag template's bundle.
    std::string frontRig;
    std::string backRig;

    // --- State
    BagData anim_data;
    // Pack records for a per-bag delivery routine that nothing starts; stays empty.
    std::vector<PackData> packList;
    bool isRunningDeliverRoutine = false;
    bool IsWorking = false;
    bool IsOutdoor = false;
    float bagScale = kScaleDefault;
    engine::SkeletonAnimation* frontRenderer = nullptr;
    engine::RoutineHandle packRoutine;

    // Once, when the bag object is made.
    void InitUI(WaterGamePlay& gamePlay);
    // At every level start: the bag shows `bag` (a record of the game's bag list) at `pos`.
    void StartGame(WaterGame& game, const BagData& bag, engine::Vec2 pos, int slot);
    void Show(bool on);

    // The model's record of this slot; null before StartGame or when the game lost it.
    BagData* data() const;
    WaterGame* Game() const { return game_; }
    WaterGamePlay* GamePlay() const { return gamePlay_; }
    engine::RectTransform* GetRectTransform() const { return rectTransform_; }

    void RefreshBag();
    void SetupBag(int colour, std::function<void()> onDone, bool immediate);
    void SetBagSkin(int colour);
    // Colours 0 up to this, exclusive, have a skin on both layers.
    int SkinCount() const;
    static std::string SkinName(int colour) { return "0" + std::to_string(colour); }

    void PlayBagAnim(const std::string& name, std::function<void()> onComplete = nullptr);
    void PlayGameIn() { PlayBagAnim(kGameIn); }
    void PlaySitAnim(std::function<void()> onDone) { PlayBagAnim(kIn, std::move(onDone)); }
    // After 0.2 s the bag plays "Out"; `endAct` runs when it ends. A running one is stopped.
    void StartPackRoutine(std::function<void()> endAct);
    void StopPackRoutine();
    void RaiseSortingOrder();
    void ResetSortingOrder();

    engine::Vec2 GetUpperPosWorld() const;
    engine::Vec2 GetPackedPosWorld() const;
    static engine::Vec2 GetUIViewSize();

    // The next colour of the game's queue, written to the slot's record; -1 when none is left.
    int TakeNextBagColor();
    // The rewarded video for this locked slot has paid out.
    void UnlockAdBag();

private:
    void ShowColourLook(int colour);
    void LoadRigs();
    void OnPress();

    WaterGamePlay* gamePlay_ = nullptr;
    WaterGame* game_ = nullptr;
    engine::RectTransform* rectTransform_ = nullptr;
    int slot_ = -1;
};

}  // namespace game
