/*
 * Runs the pop-up that offers a win's coins and a video multiplier. InitComponents binds the
 * template and connects the buttons; OnBeforeShow resets the state for one opening and takes the
 * coin amount. While it is open, Update moves the arrow and Refresh turns its position into a
 * multiple and the numbers on the video buttons. Both ways out, the next button and a rewarded
 * video, end in Close, which runs once per opening. The opening number, the closing flag and
 * claimMultiple together decide whether a video's reward still counts.
 */
#include "meta/pop_win_next.h"

#include <string>
#include <utility>

#include "engine/component_registry.h"
#include "framework/debug_tool.h"
#include "framework/input_manager.h"
#include "framework/localized_text.h"
#include "framework/time_manager.h"
#include "meta/ad_manager.h"
#include "meta/app_manager.h"
#include "meta/game_win_module.h"
#include "meta/module_registry.h"
#include "meta/user_property_module.h"
#include "play/fly_coin.h"
#include "ui/toast.h"
#include "ui/ui_manager.h"

namespace game {
namespace {

engine::Label* LabelAt(engine::Object& root, const char* path) {
    engine::Object* o = root.find(path);
    return o ? o->get_component<engine::Label>() : nullptr;
}

void SetShown(engine::Object* o, bool on) {
    if (o && o->active_self() != on)
        o->set_active(on);
}

void SetNumber(engine::Label* label, int n) {
    if (label)
        EnhanceTextMeshPro::SetRawText(*label, std::to_string(n));
}

}  // namespace

// --- Content

bool PopWinNextContent::Bind() {
    engine::Object& root = object();
    nextBtn = root.find("PopRoot/popup/nextBtn");
    hadAdBtn = root.find("PopRoot/popup/hadAdBtn");
    noAdBtn = root.find("PopRoot/popup/noAdBtn");
    engine::Object* arrow = root.find("PopRoot/popup/bar/multipleArrow");
    multipleArrow = arrow ? arrow->get_component<engine::RectTransform>() : nullptr;
    nextCoinText = LabelAt(root, "PopRoot/popup/nextBtn/coin/nextCoinText");
    hadAdCoinText = LabelAt(root, "PopRoot/popup/hadAdBtn/hadAdCoinText");
    noAdCoinText = LabelAt(root, "PopRoot/popup/noAdBtn/noAdCoinText");
    anim = root.get_component<engine::Animation>();
    const bool whole = nextBtn && hadAdBtn && noAdBtn && multipleArrow && nextCoinText &&
                       hadAdCoinText && noAdCoinText && anim;
    if (!whole)
        DebugTool::LogError(DebugTag::UI, "PopWinNext template misses a part");
    return whole;
}

// --- Set-up and opening

void PopWinNext::InitComponents() {
    PopUI::InitComponents();
    content = ViewObject ? ViewObject->get_component<PopWinNextContent>() : nullptr;
    // A template with a missing part is dropped whole, so the other methods test content alone and
    // then use its parts unchecked.
    if (content && !content->Bind())
        content = nullptr;
    std::weak_ptr<UIBase> weak = weak_from_this();
    // The update and click callbacks lock this weak pointer on each call, so one that outlives the
    // pop-up does nothing and does not keep it alive.
    auto self = [weak] { return std::static_pointer_cast<PopWinNext>(weak.lock()); };
    updateAgent = Delegate<float>([self](float deltaTime) {
        if (auto pop = self())
            pop->Update(deltaTime);
    });
    if (!content)
        return;
    InputManger::AddClick(*content->nextBtn, [self](engine::Object&) {
        if (auto pop = self())
            pop->OnNextBtnClick();
    });
    for (engine::Object* video : {content->hadAdBtn, content->noAdBtn})
        InputManger::AddClick(*video, [self](engine::Object&) {
            if (auto pop = self())
                pop->OnVideoBtnClick();
        });
    coinReward = 10;
    SetNumber(content->nextCoinText, coinReward);
}

void PopWinNext::SetCallbacks(std::function<void(bool)> next, std::function<void()> closed) {
    onNext = std::move(next);
    onClosed = std::move(closed);
}

void PopWinNext::OnBeforeShow() {
    ++opening;
    closing = false;
    claimMultiple = 0;
    UpdateOn(true);
    // With a circleTime of 1 the start time of 0.5 puts the arrow at the middle of the bar,
    // whichever way the last opening left sweepForward.
    sweepTime = kStartSweepTime;
    arrowPaused = true;
    // Only what the win credited: a win that credits nothing offers nothing to multiply.
    coinReward = ModuleRegistry::gameWin().TakeWinCoins();
    // Without a video this is the amount that flies to the counter; OnVideoRewarded replaces it
    // with the multiplied one.
    finalCoins = coinReward;
    ShowCoinOffer();
    Refresh();
}

void PopWinNext::OnShowComplete() {
    // A video already running keeps the arrow where it was pressed.
    if (!closing && !VideoPending())
        arrowPaused = false;
}

// With no coins to offer, the coin display and both video buttons are hidden.
void PopWinNext::ShowCoinOffer() {
    if (!content)
        return;
    SetNumber(content->nextCoinText, coinReward);
    if (engine::Object* coin = content->nextCoinText->object().parent())
        SetShown(coin, coinReward > 0);
    if (coinReward <= 0) {
        SetShown(content->hadAdBtn, false);
        SetShown(content->noAdBtn, false);
    }
}

// This and SetNoADState swap the two video buttons so that one shows at a time. Both return early
// without coins, or they would bring back the buttons ShowCoinOffer has hidden.
void PopWinNext::SetHasADState() {
    if (!content || coinReward <= 0)
        return;
    SetShown(content->hadAdBtn, true);
    SetShown(content->noAdBtn, false);
}

void PopWinNext::SetNoADState() {
    if (!content || coinReward <= 0)
        return;
    SetShown(content->hadAdBtn, false);
    SetShown(content->noAdBtn, true);
}

// --- The arrow

void PopWinNext::Update(float deltaTime) {
    if (arrowPaused || closing)
        return;
    sweepTime += deltaTime;
    Refresh();
}

// Sweep time becomes a fraction u, is smoothed so the arrow slows at both ends, and is mirrored on
// the way back. With circleTime 1 and a forward sweepTime of 1.25, the time wraps to 0.25 and the
// direction flips; s is 0.15625 and the result 0.84375. The call changes sweepTime and
// sweepForward, so it is no plain getter.
float PopWinNext::ArrowPosition() {
    const float circle = content && content->circleTime > 0 ? content->circleTime : 1.0f;
    if (sweepTime >= circle) {
        sweepTime -= circle;
        sweepForward = !sweepForward;
    }
    const float u = sweepTime / circle;
    const float s = u * u * (3 - 2 * u);
    return sweepForward ? s : 1 - s;
}

// Scales p to the sum of the weights and takes off one zone at a time until nothing is left. For p
// = 0.2, a starts at 0.164, is 0.074 after the first zone and negative after the second, so the
// multiple is 3. zoneTotal has to stay equal to the sum of zoneWeights (0.82), or the zones shift
// against the bar.
int PopWinNext::MultipleAt(float p) const {
    float a = zoneTotal * p;
    for (std::size_t i = 0; i < zoneWeights.size() && i < zoneMultiples.size(); ++i) {
        a -= zoneWeights[i];
        if (a <= 0)
            return zoneMultiples[i];
    }
    // Reached when rounding leaves a little over after the last zone; the first multiple is 2, the
    // same as the last one.
    return zoneMultiples.empty() ? 1 : zoneMultiples[0];
}

void PopWinNext::Refresh() {
    const float p = ArrowPosition();
    currentMultiple = MultipleAt(p);
    if (!content)
        return;
    // The position is set through the anchors as a fraction of the parent's width, with no offset,
    // so it holds for a bar of any size.
    content->multipleArrow->set_anchors({p, 0.5f}, {p, 0.5f});
    content->multipleArrow->set_anchored_position({0, 0});
    // While a video is pending the buttons show the multiple that will be paid, not the one under
    // the arrow.
    const int shown = coinReward * (VideoPending() ? claimMultiple : currentMultiple);
    SetNumber(content->hadAdCoinText, shown);
    SetNumber(content->noAdCoinText, shown);
}

// --- Buttons

void PopWinNext::OnNextBtnClick() {
    Close(false);
}

void PopWinNext::OnVideoBtnClick() {
    if (closing || coinReward <= 0)
        return;
    // This check comes before anything is frozen, so without a video the arrow keeps moving and no
    // claim is left behind.
    if (!ADManager::HasRewardVideo()) {
        Toast::AddToast(ToastType::NoAD, Toast::Txt_NoAD);
        return;
    }
    arrowPaused = true;
    // A second press after a video that gave nothing keeps the first press's multiple.
    if (!VideoPending())
        claimMultiple = currentMultiple;
    Refresh();
    std::weak_ptr<UIBase> weak = weak_from_this();
    // The opening number is captured by value, so the reward can be matched to the opening it was
    // earned in.
    ADManager::ShowRewardVideo(kVideoPlacement, [weak, at = opening] {
        if (auto pop = std::static_pointer_cast<PopWinNext>(weak.lock()))
            pop->OnVideoRewarded(at);
    });
}

void PopWinNext::OnVideoRewarded(unsigned at) {
    // Closed (or opened again for another win) before the video's reward came.
    if (at != opening || closing || !VideoPending()) {
        DebugTool::LogWarning(DebugTag::UI, "PopWinNext: a video reward after closing is ignored");
        return;
    }
    // Copied before Close, which sets claimMultiple back to 0.
    const int multiple = claimMultiple;
    finalCoins = coinReward * multiple;
    // The win has already credited the coins once, so only the extra is added: 10 coins at a
    // multiple of 5 add 40, while finalCoins is 50.
    ModuleRegistry::userProperty().coinData.Add(coinReward * (multiple - 1), "level_reward_ad");
    Close(true);
}

// --- Closing

void PopWinNext::Close(bool watched) {
    if (closing)
        return;
    // Set before the callback and the hiding, so a second press or a late reward during either
    // finds the pop-up already closing.
    closing = true;
    claimMultiple = 0;
    // The callback is taken out of the member before it runs, so it cannot run twice even if it
    // leads back here.
    if (auto next = std::exchange(onNext, nullptr))
        next(watched);
    UpdateOn(false);
    std::weak_ptr<UIBase> weak = weak_from_this();
    // The coins are captured by value because the pop-up may be gone once hiding ends; they fly
    // even then, while onClosed needs the pop-up alive.
    UIManager::HidePop(this, [weak, coins = finalCoins] {
        if (auto pop = std::static_pointer_cast<PopWinNext>(weak.lock()))
            if (auto closed = std::exchange(pop->onClosed, nullptr))
                closed();
        if (coins <= 0)
            return;
        TimeManager::DelaySeconds(kFlyDelay,
                                  [coins] { FlyCoinManager::Instance().FlyOneCoin(coins, {}); });
    });
}

// The updating flag keeps the agent registered at most once and makes repeated calls harmless, as
// when Close and OnViewReleased both switch it off.
void PopWinNext::UpdateOn(bool on) {
    if (updating == on || !updateAgent)
        return;
    updating = on;
    if (on)
        AppManager::AddUpdateAgent(updateAgent);
    else
        AppManager::RemoveUpdateAgent(updateAgent);
}

void PopWinNext::OnViewReleased() {
    UpdateOn(false);
    PopUI::OnViewReleased();
    // The component belongs to the released view, so the pointer is cleared and later calls fall
    // into their null checks.
    content = nullptr;
}

// A repeated call returns early. Registering circleTime as a field is what lets the template set
// the sweep's length.
void RegisterPopWinNextComponents() {
    if (engine::component_registry().find("PopWinNextContent"))
        return;
    engine::component_registry()
        .add<PopWinNextContent>("PopWinNextContent")
        .field("circleTime", &PopWinNextContent::circleTime);
}

}  // namespace game
