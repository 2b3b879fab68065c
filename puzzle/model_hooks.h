#pragma once
// What the puzzle model needs of the layers above it: level analytics, the
// new-player funnel, the player's progress, the settings flush after a win, the
// UI's canvas scale and the level-difficulty experiment. The model declares the
// interfaces; the upper layers register their implementations at start-up.
// Until then the defaults do nothing and answer neutral values.

#include <memory>

namespace game {

class WaterGame;

enum class NewPlayerFunnelStep : int {
    LaunchScreen = 0,
    Click_Start = 1,
    EnterLevel_1 = 2,
    Click_Level_1_Bottle1 = 3,
    Click_Level_1_Bottle2 = 4,
    Win_Level_1 = 5,
    EnterLevel_2 = 6,
    Win_Level_2 = 7,
    Win_Level_3 = 8,
    Win_Level_4 = 9,
    Win_Level_5 = 10,
};

// Level analytics.
class IWaterPlayDot {
public:
    virtual ~IWaterPlayDot() = default;
    // A pour has just left the player without a useful move.
    virtual void LogEvent_Fail(const WaterGame& game) = 0;
    // Before the statistics are reset for the replay.
    virtual void LogEvent_Restart(const WaterGame& game, int restartNumber, int step) = 0;
};

class INewPlayerFunnel {
public:
    virtual ~INewPlayerFunnel() = default;
    virtual void LogStep(NewPlayerFunnelStep step) = 0;
};

class IUserProgress {
public:
    // Main levels run from 1 to this. Far past any player, and low enough that the numbers
    // worked out from a level (the next one, the levels prepared ahead) stay inside an int.
    static constexpr int kMaxMainLevel = 1'000'000;

    virtual ~IUserProgress() = default;
    // The current main level number, 1 to kMaxMainLevel; 1 for a new player.
    virtual int GetCurrentMainLevel() const = 0;
};

class IStoredSettingsFlush {
public:
    virtual ~IStoredSettingsFlush() = default;
    // Writes the stored settings to disk now (after a win, so the progress survives).
    virtual void Flush() = 0;
};

class IUiLogicScale {
public:
    virtual ~IUiLogicScale() = default;
    // The logic scale of the UI's root canvas.
    virtual float GetRootCanvasLogicScale() = 0;
};

class ILevelExperiment {
public:
    virtual ~ILevelExperiment() = default;
    // The user's group in the level-difficulty experiment; 1 when not grouped.
    virtual int GetLevelDifficultyGroup() = 0;
};

// The one registry of the hooks; each Set takes ownership, and a null pointer
// brings the default back.
class ModelHooks {
public:
    static IWaterPlayDot& WaterPlayDot();
    static INewPlayerFunnel& NewPlayerFunnel();
    static IUserProgress& UserProgress();
    static IStoredSettingsFlush& SettingsFlush();
    static IUiLogicScale& UiLogicScale();
    static ILevelExperiment& LevelExperiment();

    static void SetWaterPlayDot(std::unique_ptr<IWaterPlayDot> hook);
    static void SetNewPlayerFunnel(std::unique_ptr<INewPlayerFunnel> hook);
    static void SetUserProgress(std::unique_ptr<IUserProgress> hook);
    static void SetSettingsFlush(std::unique_ptr<IStoredSettingsFlush> hook);
    static void SetUiLogicScale(std::unique_ptr<IUiLogicScale> hook);
    static void SetLevelExperiment(std::unique_ptr<ILevelExperiment> hook);

    // Every hook back to its default (between tests).
    static void Reset();
};

}  // namespace game
