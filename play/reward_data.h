#pragma once
// The reward vocabulary: what a caller asks to grant (RewardConfigData) and what was
// granted (RewardData), with the granted types in the fixed order coins, undo, bottle.

#include <map>
#include <vector>

#include "engine/json.h"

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

// A holder kept for callers that name it; it has no members.
class RewardConst {};

// One row of a reward table: level id, coins, undo tools, extra bottles, puzzle pieces
// and a ratio. The field names are the JSON keys.
struct RewardItem {
    int level_id = 0;
    int coin = 0;
    int revert = 0;
    int bottle = 0;
    int puzzle = 0;
    int ratio = 0;
};
void to_json(engine::Json& j, const RewardItem& r);
void from_json(const engine::Json& j, RewardItem& r);

struct RewardItemList {
    std::vector<RewardItem> list;
};
void to_json(engine::Json& j, const RewardItemList& r);
void from_json(const engine::Json& j, RewardItemList& r);

// A reward held for later: an in-use flag and seven numbers, the second a coin count.
struct RewardCacheData {
    RewardCacheData() = default;
    RewardCacheData(bool inUse, int value0, int coinCount, int value2, int value3, int value4,
                    int value5, int value6)
        : inUse(inUse),
          value0(value0),
          coinCount(coinCount),
          value2(value2),
          value3(value3),
          value4(value4),
          value5(value5),
          value6(value6) {}

    bool inUse = false;
    int value0 = 0;
    int coinCount = 0;
    int value2 = 0;
    int value3 = 0;
    int value4 = 0;
    int value5 = 0;
    int value6 = 0;

    void Clear() { inUse = false; }
};

}  // namespace game
