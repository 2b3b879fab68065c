#pragma once
// Granting a reward to the player's counters, in the fixed order extra bottles, undo
// tools, coins. The gains go into each counter's display cache; the common reward pop-up
// (or a flying effect) shows them by consuming the cache.

#include "play/reward_data.h"

namespace game {

class PopCommonReward {
public:
    // Coins are credited with the way "level_reward".
    static RewardData GrantLevelReward(const RewardConfigData& config);
    // Coins are credited with the way "level_reward_ad".
    static RewardData GrantAdReward(const RewardConfigData& config);

private:
    static RewardData Grant(const RewardConfigData& config, const char* way);
};

}  // namespace game
