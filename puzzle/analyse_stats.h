#pragma once
// Per-level statistics of the running game, saved inside the game save: an
// operation log with time stamps, counters of pours, undos and dead ends, and
// the times the level was restarted.

#include <string>
#include <vector>

#include "engine/json.h"

namespace game {

class AnalyseStats {
public:
    // Saved, in this order.
    bool time_limit = false;
    int time_sec_limit = 0;
    int time_sec_limit_use = 0;
    float game_secs_dont_reset = 0;
    float game_secs = 0;
    int restart_times = 0;
    int win_stars = 0;
    int extra_capcity = 0;
    int moveWaterStep = 0;
    int moveWaterStep_md_log = 0;
    int undoOpUsedCount = 0;
    int reveal = 0;
    int over_time_limit_count = 0;
    int noacts_times = 0;
    std::string start_type;
    std::vector<std::string> used_items;
    std::vector<int> completeRate;
    std::vector<std::string> pop_oplist;
    std::vector<int> pop_tslist;

    static constexpr const char* UNDO_Prefix = "un";
    static constexpr const char* ADD_Prefix = "add_";

    void RecordPour(int from, int to);
    void RecordUndo();
    void AddExtraCapacity(int amount);
    void RecordCompletion();
    void RemoveLastCompletion();
    void ResetForLevel();
    void ResetForReplay();
    void SetTimeLimit(int seconds);
    void AddTime(float seconds);

private:
    void RecordOperation(std::string text);
};

void to_json(engine::Json& j, const AnalyseStats& stats);
void from_json(const engine::Json& j, AnalyseStats& stats);

}  // namespace game
