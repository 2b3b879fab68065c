#pragma once
// A plain settings button: its click runs the owner's action; a refresh action, given
// with InitGetSetting, runs at once to show the current setting.

#include <functional>

#include "engine/component.h"

namespace game {

class CtrSettingBtn : public engine::Cloneable<CtrSettingBtn> {
public:
    void Init(std::function<void()> action);
    void InitGetSetting(std::function<void()> action);

private:
    std::function<void()> clickAction;
    std::function<void()> refreshAction;
};

}  // namespace game
