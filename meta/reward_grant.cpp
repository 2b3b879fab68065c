#include "meta/reward_grant.h"

#include "meta/module_registry.h"
#include "meta/user_property_module.h"

namespace game {

RewardData PopCommonReward::GrantLevelReward(const RewardConfigData& config) {
    return Grant(config, "level_reward");
}

RewardData PopCommonReward::GrantAdReward(const RewardConfigData& config) {
    return Grant(config, "level_reward_ad");
}

RewardData PopCommonReward::Grant(const RewardConfigData& config, const char* way) {
    RewardData data = RewardData::Create(config);
    UserPropertyModule& property = ModuleRegistry::userProperty();
    if (const int n = data.CountOf(RewardType::ItemAdd))
        property.addBottleData.Add(n);
    if (const int n = data.CountOf(RewardType::ItemUndo))
        property.undoData.Add(n);
    if (const int n = data.CountOf(RewardType::Coin))
        property.coinData.Add(n, way);
    return data;
}

}  // namespace game
