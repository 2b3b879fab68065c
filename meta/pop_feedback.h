#pragma once
// The feedback form: the player types a suggestion and submits it (UserFeedbackModule
// delivers it). A small toast inside the form (FeedBackToastCtr, also in the user-rights
// form) tells of a submission, an empty text and a text at the character limit.

#include <functional>
#include <string>

#include "bundles/address_local.h"
#include "engine/animation.h"
#include "engine/canvas.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/input_field.h"
#include "engine/label.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "ui/ui_base.h"

namespace game {

enum class FeedBackToastType { Fail = 0, Success = 1, WordLimit = 2 };

// The tips "tipSuccess", "tipFail" and "tipLimit" under "AnimLayer", each with its label
// "Text", played with the object's clips "ShopToastIn" and "ShopToastOut".
class FeedBackToastCtr : public engine::Cloneable<FeedBackToastCtr> {
public:
    static constexpr const char* kInClip = "ShopToastIn";
    static constexpr const char* kOutClip = "ShopToastOut";
    static constexpr const char* kSuccessText = "Submission successful!";
    static constexpr const char* kFailText = "Please input suggestion!";
    static constexpr const char* kLimitText = "Words Limit!";
    // How long a tip stays in before it goes out.
    static constexpr float kShowSeconds = 1;

    void Init();
    // Input is blocked until `end` runs.
    void ShowToast(FeedBackToastType type, std::function<void()> end);
    void ShowToastWithDes(FeedBackToastType type, const std::string& text,
                          std::function<void()> end);
    void HideInProcess();

    engine::Object* Tip(FeedBackToastType type) const;
    engine::Label* TipText(FeedBackToastType type) const;
    static const char* DefaultText(FeedBackToastType type);

protected:
    void on_destroy() override;

private:
    engine::Routine HideRoutine();
    void HideTips();
    void Unblock();

    engine::Animation* anim = nullptr;
    engine::Object* tipSuccess = nullptr;
    engine::Object* tipFail = nullptr;
    engine::Object* tipLimit = nullptr;
    engine::Label* tipSuccessText = nullptr;
    engine::Label* tipFailText = nullptr;
    engine::Label* tipLimitText = nullptr;
    engine::RoutineHandle hideRoutine;
    int blocks = 0;
};

// A fading tip over a scene object (and its canvas group, added when missing). Nothing in
// the game makes one; kept for the forms that may.
class FeedbackToast {
public:
    explicit FeedbackToast(engine::Object& object);
    void Show(std::function<void()> end);

private:
    engine::Handle<engine::Object> object;
    engine::Handle<engine::CanvasGroup> group;
};

// On the feedback template's root; Bind finds the parts under "PopRoot/popup".
// The parts the feedback and the user-rights forms share, found by name under
// "PopRoot/popup".
struct TextFormParts {
    engine::Object* btnClose = nullptr;
    engine::Object* btnSubmit = nullptr;
    engine::InputField* tmpInputField = nullptr;
    FeedBackToastCtr* feedBackToastCtr = nullptr;

    // False when one of the four is missing.
    bool BindForm(engine::Object& root);
    // Once, at creation: the toast set up, the close button hides `pop`, submit runs `submit`.
    void WireForm(PopUI& pop, std::function<void()> submit);
    // At each opening: the toast put away at once and the field emptied.
    void ResetForm();
};

class PopFeedbackContent : public engine::Cloneable<PopFeedbackContent>, public TextFormParts {
public:
    bool Bind();

protected:
    void awake() override { Bind(); }
};

class PopFeedback : public PopUI {
public:
    const AssetAddress& GetAddress() override { return AddressLocal::PopFeedback; }
    void InitComponents() override;
    void OnBeforeShow() override;
    void OnBeforeHide() override;
    void OnBackKey() override;
    void ApplyLanguage(int language) override;

    void OnValueChanged(const std::string& text);
    void Submit();

    PopFeedbackContent* Content() const { return content; }

private:
    void LocaliseToast();

    PopFeedbackContent* content = nullptr;
    engine::ListenerId valueListener = 0;
};

// Hides `pop` when it is still open (a toast's end may come after the player closed it).
void HidePopIfOpen(PopUI* pop);

}  // namespace game
