/*
 * Turns a saved game and its mode details into JSON and back. Writing hands the nested records to
 * their own to_json functions; reading rebuilds them one by one through two small helpers, so a
 * missing part yields a default record and the rest still loads. Reading does not judge whether
 * the values fit together: that is left to WaterGame::SaveMismatch. The key texts on the two sides
 * must stay the same, or a field silently comes back as its default.
 */
#include "puzzle/water_game_save.h"

#include "puzzle/json_fields.h"

namespace game {
namespace {

// A missing key, or a parent that is not an object, leaves the record as its constructor made it;
// a value that is present goes to T's own from_json.
template <typename T>
T ReadRecord(const engine::Json& j, std::string_view key) {
    T record;
    if (j.is_object()) {
        if (auto it = j.find(key); it != j.end())
            from_json(*it, record);
    }
    return record;
}

// Gives ReadRecordList a function that makes one list element at a time, starting from a fresh
// record.
template <typename T>
T ReadElement(const engine::Json& element) {
    T record;
    from_json(element, record);
    return record;
}

}  // namespace

void to_json(engine::Json& j, const ModeExtraInfo& info) {
    j = engine::Json::object();
    j["main_level"] = info.main_level;
    j["year"] = info.year;
    j["month"] = info.month;
    j["day"] = info.day;
    j["level_type"] = info.level_type;
    j["special_level"] = info.special_level;
}

void from_json(const engine::Json& j, ModeExtraInfo& info) {
    info.main_level = engine::json_get(j, "main_level", 0);
    info.year = engine::json_get(j, "year", 0);
    info.month = engine::json_get(j, "month", 0);
    info.day = engine::json_get(j, "day", 0);
    info.level_type = engine::json_get(j, "level_type", 0);
    info.special_level = engine::json_get(j, "special_level", 0);
}

// Enums are stored as plain numbers, so renumbering their values would change the meaning of saves
// already written.
void to_json(engine::Json& j, const WaterGameSave& save) {
    j = engine::Json::object();
    j["mode"] = static_cast<int>(save.mode);
    j["gamePlayMode"] = static_cast<int>(save.gamePlayMode);
    j["maskCount"] = save.maskCount;
    j["entrance"] = static_cast<int>(save.entrance);
    j["extraInfo"] = save.extraInfo;
    j["analyseStats"] = save.analyseStats;
    j["datalist"] = save.datalist;
    j["levelData"] = save.levelData;
    j["opStack"] = save.opStack;
    j["bagDataList"] = save.bagDataList;
    j["bags_remaining"] = save.bags_remaining;
    j["hasPacked"] = save.hasPacked;
    j["validBagCount"] = save.validBagCount;
}

// The reset first makes sure that nothing from an earlier game survives in a reused record. The
// casts accept any number; SaveMismatch later refuses unknown values of mode and gamePlayMode.
void from_json(const engine::Json& j, WaterGameSave& save) {
    save = WaterGameSave();
    save.mode = static_cast<GameMode>(engine::json_get(j, "mode", 0));
    save.gamePlayMode = static_cast<GamePlayMode>(engine::json_get(j, "gamePlayMode", 0));
    save.maskCount = engine::json_get(j, "maskCount", 0);
    save.entrance = static_cast<GameStartEntrance>(engine::json_get(j, "entrance", 0));
    save.extraInfo = ReadRecord<ModeExtraInfo>(j, "extraInfo");
    save.analyseStats = ReadRecord<AnalyseStats>(j, "analyseStats");
    save.datalist = ReadRecordList<BottleData>(j, "datalist", ReadElement<BottleData>);
    save.levelData = ReadRecord<WaterLevelData>(j, "levelData");
    save.opStack = ReadRecord<WaterPlayOpStack>(j, "opStack");
    save.bagDataList = ReadRecordList<BagData>(j, "bagDataList", ReadElement<BagData>);
    save.bags_remaining = ReadIntList(j, "bags_remaining");
    save.hasPacked = engine::json_get(j, "hasPacked", false);
    save.validBagCount = engine::json_get(j, "validBagCount", 0);
}

}  // namespace game
