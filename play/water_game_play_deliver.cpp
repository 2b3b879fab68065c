// The controller's share of deliver levels: the bag views, the hand-over of packs to the
// collect animator, and the deliver win, which waits until nothing moves any more.
#include <algorithm>
#include <array>

#include "bundles/address_local.h"
#include "engine/rect_transform.h"
#include "framework/debug_tool.h"
#include "framework/input_manager.h"
#include "play/ctr_deliver_bag.h"
#include "play/ctr_water_bottle.h"
#include "play/deliver_bottle_collect_anim.h"
#include "play/play_assets.h"
#include "play/water_game_play.h"
#include "puzzle/water_game_play_adapt.h"

namespace game {

namespace {

// Bag anchors are offsets from the middle of the board's bottom edge.
constexpr float kBagsAboveBottom = 40;

}  // namespace

// Has to run before StartDeliver, which uses BagsParent and CollectAnim without testing them. The
// parent has no size and sits at the bottom centre, so the bag positions work as plain offsets
// from that point.
void WaterGamePlay::InitDeliver() {
    engine::Object& bags = boardRoot_->object().create_child("Bags");
    BagsParent = &bags.add_component<engine::RectTransform>();
    BagsParent->set_anchors({0.5f, 0}, {0.5f, 0});
    BagsParent->set_size_delta({0, 0});
    BagsParent->set_anchored_position({0, kBagsAboveBottom});
    bagList.reserve(kBagPoolSize);
    if (!CollectAnim)
        CollectAnim = &object().add_component<DeliverBottleCollectAnim>();
}

// Bags are made on demand and kept for later levels. Asking for slot 2 while only Bag0 exists
// makes Bag1 and Bag2 and returns the latter. If a bag cannot be made the result is null, and
// those made before it stay in the list.
CtrDeliverBag* WaterGamePlay::TakeBag(int slot) {
    while (static_cast<int>(bagList.size()) <= slot) {
        auto* bag = PlayAssets::MakeComponent<CtrDeliverBag>(AddressLocal::DeliverBag,
                                                             BagsParent->object());
        if (!bag)
            return nullptr;
        bag->object().set_name("Bag" + std::to_string(bagList.size()));
        bag->InitUI(*this);
        bagList.push_back(bag);
    }
    return bagList[static_cast<std::size_t>(slot)];
}

void WaterGamePlay::StartDeliver(WaterGame& game) {
    // A block left from the previous level must go before the new one starts, or input would stay
    // blocked.
    ReleaseDeliverWinBlock();
    deliverWinHanded_ = false;
    if (game.IsPlayModeGroupA()) {
        // Bags beyond kBagPoolSize get no view; AddToCollectData sizes its colour list by the same
        // limit.
        const int count = std::min(static_cast<int>(game.Bags.size()), kBagPoolSize);
        for (int i = 0; i < count; ++i) {
            CtrDeliverBag* bag = TakeBag(i);
            if (!bag)
                break;
            engine::Vec2 pos;
            WaterGamePlayAdapt::GetBagPos(i, count, pos);
            bag->StartGame(game, game.Bags[static_cast<std::size_t>(i)], pos, i);
        }
        // Hides views left from a level with more bags: after one with four, a level with two
        // hides slots 2 and 3.
        for (std::size_t i = static_cast<std::size_t>(count); i < bagList.size(); ++i)
            bagList[i]->Show(false);
    } else {
        for (CtrDeliverBag* bag : bagList)
            bag->Show(false);
    }
    // Set up for levels without bags too, since DoUpdate runs the animator in either mode.
    CollectAnim->Init(
        game, *this, [this] { CheckDeliverWin(); },
        [this](int colour) { UncoverForColor(colour); });
}

void WaterGamePlay::DoUpdate() {
    if (!CollectAnim)
        return;
    CollectAnim->DoUpdate();
    // The win may come while the animator is idle (no bag asks for the last colour) or
    // after it went idle with something still moving: look again once all is still.
    if (deliverWinBlocked_ && !CollectAnim->CanPlayCollectAnim && CollectAnim->runningCount == 0)
        CheckDeliverWin();
}

// Builds the bag colours as they will be once the packs are delivered: -1 for unused slots, then
// the current colours, then each pack's nextColor on top. With bags 0 and 1 holding 2 and 5, a
// pack from bottle 7 for bag 0 with next colour 4 gives bottles {7} and colours 4, 5, -1 and so
// on. Of two packs for one bag, the later wins.
void WaterGamePlay::AddToCollectData(const std::vector<PackData>& packs) {
    if (packs.empty() || !game_ || !CollectAnim)
        return;
    std::vector<int> bottles;
    bottles.reserve(packs.size());
    std::vector<int> finals(kBagPoolSize, -1);
    auto put = [&finals](int slot, int colour) {
        if (slot >= 0 && slot < static_cast<int>(finals.size()))
            finals[static_cast<std::size_t>(slot)] = colour;
    };
    for (const BagData& bag : game_->Bags)
        put(bag.index, bag.color);
    for (const PackData& pack : packs) {
        bottles.push_back(pack.bottleIndex);
        put(pack.bagIndex, pack.nextColor);
    }
    CollectAnim->AddToCollectData(bottles, finals);
}

void WaterGamePlay::TryCollect(int bottleIndex, int colour) {
    if (CollectAnim)
        CollectAnim->TryStartCollectAnim(bottleIndex, colour);
}

void WaterGamePlay::TryOpenAdBag(CtrDeliverBag& bag) {
    if (page_.TryOpenAdBag)
        page_.TryOpenAdBag(bag);
}

// The flag makes sure the block is set once however many views ask for it, and that no new block
// is set after the win was handed over.
void WaterGamePlay::BlockForDeliverWin(const CtrWaterBottle& view) {
    if (deliverWinBlocked_ || deliverWinHanded_)
        return;
    deliverWinBlocked_ = true;
    InputManger::SetBlock(view, true, "");
}

void WaterGamePlay::ReleaseDeliverWinBlock() {
    if (!deliverWinBlocked_)
        return;
    deliverWinBlocked_ = false;
    InputManger::SetBlock(*this, false, "");
}

// Called by the animator's callback and again from DoUpdate. An early return changes nothing, so a
// win that comes too soon is simply checked again later.
void WaterGamePlay::CheckDeliverWin() {
    if (deliverWinHanded_ || !game_ || !game_->IsPlayModeGroupA() || !game_->IsWin)
        return;
    if (CtrWaterBottle::PouringAndPlayCompleteCount > 0 || CurMovingCount != 0)
        return;
    if (std::any_of(bagList.begin(), bagList.end(),
                    [](const CtrDeliverBag* b) { return b->isRunningDeliverRoutine; }))
        return;
    // Set before the win screen opens, so a further call during or after OnGameWinUI returns at
    // once and the win is shown once per start.
    deliverWinHanded_ = true;
    ReleaseDeliverWinBlock();
    OnGameWinUI();
}

// If the controller goes away while a win is pending, the block would otherwise outlast it.
void WaterGamePlay::on_destroy() {
    ReleaseDeliverWinBlock();
}

}  // namespace game
