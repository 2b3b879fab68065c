/*
 * Counts won games per mode and keeps the counts in the saved record. Init loads the record and
 * registers a win listener, OnGameWon raises the counter that belongs to the game's mode, and each
 * change marks the module dirty. The destructor removes the listener, because its callback holds a
 * plain `this`.
 */
#include "meta/statistics_module.h"

#include "framework/debug_tool.h"
#include "framework/json_util.h"
#include "puzzle/water_game.h"

namespace game {

void to_json(engine::Json& j, const StatisticsSaveData& r) {
    j = engine::Json::object();
    j["main_win_count"] = r.main_win_count;
    j["dc_win_count"] = r.dc_win_count;
    j["special_win_count"] = r.special_win_count;
    j["last_challenge_save_key"] =
        r.last_challenge_save_key ? engine::Json(*r.last_challenge_save_key) : engine::Json();
}

void from_json(const engine::Json& j, StatisticsSaveData& r) {
    if (!j.is_object())
        throw JsonParseError("statistics are not an object");
    r = StatisticsSaveData();
    r.main_win_count = engine::json_get(j, "main_win_count", 0);
    r.dc_win_count = engine::json_get(j, "dc_win_count", 0);
    r.special_win_count = engine::json_get(j, "special_win_count", 0);
    // Null, a missing key or a value that is not a string leaves the optional unset instead of
    // failing the load.
    if (auto it = j.find("last_challenge_save_key"); it != j.end() && it->is_string())
        r.last_challenge_save_key = it->get<std::string>();
}

StatisticsModule::~StatisticsModule() {
    if (winListener)
        WaterGame::RemoveGameWinListener(winListener);
}

void StatisticsModule::Init() {
    saveData = LoadSaveData<StatisticsSaveData>(kSaveKey, "StatisticsSaveData");
    // A repeated Init loads the record again but registers no second listener, which would count
    // every win twice.
    if (!winListener)
        winListener = WaterGame::AddGameWinListener([this](WaterGame& game) { OnGameWon(game); });
}

void StatisticsModule::Save() {
    SaveTool::SetString(kSaveKey, JsonUtil::ToJson(saveData));
}

// Adds wins without a game being played, so the totals can jump by more than one.
void StatisticsModule::AddMainWins(int n) {
    saveData.main_win_count += n;
    MarkDirty();
}

void StatisticsModule::SetLastChallengeSaveKey(const std::string& key) {
    saveData.last_challenge_save_key = key;
    MarkDirty();
}

void StatisticsModule::OnGameWon(WaterGame& game) {
    switch (game.Mode) {
        case GameMode::MainLevel:
            saveData.main_win_count += 1;
            break;
        case GameMode::Special:
            saveData.special_win_count += 1;
            break;
        case GameMode::DailyChallenge_2:
            saveData.dc_win_count += 1;
            break;
        // Wins in this mode raise no counter; the empty case keeps them from being logged as an
        // unknown type.
        case GameMode::DailyChallenge_1:
            break;
        default:
            DebugTool::LogError(DebugTag::Statistics,
                                "Statistics unkown type:" + GameModeName(game.Mode));
            break;
    }
    MarkDirty();
}

}  // namespace game
