/*
 * Sends completed bottles one by one into delivery bags of their colour and reports when all are
 * packed. AddToCollectData queues bottles, one of the TryStart methods opens the round, and
 * DoUpdate then moves it on at each call. IsWorking on a bag is the lock between updates and
 * animations: it is set before an animation starts and cleared in its callback. Those callbacks
 * hold handles, because the bag, the bottle or this object may be gone by the time they run.
 */
#include "play/deliver_bottle_collect_anim.h"

#include <algorithm>
#include <string>

#include "engine/engine.h"
#include "engine/handle.h"
#include "engine/time.h"
#include "framework/debug_tool.h"
#include "play/ctr_deliver_bag.h"
#include "play/ctr_water_bottle.h"
#include "play/water_game_play.h"
#include "play/water_hooks.h"
#include "puzzle/water_game.h"

namespace game {

namespace {

double Now() {
    return engine::Engine::has_current() ? engine::Engine::current().time().time() : 0;
}

}  // namespace

const AudioAddress& DeliverSounds::BagOpened() {
    static const AudioAddress kAddress{"local/sound_deliver_bag_opened_ogg",
                                       "Assets/AssetBundles/Local/sound/deliver/bag_opened.ogg"};
    return kAddress;
}

const AudioAddress& DeliverSounds::BottlePacked() {
    static const AudioAddress kAddress{"local/sound_deliver_bottle_packed_ogg",
                                       "Assets/AssetBundles/Local/sound/deliver/bottle_packed.ogg"};
    return kAddress;
}

void DeliverBottleCollectAnim::Init(WaterGame& g, WaterGamePlay& play,
                                    std::function<void()> allCollected,
                                    std::function<void(int)> bagDelivered) {
    game = &g;
    gamePlay = &play;
    onAllCollected = std::move(allCollected);
    onBagDelivered = std::move(bagDelivered);
    CanPlayCollectAnim = false;
    first_bottle_idx = -1;
    firstWaitSince_ = -1;
    // Points at the play's own list, so later changes to it are seen here. It is set before the
    // loop below, which reaches the bags through it.
    curBagColorList = &play.bagList;
    bottleIdxList.clear();
    finalbagColorList.clear();
    runningCount = 0;
    for (CtrDeliverBag* bag : Bags())
        bag->StopPackRoutine();
}

// Gives an empty list before Init, so the loops over bags simply do nothing.
const std::vector<CtrDeliverBag*>& DeliverBottleCollectAnim::Bags() const {
    static const std::vector<CtrDeliverBag*> kNone;
    return curBagColorList ? *curBagColorList : kNone;
}

// Bottles add up over calls while the final colours are replaced: after {1, 2} and then {4},
// bottles 1, 2 and 4 are pending with the colours of the second call.
void DeliverBottleCollectAnim::AddToCollectData(const std::vector<int>& bottleIndices,
                                                const std::vector<int>& finalColors) {
    bottleIdxList.insert(bottleIdxList.end(), bottleIndices.begin(), bottleIndices.end());
    finalbagColorList = finalColors;
}

void DeliverBottleCollectAnim::TryStartCollectAnim(int bottleIndex, int colour) {
    const auto& bags = Bags();
    const bool shown = std::any_of(bags.begin(), bags.end(), [colour](const CtrDeliverBag* b) {
        return b->anim_data.isValid && b->anim_data.color == colour;
    });
    // Needs a valid bag of that colour, and the first bottle to start a round keeps its place, as
    // later calls during the round are ignored.
    if (!shown || CanPlayCollectAnim)
        return;
    CanPlayCollectAnim = true;
    first_bottle_idx = bottleIndex;
    firstWaitSince_ = -1;
}

void DeliverBottleCollectAnim::TryStartCollectAnimByBag(int colour) {
    const bool pending = std::any_of(bottleIdxList.begin(), bottleIdxList.end(), [&](int index) {
        const CtrWaterBottle* view = View(index);
        return view && TopColor(*view) == colour;
    });
    if (!pending)
        return;
    CanPlayCollectAnim = true;
    // A start by bag gives no bottle priority, so matching begins at the next update.
    first_bottle_idx = -1;
}

CtrWaterBottle* DeliverBottleCollectAnim::View(int bottleIndex) const {
    return gamePlay ? gamePlay->Bottle(bottleIndex) : nullptr;
}

bool DeliverBottleCollectAnim::IsReady(const CtrDeliverBag& bag) {
    return bag.anim_data.isValid && !bag.IsWorking;
}

bool DeliverBottleCollectAnim::IsFree(const CtrWaterBottle& bottle) {
    return bottle.AniState == WaterBottleAniState::NoMoving && bottle.PouringInCount == 0 &&
           !bottle.IsBusyReceiving();
}

int DeliverBottleCollectAnim::TopColor(const CtrWaterBottle& bottle) {
    const BottleData* d = bottle.data();
    return d ? d->TopColor() : -1;
}

// Works in strict order: the first bottle alone, then bags at home, then bags that are away. Bags
// are brought back to their final colours, and the end is checked, once no bottle is pending.
void DeliverBottleCollectAnim::DoUpdate() {
    if (!CanPlayCollectAnim)
        return;
    // A pending index without a view can never fly: it would hold the level for ever.
    std::erase_if(bottleIdxList, [this](int index) {
        if (View(index))
            return false;
        DebugTool::LogErrorFormat(DebugTag::GamePlay, "Bottle Index Error:{0}", index);
        return true;
    });
    if (FlyFirstBottle())
        return;
    FlyMatching();
    FlyIntoAwayBags();
    if (!bottleIdxList.empty())
        return;
    BringBagsHome();
    CheckDone();
}

// Returns true while the first bottle still has its turn, which holds back all other flights in
// that update. That includes the update in which its wait runs out, so normal matching starts with
// the next one.
bool DeliverBottleCollectAnim::FlyFirstBottle() {
    if (first_bottle_idx < 0)
        return false;
    CtrWaterBottle* bottle = View(first_bottle_idx);
    const int colour = bottle ? TopColor(*bottle) : -1;
    for (CtrDeliverBag* bag : Bags()) {
        if (!bottle || !IsReady(*bag) || bag->anim_data.color != colour)
            continue;
        std::erase(bottleIdxList, first_bottle_idx);
        first_bottle_idx = -1;
        firstWaitSince_ = -1;
        FlyBottleToBag(*bottle, *bag);
        return true;
    }
    // Its bag may never come back with its colour: after a short wait the first bottle
    // loses its turn and the normal matching below takes every pending bottle.
    const double now = Now();
    // -1 means the wait has not begun, as 0 is a possible time. Setting the start here also limits
    // the error below to once per wait.
    if (firstWaitSince_ < 0) {
        firstWaitSince_ = now;
        DebugTool::LogError(DebugTag::GamePlay, "Cant Find first_bottle_idx to fly:" +
                                                    std::to_string(first_bottle_idx));
    } else if (now - firstWaitSince_ >= kFirstBottleWaitSeconds) {
        first_bottle_idx = -1;
        firstWaitSince_ = -1;
    }
    return true;
}

void DeliverBottleCollectAnim::FlyMatching() {
    for (CtrDeliverBag* bag : Bags()) {
        if (bottleIdxList.empty())
            return;
        if (!IsReady(*bag) || bag->IsOutdoor)
            continue;
        for (std::size_t i = 0; i < bottleIdxList.size(); ++i) {
            // DoUpdate has just removed the indices without a view, so the pointer is not null
            // here.
            CtrWaterBottle* bottle = View(bottleIdxList[i]);
            if (IsFree(*bottle) && TopColor(*bottle) == bag->anim_data.color) {
                Take(i, *bottle, *bag, false);
                // One bottle per bag: the bag is now working, and Take has shifted the list under
                // i. With pending {3, 5, 8} and only 5 and 8 matching, 5 flies and 8 waits for a
                // ready bag.
                break;
            }
        }
    }
}

// An away bag can take a bottle of another colour, because ReturnBagThenFly gives it a new skin.
// Just the front bottle is considered, so if it is not free, those behind it wait too.
void DeliverBottleCollectAnim::FlyIntoAwayBags() {
    for (CtrDeliverBag* bag : Bags()) {
        if (bottleIdxList.empty())
            return;
        if (!IsReady(*bag) || !bag->IsOutdoor)
            continue;
        CtrWaterBottle* bottle = View(bottleIdxList.front());
        if (IsFree(*bottle))
            Take(0, *bottle, *bag, true);
    }
}

void DeliverBottleCollectAnim::Take(std::size_t pending, CtrWaterBottle& bottle, CtrDeliverBag& bag,
                                    bool returnFirst) {
    // Removed before the flight starts, so the next update cannot send the same bottle again.
    bottleIdxList.erase(bottleIdxList.begin() + static_cast<std::ptrdiff_t>(pending));
    if (returnFirst)
        ReturnBagThenFly(TopColor(bottle), bottle, bag);
    else
        FlyBottleToBag(bottle, bag);
}

void DeliverBottleCollectAnim::BringBagsHome() {
    const auto& bags = Bags();
    // Bag i takes final colour i, and the shorter list sets the limit: with four bags and three
    // colours the fourth bag is left as it is. A negative colour also leaves its bag away.
    const std::size_t n = std::min(bags.size(), finalbagColorList.size());
    engine::Handle<DeliverBottleCollectAnim> self(*this);
    for (std::size_t i = 0; i < n; ++i) {
        CtrDeliverBag* bag = bags[i];
        const int colour = finalbagColorList[i];
        if (colour < 0 || !bag->IsOutdoor || bag->IsWorking)
            continue;
        // Set before the animation, so that the next update does not start it again and CheckDone
        // waits for it.
        bag->IsWorking = true;
        ++runningCount;
        bag->SetBagSkin(colour);
        engine::Handle<CtrDeliverBag> held(*bag);
        bag->PlaySitAnim([self, held] {
            if (CtrDeliverBag* b = held.get()) {
                b->IsWorking = false;
                b->IsOutdoor = false;
            }
            if (DeliverBottleCollectAnim* anim = self.get())
                anim->runningCount = std::max(0, anim->runningCount - 1);
        });
    }
}

void DeliverBottleCollectAnim::CheckDone() {
    const auto& bags = Bags();
    const std::size_t n = std::min(bags.size(), finalbagColorList.size());
    for (std::size_t i = 0; i < n; ++i)
        if (bags[i]->anim_data.isValid && bags[i]->IsWorking)
            return;
    if (!bottleIdxList.empty())
        return;
    // Closed before the callback, so that DoUpdate does not report the same round twice and the
    // callback can open a new one.
    CanPlayCollectAnim = false;
    first_bottle_idx = -1;
    if (onAllCollected)
        onAllCollected();
}

// Gives the factor that fits the bottle, as now drawn, into the bag without distortion. A bottle
// drawn 50 by 150 and a bag of 60 by 90 give 1.2 and 0.6, so 0.6 is used. The factor can exceed 1
// for a small bottle, and a missing transform gives 1.
float DeliverBottleCollectAnim::GetPackScale(const CtrWaterBottle& bottle,
                                             const CtrDeliverBag& bag) {
    const engine::RectTransform* b = bottle.GetRectTrans();
    const engine::RectTransform* r = bag.GetRectTransform();
    if (!b || !r)
        return 1;
    const engine::Vec2 size = b->rect().size();
    const engine::Vec3 scale = b->local_scale();
    const engine::Vec3 bagScale = r->local_scale();
    const float byWidth =
        size.x * scale.x > 0 ? CtrDeliverBag::bagSize.x * bagScale.x / (size.x * scale.x) : 1;
    const float byHeight =
        size.y * scale.y > 0 ? CtrDeliverBag::bagSize.y * bagScale.y / (size.y * scale.y) : 1;
    return std::min(byWidth, byHeight);
}

void DeliverBottleCollectAnim::FlyBottleToBag(CtrWaterBottle& bottle, CtrDeliverBag& bag) {
    // Read now and captured, so that the delivery reports the colour the bottle had at take-off.
    const int colour = TopColor(bottle);
    bag.IsWorking = true;
    ++runningCount;
    WaterHooks::Audio().PlaySound(DeliverSounds::BagOpened());
    engine::Handle<DeliverBottleCollectAnim> self(*this);
    engine::Handle<CtrDeliverBag> held(bag);
    // The end of the bag's own routine, not the bottle's landing, frees the bag and marks it as
    // away. From then on FlyIntoAwayBags may call it back for another bottle.
    bag.StartPackRoutine([self, held, colour] {
        DeliverBottleCollectAnim* anim = self.get();
        if (anim && anim->onBagDelivered)
            anim->onBagDelivered(colour);
        if (CtrDeliverBag* b = held.get()) {
            b->IsWorking = false;
            b->IsOutdoor = true;
        }
        if (anim)
            anim->runningCount = std::max(0, anim->runningCount - 1);
    });
    engine::Handle<CtrWaterBottle> flown(bottle);
    // The first callback lifts the bag's drawing order and the second restores it, then hides the
    // bottle and plays the packed sound.
    bottle.PlayPackAnim(
        bag.GetUpperPosWorld(), bag.GetPackedPosWorld(), GetPackScale(bottle, bag),
        [held] {
            if (CtrDeliverBag* b = held.get())
                b->RaiseSortingOrder();
        },
        [held, flown] {
            if (CtrDeliverBag* b = held.get())
                b->ResetSortingOrder();
            if (CtrWaterBottle* v = flown.get())
                v->Show(false);
            WaterHooks::Audio().PlaySound(DeliverSounds::BottlePacked());
        });
}

void DeliverBottleCollectAnim::ReturnBagThenFly(int colour, CtrWaterBottle& bottle,
                                                CtrDeliverBag& bag) {
    bag.IsWorking = true;
    ++runningCount;
    bag.SetBagSkin(colour);
    engine::Handle<DeliverBottleCollectAnim> self(*this);
    engine::Handle<CtrDeliverBag> held(bag);
    engine::Handle<CtrWaterBottle> flown(bottle);
    bag.PlaySitAnim([self, held, flown] {
        DeliverBottleCollectAnim* anim = self.get();
        CtrDeliverBag* b = held.get();
        // The lock is released even if this object is gone. Otherwise FlyBottleToBag takes it
        // again within the same callback, so no update can give the bag to another bottle in
        // between.
        if (b)
            b->IsWorking = false;
        if (!anim)
            return;
        anim->runningCount = std::max(0, anim->runningCount - 1);
        if (b && flown.get())
            anim->FlyBottleToBag(*flown.get(), *b);
    });
}

}  // namespace game
