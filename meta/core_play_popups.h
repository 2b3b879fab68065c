#pragma once
// The pop-ups the core-play page opens, answered by the meta game's own pop-ups.

#include "play/core_play_services.h"

namespace game {

class CorePlayPopups final : public ICorePlayPopups {
public:
    void OpenMenu() override;
    void OpenGetProp(ShopType type, std::function<void()> onGranted) override;
    void OpenExitGame(WaterGame& game) override;
    void OpenWinNext(std::function<void(bool tookVideo)> onNext,
                     std::function<void()> onHidden) override;
};

}  // namespace game
