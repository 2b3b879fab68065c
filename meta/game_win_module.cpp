#include "meta/game_win_module.h"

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
    if (game.Mode == GameMode::MainLevel)
        GrantWinReward();
    MarkDirty();
}

void GameWinModule::GrantWinReward() {
    PopCommonReward::GrantLevelReward(
        RewardConfigData(winRewardCoins, 0, 0, 0, ColorType::Settlement));
    MarkDirty();
}

}  // namespace game
