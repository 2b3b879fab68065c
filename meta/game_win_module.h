#pragma once
// The coin reward of every main-level win.

#include "framework/base_module.h"
#include "puzzle/level_records.h"

namespace game {

class WaterGame;

class GameWinModule : public BaseModule {
public:
    static constexpr const char* kSaveKey = "GameWinModule";
    static constexpr int winRewardCoins = 10;

    ~GameWinModule() override;
    void Init() override;
    void Save() override;

    void OnGameWon(WaterGame& game);
    void GrantWinReward();
    // The coins the last win credited (0 for a win that credits none), handed out once:
    // the win pop-up shows and flies only these.
    int TakeWinCoins();

private:
    int lastWinCoins = 0;
    GameWinSaveData saveData;
    int winListener = 0;
};

}  // namespace game
