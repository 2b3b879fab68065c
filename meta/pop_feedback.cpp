/*
 * Runs the feedback form and its toasts. The pop-up wires its controls through TextFormParts,
 * listens to the input field only while it is open, and on submit hands the text to the feedback
 * module before it shows the outcome. A toast's end runs on a timer and can come after the form
 * was closed or destroyed, so handles and weak pointers guard those late calls. FeedBackToastCtr
 * counts its input blocks so that those still held are released on its destruction.
 */
#include "meta/pop_feedback.h"

#include <memory>
#include <utility>

#include "engine/component_tweens.h"
#include "engine/tween.h"
#include "framework/debug_tool.h"
#include "framework/input_manager.h"
#include "framework/localized_text.h"
#include "framework/time_manager.h"
#include "meta/module_registry.h"
#include "meta/user_feedback_module.h"
#include "ui/ui_manager.h"

namespace game {
namespace {

constexpr std::string_view kToastOwner = "FeedbackToast";

engine::Label* TextOf(engine::Object* tip) {
    engine::Object* text = tip ? tip->find("Text") : nullptr;
    return text ? text->get_component<engine::Label>() : nullptr;
}

}  // namespace

void HidePopIfOpen(PopUI* pop) {
    // Null is accepted, and a pop-up that is no longer active is left alone, so a late call does
    // not hide it twice.
    if (pop && UIManager::ActivePopContains(pop))
        UIManager::HidePop(pop);
}

// --- Toast controller

void FeedBackToastCtr::Init() {
    engine::Object& root = object();
    anim = root.get_component<engine::Animation>();
    engine::Object* layer = root.find("AnimLayer");
    if (layer)
        LanguageFreeCmpt::Add(layer);
    tipSuccess = layer ? layer->find("tipSuccess") : nullptr;
    tipFail = layer ? layer->find("tipFail") : nullptr;
    tipLimit = layer ? layer->find("tipLimit") : nullptr;
    tipSuccessText = TextOf(tipSuccess);
    tipFailText = TextOf(tipFail);
    tipLimitText = TextOf(tipLimit);
    if (!anim || !tipSuccess || !tipFail || !tipLimit)
        DebugTool::LogError(DebugTag::UI, "FeedBackToastCtr: the toast is incomplete");
    // The toast starts hidden; ShowToastWithDes activates the object again.
    root.set_active(false);
}

engine::Object* FeedBackToastCtr::Tip(FeedBackToastType type) const {
    switch (type) {
        case FeedBackToastType::Success:
            return tipSuccess;
        case FeedBackToastType::WordLimit:
            return tipLimit;
        // Fail and any value without a case of its own share the failure tip; TipText and
        // DefaultText choose the same way, so tip, label and wording stay matched.
        default:
            return tipFail;
    }
}

engine::Label* FeedBackToastCtr::TipText(FeedBackToastType type) const {
    switch (type) {
        case FeedBackToastType::Success:
            return tipSuccessText;
        case FeedBackToastType::WordLimit:
            return tipLimitText;
        default:
            return tipFailText;
    }
}

const char* FeedBackToastCtr::DefaultText(FeedBackToastType type) {
    switch (type) {
        case FeedBackToastType::Success:
            return kSuccessText;
        case FeedBackToastType::WordLimit:
            return kLimitText;
        default:
            return kFailText;
    }
}

void FeedBackToastCtr::ShowToast(FeedBackToastType type, std::function<void()> end) {
    InputManger::SetBlock(*this, true, "");
    // One count for each block taken. Two toasts in quick succession bring it to 2, and each one's
    // own timer takes off one.
    ++blocks;
    ShowToastWithDes(type, DefaultText(type),
                     [self = engine::Handle<FeedBackToastCtr>(this), end = std::move(end)] {
                         // The handle gives null once the toast is destroyed; on_destroy has
                         // released the blocks by then, and `end` still runs.
                         if (FeedBackToastCtr* toast = self.get())
                             toast->Unblock();
                         if (end)
                             end();
                     });
}

void FeedBackToastCtr::Unblock() {
    // Keeps a late release from lifting a block this toast no longer holds.
    if (blocks <= 0)
        return;
    --blocks;
    InputManger::SetBlock(*this, false, "");
}

void FeedBackToastCtr::HideTips() {
    for (engine::Object* tip : {tipSuccess, tipFail, tipLimit})
        if (tip)
            tip->set_active(false);
}

void FeedBackToastCtr::ShowToastWithDes(FeedBackToastType type, const std::string& text,
                                        std::function<void()> end) {
    // The tips share one layer, so the previous one is put away before another is shown.
    HideTips();
    if (engine::Object* tip = Tip(type)) {
        EnhanceTextMeshPro::SetLocalizedText(TipText(type), text);
        tip->set_active(true);
    }
    // An earlier toast's routine would cut this one short: shown at 0 s and again at 0.5 s, the
    // old routine would start the out clip at 1 s, after only half of the new showing time.
    hideRoutine.stop();
    object().set_active(true);
    if (anim)
        anim->play(kInClip);
    hideRoutine = object().start_routine(HideRoutine());
    // With an out clip of 0.5 s, `end` runs 1.5 s after the call; without an animation it runs
    // after 1 s.
    const float outLength = anim ? static_cast<float>(anim->length(kOutClip)) : 0;
    // On the timer, not on the routine: the end comes even when the toast is hidden first.
    TimeManager::DelaySeconds(outLength + kShowSeconds, std::move(end));
}

engine::Routine FeedBackToastCtr::HideRoutine() {
    co_await engine::wait_seconds(kShowSeconds);
    if (anim)
        anim->play(kOutClip);
    // Lets the out clip play to its end before the object is switched off.
    co_await engine::wait_seconds(anim ? anim->length(kOutClip) : 0);
    object().set_active(false);
}

// Puts the toast away at once, without the out clip. The timer started by ShowToastWithDes is not
// cancelled, so a block taken by ShowToast lasts until that timer runs.
void FeedBackToastCtr::HideInProcess() {
    HideTips();
    hideRoutine.stop();
    object().set_active(false);
}

void FeedBackToastCtr::on_destroy() {
    // Destroyed while showing, the toast would otherwise leave input blocked, since the timer's
    // handle can no longer reach it.
    while (blocks > 0)
        Unblock();
}

// --- Fading tip

FeedbackToast::FeedbackToast(engine::Object& target) : object(&target) {
    auto* found = target.get_component<engine::CanvasGroup>();
    // The group is reused when the object already has one, so its other settings are kept.
    group = engine::Handle<engine::CanvasGroup>(
        found ? found : &target.add_component<engine::CanvasGroup>());
    target.set_active(false);
}

void FeedbackToast::Show(std::function<void()> end) {
    engine::Object* target = object.get();
    engine::CanvasGroup* fade = group.get();
    // When the object or its group is gone, nothing is shown or blocked, and `end` is not run.
    if (!target || !fade)
        return;
    target->set_active(true);
    // Stops a fade still running on this group, so that two tweens do not drive the same alpha.
    if (engine::Tweens::has_current())
        engine::Tweens::current().kill(fade);
    InputManger::SetBlock(kToastOwner, true, kToastOwner);
    // Captures the object's handle and not `this`, so the FeedbackToast itself may be gone when
    // the sequence ends.
    auto finish = [objectHandle = object, end = std::move(end)] {
        InputManger::SetBlock(kToastOwner, false, kToastOwner);
        if (engine::Object* shown = objectHandle.get())
            shown->set_active(false);
        if (end)
            end();
    };
    // The whole run takes about 0.8 s: 0.3 s fading in, 0.3 s held and 0.2 s fading out, with
    // input blocked throughout.
    engine::tween_alpha(*fade, 1, 0.3)
        .set_link(*target)
        .on_complete([groupHandle = group, finish = std::move(finish)]() mutable {
            TimeManager::DelaySeconds(0.3f, [groupHandle, finish = std::move(finish)]() mutable {
                engine::CanvasGroup* fading = groupHandle.get();
                if (!fading) {
                    // With the group gone there is nothing to fade, but the input block must still
                    // be released and `end` run.
                    finish();
                    return;
                }
                engine::tween_alpha(*fading, 0, 0.2).on_complete(std::move(finish));
            });
        });
}

// --- Content

bool TextFormParts::BindForm(engine::Object& root) {
    btnClose = root.find("PopRoot/popup/btnClose");
    btnSubmit = root.find("PopRoot/popup/btnSubmit");
    tmpInputField = root.find_component<engine::InputField>("PopRoot/popup/inputField");
    feedBackToastCtr = root.find_component<FeedBackToastCtr>("PopRoot/popup/toast");
    // On false, the parts that were found stay set, so callers have to test each pointer they use.
    return btnClose && btnSubmit && tmpInputField && feedBackToastCtr;
}

void TextFormParts::WireForm(PopUI& pop, std::function<void()> submit) {
    if (feedBackToastCtr)
        feedBackToastCtr->Init();
    // The click holds `pop` by reference, so the button must not outlive the pop-up.
    if (btnClose)
        InputManger::AddClick(*btnClose, [&pop](engine::Object&) { UIManager::HidePop(&pop); });
    if (btnSubmit)
        InputManger::AddClick(*btnSubmit, [submit = std::move(submit)](engine::Object&) {
            if (submit)
                submit();
        });
}

void TextFormParts::ResetForm() {
    // Clears away a toast left over from the previous opening, which would otherwise show again
    // with the form.
    if (feedBackToastCtr)
        feedBackToastCtr->HideInProcess();
    EnhanceText::ClearInput(tmpInputField);
}

bool PopFeedbackContent::Bind() {
    const bool whole = BindForm(object());
    if (!whole)
        DebugTool::LogError(DebugTag::UI, "PopFeedbackContent: the template is incomplete");
    return whole;
}

// --- Pop-up

void PopFeedback::InitComponents() {
    PopUI::InitComponents();
    content = ViewObject ? ViewObject->get_component<PopFeedbackContent>() : nullptr;
    if (!content) {
        DebugTool::LogError(DebugTag::UI, "PopFeedback: no PopFeedbackContent on the template");
        return;
    }
    // Wired once here and not at each opening, since repeated wiring would add further click
    // handlers.
    content->WireForm(*this, [this] { Submit(); });
}

void PopFeedback::OnBeforeShow() {
    PopUI::OnBeforeShow();
    if (!content)
        return;
    content->ResetForm();
    // Added after the reset, so emptying the field does not reach OnValueChanged at a first
    // opening. The id test keeps a second show without a hide from adding another listener.
    if (content->tmpInputField && !valueListener)
        valueListener = content->tmpInputField->add_value_changed_listener(
            [this](const std::string& text) { OnValueChanged(text); });
}

void PopFeedback::OnBeforeHide() {
    PopUI::OnBeforeHide();
    if (content && content->tmpInputField && valueListener)
        content->tmpInputField->remove_listener(valueListener);
    // Zero marks the listener as gone, which lets the next opening add a new one.
    valueListener = 0;
}

void PopFeedback::OnBackKey() {
    UIManager::HidePop(this);
}

void PopFeedback::OnValueChanged(const std::string&) {
    engine::InputField* field = content ? content->tmpInputField : nullptr;
    // A limit of zero or less counts as no limit, so no toast is shown.
    if (!field || field->character_limit() <= 0)
        return;
    // Reaching the limit is enough: with a limit of 100, the hundredth character brings up the
    // toast.
    if (field->character_count() >= field->character_limit()) {
        if (content->feedBackToastCtr)
            content->feedBackToastCtr->ShowToast(FeedBackToastType::WordLimit, nullptr);
        LocaliseToast();
    }
}

void PopFeedback::Submit() {
    if (!content || !content->tmpInputField)
        return;
    const std::string text = content->tmpInputField->GetText();
    FeedBackToastCtr* toast = content->feedBackToastCtr;
    if (text.empty()) {
        if (toast)
            toast->ShowToast(FeedBackToastType::Fail, nullptr);
    } else {
        // Handed over before the toast starts, so closing the form early does not lose the text.
        ModuleRegistry::userFeedback().AddFeedback(text);
        // The toast's end comes later on a timer, when the pop-up may be gone; a weak pointer
        // neither keeps it alive nor dangles.
        std::weak_ptr<UIBase> weak = weak_from_this();
        if (toast)
            toast->ShowToast(FeedBackToastType::Success, [weak] {
                // The lock keeps the pop-up alive during the call, and HidePopIfOpen covers the
                // case where the player has already closed it.
                if (auto self = weak.lock())
                    HidePopIfOpen(static_cast<PopUI*>(self.get()));
            });
    }
    // Comes after ShowToast because that call has just written the default wording into the label.
    LocaliseToast();
}

void PopFeedback::ApplyLanguage(int language) {
    PopUI::ApplyLanguage(language);
    // Covers a language change while the form exists, so that the toast's texts follow too.
    LocaliseToast();
}

void PopFeedback::LocaliseToast() {
    if (content && content->feedBackToastCtr)
        LocalizationUtil::ApplyToTree(&content->feedBackToastCtr->object());
}

}  // namespace game
