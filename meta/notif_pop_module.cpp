/*
 * Listens for won games and queues a rating prompt when the rate module has one due; daily
 * challenge wins are passed over.
 */
#include "meta/notif_pop_module.h"

#include "meta/module_registry.h"
#include "meta/rate_module.h"
#include "puzzle/water_game.h"

namespace game {

NotifPopModule::~NotifPopModule() {
    // The listener captures `this`, so it must not outlive the module.
    if (winListener)
        WaterGame::RemoveGameWinListener(winListener);
}

void NotifPopModule::Setup() {
    if (!winListener)
        winListener = WaterGame::AddGameWinListener([this](WaterGame& game) { OnGameWin(game); });
}

void NotifPopModule::OnGameWin(WaterGame& game) {
    if (game.Mode == GameMode::DailyChallenge_1)
        return;
    PopRateParam param;
    if (ModuleRegistry::rate().TryGetRateParam(param))
        ModuleRegistry::rate().EnqueueRate(param);
}

}  // namespace game
