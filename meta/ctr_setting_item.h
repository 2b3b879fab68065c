#pragma once
// A settings row: a switch or a button, with an optional visibility rule. Every row set up
// as a switch joins one shared list, so all switches can be refreshed together.

#include <functional>
#include <vector>

#include "engine/component.h"
#include "engine/rect_transform.h"
#include "play/ctr_setting_btn.h"
#include "play/ctr_switch_with_img.h"

namespace game {

enum class SettingType { Toggle = 0, Button = 1 };

class CtrSettingItem : public engine::Cloneable<CtrSettingItem> {
public:
    static constexpr std::size_t kListCapacity = 100;

    SettingType settingType = SettingType::Toggle;
    CtrSwitchWithImg* toggle = nullptr;
    CtrSettingBtn* btn = nullptr;

    ~CtrSettingItem() override;

    void InitToggle(std::function<bool()> getState, std::function<void()> onClick);
    void InitBtn(std::function<void()> action);
    void InitShow(std::function<bool()> showing);
    bool GetShowing() const;
    void RefreshToggleState();
    engine::RectTransform* RectTrans();

    static void RefreshState();
    static void ClearAll();
    static const std::vector<CtrSettingItem*>& Items();

protected:
    void awake() override;

private:
    engine::RectTransform* rectTrans = nullptr;
    std::function<bool()> showing;
};

}  // namespace game
