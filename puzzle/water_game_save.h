#pragma once
// The records of a running game that are saved: the mode details and the one
// record that holds a whole unfinished level (bottles, level, undo texts, bags).

#include <vector>

#include "engine/json.h"
#include "puzzle/analyse_stats.h"
#include "puzzle/bag_data.h"
#include "puzzle/bottle_data.h"
#include "puzzle/game_modes.h"
#include "puzzle/water_level_data.h"
#include "puzzle/water_operate.h"

namespace game {

struct ModeExtraInfo {
    int main_level = 0;
    int year = 0;  // date of a daily challenge
    int month = 0;
    int day = 0;
    int level_type = 0;  // daily challenge level type
    int special_level = 0;

    bool operator==(const ModeExtraInfo&) const = default;
};

void to_json(engine::Json& j, const ModeExtraInfo& info);
void from_json(const engine::Json& j, ModeExtraInfo& info);

struct WaterGameSave {
    GameMode mode = GameMode::MainLevel;
    GamePlayMode gamePlayMode = GamePlayMode::Normal;
    int maskCount = 0;
    GameStartEntrance entrance = GameStartEntrance::ColdStart;
    ModeExtraInfo extraInfo;
    AnalyseStats analyseStats;
    std::vector<BottleData> datalist;
    WaterLevelData levelData;
    WaterPlayOpStack opStack;
    std::vector<BagData> bagDataList;
    std::vector<int> bags_remaining;
    bool hasPacked = false;
    int validBagCount = 0;
};

void to_json(engine::Json& j, const WaterGameSave& save);
// Missing or damaged fields read as their defaults; the undo records are rebuilt.
void from_json(const engine::Json& j, WaterGameSave& save);

}  // namespace game
