/*
 * Sells an extra bottle or an undo for a rewarded video or for coins, then runs the caller's
 * callback. Setup has to store the kind and the callback before the pop-up is shown, because
 * OnBeforeShow picks the icon and title from the kind. Both ways of paying end in Got, which hides
 * the pop-up and then runs the callback. The two ad-state methods only swap which of the two video
 * buttons is active.
 */
#include "meta/pop_get_prop.h"

#include <memory>

#include "framework/debug_tool.h"
#include "framework/input_manager.h"
#include "framework/localized_text.h"
#include "meta/ad_manager.h"
#include "meta/module_registry.h"
#include "meta/user_property_module.h"
#include "ui/toast.h"
#include "ui/ui_manager.h"

namespace game {
namespace {}  // namespace

bool PopGetPropContent::Bind() {
    engine::Object& root = object();
    backBtn = root.find("bg/BtnClose");
    hasAdBtn = root.find("bg/Buttons/BtnAd");
    noAdBtn = root.find("bg/Buttons/BtnNoAd");
    coinBtn = root.find("bg/Buttons/BtnCoin");
    undoIcon = root.find("bg/Icon/Undo");
    bottleIcon = root.find("bg/Icon/Bottle");
    titleText1 = root.find_component<engine::Label>("bg/Top/Title/Text");
    titleText2 = root.find_component<engine::Label>("bg/Top/Title/Shadow");
    // All lookups run before this test, so one missing part makes the result false but leaves the
    // parts that were found set.
    const bool whole = backBtn && hasAdBtn && noAdBtn && coinBtn && undoIcon && bottleIcon &&
                       titleText1 && titleText2;
    if (!whole)
        DebugTool::LogError(DebugTag::UI, "PopGetPropContent: a part is missing");
    return whole;
}

void PopGetProp::InitComponents() {
    PopUI::InitComponents();
    content = PopupRect ? PopupRect->object().get_component<PopGetPropContent>() : nullptr;
    if (!content) {
        DebugTool::LogError(DebugTag::UI, "PopGetProp: no PopGetPropContent on the template");
        return;
    }
    // Both video buttons get the same handler, so a tap works the same whichever one the ad state
    // leaves active.
    for (engine::Object* video : {content->hasAdBtn, content->noAdBtn})
        if (video)
            InputManger::AddClick(*video, [this](engine::Object&) { OnVideoClick(); });
    if (content->coinBtn)
        InputManger::AddClick(*content->coinBtn, [this](engine::Object&) { OnCoinClick(); });
    if (content->backBtn)
        InputManger::AddClick(*content->backBtn, [this](engine::Object&) { Close(); });
}

void PopGetProp::Setup(ShopType type, std::function<void()> got) {
    shopType = type;
    onGot = std::move(got);
}

void PopGetProp::OnBeforeShow() {
    if (!content)
        return;
    const bool bottle = shopType == ShopType::Bottle;
    if (content->bottleIcon)
        content->bottleIcon->set_active(bottle);
    if (content->undoIcon)
        content->undoIcon->set_active(!bottle);
    const char* title = bottle ? "Extra Bottle" : "Extra Undo";
    EnhanceTextMeshPro::SetLocalizedText(content->titleText1, title);
    EnhanceTextMeshPro::SetLocalizedText(content->titleText2, title);
}

void PopGetProp::SetHasADState() {
    if (!content)
        return;
    if (content->hasAdBtn)
        content->hasAdBtn->set_active(true);
    if (content->noAdBtn)
        content->noAdBtn->set_active(false);
}

void PopGetProp::SetNoADState() {
    if (!content)
        return;
    if (content->hasAdBtn)
        content->hasAdBtn->set_active(false);
    if (content->noAdBtn)
        content->noAdBtn->set_active(true);
}

void PopGetProp::OnVideoClick() {
    // The ad may finish after the pop-up is destroyed. The weak pointer neither keeps the pop-up
    // alive nor lets the callback touch a dead one.
    std::weak_ptr<UIBase> weak = weak_from_this();
    ADManager::ShowRewardVideo(shopType == ShopType::Bottle ? "V_P_A" : "V_P_U", [weak] {
        if (auto self = std::static_pointer_cast<PopGetProp>(weak.lock()))
            self->Got();
    });
}

void PopGetProp::OnCoinClick() {
    SingleUserDataForLogEvent& coins = ModuleRegistry::userProperty().coinData;
    // With kPrice at 200, a player with 199 coins gets the toast and the pop-up stays open;
    // exactly 200 is enough.
    if (coins.Count < kPrice) {
        Toast::AddToast(ToastType::Normal, Toast::InsufficientCoin);
        return;
    }
    coins.Use(kPrice, shopType == ShopType::Bottle ? "buy_add" : "buy_undo");
    Got();
}

void PopGetProp::Got() {
    // Kept: the action may open this pop-up again with a new one.
    std::function<void()> got = onGot;
    // Hidden before the callback runs, so a callback that shows this pop-up again is not undone by
    // a late hide.
    Close();
    if (got)
        got();
}

void PopGetProp::Close() {
    UIManager::HidePop(this);
}

}  // namespace game
