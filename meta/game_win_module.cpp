/*
 * Pays coins for each main-level win: a listener on WaterGame leads to the grant, and the credited
 * amount waits until TakeWinCoins collects it and resets it to zero.
 */
#include "meta/game_win_module.h"

#include <utility>

#include "framework/json_util.h"
#include "meta/reward_grant.h"
#include "puzzle/water_game.h"

namespace game {

GameWinModule::~GameWinModule() {
    if (winListener)
        WaterGame::RemoveGameWinListener(winListener);
}

void GameWinModule::Init() {
    saveData = LoadSaveData<GameWinSaveData>(kSaveKey, "GameWinSaveData");
    if (!winListener)
        winListener = WaterGame::AddGameWinListener([this](WaterGame& game) { OnGameWon(game); });
}

void GameWinModule::Save() {
    SaveTool::SetString(kSaveKey, JsonUtil::ToJson(saveData));
}

void GameWinModule::OnGameWon(WaterGame& game) {
    // Cleared before the mode check, so a win in another mode can't hand out coins left from an
    // earlier one.
    lastWinCoins = 0;
    if (game.Mode == GameMode::MainLevel)
        GrantWinReward();
    MarkDirty();
}

void GameWinModule::GrantWinReward() {
    const RewardData granted = PopCommonReward::GrantLevelReward(
        RewardConfigData(winRewardCoins, 0, 0, 0, ColorType::Settlement));
    // Taken from the granted reward, not from winRewardCoins.
    lastWinCoins = granted.CountOf(RewardType::Coin);
    MarkDirty();
}

int GameWinModule::TakeWinCoins() {
    return std::exchange(lastWinCoins, 0);
}

}  // namespace game
