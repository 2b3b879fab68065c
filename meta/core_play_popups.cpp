#include "meta/core_play_popups.h"

#include "framework/debug_tool.h"
#include "meta/pop_menu.h"
#include "ui/ui_manager.h"

namespace game {

// --- Menu

void CorePlayPopups::OpenMenu() {
    UIManager::ShowPop<PopMenu>();
}

// --- Get tool

void CorePlayPopups::OpenGetProp(ShopType, std::function<void()>) {}

// --- Exit

void CorePlayPopups::OpenExitGame(WaterGame&) {}

// --- Win

void CorePlayPopups::OpenWinNext(std::function<void(bool)> onNext, std::function<void()> onHidden) {
    if (onNext)
        onNext(false);
    if (onHidden)
        onHidden();
}

}  // namespace game
