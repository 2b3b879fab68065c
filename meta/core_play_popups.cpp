#include "meta/core_play_popups.h"

#include "framework/debug_tool.h"
#include "meta/pop_win_next.h"
#include "ui/ui_manager.h"

namespace game {

// --- Menu

void CorePlayPopups::OpenMenu() {
    DebugTool::LogWarning(DebugTag::GamePlay, "no menu pop-up yet");
}

// --- Get tool

void CorePlayPopups::OpenGetProp(ShopType, std::function<void()>) {}

// --- Exit

void CorePlayPopups::OpenExitGame(WaterGame&) {}

// --- Win

void CorePlayPopups::OpenWinNext(std::function<void(bool)> onNext, std::function<void()> onHidden) {
    // Over the layer of pop-ups, not attached to the page: the page starts the next level
    // beneath it.
    UIManager::ShowPop<PopWinNext>([onNext = std::move(onNext), onHidden = std::move(onHidden)](
                                       PopWinNext& pop) { pop.SetCallbacks(onNext, onHidden); },
                                   nullptr, true);
}

}  // namespace game
