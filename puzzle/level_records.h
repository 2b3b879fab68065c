#pragma once
// Small records of the puzzle that others write as JSON: what a level is and
// how it went (sent with analytics events), the settings and win saves of two
// meta-game modules, and a key-value pair of the level library information.

#include "engine/json.h"
#include "puzzle/game_modes.h"

namespace game {

class WaterGame;

struct LevelInfo {
    int level = 0;
    int levelId = 0;  // the level's seed
    GameMode type = GameMode::MainLevel;
    int sort = 0;
    int unkown = 0;  // 1 when the level has hidden units
    float winRate = 0;

    LevelInfo() = default;
    LevelInfo(int level, int levelId, GameMode type, int sort, int unkown, float winRate)
        : level(level),
          levelId(levelId),
          type(type),
          sort(sort),
          unkown(unkown),
          winRate(winRate) {}
    bool operator==(const LevelInfo&) const = default;

    // Filled from the running game, as the level analytics send it.
    static LevelInfo FromGame(const WaterGame& game);
};

struct LevelStateInfo {
    int Time = 0;  // whole seconds of play
    int Restart = 0;
    int Undo = 0;
    int AddTube = 0;  // capacity gained from extra bottles

    LevelStateInfo() = default;
    LevelStateInfo(int time, int restart, int undo, int addTube)
        : Time(time), Restart(restart), Undo(undo), AddTube(addTube) {}
    bool operator==(const LevelStateInfo&) const = default;

    static LevelStateInfo FromGame(const WaterGame& game);
};

struct RestartInfo {
    int RestartNum = 0;
    int Step = 0;

    RestartInfo() = default;
    RestartInfo(int restartNum, int step) : RestartNum(restartNum), Step(step) {}
    bool operator==(const RestartInfo&) const = default;
};

struct GameSettingsSaveData {
    bool sound = true;
    bool vibrate = true;
    bool notif = true;
    bool music = true;
    bool operator==(const GameSettingsSaveData&) const = default;
};

struct GameWinSaveData {
    int reward_gained_count = 0;
    bool operator==(const GameWinSaveData&) const = default;
};

struct Pair {
    int key = 0;
    int value = 0;
    bool operator==(const Pair&) const = default;
};

void to_json(engine::Json& j, const LevelInfo& r);
void from_json(const engine::Json& j, LevelInfo& r);
void to_json(engine::Json& j, const LevelStateInfo& r);
void from_json(const engine::Json& j, LevelStateInfo& r);
void to_json(engine::Json& j, const RestartInfo& r);
void from_json(const engine::Json& j, RestartInfo& r);
void to_json(engine::Json& j, const GameSettingsSaveData& r);
void from_json(const engine::Json& j, GameSettingsSaveData& r);
void to_json(engine::Json& j, const GameWinSaveData& r);
void from_json(const engine::Json& j, GameWinSaveData& r);
void to_json(engine::Json& j, const Pair& r);
void from_json(const engine::Json& j, Pair& r);

}  // namespace game
