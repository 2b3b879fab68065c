/*
 * Builds level records from a few numbers, colour lists or texts, and converts finished records to
 * and from JSON. Apart from deliver levels, which just carry their texts, the factories fill
 * total_colors, one flat list of colour numbers. The random ones draw from a generator made from
 * the level's seed, so the same arguments give the same cells as long as the number and order of
 * draws stay the same. An optional last step swaps colour numbers without moving cells. The bottle
 * counts are worked out from the stored fields on request.
 */
#include "puzzle/water_level_data.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "framework/debug_tool.h"
#include "puzzle/json_fields.h"
#include "puzzle/level_text.h"
#include "puzzle/seeded_random.h"

namespace game {
namespace {

// Integer quotient that drops the remainder. A zero divisor gives 0, so a record read without its
// capacity counts as having no bottles instead of crashing, and a quotient beyond the int range
// stops at its limit.
int Divide(int64_t a, int64_t b) {
    if (b == 0)
        return 0;
    const int64_t q = a / b;
    return static_cast<int>(std::clamp<int64_t>(q, INT32_MIN, INT32_MAX));
}

// Forward shuffle of the high-bottle levels: position p swaps with one at or after it.
void ShuffleForward(std::vector<int>& pool, SeededRandom& random) {
    // The upper bound n is exclusive, since the drawn number indexes pool. The last position can
    // only swap with itself, but it still uses up a draw.
    const int n = static_cast<int>(pool.size());
    for (int p = 0; p < n; ++p)
        std::swap(pool[p], pool[random.Next(p, n)]);
}

// Units of each colour of the group, e per bottle's worth, less what is already placed.
// More units than the largest board holds only come from broken data; the
// build refuses such a record, so there is no need to make them all.
constexpr int64_t kMaxUnits = int64_t{WaterLevelData::MaxBottles} * WaterLevelData::MaxCapacity;

// Negative amounts become 0. The limit is one above kMaxUnits on purpose: an oversized amount cut
// to exactly kMaxUnits could pass for a board that just fits.
int Units(int64_t units) {
    return static_cast<int>(std::clamp<int64_t>(units, 0, kMaxUnits + 1));
}

// Index i of colorGroup is the colour and its value the number of bottles' worth. With capacity 4,
// colorGroup {2, 1} and 3 units of colour 0 already placed, the pool gets 8 - 3 = 5 zeros and 4
// ones. The units come out grouped by colour, so callers must mix them afterwards.
std::vector<int> ColourPool(const std::vector<int>& colorGroup, int empty_bottle_capacity,
                            const std::unordered_map<int, int>& placed) {
    std::vector<int> pool;
    for (int i = 0; i < static_cast<int>(colorGroup.size()); ++i) {
        int64_t units = int64_t{empty_bottle_capacity} * colorGroup[i];
        // Subtracting the units laid down beforehand keeps a colour's total at its full bottles'
        // worth. If more were placed than the colour has, Units turns the negative rest into 0.
        if (auto it = placed.find(i); it != placed.end())
            units -= it->second;
        units = Units(units);
        for (int u = 0; u < units; ++u)
            pool.push_back(i);
    }
    return pool;
}

// The clamp lets any position be passed, even into an empty list; one past the end appends.
void InsertAt(std::vector<int>& cells, int position, int value) {
    const int clamped = std::clamp(position, 0, static_cast<int>(cells.size()));
    cells.insert(cells.begin() + clamped, value);
}

}  // namespace

// Lays out whole bottles' worth of colours and mixes them by inserting unit after unit at a random
// place. When the size or colour checks fail, an error is logged and the level is still returned
// with its numbers set but total_colors empty, so callers must look at the cells.
WaterLevelData WaterLevelData::RandomPlain(int level_id, int seed, int bottle_capacity,
                                           int filledBottleCount, int colorCount,
                                           int empty_bottle_count, int empty_bottle_capacity,
                                           int mask_count, float win_rate, bool shuffle,
                                           const SpecialRule& specialRule) {
    WaterLevelData level;
    level.level_id = level_id;
    level.randSeed = seed;
    level.bottle_capacity = bottle_capacity;
    level.colorCount = colorCount;
    level.empty_bottle_count = empty_bottle_count;
    level.empty_bottle_capacity = empty_bottle_capacity;
    level.mask_count = mask_count;
    level.win_rate = win_rate;
    std::vector<int> order;
    if (bottle_capacity > MaxCapacity || filledBottleCount > MaxBottles) {
        DebugTool::LogErrorFormat(DebugTag::GamePlay, "RandomPlain: level {0} is too large",
                                  level_id);
    } else if (colorCount > 0) {
        // First a bottle's worth of every colour, then the remaining bottles go round the colours
        // again from 0: 5 filled bottles and 3 colours give the order 0, 1, 2, 0, 1.
        for (int c = 0; c < colorCount; ++c)
            order.push_back(c);
        for (int i = 0; i < filledBottleCount - colorCount; ++i)
            order.push_back(i % colorCount);
    } else if (filledBottleCount > 0) {
        DebugTool::LogErrorFormat(DebugTag::GamePlay, "RandomPlain: level {0} has no colours",
                                  level_id);
    }
    SeededRandom random(seed);
    // One draw per unit, over the list as it has grown so far. With 5 entries in order and a
    // capacity of 4 the list ends with 20 cells.
    for (int colour : order) {
        for (int u = 0; u < bottle_capacity; ++u) {
            const int at = random.Next(0, static_cast<int>(level.total_colors.size()));
            InsertAt(level.total_colors, at, colour);
        }
    }
    level.specialRule = specialRule;
    // This runs after the cells are placed and only renames colours, so it uses no draw of the
    // level's own generator.
    if (shuffle)
        ShuffleColors(level.total_colors);
    return level;
}

// The cells begin with the units of the high bottles, all of specialSkippedColor, and the shuffled
// rest follows. With one high bottle, high_begin 3, capacity 4, colorGroup {1, 2} and skipped
// colour 1, that is 3 ones, then 4 zeros and 5 ones mixed, 12 cells in all.
WaterLevelData WaterLevelData::SingleHigh(int level_id, int seed, int bottle_capacity,
                                          int high_bottle_count, int high_begin,
                                          int empty_bottle_capacity, int empty_bottle_count,
                                          float win_rate, const std::vector<int>& colorGroup,
                                          int specialSkippedColor, int targetIndex,
                                          const std::vector<int>& maskBits, int maskLayoutId) {
    WaterLevelData level;
    level.level_id = level_id;
    level.randSeed = seed;
    level.bottle_capacity = bottle_capacity;
    level.high_bottle_count = high_bottle_count;
    level.high_begin = high_begin;
    level.empty_bottle_capacity = empty_bottle_capacity;
    level.empty_bottle_count = empty_bottle_count;
    level.win_rate = win_rate;
    level.specialSkippedColor = specialSkippedColor;
    level.targetIndex = targetIndex;
    level.maskBits = maskBits;
    level.maskLayoutId = maskLayoutId;
    level.isHighImmovableGame = true;
    level.isSpecialShapeGame = true;
    // The same number serves for the units laid down and for those taken out of the pool; if the
    // two differed, the colour would end with too many or too few units.
    const int highUnits = Units(int64_t{high_bottle_count} * high_begin);
    level.total_colors.assign(highUnits, specialSkippedColor);
    std::vector<int> pool =
        ColourPool(colorGroup, empty_bottle_capacity, {{specialSkippedColor, highUnits}});
    SeededRandom random(seed);
    ShuffleForward(pool, random);
    // The pool is shuffled before it is appended, so the leading high units are never moved.
    level.total_colors.insert(level.total_colors.end(), pool.begin(), pool.end());
    return level;
}

// Like SingleHigh, but with a begin count and a target colour for each high bottle, taken from
// parallel lists. Begin counts {3, 2} with colours {1, 0} start the cells with 1, 1, 1, 0, 0.
WaterLevelData WaterLevelData::MultiHigh(int level_id, int seed,
                                         const std::vector<int>& multy_high_begin,
                                         const std::vector<int>& multy_high_bottle_capacity,
                                         const std::vector<int>& multy_high_target_color,
                                         const std::vector<int>& multy_high_target_index,
                                         int empty_bottle_capacity, int empty_bottle_count,
                                         bool mask, float win_rate,
                                         const std::vector<int>& colorGroup) {
    WaterLevelData level;
    level.level_id = level_id;
    level.randSeed = seed;
    level.multy_high_begin = multy_high_begin;
    level.multy_high_bottle_capacity = multy_high_bottle_capacity;
    level.multy_high_target_color = multy_high_target_color;
    level.multy_high_target_index = multy_high_target_index;
    level.empty_bottle_capacity = empty_bottle_capacity;
    level.empty_bottle_count = empty_bottle_count;
    level.win_rate = win_rate;
    level.isHighImmovableGame = true;
    level.isSpecialShapeGame = true;
    level.isMultiSpecialShapeGame = true;
    // With masks on, the count is one less than an ordinary bottle holds: 3 for a capacity of 4.
    level.mask_count = mask ? empty_bottle_capacity - 1 : 0;
    std::unordered_map<int, int> placed;
    // If the two lists differ in length, the entries without a partner place no units.
    const size_t highs = std::min(multy_high_begin.size(), multy_high_target_color.size());
    for (size_t k = 0; k < highs; ++k) {
        const int units = Units(multy_high_begin[k]);
        level.total_colors.insert(level.total_colors.end(), units, multy_high_target_color[k]);
        // Adding rather than assigning matters when two high bottles share a colour, as both
        // amounts must leave the pool.
        placed[multy_high_target_color[k]] += units;
    }
    std::vector<int> pool = ColourPool(colorGroup, empty_bottle_capacity, placed);
    SeededRandom random(seed);
    ShuffleForward(pool, random);
    level.total_colors.insert(level.total_colors.end(), pool.begin(), pool.end());
    return level;
}

// Here colour i fills high bottle i, so the first high_bottle_count colours are pinned at the
// front. With 2 high bottles, high_begin 3, capacity 4 and colorGroup {1, 1, 1}, the cells start
// 0, 0, 0, 1, 1, 1 and the pool holds 0, 1, 2, 2, 2, 2.
WaterLevelData WaterLevelData::LegacyHigh(int level_id, int seed, int bottle_capacity,
                                          int high_bottle_count, int high_begin,
                                          int empty_bottle_capacity, int empty_bottle_count,
                                          float win_rate, const std::vector<int>& colorGroup) {
    WaterLevelData level;
    level.level_id = level_id;
    level.randSeed = seed;
    level.bottle_capacity = bottle_capacity;
    level.high_bottle_count = high_bottle_count;
    level.high_begin = high_begin;
    level.empty_bottle_capacity = empty_bottle_capacity;
    level.empty_bottle_count = empty_bottle_count;
    level.win_rate = win_rate;
    level.isHighImmovableGame = true;
    level.mask_count = 0;
    std::vector<int> pool;
    for (int i = 0; i < static_cast<int>(colorGroup.size()); ++i) {
        const int units = Units(int64_t{empty_bottle_capacity} * colorGroup[i]);
        for (int j = 0; j < units; ++j) {
            if (i < high_bottle_count && j < high_begin)
                level.total_colors.push_back(i);
            else
                pool.push_back(i);
        }
    }
    SeededRandom random(seed);
    // Pool units are inserted from start onward, which keeps the pinned units at the front. If
    // fewer units than start were pinned, the min below stops the lower bound of the draw from
    // passing the upper one.
    const int start = Units(int64_t{high_bottle_count} * high_begin);
    for (int colour : pool) {
        const int count = static_cast<int>(level.total_colors.size());
        InsertAt(level.total_colors, random.Next(std::min(start, count), count), colour);
    }
    return level;
}

// Reads one text per bottle, with colours separated by commas, and needs no seed because the cells
// stay in the order written.
WaterLevelData WaterLevelData::Custom(int level_id, int bottle_capacity, int empty_bottle_count,
                                      int mask_count, bool /*unused*/, bool shuffle,
                                      const std::vector<std::string>& bottleTexts) {
    WaterLevelData level;
    level.level_id = level_id;
    level.bottle_capacity = bottle_capacity;
    level.empty_bottle_count = empty_bottle_count;
    level.mask_count = mask_count;
    level.empty_bottle_capacity = bottle_capacity;
    level.win_rate = 1;
    for (const auto& text : bottleTexts) {
        int units = 0;
        for (auto part : SplitText(text, ',')) {
            int colour = 0;
            if (ReadWholeNumber(part, colour)) {
                level.total_colors.push_back(colour);
                ++units;
            } else {
                // A bad entry is logged and takes up no cell, so later colours move down: with
                // capacity 4, "0,x,2" becomes 0, 2, -1, -1.
                DebugTool::LogErrorFormat(DebugTag::GamePlay, "Custom level {0}: bad colour '{1}'",
                                          level_id, part);
            }
        }
        // Padding with -1 gives a short bottle its full number of cells, so the next text starts
        // at a bottle boundary.
        for (; units < bottle_capacity; ++units)
            level.total_colors.push_back(-1);
    }
    if (shuffle)
        ShuffleColors(level.total_colors);
    return level;
}

// The two texts are stored unread and total_colors stays empty, so bottle counts cannot be worked
// out from the cells of such a level.
WaterLevelData WaterLevelData::Deliver(int level_id, int bottle_capacity,
                                       std::string deliver_bottle_data,
                                       std::string deliver_bag_data,
                                       int playModeLayoutBottleCount) {
    WaterLevelData level;
    level.level_id = level_id;
    level.bottle_capacity = bottle_capacity;
    level.empty_bottle_capacity = bottle_capacity;
    level.deliver_bottle_data = std::move(deliver_bottle_data);
    level.deliver_bag_data = std::move(deliver_bag_data);
    level.playModeLayoutBottleCount = playModeLayoutBottleCount;
    level.isDeliverGame = true;
    return level;
}

// High levels set aside bottle_capacity cells for each high bottle and divide the rest by the
// ordinary capacity: 12 cells, one high bottle of 8 and ordinary ones of 4 give 1 + 4 / 4 = 2.
// Cells that do not fill a bottle are dropped.
int WaterLevelData::PuzzleBottleCount() const {
    const int64_t cells = static_cast<int64_t>(total_colors.size());
    if (isHighImmovableGame) {
        const int64_t high = static_cast<int64_t>(high_bottle_count) * bottle_capacity;
        return high_bottle_count + Divide(cells - high, empty_bottle_capacity);
    }
    return Divide(cells, bottle_capacity);
}

// A plain level of 20 cells with capacity 4 and 2 empty bottles has 5 + 2 = 7. High levels add
// just high_bottle_count to empty_bottle_count and do not look at the cells.
int WaterLevelData::TotalBottleCount() const {
    if (isDeliverGame)
        return empty_bottle_count;
    const int64_t first = isHighImmovableGame ? high_bottle_count : PuzzleBottleCount();
    return static_cast<int>(std::clamp<int64_t>(first + empty_bottle_count, INT32_MIN, INT32_MAX));
}

// The generator starts from the fixed seed 0, so lists of equal length are permuted in the same
// way on every call. Going from the back, the last open place swaps with one at or before it;
// lists of fewer than two entries stay as they are.
void WaterLevelData::ShuffleList(std::vector<int>& list) {
    SeededRandom random(0);
    for (int k = static_cast<int>(list.size()); k >= 2; --k) {
        const int j = random.Next(k);
        std::swap(list[j], list[k - 1]);
    }
}

// Swaps colour numbers among themselves, so the puzzle keeps its shape and only looks different.
// If 2 and 0 trade places, the cells 2, 2, 0, -1 become 0, 0, 2, -1.
void WaterLevelData::ShuffleColors(std::vector<int>& cells) {
    // Empty cells are not a colour: relabelling them would turn padding into units.
    std::vector<int> distinct;
    // Colours are gathered in order of first appearance, so the outcome depends on the cells
    // alone.
    for (int value : cells) {
        if (value >= 0 && std::find(distinct.begin(), distinct.end(), value) == distinct.end())
            distinct.push_back(value);
    }
    std::vector<int> permuted = distinct;
    ShuffleList(permuted);
    std::unordered_map<int, int> image;
    // The permuted list holds the same colours once each, so no two colours merge, and the lookup
    // below finds every value that is not negative.
    for (size_t i = 0; i < distinct.size(); ++i)
        image.emplace(distinct[i], permuted[i]);
    for (int& value : cells) {
        if (value >= 0)
            value = image.at(value);
    }
}

// Draws the bottles side by side as text, for as many rows as the largest capacity. Rows run from
// the top down because index 0 of colorList is the bottom unit; no bottles give an empty text.
std::string WaterLevelData::DumpBottles(const std::vector<BottleData>& bottles) {
    int rows = 0;
    for (const auto& bottle : bottles)
        rows = std::max(rows, bottle.capacity);
    std::string text;
    for (int r = rows - 1; r >= 0; --r) {
        for (const auto& bottle : bottles) {
            if (r < bottle.TotalColorCount()) {
                std::string number = std::to_string(bottle.colorList[r]);
                // Short numbers are padded to two characters, the width of the " _" that marks an
                // empty place, so the columns line up.
                if (number.size() < 2)
                    number.insert(0, 2 - number.size(), ' ');
                text += number;
            } else {
                text += " _";
            }
            text += "   ";
        }
        text += '\n';
    }
    return text;
}

// A new field must be added here and in from_json under the same key, or it is lost when a saved
// level is loaded.
void to_json(engine::Json& j, const WaterLevelData& l) {
    j = engine::Json::object();
    j["level_id"] = l.level_id;
    j["randSeed"] = l.randSeed;
    j["bottle_capacity"] = l.bottle_capacity;
    j["mask_count"] = l.mask_count;
    j["total_colors"] = l.total_colors;
    j["maskBits"] = l.maskBits;
    j["empty_bottle_count"] = l.empty_bottle_count;
    j["empty_bottle_capacity"] = l.empty_bottle_capacity;
    j["win_rate"] = FloatToJson(l.win_rate);
    j["maskLayoutId"] = l.maskLayoutId;
    j["game_start_version"] = l.game_start_version;
    j["exp_group"] = l.exp_group;
    j["level_index"] = l.level_index;
    j["colorCount"] = l.colorCount;
    j["adBottleCount"] = l.adBottleCount;
    j["specialRule"] = l.specialRule;
    j["isHighImmovableGame"] = l.isHighImmovableGame;
    j["high_begin"] = l.high_begin;
    j["high_bottle_count"] = l.high_bottle_count;
    j["specialSkippedColor"] = l.specialSkippedColor;
    j["isSpecialShapeGame"] = l.isSpecialShapeGame;
    j["isMultiSpecialShapeGame"] = l.isMultiSpecialShapeGame;
    j["multy_high_begin"] = l.multy_high_begin;
    j["multy_high_bottle_capacity"] = l.multy_high_bottle_capacity;
    j["multy_high_target_color"] = l.multy_high_target_color;
    j["multy_high_target_index"] = l.multy_high_target_index;
    j["targetIndex"] = l.targetIndex;
    j["isDeliverGame"] = l.isDeliverGame;
    j["deliver_bottle_data"] = l.deliver_bottle_data;
    j["deliver_bag_data"] = l.deliver_bag_data;
    j["playModeLayoutBottleCount"] = l.playModeLayoutBottleCount;
}

// Starts from a fresh record and takes the values as they come, without range checks, so code
// using a loaded level must cope with zero or negative counts.
void from_json(const engine::Json& j, WaterLevelData& l) {
    l = WaterLevelData();
    l.level_id = engine::json_get(j, "level_id", 0);
    l.randSeed = engine::json_get(j, "randSeed", 0);
    l.bottle_capacity = engine::json_get(j, "bottle_capacity", 0);
    l.mask_count = engine::json_get(j, "mask_count", 0);
    l.total_colors = ReadIntList(j, "total_colors");
    l.maskBits = ReadIntList(j, "maskBits");
    l.empty_bottle_count = engine::json_get(j, "empty_bottle_count", 0);
    l.empty_bottle_capacity = engine::json_get(j, "empty_bottle_capacity", 0);
    l.win_rate = engine::json_get(j, "win_rate", 0.0f);
    l.maskLayoutId = engine::json_get(j, "maskLayoutId", 0);
    l.game_start_version = engine::json_get(j, "game_start_version", 0);
    l.exp_group = engine::json_get(j, "exp_group", 0);
    l.level_index = engine::json_get(j, "level_index", 0);
    l.colorCount = engine::json_get(j, "colorCount", 0);
    // Unlike the other numbers, this one falls back to 1 when the key is missing.
    l.adBottleCount = engine::json_get(j, "adBottleCount", 1);
    // Without the key the rule keeps the state the reset gave it.
    if (auto it = j.find("specialRule"); j.is_object() && it != j.end())
        from_json(*it, l.specialRule);
    l.isHighImmovableGame = engine::json_get(j, "isHighImmovableGame", false);
    l.high_begin = engine::json_get(j, "high_begin", 0);
    l.high_bottle_count = engine::json_get(j, "high_bottle_count", 0);
    l.specialSkippedColor = engine::json_get(j, "specialSkippedColor", 0);
    l.isSpecialShapeGame = engine::json_get(j, "isSpecialShapeGame", false);
    l.isMultiSpecialShapeGame = engine::json_get(j, "isMultiSpecialShapeGame", false);
    l.multy_high_begin = ReadIntList(j, "multy_high_begin");
    l.multy_high_bottle_capacity = ReadIntList(j, "multy_high_bottle_capacity");
    l.multy_high_target_color = ReadIntList(j, "multy_high_target_color");
    l.multy_high_target_index = ReadIntList(j, "multy_high_target_index");
    l.targetIndex = engine::json_get(j, "targetIndex", 0);
    l.isDeliverGame = engine::json_get(j, "isDeliverGame", false);
    l.deliver_bottle_data = engine::json_get(j, "deliver_bottle_data", std::string());
    l.deliver_bag_data = engine::json_get(j, "deliver_bag_data", std::string());
    l.playModeLayoutBottleCount = engine::json_get(j, "playModeLayoutBottleCount", 0);
}

}  // namespace game
