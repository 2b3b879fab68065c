/*
 * Fills the analytics records from a running game and converts the small puzzle records to and
 * from JSON. FromGame reads the game without changing it, starting from values that fit a main
 * level and adjusting them for the other modes. The JSON functions come in pairs that must agree
 * on their keys. Readers give a fallback for each field, so partial objects still produce a
 * complete record.
 */
#include "puzzle/level_records.h"

#include <cmath>
#include <limits>

#include "framework/debug_tool.h"
#include "puzzle/json_fields.h"
#include "puzzle/water_game.h"

namespace game {

LevelInfo LevelInfo::FromGame(const WaterGame& game) {
    // Stands in when the game has no level data. It is declared before the reference that may bind
    // to it, so it outlives that reference.
    const WaterLevelData empty;
    const WaterLevelData& level = game.LevelData ? *game.LevelData : empty;
    // These are the main-level values, with the bottle count as sort; the switch changes just what
    // differs by mode.
    LevelInfo info(game.ExtraInfo.main_level, level.randSeed, game.Mode, level.PuzzleBottleCount(),
                   level.mask_count > 0 ? 1 : 0, level.win_rate);
    switch (game.Mode) {
        case GameMode::MainLevel:
            break;
        // Special levels have their own numbering, and sort carries the play mode in place of the
        // bottle count.
        case GameMode::Special:
            info.level = game.ExtraInfo.special_level;
            info.sort = static_cast<int>(game.PlayMode);
            break;
        // Daily challenges report level 0 and keep the bottle count as sort.
        case GameMode::DailyChallenge_1:
        case GameMode::DailyChallenge_2:
            info.level = 0;
            break;
        // An unexpected mode is logged, but the record is still returned with the main-level
        // values.
        default:
            DebugTool::LogErrorFormat(DebugTag::GamePlay, "GetLevelInfo:{0}",
                                      GameModeName(game.Mode));
            break;
    }
    return info;
}

LevelStateInfo LevelStateInfo::FromGame(const WaterGame& game) {
    const float secs = game.Stats.game_secs;
    // Converting NaN or a float beyond int's range is undefined behaviour, so such times become 0.
    // The 2e9 limit lies just under the int maximum of 2147483647; 12.9 seconds gives 12.
    const int time = std::isfinite(secs) && std::fabs(secs) < 2e9f ? static_cast<int>(secs) : 0;
    return LevelStateInfo(time, game.Stats.restart_times, game.Stats.undoOpUsedCount,
                          game.Stats.extra_capcity);
}

void to_json(engine::Json& j, const LevelInfo& r) {
    j = engine::Json::object();
    j["level"] = r.level;
    j["levelId"] = r.levelId;
    // Stored as the enumerator's number, so renumbering GameMode would change the meaning of saved
    // or sent records.
    j["type"] = static_cast<int>(r.type);
    j["sort"] = r.sort;
    // The key's spelling is part of the format; from_json looks for exactly the same one.
    j["unkown"] = r.unkown;
    j["winRate"] = FloatToJson(r.winRate);
}

void from_json(const engine::Json& j, LevelInfo& r) {
    r.level = engine::json_get(j, "level", 0);
    r.levelId = engine::json_get(j, "levelId", 0);
    // The number is cast without a range check, so type may hold a value that matches no
    // enumerator.
    r.type = static_cast<GameMode>(engine::json_get(j, "type", 0));
    r.sort = engine::json_get(j, "sort", 0);
    r.unkown = engine::json_get(j, "unkown", 0);
    r.winRate = engine::json_get(j, "winRate", 0.0f);
}

void to_json(engine::Json& j, const LevelStateInfo& r) {
    j = engine::Json::object();
    j["Time"] = r.Time;
    j["Restart"] = r.Restart;
    j["Undo"] = r.Undo;
    j["AddTube"] = r.AddTube;
}

void from_json(const engine::Json& j, LevelStateInfo& r) {
    r.Time = engine::json_get(j, "Time", 0);
    r.Restart = engine::json_get(j, "Restart", 0);
    r.Undo = engine::json_get(j, "Undo", 0);
    r.AddTube = engine::json_get(j, "AddTube", 0);
}

void to_json(engine::Json& j, const RestartInfo& r) {
    j = engine::Json::object();
    j["RestartNum"] = r.RestartNum;
    j["Step"] = r.Step;
}

void from_json(const engine::Json& j, RestartInfo& r) {
    r.RestartNum = engine::json_get(j, "RestartNum", 0);
    r.Step = engine::json_get(j, "Step", 0);
}

void to_json(engine::Json& j, const GameSettingsSaveData& r) {
    j = engine::Json::object();
    j["sound"] = r.sound;
    j["vibrate"] = r.vibrate;
    j["notif"] = r.notif;
    j["music"] = r.music;
}

// Settings fall back to true, as in a fresh record, so a save without one of these keys leaves
// that setting switched on.
void from_json(const engine::Json& j, GameSettingsSaveData& r) {
    r.sound = engine::json_get(j, "sound", true);
    r.vibrate = engine::json_get(j, "vibrate", true);
    r.notif = engine::json_get(j, "notif", true);
    r.music = engine::json_get(j, "music", true);
}

void to_json(engine::Json& j, const GameWinSaveData& r) {
    j = engine::Json::object();
    j["reward_gained_count"] = r.reward_gained_count;
}

void from_json(const engine::Json& j, GameWinSaveData& r) {
    r.reward_gained_count = engine::json_get(j, "reward_gained_count", 0);
}

void to_json(engine::Json& j, const Pair& r) {
    j = engine::Json::object();
    j["key"] = r.key;
    j["value"] = r.value;
}

// A pair without a key lands under key 0, where LibraryInfo::BuildDic adds its value.
void from_json(const engine::Json& j, Pair& r) {
    r.key = engine::json_get(j, "key", 0);
    r.value = engine::json_get(j, "value", 0);
}

}  // namespace game
