#include "play/reward_data.h"

namespace game {

RewardData RewardData::Create(const RewardConfigData& config) {
    RewardData data;
    data.config = config;
    data.colorType = config.colorType;
    data.multiple = config.multiple;
    const std::pair<RewardType, int> counts[] = {{RewardType::Coin, config.coinCount},
                                                 {RewardType::ItemUndo, config.undoCount},
                                                 {RewardType::ItemAdd, config.addBottleCount}};
    for (const auto& [type, count] : counts) {
        if (count <= 0)
            continue;
        data.rewardTypes.push_back(type);
        data.rewardCounts[type] = count;
    }
    return data;
}

int RewardData::CountOf(RewardType type) const {
    const auto it = rewardCounts.find(type);
    return it == rewardCounts.end() ? 0 : it->second;
}

}  // namespace game
