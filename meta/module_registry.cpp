/*
 * Owns the meta game's modules, hands out references to them, and sets them up in a fixed order.
 * The first accessor call constructs the whole set, the puzzle's modules included; SetupModules
 * later starts them, once. Both steps share one State, which also holds the before-show
 * subscription and the notification check. The global game data must be initialised before set-up,
 * because the order below already reads it.
 */
#include "meta/module_registry.h"

#include <memory>

#include "framework/base_module.h"
#include "meta/color_module.h"
#include "meta/game_global_data_module.h"
#include "meta/game_win_module.h"
#include "meta/notif_pop_module.h"
#include "meta/promote_dot_module.h"
#include "meta/rate_module.h"
#include "meta/statistics_module.h"
#include "meta/theme_reward_config.h"
#include "meta/user_feedback_module.h"
#include "meta/user_progress_module.h"
#include "meta/user_property_module.h"
#include "meta/user_settings_module.h"
#include "puzzle/bottle_module.h"
#include "puzzle/puzzle_modules.h"
#include "puzzle/water_game_module.h"
#include "puzzle/water_special_level_save_module.h"
#include "ui/ui_base.h"

namespace game {
namespace {

// The meta game's modules, made in the game's order; the puzzle's own are made in
// between, where the order puts them.
struct Modules {
    GameGlobalDataModule gameGlobalData;
    UserPropertyModule userProperty;
    UserSettingsModule userSettings;
    UserFeedbackModule userFeedback;
    UserProgressModule userProgress{12, 6};
    GameWinModule gameWin;
    StatisticsModule statistics;
    PromoteDotModule promoteDot;
    RateModule rate;
    NotifPopModule notifPop;
    // Members are constructed in the order they are declared, so this dummy flag makes the two
    // puzzle modules after notifPop and before color. Moving the line changes that order.
    bool puzzleMade = (PuzzleModules::WaterGame(), PuzzleModules::Bottle(), true);
    ColorModule color;
    bool specialMade = (PuzzleModules::SpecialLevelSave(), true);
};

struct State {
    // Kept to the end of the process: the modules leave the game-won and event-bus lists
    // they joined when they are destroyed, and at exit those lists may be gone already.
    Modules* modules = nullptr;
    bool inited = false;
    // Zero means there is no subscription to remove.
    int beforeShowId = 0;
    std::function<bool()> systemNotifCheck;
};

State& TheState() {
    static State state;
    return state;
}

Modules& TheModules() {
    State& state = TheState();
    // The pointer is stored only after all the constructors have returned. A module constructor
    // must therefore not call an accessor of this registry: it would still find null here and
    // start building a second set.
    if (!state.modules)
        state.modules = new Modules();
    return *state.modules;
}

}  // namespace

GameGlobalDataModule& ModuleRegistry::gameGlobalData() {
    return TheModules().gameGlobalData;
}

UserPropertyModule& ModuleRegistry::userProperty() {
    return TheModules().userProperty;
}

UserSettingsModule& ModuleRegistry::userSettings() {
    return TheModules().userSettings;
}

UserFeedbackModule& ModuleRegistry::userFeedback() {
    return TheModules().userFeedback;
}

UserProgressModule& ModuleRegistry::userProgress() {
    return TheModules().userProgress;
}

GameWinModule& ModuleRegistry::gameWin() {
    return TheModules().gameWin;
}

StatisticsModule& ModuleRegistry::statistics() {
    return TheModules().statistics;
}

PromoteDotModule& ModuleRegistry::promoteDot() {
    return TheModules().promoteDot;
}

RateModule& ModuleRegistry::rate() {
    return TheModules().rate;
}

NotifPopModule& ModuleRegistry::notifPop() {
    return TheModules().notifPop;
}

WaterGameModule& ModuleRegistry::waterGame() {
    // Called for its effect: it makes the whole set first, so that asking for a puzzle module
    // early does not change the order of construction.
    TheModules();
    return PuzzleModules::WaterGame();
}

BottleModule& ModuleRegistry::bottle() {
    TheModules();
    return PuzzleModules::Bottle();
}

ColorModule& ModuleRegistry::color() {
    return TheModules().color;
}

WaterSpecialLevelSaveModule& ModuleRegistry::waterSpecialLevelSave() {
    TheModules();
    return PuzzleModules::SpecialLevelSave();
}

engine::Routine ModuleRegistry::InitModules() {
    SetupModules();
    co_await engine::next_frame();
}

void ModuleRegistry::SetupModules() {
    State& state = TheState();
    if (state.inited)
        return;
    // Set before the set-up calls, so a nested call returns at once; IsInited is therefore already
    // true while modules are still being set up.
    state.inited = true;
    BaseModule::EnsureDirtySet();
    // Framework cannot see the UI, so the before-show save point is subscribed here.
    state.beforeShowId = UIBase::AddBeforeShow([](UIBase&) { BaseModule::SaveAllDirty(); });
    userProperty().Setup();
    userProgress().Setup();
    gameWin().Setup();
    userSettings().Setup();
    userFeedback().Setup();
    statistics().Setup();
    promoteDot().Setup();
    // Needs the user settings set up above. With notifications allowed, or with no check
    // installed, only the first cold boot syncs, and later starts leave the setting alone.
    if (gameGlobalData().IsFirstColdBoot() || !SystemNotifOn())
        userSettings().SyncNotifWithSystem();
    rate().Setup();
    notifPop().Setup();
    waterGame().Setup();
    bottle().Setup();
    color().Setup();
    SpecialLevelResources resources;
    // Looks the bottle module up on each call and keeps no reference, so nothing here goes stale
    // when the puzzle modules are reset.
    resources.preparePuzzle = [](int kind, bool highPriority) {
        PuzzleModules::Bottle().PreparePuzzle(kind, highPriority);
    };
    waterSpecialLevelSave().SetResources(std::move(resources));
    waterSpecialLevelSave().Setup();
    // The theme rewards need the bottle and colour configurations loaded above.
    ThemeRewardConfigManager::Init([](int id) { return PuzzleModules::Bottle().IsUnlocked(id); },
                                   &color());
}

bool ModuleRegistry::IsInited() {
    return TheState().inited;
}

void ModuleRegistry::SetSystemNotifCheck(std::function<bool()> check) {
    TheState().systemNotifCheck = std::move(check);
}

bool ModuleRegistry::SystemNotifOn() {
    const auto& check = TheState().systemNotifCheck;
    // With no check installed the answer is true.
    return check ? check() : true;
}

// References obtained from the accessors are invalid afterwards; the next accessor call makes a
// fresh set.
void ModuleRegistry::Reset() {
    State& state = TheState();
    if (state.beforeShowId)
        UIBase::RemoveBeforeShow(state.beforeShowId);
    // The theme rewards were given a pointer to the colour module, so they are reset before that
    // module is deleted.
    ThemeRewardConfigManager::Reset();
    delete state.modules;
    PuzzleModules::Reset();
    // Also clears the inited flag, so set-up can run again, and the notification check, which has
    // to be installed anew.
    state = State();
}

}  // namespace game
