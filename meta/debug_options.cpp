/*
 * Passes both options on to the shared statistics module; win_add_count is read when the cheat
 * runs.
 */
#include "meta/debug_options.h"

#include "meta/module_registry.h"
#include "meta/statistics_module.h"

namespace game {

int DebugOptions::AllLevel_WinCount() const {
    return ModuleRegistry::statistics().GetTotalWins();
}

void DebugOptions::SetCheatNotifCount() {
    ModuleRegistry::statistics().AddMainWins(win_add_count);
}

}  // namespace game
