/*
 * Keeps the play statistics of a level: clocks, counters and a log of operations, with conversion
 * to and from JSON. Pours, undos and added capacity pass through RecordOperation, which keeps the
 * text list, the time list and the step counter in step. AddTime drives the clock those times are
 * read from, so it has to run for the times to advance. Two resets differ in what they keep: one
 * is for a new level, the other for a replay.
 */
#include "puzzle/analyse_stats.h"

#include <cmath>
#include <limits>

#include "puzzle/json_fields.h"

namespace game {
namespace {

// Milliseconds of play; a clock gone wild is clamped rather than overflowing.
int Milliseconds(float seconds) {
    // The fraction is cut off, not rounded, so 1.9996 seconds give 1999.
    const double ms = std::trunc(static_cast<double>(seconds) * 1000.0);
    // Written as a negated comparison so that NaN, which fails every ordering test, ends up here
    // too. Converting NaN or an out-of-range value to int would be undefined.
    if (!(ms > std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (ms >= std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return static_cast<int>(ms);
}

}  // namespace

// Entry i of both lists describes the same operation, so nothing should be added to one list
// alone. The time is the game_secs of the current attempt.
void AnalyseStats::RecordOperation(std::string text) {
    pop_oplist.push_back(std::move(text));
    pop_tslist.push_back(Milliseconds(game_secs));
    ++moveWaterStep_md_log;
}

void AnalyseStats::RecordPour(int from, int to) {
    RecordOperation(std::to_string(from) + "_" + std::to_string(to));
}

// An undo is logged as a further step and the pour before it stays: pour, undo, pour gives three
// entries and a step count of 3.
void AnalyseStats::RecordUndo() {
    RecordOperation(UNDO_Prefix);
}

// A negative amount lowers the total but leaves no log entry.
void AnalyseStats::AddExtraCapacity(int amount) {
    extra_capcity += amount;
    if (amount > 0)
        RecordOperation(ADD_Prefix + std::to_string(amount));
}

void AnalyseStats::RecordCompletion() {
    // Stores the step count at this moment, so a completion after seven logged operations is noted
    // as 7. Log the pour first if it is to be included.
    completeRate.push_back(moveWaterStep_md_log);
}

void AnalyseStats::RemoveLastCompletion() {
    if (!completeRate.empty())
        completeRate.pop_back();
}

// The time limits and start_type are left alone, so they keep their earlier values until they are
// set anew.
void AnalyseStats::ResetForLevel() {
    game_secs_dont_reset = 0;
    game_secs = 0;
    restart_times = 0;
    win_stars = 0;
    extra_capcity = 0;
    moveWaterStep = 0;
    moveWaterStep_md_log = 0;
    undoOpUsedCount = 0;
    reveal = 0;
    over_time_limit_count = 0;
    noacts_times = 0;
    used_items.clear();
    completeRate.clear();
    pop_oplist.clear();
    pop_tslist.clear();
}

// Total time, undo count, reveal and the other counters not named here run on across attempts. The
// capacity entry must be logged last, after the lists and the clock are cleared: with an extra
// capacity of 2 the new attempt starts with one entry at 0 ms and a step count of 1.
void AnalyseStats::ResetForReplay() {
    moveWaterStep = 0;
    moveWaterStep_md_log = 0;
    game_secs = 0;
    win_stars = 0;
    // Brings the working limit back to the level's own value, undoing changes made during the
    // attempt.
    time_sec_limit_use = time_sec_limit;
    ++restart_times;
    start_type = "level_replay";
    used_items.clear();
    completeRate.clear();
    pop_oplist.clear();
    pop_tslist.clear();
    // The opened extra bottles stay open across the restart.
    if (extra_capcity > 0)
        RecordOperation(ADD_Prefix + std::to_string(extra_capcity));
}

void AnalyseStats::SetTimeLimit(int seconds) {
    time_sec_limit = seconds;
    time_sec_limit_use = seconds;
}

// Both clocks advance together; they drift apart only because a replay sets game_secs back to 0.
void AnalyseStats::AddTime(float seconds) {
    game_secs += seconds;
    game_secs_dont_reset += seconds;
}

// The keys are repeated as text in from_json, so a renamed or added field has to be changed in
// both.
void to_json(engine::Json& j, const AnalyseStats& s) {
    j = engine::Json::object();
    j["time_limit"] = s.time_limit;
    j["time_sec_limit"] = s.time_sec_limit;
    j["time_sec_limit_use"] = s.time_sec_limit_use;
    j["game_secs_dont_reset"] = FloatToJson(s.game_secs_dont_reset);
    j["game_secs"] = FloatToJson(s.game_secs);
    j["restart_times"] = s.restart_times;
    j["win_stars"] = s.win_stars;
    j["extra_capcity"] = s.extra_capcity;
    j["moveWaterStep"] = s.moveWaterStep;
    j["moveWaterStep_md_log"] = s.moveWaterStep_md_log;
    j["undoOpUsedCount"] = s.undoOpUsedCount;
    j["reveal"] = s.reveal;
    j["over_time_limit_count"] = s.over_time_limit_count;
    j["noacts_times"] = s.noacts_times;
    j["start_type"] = s.start_type;
    j["used_items"] = s.used_items;
    j["completeRate"] = s.completeRate;
    j["pop_oplist"] = s.pop_oplist;
    j["pop_tslist"] = s.pop_tslist;
}

void from_json(const engine::Json& j, AnalyseStats& s) {
    // Starting from a fresh object keeps old values from surviving the load; number and flag keys
    // that are missing fall back to 0 or false.
    s = AnalyseStats();
    s.time_limit = engine::json_get(j, "time_limit", false);
    s.time_sec_limit = engine::json_get(j, "time_sec_limit", 0);
    s.time_sec_limit_use = engine::json_get(j, "time_sec_limit_use", 0);
    s.game_secs_dont_reset = engine::json_get(j, "game_secs_dont_reset", 0.0f);
    s.game_secs = engine::json_get(j, "game_secs", 0.0f);
    s.restart_times = engine::json_get(j, "restart_times", 0);
    s.win_stars = engine::json_get(j, "win_stars", 0);
    s.extra_capcity = engine::json_get(j, "extra_capcity", 0);
    s.moveWaterStep = engine::json_get(j, "moveWaterStep", 0);
    s.moveWaterStep_md_log = engine::json_get(j, "moveWaterStep_md_log", 0);
    s.undoOpUsedCount = engine::json_get(j, "undoOpUsedCount", 0);
    s.reveal = engine::json_get(j, "reveal", 0);
    s.over_time_limit_count = engine::json_get(j, "over_time_limit_count", 0);
    s.noacts_times = engine::json_get(j, "noacts_times", 0);
    s.start_type = engine::json_get(j, "start_type", std::string());
    s.used_items = ReadTextList(j, "used_items");
    s.completeRate = ReadIntList(j, "completeRate");
    s.pop_oplist = ReadTextList(j, "pop_oplist");
    s.pop_tslist = ReadIntList(j, "pop_tslist");
}

}  // namespace game
