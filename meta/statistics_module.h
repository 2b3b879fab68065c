/*
 * Declares the saved win record and the module that owns it; sums are worked out from the separate
 * counters on each call, so no stored total can drift away from them.
 */
#pragma once
// Win counters per game mode.

#include <optional>
#include <string>

#include "engine/json.h"
#include "framework/base_module.h"

namespace game {

class WaterGame;

struct StatisticsSaveData {
    int main_win_count = 0;
    int dc_win_count = 0;
    int special_win_count = 0;
    // Written as null until something sets it.
    std::optional<std::string> last_challenge_save_key;

    int total_win_count() const { return main_win_count + dc_win_count + special_win_count; }
};

void to_json(engine::Json& j, const StatisticsSaveData& r);
void from_json(const engine::Json& j, StatisticsSaveData& r);

class StatisticsModule : public BaseModule {
public:
    static constexpr const char* kSaveKey = "StatisticsModule";

    ~StatisticsModule() override;
    void Init() override;
    void Save() override;

    int GetTotalWins() const { return saveData.total_win_count(); }
    // Leaves out the daily challenges: with 40 main, 5 daily and 3 special wins this gives 43,
    // while GetTotalWins gives 48.
    int GetMainAndSpecialWins() const {
        return saveData.main_win_count + saveData.special_win_count;
    }
    void AddMainWins(int n);
    void SetLastChallengeSaveKey(const std::string& key);
    // Goes through the setter, so the optional stays set and does not return to null.
    void ClearLastChallengeSaveKey() { SetLastChallengeSaveKey(""); }
    std::string GetLastChallengeSaveKey() const {
        return saveData.last_challenge_save_key.value_or("");
    }
    const StatisticsSaveData& SaveData() const { return saveData; }

    void OnGameWon(WaterGame& game);

private:
    StatisticsSaveData saveData;
    // Zero stands for no listener; Init and the destructor both test for it.
    int winListener = 0;
};

}  // namespace game
