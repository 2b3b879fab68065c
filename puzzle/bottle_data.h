#pragma once
// One bottle of the puzzle: colour units stacked bottom first, its height, the
// room it may use now, and the flags that lock it, hide units or stop it from
// counting as complete. Colours are ids >= 0; -1 means no colour.

#include <map>
#include <string>
#include <vector>

#include "engine/json.h"

namespace game {

class BottleData {
public:
    // Saved with the game, in this order.
    int index = 0;
    int maskBit = 0;  // bit i set: the unit at position i is hidden
    int max_capacity = 0;
    int capacity = 0;  // below max_capacity for an extra bottle not yet opened
    std::vector<int> colorList;
    bool isLimitMoveable = false;
    bool isRequireNeighborFinish = false;
    int unlockColorId = -1;
    bool isLimitUnlockColor = false;
    std::vector<int> skippedColors;
    int uncoverRemainingCount = 0;  // covered while > 0
    int uncoverTargetColor = -1;    // -1: a packing of any colour uncovers
    bool isPacked = false;

    // Derived from colorList, not saved: colour to its number of units.
    std::map<int, int> colorCountDic;
    // Not saved; the water game decides it when a level starts.
    bool canComplete = true;

    BottleData() = default;
    BottleData(int index, int maskBit, int max_capacity, int capacity,
               const std::vector<int>& colors, bool isLimitMoveable,
               const std::vector<int>& skippedColors, int unlockColorId,
               bool isRequireNeighborFinish);

    static BottleData CreateEmpty(int index, int max_capacity, int capacity);

    int TopColor() const { return colorList.empty() ? -1 : colorList.back(); }
    bool IsEmpty() const { return colorList.empty(); }
    bool IsFull() const { return TotalColorCount() == max_capacity; }
    bool HasEmptyCapacity() const { return TotalColorCount() < capacity; }
    int EmptyCount() const { return capacity - TotalColorCount(); }
    int TotalColorCount() const { return static_cast<int>(colorList.size()); }
    // Units equal to the top colour counted down from the top, hidden ones included.
    int TopColorCount() const;
    int ColorSortCount() const { return static_cast<int>(colorCountDic.size()); }
    bool IsFullAndSingleColor() const { return IsFull() && ColorSortCount() == 1; }
    bool IsComplete() const;
    bool IsCanPourOut() const;
    bool IsCanPourIn() const;
    // A one-colour bottle that could still be filled up to complete.
    bool CanPourInSameColor2Complete() const;
    bool HasLockedCapacity() const { return capacity < max_capacity; }
    // The mask bits inside the top run, kept at their positions.
    int TopMaskBit() const;
    // Top units of the top colour up to the first hidden or different one.
    int MovableTopCount() const;

    // A count of 0 or less adds nothing, so no colour is listed without units.
    void AddColor(int colour, int count);
    // False and no change when empty or count is more than the units.
    bool RemoveTop(int count);
    bool PourFrom(BottleData& source, int count);
    void RebuildColorCounts();
    bool HasColor(int colour) const { return colorCountDic.contains(colour); }
    void SetCanComplete(bool value) { canComplete = value; }
    std::string ToString() const;

    bool IsSkipped(int colour) const;
};

void to_json(engine::Json& j, const BottleData& bottle);
// Reads the saved fields with defaults for missing ones and rebuilds the colour counts.
void from_json(const engine::Json& j, BottleData& bottle);

}  // namespace game
