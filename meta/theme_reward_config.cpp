/*
 * Merges the bottle and palette configurations into one static table of level rewards and answers
 * queries from it. Init fills the table and has to run before the queries have anything to find;
 * Reset empties it again. Whether a reward is unlocked is not stored but asked anew through the
 * tests handed to Init, so FindNextReward follows the player's current unlocks.
 */
#include "meta/theme_reward_config.h"

#include <algorithm>

#include "framework/debug_tool.h"
#include "meta/color_config.h"
#include "meta/color_module.h"
#include "puzzle/bottle_module.h"

namespace game {
namespace {

// `list` keeps every reward in configuration order, while `byLevel` holds one reward per level and
// `levels` its keys in ascending order. `colors` is borrowed, so the module must outlive the
// table's use of it.
struct RewardTable {
    std::vector<ThemeRewardItem> list;
    std::map<int, ThemeRewardItem> byLevel;
    std::vector<int> levels;
    std::function<bool(int)> bottleUnlocked;
    const ColorModule* colors = nullptr;
};

RewardTable& Table() {
    static RewardTable table;
    return table;
}

const char* TypeName(ThemeRewardType type) {
    switch (type) {
        case ThemeRewardType::BG:
            return "BG";
        case ThemeRewardType::Bottle:
            return "Bottle";
        case ThemeRewardType::Color:
            return "Color";
    }
    return "Unknown";
}

}  // namespace

bool ThemeRewardItem::IsUnlocked() const {
    const RewardTable& t = Table();
    switch (rewardType) {
        case ThemeRewardType::Color:
            return t.colors && t.colors->IsUnlocked(rewardItemId);
        case ThemeRewardType::Bottle:
            return t.bottleUnlocked && t.bottleUnlocked(rewardItemId);
        default:
            break;
    }
    // A BG reward has no unlock test, so it is logged and counts as locked.
    DebugTool::LogError(DebugTag::PopSettlement,
                        std::string("CheckIsUnlocked:") + TypeName(rewardType));
    return false;
}

void ThemeRewardConfigManager::Init(std::function<bool(int)> bottleUnlocked,
                                    const ColorModule* colors) {
    // Built aside and moved in at the end, so the shared table is not half filled while the
    // configurations are read.
    RewardTable t;
    t.list.reserve(50);
    t.bottleUnlocked = std::move(bottleUnlocked);
    t.colors = colors;
    for (const BottleItem& item : BottleConfigManager::GetList())
        if (item.level_limit > 0)
            t.list.push_back(
                {item.level_limit, ThemeRewardType::Bottle, item.unlock_type, item.id});
    for (const ColorItem& item : ColorConfigManager::Items())
        if (item.level_limit > 0)
            t.list.push_back(
                {item.level_limit, ThemeRewardType::Color, item.unlock_type, item.color_id});
    // emplace refuses a level it already has, so the first reward wins. If a bottle and a palette
    // both sit at level 10, the bottle answers for the level, yet `list` still holds both.
    for (const ThemeRewardItem& item : t.list)
        if (t.byLevel.emplace(item.rewardLevel, item).second)
            t.levels.push_back(item.rewardLevel);
    std::sort(t.levels.begin(), t.levels.end());
    Table() = std::move(t);
}

// With reward levels 5 and 12, both locked, level 7 gives progress 2 of span 7 and nextLevel 12.
// Level 11 with addOne sets reachedNow, because 11 + 1 is 12. If no locked reward lies above the
// level, the result is false, progress and span both equal the level, and nextLevel is the lowest
// reward level, or 0 for an empty table.
bool ThemeRewardConfigManager::FindNextReward(int level, bool addOne, int& progress, int& span,
                                              bool& reachedNow, int& nextLevel) {
    const RewardTable& t = Table();
    reachedNow = false;
    progress = level;
    span = level;
    nextLevel = t.levels.empty() ? 0 : t.levels.front();
    int previous = 0;
    for (int k : t.levels) {
        if (level < k && !t.byLevel.at(k).IsUnlocked()) {
            reachedNow = level + (addOne ? 1 : 0) == k;
            progress = level - previous;
            span = k - previous;
            nextLevel = k;
            return true;
        }
        previous = k;
    }
    return false;
}

ThemeRewardItem ThemeRewardConfigManager::GetRewardItem(int level) {
    const RewardTable& t = Table();
    auto found = t.byLevel.find(level);
    if (found != t.byLevel.end())
        return found->second;
    DebugTool::LogError(DebugTag::GameWin, "Error in GetRewardItem, id: " + std::to_string(level));
    return t.levels.empty() ? ThemeRewardItem() : t.byLevel.at(t.levels.front());
}

// The reference points into the static table, so a later Init or Reset changes what it shows and
// invalidates iterators into it.
const std::vector<ThemeRewardItem>& ThemeRewardConfigManager::Rewards() {
    return Table().list;
}
void ThemeRewardConfigManager::Reset() {
    Table() = RewardTable();
}

}  // namespace game
