/*
 * Asks the player for a star rating and acts on the answer. Setup stores the prompt's data before
 * the show, OnBeforeShow clears the stars, and OnShowComplete starts the intro as a routine that a
 * touch or a close cuts short. SelectStars holds the chosen count that OnConfirm later judges.
 * Five stars lead to the review or the store, and fewer just close the pop-up.
 */
#include "meta/pop_rate.h"

#include <string>

#include "framework/base_module.h"
#include "framework/debug_tool.h"
#include "framework/input_manager.h"
#include "framework/localized_text.h"
#include "meta/meta_analytics.h"
#include "meta/module_registry.h"
#include "services/review/game_rate_util.h"
#include "services/review/store_in_app_review.h"
#include "ui/toast.h"
#include "ui/ui_manager.h"

namespace game {
namespace {

// Passed both when the block is set and when it is released, so the two calls match.
constexpr const char* kReviewBlock = "PopRate:review";

}  // namespace

bool PopRateContent::Bind() {
    engine::Object& root = object();
    closeBtn = root.find("bg/BtnClose");
    engine::Object* like = root.find("bg/BtnLike");
    likeBtn = like ? like->get_component<BtnLikeCtr>() : nullptr;
    engine::Object* des = root.find("bg/Des");
    txt = des ? des->get_component<engine::Label>() : nullptr;
    bool whole = closeBtn && likeBtn && txt;
    for (int i = 0; i < kStarCount; ++i) {
        // Node names count from 1 and the array from 0: "Star1" goes into allStars[0].
        engine::Object* star = root.find("bg/Stars/Star" + std::to_string(i + 1));
        allStars[i] = star ? star->get_component<CtrStar>() : nullptr;
        whole = whole && allStars[i];
    }
    if (!whole)
        DebugTool::LogError(DebugTag::Rate, "PopRateContent: a part is missing");
    return whole;
}

void PopRate::InitComponents() {
    PopUI::InitComponents();
    content = PopupRect ? PopupRect->object().get_component<PopRateContent>() : nullptr;
    if (!content) {
        DebugTool::LogError(DebugTag::Rate, "PopRate: no PopRateContent on the template");
        return;
    }
    if (content->likeBtn)
        InputManger::AddClick(content->likeBtn->object(), [this](engine::Object&) { OnConfirm(); });
    if (content->closeBtn)
        InputManger::AddClick(*content->closeBtn, [this](engine::Object&) { OnClose(); });
    // Stars get the numbers 1 to 5, the same counts SelectStars takes: n shows the stars at
    // indices 0 to n - 1.
    for (int i = 0; i < PopRateContent::kStarCount; ++i)
        if (CtrStar* star = content->allStars[i])
            star->Init(this, i + 1);
}

void PopRate::Setup(int shown, const PopRateParam& param) {
    showCount = shown;
    step = param.step;
    type = param.type;
    message = param.message;
}

void PopRate::OnBeforeShow() {
    introDone = false;
    SelectStarsImmediate(0);
    if (!content)
        return;
    EnhanceTextMeshPro::SetLocalizedText(content->txt, message);
    for (CtrStar* star : content->allStars)
        if (star) {
            star->SetAnimScale(0);
            star->settled = false;
        }
}

void PopRate::OnShowComplete() {
    // Ends an intro still running from an earlier show, so two never drive the stars at once.
    StopIntro();
    if (content)
        starRoutine = BaseModule::StartRoutine(Intro(weak_from_this()));
}

void PopRate::StopIntro() {
    BaseModule::StopRoutine(starRoutine);
    starRoutine = {};
    if (!content)
        return;
    // Stopping the routine only prevents further clips from starting; those already playing on the
    // stars are stopped one by one.
    for (CtrStar* star : content->allStars)
        if (star)
            star->StopAnim();
}

void PopRate::SetSettled(bool settled) {
    if (!content)
        return;
    for (CtrStar* star : content->allStars)
        if (star)
            star->settled = settled;
}

// Runs on the modules' host, which outlives the pop-up: each stage checks it is still there.
engine::Routine PopRate::Intro(std::weak_ptr<UIBase> weak) {
    using Play = float (CtrStar::*)();
    // Plays clip `play` on star i; false once the pop-up is gone.
    const auto star = [&weak](int i, Play play) -> bool {
        // The pop-up is locked only for this one step and never across a wait, so a pending intro
        // does not keep it alive.
        auto self = std::static_pointer_cast<PopRate>(weak.lock());
        if (!self || !self->content)
            return false;
        if (CtrStar* s = self->content->allStars[i])
            (s->*play)();
        return true;
    };
    // Counting the waits alone, scale-ins start at 0 to 0.2 s, fade-ins from 0.5 s and fade-outs
    // from about 1.17 s, and the stars settle at about 1.78 s.
    for (int i = 0; i < PopRateContent::kStarCount; ++i) {
        if (!star(i, &CtrStar::PlayScaleIn))
            co_return;
        co_await engine::wait_seconds(kStarInterval);
    }
    co_await engine::wait_seconds(kScaleToFadeWait);
    for (int i = 0; i < PopRateContent::kStarCount; ++i) {
        if (!star(i, &CtrStar::PlayFadeIn))
            co_return;
        co_await engine::wait_seconds(kStarInterval);
    }
    co_await engine::wait_seconds(kStarInterval);
    co_await engine::wait_seconds(kHoldWait);
    // Fades out from the last star to the first, the reverse of the order they came in.
    for (int i = PopRateContent::kStarCount - 1; i >= 0; --i) {
        if (!star(i, &CtrStar::PlayFadeOut))
            co_return;
        co_await engine::wait_seconds(kStarInterval);
    }
    co_await engine::wait_seconds(kHoldWait);
    if (auto self = std::static_pointer_cast<PopRate>(weak.lock())) {
        self->SetSettled(true);
        // Set only when the intro plays to its end; a touch that cuts it short leaves introDone
        // false.
        self->introDone = true;
    }
}

void PopRate::OnStarTouched(int n) {
    // Stopped first, so no running clip can overwrite the full scale set below. Stars the intro
    // had not reached would otherwise stay at scale 0.
    StopIntro();
    SetSettled(true);
    if (content)
        for (CtrStar* star : content->allStars)
            if (star)
                star->SetAnimScale(1);
    SelectStarsImmediate(n);
}

void PopRate::SelectStarsImmediate(int n) {
    SelectStars(n, false);
}

void PopRate::SelectStarsTweened(int n) {
    SelectStars(n, true);
}

void PopRate::SelectStars(int n, bool tweened) {
    // Stored before the content check, so the count is kept even without a view. A count of 0
    // means nothing is chosen, and OnConfirm then asks for a rating.
    selectedStars = n;
    hasSelection = n > 0;
    if (!content)
        return;
    for (int i = 0; i < PopRateContent::kStarCount; ++i) {
        CtrStar* star = content->allStars[i];
        if (!star)
            continue;
        if (tweened)
            star->TweenShown(i < n);
        else
            star->SetShownImmediate(i < n);
    }
    if (content->likeBtn)
        content->likeBtn->SetLikeCount(n);
}

// The way is 0 for the close button or back key, 1 for a five-star confirm and 2 for a confirm
// with fewer stars.
void PopRate::LogClose(int way) {
    MetaAnalytics::Send(MetaEventRoute::SelfOnly, "R_C", {{"way", way}, {"num", showCount}});
}

void PopRate::Hide() {
    UIManager::HidePop(this);
}

void PopRate::OnConfirm() {
    if (!hasSelection) {
        Toast::AddToast(ToastType::Normal, Toast::Txt_Rate);
        return;
    }
    // One to four stars close the pop-up without telling the rate module or opening the store.
    if (selectedStars < PopRateContent::kStarCount) {
        Hide();
        LogClose(2);
        return;
    }
    ModuleRegistry::rate().OnRateConfirmed(step);
    LogClose(1);
    if (type != PopRateType::Popup_InAppReview_1) {
        Hide();
        GameRateUtil::OpenStorePage();
        return;
    }
    // Input stays blocked and the pop-up stays up until the review reports success or failure.
    InputManger::SetBlock(*this, true, kReviewBlock);
    std::weak_ptr<UIBase> weak = weak_from_this();
    const auto end = [weak](bool success) {
        auto self = std::static_pointer_cast<PopRate>(weak.lock());
        if (self) {
            InputManger::SetBlock(*self, false, kReviewBlock);
            self->Hide();
        } else {
            // The block must be lifted even if the pop-up died during the review, so it is
            // released through the weak pointer.
            InputManger::SetBlock(weak, false, kReviewBlock);
        }
        // The store page is the fallback for a failed review, whether or not the pop-up still
        // exists.
        if (!success)
            GameRateUtil::OpenStorePage();
    };
    StoreInAppReview::Instance().InAppReview([end] { end(true); }, [end] { end(false); });
}

void PopRate::OnClose() {
    LogClose(0);
    StopIntro();
    Hide();
}

}  // namespace game
