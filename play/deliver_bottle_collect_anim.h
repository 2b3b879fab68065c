#pragma once
// The collect animator of a deliver level: the controller hands it the bottles the model
// has packed and the colour every bag slot must show afterwards; frame by frame it flies
// free bottles into ready bags of their colour, brings away bags back, and reports when
// everything has settled. It only animates what the model has already decided.
//
// A component beside the play controller; it observes the controller's bag views and
// bottle views, which outlive it only inside one level (Init resets it for every level).

#include <functional>
#include <memory>
#include <vector>

#include "engine/component.h"
#include "framework/audio_assets.h"

namespace game {

class CtrDeliverBag;
class CtrWaterBottle;
class WaterGame;
class WaterGamePlay;

// The sounds of a delivery (their own local bundles).
struct DeliverSounds {
    static const AudioAddress& BagOpened();
    static const AudioAddress& BottlePacked();
};

class DeliverBottleCollectAnim : public engine::Cloneable<DeliverBottleCollectAnim> {
public:
    // How long a first bottle waits for a ready bag of its colour before the normal
    // matching takes over.
    static constexpr double kFirstBottleWaitSeconds = 1.0;

    WaterGame* game = nullptr;
    WaterGamePlay* gamePlay = nullptr;
    std::vector<int> bottleIdxList;
    // The controller's bag views in slot order (its list, not a copy).
    const std::vector<CtrDeliverBag*>* curBagColorList = nullptr;
    std::vector<int> finalbagColorList;
    bool CanPlayCollectAnim = false;
    int first_bottle_idx = -1;
    std::function<void()> onAllCollected;
    std::function<void(int)> onBagDelivered;
    int runningCount = 0;

    void Init(WaterGame& game, WaterGamePlay& gamePlay, std::function<void()> onAllCollected,
              std::function<void(int)> onBagDelivered);
    void AddToCollectData(const std::vector<int>& bottleIndices,
                          const std::vector<int>& finalColors);
    void TryStartCollectAnim(int bottleIndex, int colour);
    void TryStartCollectAnimByBag(int colour);
    void DoUpdate();

    void FlyBottleToBag(CtrWaterBottle& bottle, CtrDeliverBag& bag);
    void ReturnBagThenFly(int colour, CtrWaterBottle& bottle, CtrDeliverBag& bag);
    static float GetPackScale(const CtrWaterBottle& bottle, const CtrDeliverBag& bag);

private:
    const std::vector<CtrDeliverBag*>& Bags() const;
    static bool IsReady(const CtrDeliverBag& bag);
    static bool IsFree(const CtrWaterBottle& bottle);
    static int TopColor(const CtrWaterBottle& bottle);
    CtrWaterBottle* View(int bottleIndex) const;
    // Step 1; true when the frame ends there.
    bool FlyFirstBottle();
    void FlyMatching();
    void FlyIntoAwayBags();
    void BringBagsHome();
    void CheckDone();
    void Take(std::size_t pending, CtrWaterBottle& bottle, CtrDeliverBag& bag, bool returnFirst);

    // When the first bottle began to wait for its bag; below 0 while it does not wait.
    double firstWaitSince_ = -1;
};

}  // namespace game
