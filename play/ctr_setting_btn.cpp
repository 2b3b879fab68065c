/*
 * Keeps the owner's two callbacks, one run per click, the other run once when handed over.
 */
#include "play/ctr_setting_btn.h"

#include "framework/input_manager.h"

namespace game {

void CtrSettingBtn::Init(std::function<void()> action) {
    clickAction = std::move(action);
    // An empty action leaves the click without effect.
    InputManger::AddClick(object(), [this](engine::Object&) {
        if (clickAction)
            clickAction();
    });
}

void CtrSettingBtn::InitGetSetting(std::function<void()> action) {
    refreshAction = std::move(action);
    if (refreshAction)
        refreshAction();
}

}  // namespace game
