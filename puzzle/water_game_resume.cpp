// The consistency test of a save against the level it names.

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "puzzle/model_hooks.h"
#include "puzzle/water_game.h"

namespace game {
namespace {

// Adds up the units of a colour over all the bottles, so moving units from one bottle to another
// leaves the result unchanged. A colour without units has no entry, and two boards compare equal
// just when their counts agree.
std::map<int, int> ColourUnits(const std::vector<BottleData>& bottles) {
    std::map<int, int> units;
    for (const BottleData& bottle : bottles)
        for (int colour : bottle.colorList)
            ++units[colour];
    return units;
}

// Sorting makes the result independent of board order, while repeated heights stay in: 4, 8, 4
// gives 4, 4, 8, which differs from 4, 8, 8.
std::vector<int> Heights(const std::vector<BottleData>& bottles) {
    std::vector<int> heights;
    for (const BottleData& bottle : bottles)
        heights.push_back(bottle.max_capacity);
    std::sort(heights.begin(), heights.end());
    return heights;
}

}  // namespace

// An empty text means that the save fits its level; otherwise the text is the reason from the
// first check that failed. The number checks come first because the level is built from these
// values.
std::string WaterGame::SaveMismatch(const WaterGameSave& save) {
    if (!IsKnownGameMode(save.mode))
        return "its game mode " + std::to_string(static_cast<int>(save.mode)) + " is unknown";
    // An unknown play mode would draw the level's bottles as another kind.
    if (!IsKnownPlayMode(save.gamePlayMode))
        return "its play mode " + std::to_string(static_cast<int>(save.gamePlayMode)) +
               " is unknown";
    // A save without main_level reads as 0 and is refused here when its mode is MainLevel; other
    // modes skip this range check.
    const int level = save.extraInfo.main_level;
    if (save.mode == GameMode::MainLevel && (level < 1 || level > IUserProgress::kMaxMainLevel))
        return "its main level " + std::to_string(level) + " is out of range";
    // This temporary game rebuilds the level from the saved levelData, and its Bottles are what
    // the saved ones are measured against.
    WaterGame fresh;
    fresh.PlayMode = save.gamePlayMode;
    if (!fresh.SetupLevel(save.levelData, false))
        return "its level does not build";
    const std::vector<BottleData>& saved = save.datalist;
    if (saved.size() != fresh.Bottles.size())
        return "it has " + std::to_string(saved.size()) + " bottles, its level " +
               std::to_string(fresh.Bottles.size());
    // Bottles may have changed places (a special layout), so heights are compared as a set.
    if (Heights(saved) != Heights(fresh.Bottles))
        return "its bottle heights are not its level's";
    for (const BottleData& bottle : saved) {
        if (bottle.capacity < 0 || bottle.capacity > bottle.max_capacity ||
            bottle.TotalColorCount() > bottle.capacity)
            return "a bottle holds more than its room";
        if (std::any_of(bottle.colorList.begin(), bottle.colorList.end(),
                        [](int colour) { return colour < 0; }))
            return "a bottle holds a unit without colour";
    }
    // Deliver levels pack their colours away into bags, so their units may go.
    if (!GamePlayConst::IsDeliverMode(save.gamePlayMode) &&
        ColourUnits(saved) != ColourUnits(fresh.Bottles))
        return "its colour units are not its level's";
    const int count = static_cast<int>(saved.size());
    // Both indices must lie in 0 to count - 1, so a board of 9 bottles accepts 8 and refuses 9.
    // Source and target must differ, and at least one unit must have moved.
    for (const WaterOperate& op : save.opStack.Records()) {
        const bool inside = op.bottle_idx_minus >= 0 && op.bottle_idx_minus < count &&
                            op.bottle_idx_add >= 0 && op.bottle_idx_add < count;
        if (!inside || op.bottle_idx_minus == op.bottle_idx_add || op.change_count <= 0)
            return "an undo record names bottles that are not on the board";
    }
    return {};
}

}  // namespace game
