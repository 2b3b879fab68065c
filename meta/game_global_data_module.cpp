/*
 * Keeps the install record up to date: Init loads it, adds this start, derives the first start
 * dates and writes it back. Each call of Init counts as a cold start, so it must run once per run.
 */
#include "meta/game_global_data_module.h"

#include <exception>

#include "framework/base_module.h"
#include "framework/debug_tool.h"
#include "framework/device_param.h"
#include "framework/json_util.h"
#include "framework/save_tool.h"

namespace game {

void GameGlobalSaveData::RecordStart(int buildNumber, int localNowSeconds) {
    // Only a build newer than the last entry is added, so starts of builds 10, 12, 11, 12 leave 10
    // and 12. Both lists grow together to keep their positions matched.
    if (active_versions.empty() || active_versions.back() < buildNumber) {
        active_versions.push_back(buildNumber);
        active_time.push_back(localNowSeconds);
    }
    // Zero stands for "not set yet", here and for RegisterVersion, so later starts leave both
    // values alone.
    if (install_datetime == 0)
        install_datetime = localNowSeconds;
    if (RegisterVersion == 0)
        RegisterVersion = buildNumber;
}

void to_json(engine::Json& j, const GameGlobalSaveData& r) {
    j = engine::Json::object();
    j["active_versions"] = r.active_versions;
    j["active_time"] = r.active_time;
    j["RegisterVersion"] = r.RegisterVersion;
    j["install_datetime"] = r.install_datetime;
    j["coldBootTimes"] = r.coldBootTimes;
}

void from_json(const engine::Json& j, GameGlobalSaveData& r) {
    if (!j.is_object())
        throw JsonParseError("global game data is not an object");
    r = GameGlobalSaveData();
    r.active_versions = engine::json_get(j, "active_versions", std::vector<int>());
    r.active_time = engine::json_get(j, "active_time", std::vector<int>());
    r.RegisterVersion = engine::json_get(j, "RegisterVersion", 0);
    r.install_datetime = engine::json_get(j, "install_datetime", 0);
    r.coldBootTimes = engine::json_get(j, "coldBootTimes", 0);
}

void GameGlobalDataModule::Load() {
    saveData = GameGlobalSaveData();
    if (!SaveTool::HasKey(kSaveKey))
        return;
    const std::string text = SaveTool::GetString(kSaveKey);
    try {
        if (auto record = JsonUtil::FromJson<GameGlobalSaveData>(text)) {
            saveData = std::move(*record);
            return;
        }
    } catch (const std::exception& e) {
        DebugTool::LogError(DebugTag::Module,
                            std::string("GameGlobalSaveData") + "ParseSaveData:" + e.what());
    }
    // The save at the end of Init replaces the key.
    BaseModule::KeepAside(kSaveKey, text);
}

void GameGlobalDataModule::Init() {
    Load();
    // Stays 0 if the lookup throws. RegisterVersion then remains unset on a first start, and a
    // later start with a real build number fills it.
    int build = 0;
    try {
        build = GameVersionSettings::GetBuildNumber();
    } catch (const std::exception& e) {
        DebugTool::LogError(DebugTag::Module, std::string("GameGlobalSaveData build:") + e.what());
    }
    saveData.RecordStart(build, DateTimeTool::ToSeconds(DateTimeTool::Now()));
    saveData.coldBootTimes += 1;
    FirstStartDate = DateTimeTool::FromSeconds(saveData.install_datetime);
    // Shifts by the current distance between local time and UTC+8. With a local clock at UTC+2
    // that is 6 hours, so 10:00 becomes 16:00.
    FirstStartDateUtc8 =
        FirstStartDate + ((DateTimeTool::UtcNow() + std::chrono::hours(8)) - DateTimeTool::Now());
    FirstStartDateText = DateTimeTool::Format(FirstStartDate, '-', '-');
    Save();
}

void GameGlobalDataModule::Save() {
    SaveTool::SetString(kSaveKey, JsonUtil::ToJson(saveData));
}

}  // namespace game
