#pragma once
// The board's game turned into the first shipped deliver level with all four bags open and
// complete bottles of the bags' colours, packed by the model and handed to the collect
// animation, which then flies them bag by bag for a few seconds. Header-only, for the frame
// benchmark and the draw-call budget test.

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/component.h"
#include "play/deliver_bottle_collect_anim.h"
#include "play/water_game_play.h"
#include "puzzle/game_modes.h"
#include "puzzle/level_config.h"
#include "puzzle/water_game_play_adapt.h"
#include "support/pouring_board.h"

namespace testing_support {

inline constexpr int kDeliverBags = 4;

// Steps the controller every frame, as the play page's agent does.
class CollectDriver : public engine::Component {
public:
    game::WaterGamePlay* play = nullptr;
    void update() override {
        if (play)
            play->DoUpdate();
    }
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
};

// Two complete bottles per bag colour (as many as the layout has places for); false when
// the animation did not start.
inline bool StartDeliverCollect(PouringBoard& board) {
    game::WaterGame* g = board.game();
    if (!g)
        return false;
    game::GamePlayMode mode = game::GamePlayMode::Normal;
    const game::WaterLevelData level = game::WaterLevelsConfigManager::GetDeliverLevel(1, mode);
    if (!game::GamePlayConst::IsDeliverMode(mode))
        return false;
    g->PlayMode = mode;
    if (!g->SetupLevel(level, true))
        return false;
    const int places = game::WaterGamePlayAdapt::GetDeliverBottleCount(mode);
    const int complete = std::min(2 * kDeliverBags, places);
    g->Bottles.clear();
    for (int i = 0; i < places; ++i) {
        std::vector<int> units;
        if (i < complete)
            units.assign(4, i % kDeliverBags);
        g->Bottles.emplace_back(i, 0, 4, 4, units, false, std::vector<int>{}, -1, false);
    }
    g->BagsRemaining.clear();
    for (int k = 0; k < 3 * kDeliverBags; ++k)
        g->BagsRemaining.push_back(k % (2 * kDeliverBags));
    g->Bags.clear();
    g->ValidBagCount = 0;
    g->SetValidBagCount(kDeliverBags);
    for (int i = 0; i < kDeliverBags; ++i)
        g->Bags.emplace_back(i, g->BagsRemaining[static_cast<std::size_t>(i)], true);
    g->OpStack.Clear();
    g->IsWin = false;
    game::WaterGamePlay& play = board.play();
    if (!play.object().get_component<CollectDriver>())
        play.object().add_component<CollectDriver>().play = &play;
    play.StartGame(*g);
    board.Frames(2);
    play.AddToCollectData(g->CollectPackData());
    play.CollectAnim->TryStartCollectAnimByBag(0);
    board.Frames(1);
    return play.CollectAnim->CanPlayCollectAnim && play.CollectAnim->runningCount > 0;
}

// The animation still has bottles in flight or bags moving.
inline bool Collecting(PouringBoard& board) {
    const game::DeliverBottleCollectAnim* anim = board.play().CollectAnim;
    return anim && anim->CanPlayCollectAnim && anim->runningCount > 0;
}

}  // namespace testing_support
