#include "puzzle/game_modes.h"

namespace game {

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

}  // namespace game
