#pragma once
// Where a level comes from (GameMode), how it was entered (GameStartEntrance)
// and what kind of board it is (GamePlayMode), with the range tests the whole
// game uses to classify play modes. All are stored as their numbers.

#include <optional>
#include <string>
#include <string_view>

#include "puzzle/game_play_mode.h"

namespace game {

struct SpecialModeConfig;
struct MaskLayout;

enum class GameMode : int {
    MainLevel = 0,
    Special = 1,
    DailyChallenge_1 = 2,
    DailyChallenge_2 = 3,
};

enum class GameStartEntrance : int {
    ColdStart = 0,
    PopWinNextLevel = 1,
    PopWinSpecialNext = 2,
    PopSpecial = 3,
    DailyTask = 4,
    SubChallenge_Play = 5,
    ChallengeBack = 6,
    PopChallenge = 7,
    PopSpecialExit = 8,
    OnChallengeWin = 9,
    PopSpecialChoosePlay = 10,
    PopSpecialChooseSkip = 11,
    WinEnterSpecial = 12,
    Cheat_JumpLevel = 99,
};

// "main", "special", "daily_challenge_1", "daily_challenge_2"; "main" for any other value.
std::string_view GameModeLogName(GameMode mode);
// The enumeration's name ("MainLevel"), or the number for a value it does not name.
std::string GameModeName(GameMode mode);
bool IsKnownGameMode(GameMode mode);

// The enumeration's name ("Special_owl"), or the number for a value it does not name.
std::string GamePlayModeName(GamePlayMode mode);
// A value the enumeration names, or any deliver mode (their numbers come from the data).
bool IsKnownPlayMode(GamePlayMode mode);
int GamePlayModeNameCount();

class GamePlayConst {
public:
    static constexpr int DefaultPuzzleId = 104;  // the standard bottle kind
    static constexpr float DefaultBackOffset = 2.0f;
    static constexpr int LayersPerBottle = 26;

    // 18 to 999.
    static bool IsSpecialLayoutMode(GamePlayMode mode) {
        const int v = static_cast<int>(mode);
        return v >= 18 && v < 1000;
    }
    // 1100 to 2100, both ends included.
    static bool IsDeliverMode(GamePlayMode mode) {
        const int v = static_cast<int>(mode);
        return v >= 1100 && v <= 2100;
    }
    static int GetLayerBase(int index) { return index * LayersPerBottle; }

    // The special configuration of a special layout mode, cached once found.
    static bool TryGetSpecialModeConfig(GamePlayMode mode, SpecialModeConfig& config);
    // Null when the mode has none; the pointer stays valid until the next Reset.
    static const SpecialModeConfig* GetSpecialModeConfig(GamePlayMode mode);
    static void RefreshSpecialModeConfig(GamePlayMode mode);
    // The bottle kind at a board index; highIndex is its high-bottle number or -1.
    static int GetPuzzleShapeId(GamePlayMode mode, int boardIndex, int& highIndex);
    static int GetPuzzleShapeId(GamePlayMode mode, int boardIndex);
    static float GetBackOffset(GamePlayMode mode, int boardIndex);
    static std::optional<MaskLayout> GetMaskLayout(GamePlayMode mode, int id);
    // Empties the configuration cache (tests, and the layout keeper's reset).
    static void ResetCache();
};

}  // namespace game
