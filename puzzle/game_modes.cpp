/*
 * Names game modes and tells, per play mode and board index, which bottle shape and back offset
 * apply. The answers come from special layout configurations that SpecialLayoutConfigManger
 * supplies on first use and one shared cache then keeps. Modes without a configuration fall back
 * to fixed values. The cache changes only through a first lookup, RefreshSpecialModeConfig or
 * ResetCache.
 */
#include "puzzle/game_modes.h"

#include <map>

#include "puzzle/special_layout_config.h"

namespace game {
namespace {

std::map<int, SpecialModeConfig>& ConfigCache() {
    // std::map keeps its nodes in place, so pointers handed out by GetSpecialModeConfig survive
    // later insertions; a container that moves its elements would break them.
    static std::map<int, SpecialModeConfig> cache;
    return cache;
}

}  // namespace

std::string_view GameModeLogName(GameMode mode) {
    switch (mode) {
        case GameMode::Special:
            return "special";
        case GameMode::DailyChallenge_1:
            return "daily_challenge_1";
        case GameMode::DailyChallenge_2:
            return "daily_challenge_2";
        case GameMode::MainLevel:
            break;
    }
    return "main";
}

std::string GameModeName(GameMode mode) {
    switch (mode) {
        case GameMode::MainLevel:
            return "MainLevel";
        case GameMode::Special:
            return "Special";
        case GameMode::DailyChallenge_1:
            return "DailyChallenge_1";
        case GameMode::DailyChallenge_2:
            return "DailyChallenge_2";
    }
    return std::to_string(static_cast<int>(mode));
}

bool IsKnownGameMode(GameMode mode) {
    const int value = static_cast<int>(mode);
    // Relies on the values being consecutive, 0 to 3; a mode added after DailyChallenge_2 needs
    // this upper bound moved.
    return value >= static_cast<int>(GameMode::MainLevel) &&
           value <= static_cast<int>(GameMode::DailyChallenge_2);
}

bool GamePlayConst::TryGetSpecialModeConfig(GamePlayMode mode, SpecialModeConfig& config) {
    const SpecialModeConfig* found = GetSpecialModeConfig(mode);
    if (!found)
        return false;
    config = *found;
    return true;
}

const SpecialModeConfig* GamePlayConst::GetSpecialModeConfig(GamePlayMode mode) {
    if (!IsSpecialLayoutMode(mode))
        return nullptr;
    auto& cache = ConfigCache();
    if (auto it = cache.find(static_cast<int>(mode)); it != cache.end())
        return &it->second;
    SpecialModeConfig config;
    // A failed lookup is not cached, so the next call asks again.
    if (!SpecialLayoutConfigManger::TryGetModeConfig(mode, config))
        return nullptr;
    return &cache.emplace(static_cast<int>(mode), std::move(config)).first->second;
}

void GamePlayConst::RefreshSpecialModeConfig(GamePlayMode mode) {
    SpecialModeConfig config;
    // Assigns into an existing entry, so pointers already held stay valid but show the new values.
    // When the read fails, the old entry stays.
    if (IsSpecialLayoutMode(mode) && SpecialLayoutConfigManger::TryGetModeConfig(mode, config))
        ConfigCache()[static_cast<int>(mode)] = std::move(config);
}

int GamePlayConst::GetPuzzleShapeId(GamePlayMode mode, int boardIndex, int& highIndex) {
    highIndex = -1;
    const SpecialModeConfig* config = GetSpecialModeConfig(mode);
    if (!config)
        return DefaultPuzzleId;
    // A multi-high board has one shape per high bottle, picked by k; a k outside the list gets the
    // default. On a single-high board the target gets pzID while highIndex stays -1, so -1 alone
    // does not mean a standard bottle.
    if (config->isMultiHigh) {
        int k = -1;
        if (config->TryGetHighIndex(boardIndex, k) && k >= 0 &&
            k < static_cast<int>(config->multiHighPzId.size())) {
            highIndex = k;
            return config->multiHighPzId[k];
        }
        return DefaultPuzzleId;
    }
    return boardIndex == config->TargetIndex ? config->pzID : DefaultPuzzleId;
}

int GamePlayConst::GetPuzzleShapeId(GamePlayMode mode, int boardIndex) {
    int highIndex = -1;
    return GetPuzzleShapeId(mode, boardIndex, highIndex);
}

float GamePlayConst::GetBackOffset(GamePlayMode mode, int boardIndex) {
    const SpecialModeConfig* config = GetSpecialModeConfig(mode);
    // Without a configuration the offset is 0, not DefaultBackOffset, which is for the ordinary
    // bottles of a configured board.
    if (!config)
        return 0;
    if (config->isMultiHigh) {
        int k = -1;
        if (config->TryGetHighIndex(boardIndex, k) && k >= 0 &&
            k < static_cast<int>(config->multiHighBackOffset.size()))
            return static_cast<float>(config->multiHighBackOffset[k]);
        return DefaultBackOffset;
    }
    return boardIndex == config->TargetIndex ? config->BackOffset : DefaultBackOffset;
}

std::optional<MaskLayout> GamePlayConst::GetMaskLayout(GamePlayMode mode, int id) {
    // Mask layouts bypass the cache.
    return SpecialLayoutConfigManger::GetMaskLayout(mode, id);
}

void GamePlayConst::ResetCache() {
    ConfigCache().clear();
}

}  // namespace game
