/*
 * Connects a request form to the pop-up that shows it. The content component looks up its parts on
 * the template; the pop-up wires the form's submit action to Submit, empties the form before a
 * showing, and hides itself through the toast's callback after a submit. The methods that use the
 * content check it first, so a template without the component logs an error and then does nothing.
 */
#include "meta/pop_user_right.h"

#include <memory>

#include "framework/debug_tool.h"
#include "framework/device_param.h"
#include "framework/input_manager.h"
#include "framework/localized_text.h"
#include "framework/save_tool.h"
#include "meta/module_registry.h"
#include "meta/user_feedback_module.h"
#include "ui/ui_manager.h"

namespace game {

bool PopUserRightContent::Bind() {
    engine::Object& root = object();
    const bool form = BindForm(root);
    infoArea = root.find_component<engine::RectTransform>("PopRoot/popup/infoView/infoContent");
    // The form is bound before this test, so a failure there does not stop infoArea from being
    // looked up.
    const bool whole = form && infoArea;
    if (!whole)
        DebugTool::LogError(DebugTag::UI, "PopUserRightContent: the template is incomplete");
    return whole;
}

void PopUserRight::InitComponents() {
    PopUI::InitComponents();
    content = ViewObject ? ViewObject->get_component<PopUserRightContent>() : nullptr;
    if (!content) {
        DebugTool::LogError(DebugTag::UI, "PopUserRight: no PopUserRightContent on the template");
        return;
    }
    content->WireForm(*this, [this] { Submit(); });
}

void PopUserRight::OnBeforeShow() {
    PopUI::OnBeforeShow();
    if (!content)
        return;
    content->ResetForm();
    if (content->infoArea) {
        const engine::Vec2 at = content->infoArea->anchored_position();
        // Only y goes back to 0, which undoes the scrolling of an earlier showing; x stays as the
        // template laid it out.
        content->infoArea->set_anchored_position({at.x, 0});
    }
}

void PopUserRight::OnBackKey() {
    UIManager::HidePop(this);
}

void PopUserRight::Submit() {
    if (!content)
        return;
    const std::string text = content->tmpInputField ? content->tmpInputField->GetText() : "";
    // The request goes out under the identity it is about, before the opt-out withholds it.
    ModuleRegistry::userFeedback().AddUserRightsRequest(text);
    PrivacyFlag::SetSecondFlag();
    DeviceParam::ClearCache();
    // The toast's callback may run after the pop-up is gone, so it holds a weak pointer and does
    // nothing when the lock fails.
    std::weak_ptr<UIBase> weak = weak_from_this();
    if (content->feedBackToastCtr)
        content->feedBackToastCtr->ShowToast(FeedBackToastType::Success, [weak] {
            if (auto self = weak.lock())
                HidePopIfOpen(static_cast<PopUI*>(self.get()));
        });
    LocaliseToast();
}

void PopUserRight::ApplyLanguage(int language) {
    PopUI::ApplyLanguage(language);
    LocaliseToast();
}

void PopUserRight::LocaliseToast() {
    if (content && content->feedBackToastCtr)
        LocalizationUtil::ApplyToTree(&content->feedBackToastCtr->object());
}

}  // namespace game
