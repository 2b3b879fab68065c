#pragma once
// The reward vocabulary: what a caller asks to grant (RewardConfigData) and what was
// granted (RewardData), with the granted types in the fixed order coins, undo, bottle.

#include <map>
#include <vector>

namespace game {

enum class RewardType : int { Coin = 0, ItemUndo = 1, ItemAdd = 2 };

// The four gift-box colours, and the level chest shown at the end of a level.
enum class ColorType : int { Green = 0, Blue = 1, Purple = 2, Red = 3, Settlement = 4 };

struct RewardConfigData {
    RewardConfigData() = default;
    RewardConfigData(int coinCount, int undoCount, int addBottleCount, int multiple,
                     ColorType colorType)
        : coinCount(coinCount),
          undoCount(undoCount),
          addBottleCount(addBottleCount),
          multiple(multiple),
          colorType(colorType) {}

    int coinCount = 0;
    int undoCount = 0;
    int addBottleCount = 0;
    // The factor the pop-up's rewarded video offers; 1 or less offers no video.
    int multiple = 0;
    ColorType colorType = ColorType::Green;
};

struct RewardData {
    RewardConfigData config;
    // Only the types with a count above 0, in the order Coin, ItemUndo, ItemAdd.
    std::vector<RewardType> rewardTypes;
    std::map<RewardType, int> rewardCounts;
    ColorType colorType = ColorType::Green;
    int multiple = 0;
    int extra1 = 0;
    int extra2 = 0;

    static RewardData Create(const RewardConfigData& config);
    int CountOf(RewardType type) const;
};

}  // namespace game
