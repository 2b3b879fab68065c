#include "meta/core_play_popups.h"

#include "framework/debug_tool.h"
#include "meta/pop_exit_game.h"
#include "meta/pop_get_prop.h"
#include "meta/pop_menu.h"
#include "meta/pop_win_next.h"
#include "ui/ui_manager.h"

namespace game {

// --- Menu

void CorePlayPopups::OpenMenu() {
    UIManager::ShowPop<PopMenu>();
}

// --- Get tool

void CorePlayPopups::OpenGetProp(ShopType type, std::function<void()> onGranted) {
    UIManager::ShowPop<PopGetProp>(
        [type, onGranted = std::move(onGranted)](PopGetProp& pop) { pop.Setup(type, onGranted); });
}

// --- Exit

void CorePlayPopups::OpenExitGame(WaterGame& game) {
    UIManager::ShowPop<PopExitGame>([&game](PopExitGame& pop) { pop.SetGame(game); });
}

// --- Win

void CorePlayPopups::OpenWinNext(std::function<void(bool)> onNext, std::function<void()> onHidden) {
    // Over the layer of pop-ups, not attached to the page: the page starts the next level
    // beneath it.
    UIManager::ShowPop<PopWinNext>([onNext = std::move(onNext), onHidden = std::move(onHidden)](
                                       PopWinNext& pop) { pop.SetCallbacks(onNext, onHidden); },
                                   nullptr, true);
}

}  // namespace game
