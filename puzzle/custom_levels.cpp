/*
 * Turns hand-written puzzles into level records and moves player-made ones to and from JSON.
 * Compact text goes through SplitId for its id, then FromText sorts the bottle texts into filled
 * and empty ones. That path and the built-in levels both end in FromBottles, which hands
 * everything to WaterLevelData::Custom.
 */
#include "puzzle/custom_levels.h"

#include "puzzle/json_fields.h"
#include "puzzle/level_text.h"

namespace game {

void to_json(engine::Json& j, const WaterPuzzleInfoDIY& info) {
    j = engine::Json::object();
    j["emptyCount"] = info.emptyCount;
    j["maskCount"] = info.maskCount;
    j["bottleColors"] = info.bottleColors;
}

void from_json(const engine::Json& j, WaterPuzzleInfoDIY& info) {
    info.emptyCount = engine::json_get(j, "emptyCount", 0);
    info.maskCount = engine::json_get(j, "maskCount", 0);
    info.bottleColors = ReadTextList(j, "bottleColors");
}

std::pair<int, std::string> WaterCustomLevelConfig::SplitId(std::string_view text) {
    if (!text.empty()) {
        const auto parts = SplitText(text, '|');
        // A comma in the first part means it is already bottle data, so the whole text stays the
        // body with id 0. Text after a second | is dropped.
        if (parts.size() >= 2 && parts[0].find(',') == std::string_view::npos) {
            int id = 0;
            if (ReadWholeNumber(parts[0], id))
                return {id, std::string(parts[1])};
        }
    }
    return {0, std::string(text)};
}

WaterLevelData WaterCustomLevelConfig::FromText(int capacity, int maskCount, std::string_view text,
                                                bool shuffle) {
    const auto [id, body] = SplitId(text);
    int emptyCount = 0;
    std::vector<std::string> bottles;
    for (auto part : SplitText(body, ',')) {
        if (part.empty()) {
            ++emptyCount;
            continue;
        }
        std::string bottle(part);
        // Underscores separate colours because commas already separate bottles; FromBottles takes
        // commas, so 0_0_1 becomes 0,0,1.
        for (char& c : bottle) {
            if (c == '_')
                c = ',';
        }
        bottles.push_back(std::move(bottle));
    }
    return FromBottles(id, capacity, emptyCount, maskCount, shuffle, bottles);
}

WaterLevelData WaterCustomLevelConfig::FromBottles(int id, int capacity, int emptyCount,
                                                   int maskCount, bool shuffle,
                                                   const std::vector<std::string>& bottles) {
    return WaterLevelData::Custom(id, capacity, emptyCount, maskCount, false, shuffle, bottles);
}

WaterLevelData WaterCustomLevelConfig::GetCustomLevel(int n) {
    if (n == 1)
        return FromBottles(10000001, 4, 0, 0, false, {"0", "0,0,0"});
    // Each colour has 3 + 1 units, enough for one bottle of capacity 4. Any n other than 1 or 2
    // gets the same bottles under the last id.
    return FromBottles(n == 2 ? 10000002 : 10000003, 4, 1, 0, false, {"0,0,1,0", "1,1,0,1"});
}

}  // namespace game
