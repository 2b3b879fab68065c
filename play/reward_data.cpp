/*
 * Turns a reward request into the record of what was granted, and moves reward table rows to and
 * from JSON. Create keeps just the positive counts, and CountOf answers 0 for a type that was left
 * out. A row with missing keys still reads, with 0 in their place, while a list without its "list"
 * array throws.
 */
#include "play/reward_data.h"

#include <stdexcept>

namespace game {

RewardData RewardData::Create(const RewardConfigData& config) {
    RewardData data;
    data.config = config;
    data.colorType = config.colorType;
    data.multiple = config.multiple;
    // The order here fixes the order of rewardTypes: 50 coins, 0 undo and 2 bottles give Coin,
    // then ItemAdd.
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

void to_json(engine::Json& j, const RewardItem& r) {
    j = engine::Json::object();
    j["level_id"] = r.level_id;
    j["coin"] = r.coin;
    j["revert"] = r.revert;
    j["bottle"] = r.bottle;
    j["puzzle"] = r.puzzle;
    j["ratio"] = r.ratio;
}

void from_json(const engine::Json& j, RewardItem& r) {
    r.level_id = engine::json_get(j, "level_id", 0);
    r.coin = engine::json_get(j, "coin", 0);
    r.revert = engine::json_get(j, "revert", 0);
    r.bottle = engine::json_get(j, "bottle", 0);
    r.puzzle = engine::json_get(j, "puzzle", 0);
    r.ratio = engine::json_get(j, "ratio", 0);
}

void to_json(engine::Json& j, const RewardItemList& r) {
    j = engine::Json::object();
    j["list"] = r.list;
}

void from_json(const engine::Json& j, RewardItemList& r) {
    // Cleared before the check, so a throw doesn't leave old rows behind.
    r.list.clear();
    if (!j.is_object() || !j.contains("list") || !j["list"].is_array())
        throw std::runtime_error("no list");
    for (const auto& element : j["list"])
        r.list.push_back(element.get<RewardItem>());
}

int RewardData::CountOf(RewardType type) const {
    const auto it = rewardCounts.find(type);
    return it == rewardCounts.end() ? 0 : it->second;
}

}  // namespace game
