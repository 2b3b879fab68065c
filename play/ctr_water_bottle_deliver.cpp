// The bottle view's share of deliver levels: its drawing order follows the deliver layout's
// view order rather than the board index.
#include "play/ctr_water_bottle.h"
#include "puzzle/water_game_play_adapt.h"

namespace game {

int CtrWaterBottle::SortingIndex(const WaterGame& game, int bottleIndex) {
    if (!game.IsPlayModeGroupA())
        return bottleIndex;
    const std::vector<int>& order =
        WaterGamePlayAdapt::GetDeliverConfig(game.PlayMode).rearrangedBottleIndexList;
    if (bottleIndex < 0 || bottleIndex >= static_cast<int>(order.size()))
        return bottleIndex;
    return order[static_cast<std::size_t>(bottleIndex)];
}

}  // namespace game
