/*
 * Keeps a stack of colour units together with a count per colour, which the pour and completion
 * tests use to tell a one-colour bottle from a mixed one. AddColor and RemoveTop change both
 * together; code that writes colorList directly has to call RebuildColorCounts afterwards, as
 * loading does. None of these touch maskBit, whose bits name positions in the stack and not the
 * units themselves.
 */
#include "puzzle/bottle_data.h"

#include <algorithm>

#include "puzzle/bit_utils.h"
#include "puzzle/json_fields.h"

namespace game {

BottleData::BottleData(int index, int maskBit, int max_capacity, int capacity,
                       const std::vector<int>& colors, bool isLimitMoveable,
                       const std::vector<int>& skippedColors, int unlockColorId,
                       bool isRequireNeighborFinish)
    : index(index),
      maskBit(maskBit),
      max_capacity(max_capacity),
      capacity(capacity),
      isLimitMoveable(isLimitMoveable),
      isRequireNeighborFinish(isRequireNeighborFinish),
      unlockColorId(unlockColorId),
      isLimitUnlockColor(unlockColorId != -1),
      skippedColors(skippedColors) {
    // Goes through AddColor so that the colour counts match the stack from the start.
    for (int colour : colors)
        AddColor(colour, 1);
}

BottleData BottleData::CreateEmpty(int index, int max_capacity, int capacity) {
    return BottleData(index, 0, max_capacity, capacity, {}, false, {}, -1, false);
}

int BottleData::TopColorCount() const {
    const int top = TopColor();
    int count = 0;
    for (auto it = colorList.rbegin(); it != colorList.rend() && *it == top; ++it)
        ++count;
    return count;
}

bool BottleData::IsSkipped(int colour) const {
    return std::find(skippedColors.begin(), skippedColors.end(), colour) != skippedColors.end();
}

// A hidden unit at any position blocks completion, not just one at the top.
bool BottleData::IsComplete() const {
    return IsFullAndSingleColor() && canComplete && !IsSkipped(TopColor()) && maskBit == 0;
}

// isLimitMoveable blocks only pouring out; IsCanPourIn does not test it, so such a bottle can
// still be filled.
bool BottleData::IsCanPourOut() const {
    return uncoverRemainingCount <= 0 && !IsEmpty() && !isLimitMoveable &&
           !isRequireNeighborFinish && !isLimitUnlockColor;
}

// The two room tests differ: IsFull compares with max_capacity and HasEmptyCapacity with capacity.
// A bottle opened to 2 of 4 that holds 2 units is not full, yet takes nothing more.
bool BottleData::IsCanPourIn() const {
    return uncoverRemainingCount <= 0 && !IsFull() && HasEmptyCapacity() &&
           !isRequireNeighborFinish && !isLimitUnlockColor;
}

// A partly opened bottle is refused because it cannot reach max_capacity, and an empty one because
// it has no colour to match.
bool BottleData::CanPourInSameColor2Complete() const {
    return IsCanPourIn() && canComplete && ColorSortCount() == 1 && max_capacity == capacity &&
           !IsSkipped(TopColor()) && maskBit == 0;
}

// Units 2, 5, 5 with mask 3 have their top run at positions 1 and 2. GetBits returns 1, and
// shifting it back by 1 gives 2; bit 0 lies below the run and is dropped.
int BottleData::TopMaskBit() const {
    if (IsEmpty())
        return 0;
    const int top = TotalColorCount() - 1;
    const int low = top - TopColorCount() + 1;
    const int bits = BitUtils::GetBits(maskBit, low, top);
    if (bits == 0)
        return 0;
    return static_cast<int>(static_cast<uint32_t>(bits) << low);
}

// Units 5, 5, 5 with mask 1 give 2, where TopColorCount gives 3. A hidden top unit gives 0.
int BottleData::MovableTopCount() const {
    const int top = TopColor();
    int count = 0;
    for (int p = TotalColorCount() - 1; p >= 0 && colorList[p] == top; --p) {
        // Positions from 32 on have no mask bit, so they are never hidden.
        if (p < 32 && BitUtils::TestBit(maskBit, p))
            break;
        ++count;
    }
    return count;
}

void BottleData::AddColor(int colour, int count) {
    if (count <= 0)
        return;
    colorList.insert(colorList.end(), count, colour);
    colorCountDic[colour] += count;
}

bool BottleData::RemoveTop(int count) {
    // The whole count is checked before the first unit goes, so a refused call never leaves a part
    // removed.
    if (IsEmpty() || count < 0 || count > TotalColorCount())
        return false;
    for (int i = 0; i < count; ++i) {
        auto it = colorCountDic.find(colorList.back());
        // A colour left at zero units would still count in ColorSortCount and make a one-colour
        // bottle look mixed.
        if (it != colorCountDic.end() && --it->second <= 0)
            colorCountDic.erase(it);
        colorList.pop_back();
    }
    return true;
}

// Tests no room, lock or count and always returns true, so the caller settles these first. The
// count must stay inside the source's top run, because every unit is added in the source's top
// colour.
bool BottleData::PourFrom(BottleData& source, int count) {
    // The colour is read before the removal, after which another colour may be on top.
    AddColor(source.TopColor(), count);
    source.RemoveTop(count);
    return true;
}

void BottleData::RebuildColorCounts() {
    colorCountDic.clear();
    for (int colour : colorList)
        ++colorCountDic[colour];
}

std::string BottleData::ToString() const {
    std::string text = "bottle:";
    for (int colour : colorList) {
        text += std::to_string(colour);
        text += ' ';
    }
    return text;
}

void to_json(engine::Json& j, const BottleData& b) {
    j = engine::Json::object();
    j["index"] = b.index;
    j["maskBit"] = b.maskBit;
    j["max_capacity"] = b.max_capacity;
    j["capacity"] = b.capacity;
    j["colorList"] = b.colorList;
    j["isLimitMoveable"] = b.isLimitMoveable;
    j["isRequireNeighborFinish"] = b.isRequireNeighborFinish;
    j["unlockColorId"] = b.unlockColorId;
    j["isLimitUnlockColor"] = b.isLimitUnlockColor;
    j["skippedColors"] = b.skippedColors;
    j["uncoverRemainingCount"] = b.uncoverRemainingCount;
    j["uncoverTargetColor"] = b.uncoverTargetColor;
    j["isPacked"] = b.isPacked;
}

void from_json(const engine::Json& j, BottleData& b) {
    // Starting from a fresh bottle also sets canComplete back to true, so it has to be decided
    // again after a load.
    b = BottleData();
    b.index = engine::json_get(j, "index", 0);
    b.maskBit = engine::json_get(j, "maskBit", 0);
    b.max_capacity = engine::json_get(j, "max_capacity", 0);
    b.capacity = engine::json_get(j, "capacity", 0);
    b.colorList = ReadIntList(j, "colorList");
    b.isLimitMoveable = engine::json_get(j, "isLimitMoveable", false);
    b.isRequireNeighborFinish = engine::json_get(j, "isRequireNeighborFinish", false);
    b.unlockColorId = engine::json_get(j, "unlockColorId", -1);
    // Read as its own value and not derived from unlockColorId as in the constructor, so a bottle
    // saved as open stays open even with a colour id.
    b.isLimitUnlockColor = engine::json_get(j, "isLimitUnlockColor", false);
    b.skippedColors = ReadIntList(j, "skippedColors");
    b.uncoverRemainingCount = engine::json_get(j, "uncoverRemainingCount", 0);
    b.uncoverTargetColor = engine::json_get(j, "uncoverTargetColor", -1);
    b.isPacked = engine::json_get(j, "isPacked", false);
    // Must follow the reading of colorList; with no counts a loaded bottle would have no colours
    // and could never be complete.
    b.RebuildColorCounts();
}

}  // namespace game
