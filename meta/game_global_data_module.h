#pragma once
// Facts about the install: when it first started, how many cold starts it has had and
// which builds it has run. Initialised once per run before every other module; a plain
// object, not a save-backed module (it writes its record itself).

#include <string>
#include <vector>

#include "engine/json.h"
#include "framework/date_time_tool.h"

namespace game {

struct GameGlobalSaveData {
    // Build numbers, one entry each time a newer build starts.
    std::vector<int> active_versions;
    // For each entry above, the local time of that first start in seconds since 2023-01-01.
    std::vector<int> active_time;
    int RegisterVersion = 0;
    int install_datetime = 0;
    int coldBootTimes = 0;

    // Notes this start's build and, on the first start, the install time and build.
    void RecordStart(int buildNumber, int localNowSeconds);
};

void to_json(engine::Json& j, const GameGlobalSaveData& r);
void from_json(const engine::Json& j, GameGlobalSaveData& r);

class GameGlobalDataModule {
public:
    static constexpr const char* kSaveKey = "GameGlobalSaveData";

    void Init();
    // Writes the record; does not flush.
    void Save();

    bool IsFirstColdBoot() const { return saveData.coldBootTimes == 1; }
    int ColdBootTimes() const { return saveData.coldBootTimes; }
    int RegisterVersion() const { return saveData.RegisterVersion; }
    const GameGlobalSaveData& SaveData() const { return saveData; }

    // Worked out at Init; callers may overwrite them.
    DateTime FirstStartDate{};
    // The first start expressed in UTC+8.
    DateTime FirstStartDateUtc8{};
    std::string FirstStartDateText;

private:
    void Load();

    GameGlobalSaveData saveData;
};

}  // namespace game
