#pragma once
// The skins (bottle kinds and colour themes) that unlock at a main level, and which
// reward comes next above a level.

#include <functional>
#include <map>
#include <vector>

#include "puzzle/bag_module_base.h"

namespace game {

class ColorModule;

enum class ThemeRewardType { BG = 0, Bottle = 1, Color = 2 };

struct ThemeRewardItem {
    int rewardLevel = 0;
    ThemeRewardType rewardType = ThemeRewardType::Bottle;
    UnlockType rewardUnlockType = UnlockType::Level;
    int rewardItemId = 0;

    bool IsUnlocked() const;
};

class ThemeRewardConfigManager {
public:
    // Bottle skins of the bottle configuration first, then the palettes, each with a
    // level limit above 0. The unlock tests answer ThemeRewardItem::IsUnlocked.
    static void Init(std::function<bool(int)> bottleUnlocked, const ColorModule* colors);
    static bool FindNextReward(int level, bool addOne, int& progress, int& span, bool& reachedNow,
                               int& nextLevel);
    // The reward of a level; a level without one answers the lowest (logged).
    static ThemeRewardItem GetRewardItem(int level);
    static const std::vector<ThemeRewardItem>& Rewards();
    static void Reset();
};

}  // namespace game
