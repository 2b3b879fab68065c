#include "meta/core_play_popups.h"

#include "framework/debug_tool.h"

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

void CorePlayPopups::OpenWinNext(std::function<void(bool)> onNext,
                                 std::function<void()> onHidden) {
    if (onNext)
        onNext(false);
    if (onHidden)
        onHidden();
}

}  // namespace game
