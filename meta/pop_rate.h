#pragma once
// The rating pop-up: five stars that play an intro, a like button that confirms, a close
// button. Five stars lead to the in-app review (falling back to the store page) or to the
// store page, as the prompt's kind says; fewer stars just close it.

#include <array>
#include <memory>
#include <string>

#include "bundles/address_local.h"
#include "engine/component.h"
#include "engine/label.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "meta/rate_module.h"
#include "play/rate_widgets.h"
#include "ui/ui_base.h"

namespace game {

// On the template's "popup" node; its parts are found by path when it wakes.
class PopRateContent : public engine::Cloneable<PopRateContent> {
public:
    static constexpr int kStarCount = 5;

    engine::Object* closeBtn = nullptr;
    BtnLikeCtr* likeBtn = nullptr;
    engine::Label* txt = nullptr;
    std::array<CtrStar*, kStarCount> allStars{};

    PopRateContent() = default;
    PopRateContent(const PopRateContent& other) : Cloneable(other) {}

    // False (logged) when a part is missing.
    bool Bind();

protected:
    void awake() override { Bind(); }
};

class PopRate : public PopUI, public IRateStarRow {
public:
    static constexpr double kStarInterval = 0.05;
    static constexpr double kScaleToFadeWait = 0.25;
    static constexpr double kHoldWait = 0.36666664;

    const AssetAddress& GetAddress() override { return AddressLocal::PopRate; }
    void InitComponents() override;
    void OnBeforeShow() override;
    void OnShowComplete() override;
    void OnBackKey() override { OnClose(); }

    void Setup(int showCount, const PopRateParam& param);
    void OnStarTouched(int n) override;
    void SelectStarsImmediate(int n);
    void SelectStarsTweened(int n) override;
    void OnConfirm();
    void OnClose();

    PopRateContent* Content() const { return content; }
    int SelectedStars() const { return selectedStars; }
    bool HasSelection() const { return hasSelection; }
    bool IntroDone() const { return introDone; }
    bool IntroRunning() const { return starRoutine.running(); }
    RateStep Step() const { return step; }
    PopRateType Type() const { return type; }

private:
    static engine::Routine Intro(std::weak_ptr<UIBase> weak);
    void SelectStars(int n, bool tweened);
    void StopIntro();
    void SetSettled(bool settled);
    void LogClose(int way);
    void Hide();

    PopRateContent* content = nullptr;
    int showCount = 0;
    RateStep step = RateStep::Step1;
    PopRateType type = PopRateType::Popup_InAppReview_1;
    std::string message = PopRateParam::kFirstMessage;
    bool hasSelection = false;
    int selectedStars = 0;
    bool introDone = false;
    engine::RoutineHandle starRoutine;
};

}  // namespace game
