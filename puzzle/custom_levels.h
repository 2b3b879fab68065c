#pragma once
// Puzzles given bottle by bottle instead of by a library seed: the two built-in
// teaching levels and levels written as a compact text such as
// "7|0_0_1,1_1_0,," (id 7, two filled bottles bottom first, two empty ones).

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/json.h"
#include "puzzle/water_level_data.h"

namespace game {

// A player-made puzzle.
struct WaterPuzzleInfoDIY {
    int emptyCount = 0;
    int maskCount = 0;
    std::vector<std::string> bottleColors;  // one bottle each, colour ids joined by ","
    bool operator==(const WaterPuzzleInfoDIY&) const = default;
};

void to_json(engine::Json& j, const WaterPuzzleInfoDIY& info);
void from_json(const engine::Json& j, WaterPuzzleInfoDIY& info);

class WaterCustomLevelConfig {
public:
    static bool IsCustomLevel(int n) { return n == 1 || n == 2; }
    // (id, body) when the text starts with a whole number and "|", else (0, text).
    static std::pair<int, std::string> SplitId(std::string_view text);
    static WaterLevelData FromText(int capacity, int maskCount, std::string_view text,
                                   bool shuffle);
    static WaterLevelData FromBottles(int id, int capacity, int emptyCount, int maskCount,
                                      bool shuffle, const std::vector<std::string>& bottles);
    static WaterLevelData GetCustomLevel(int n);
};

}  // namespace game
