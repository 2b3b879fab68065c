#pragma once
// The pop-up of a won level: the coins the win credited on the next button, and a bar of
// five multiplier zones with an arrow sweeping back and forth. The player goes on at once,
// or watches a rewarded video that multiplies the coins by the zone the arrow was in at
// the press. On closing it tells the opener whether a video was watched, and once hidden
// it flies the won coins to the coin counter.

#include <functional>
#include <string>
#include <vector>

#include "bundles/address_local.h"
#include "engine/animation.h"
#include "engine/component.h"
#include "engine/label.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "framework/delegate.h"
#include "ui/ui_base.h"
#include "ui/video_status.h"

namespace game {

// The parts of the pop-up's template, found by name; `circleTime` is set in the template.
class PopWinNextContent : public engine::Cloneable<PopWinNextContent> {
public:
    engine::Object* nextBtn = nullptr;
    engine::Object* hadAdBtn = nullptr;
    engine::Object* noAdBtn = nullptr;
    engine::RectTransform* multipleArrow = nullptr;
    engine::Label* nextCoinText = nullptr;
    engine::Label* hadAdCoinText = nullptr;
    engine::Label* noAdCoinText = nullptr;
    engine::Animation* anim = nullptr;
    // Seconds of one sweep of the arrow across the bar.
    float circleTime = 1.0f;

    // False (logged) when a part is missing.
    bool Bind();
};

class PopWinNext : public PopUI, public IVideoStatusHandler {
public:
    static constexpr const char* kInClip = "PopWinNext_In";
    static constexpr const char* kOutClip = "PopWinNext_Out";
    static constexpr const char* kVideoPlacement = "V_B";
    static constexpr float kStartSweepTime = 0.5f;
    static constexpr float kFlyDelay = 0.5f;

    // --- UI framework
    const AssetAddress& GetAddress() override { return AddressLocal::PopWinNext; }
    std::string ShowAnimName() override { return kInClip; }
    std::string HideAnimName() override { return kOutClip; }
    float ShowAnimFactor() override { return 0.8f; }
    // The back key cannot close it.
    void OnBackKey() override {}
    void InitComponents() override;
    void OnBeforeShow() override;
    void OnShowComplete() override;
    void OnViewReleased() override;
    void SetHasADState() override;
    void SetNoADState() override;

    // Called by the opener in the creation callback; each runs once.
    void SetCallbacks(std::function<void(bool watched)> next, std::function<void()> closed);

    void OnNextBtnClick();
    void OnVideoBtnClick();
    void Close(bool watched);
    void Update(float deltaTime);
    void Refresh();
    // Where the arrow is (0..1) for the sweep time; wraps the sweep once it has ended.
    float ArrowPosition();
    // The multiple of the zone at p (0..1).
    int MultipleAt(float p) const;

    PopWinNextContent* content = nullptr;
    float sweepTime = kStartSweepTime;
    bool arrowPaused = true;
    std::function<void(bool)> onNext;
    std::function<void()> onClosed;
    float zoneTotal = 0.82f;
    std::vector<float> zoneWeights{0.09f, 0.18f, 0.28f, 0.18f, 0.09f};
    std::vector<int> zoneMultiples{2, 3, 5, 3, 2};
    int coinReward = 10;
    bool sweepForward = true;
    int currentMultiple = 2;
    int finalCoins = 0;

    bool VideoPending() const { return claimMultiple > 0; }

protected:
    bool UseFade() override { return false; }

private:
    void UpdateOn(bool on);
    void ShowCoinOffer();
    void OnVideoRewarded(unsigned opening);

    Delegate<float> updateAgent;
    bool updating = false;
    // The multiple frozen at the video press (0: no video pending); the reward uses it
    // whatever refreshes the arrow while the video runs.
    int claimMultiple = 0;
    // Counts openings and closings, so a reward of an earlier opening is refused.
    unsigned opening = 0;
    bool closing = false;
};

// The pop-up's template components (once, before it loads).
void RegisterPopWinNextComponents();

}  // namespace game
