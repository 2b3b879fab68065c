#pragma once
// The one instance of every save-backed module and their start in a fixed order. The
// puzzle's modules are owned by the puzzle (PuzzleModules, which the puzzle itself may
// reach); the meta game's modules live here, where the puzzle cannot include them. All
// modules are made together on the first use of any accessor, in the game's order.

#include <functional>

#include "engine/routine.h"

namespace game {

class BottleModule;
class ColorModule;
class GameGlobalDataModule;
class GameWinModule;
class NotifPopModule;
class PromoteDotModule;
class RateModule;
class StatisticsModule;
class UserProgressModule;
class UserPropertyModule;
class UserFeedbackModule;
class UserSettingsModule;
class WaterGameModule;
class WaterSpecialLevelSaveModule;

class ModuleRegistry {
public:
    static GameGlobalDataModule& gameGlobalData();
    static UserPropertyModule& userProperty();
    static UserSettingsModule& userSettings();
    static UserFeedbackModule& userFeedback();
    static UserProgressModule& userProgress();
    static GameWinModule& gameWin();
    static StatisticsModule& statistics();
    static PromoteDotModule& promoteDot();
    static RateModule& rate();
    static NotifPopModule& notifPop();
    static WaterGameModule& waterGame();
    static BottleModule& bottle();
    static ColorModule& color();
    static WaterSpecialLevelSaveModule& waterSpecialLevelSave();

    // Sets up every module once, in the game's order (each sees the ones before it set
    // up), and subscribes the save point to the UI's before-show event; then waits one
    // frame. Starting the routine does all the setting up at once. The global game data
    // is not part of it: the app root calls gameGlobalData().Init() before.
    static engine::Routine InitModules();
    static bool IsInited();

    // Whether the system allows notifications; the app root sets it (on by default).
    static void SetSystemNotifCheck(std::function<bool()> check);
    static bool SystemNotifOn();

    // Drops every module and the save-point subscription (tests).
    static void Reset();

private:
    static void SetupModules();
};

}  // namespace game
