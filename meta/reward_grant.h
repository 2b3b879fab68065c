#pragma once
// The common reward pop-up: a granted reward shown in a gift box (four colours) or the
// level chest, with a plain claim button and, when the reward offers a multiple, a video
// button that multiplies it. The caller grants the reward first (GrantLevelReward, into the
// counters' display caches) and opens the pop-up with ShowPop, calling SetRewardData and
// SetCloseAction in the creation callback; the pop-up adds the video's extra and releases
// the caches when the player claims.

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/canvas.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/image.h"
#include "engine/label.h"
#include "engine/object.h"
#include "engine/sprite.h"
#include "play/ad_breath.h"
#include "play/particle_system_alpha_helper.h"
#include "play/reward_data.h"
#include "ui/ui_base.h"
#include "ui/video_status.h"

namespace game {

// On the pop-up's template: the closed box and its front per gift-box colour. The effect
// objects are the children of "GiftArea/BoxParent/box_eff", in colour order.
class CtrPopCommonReward : public engine::Cloneable<CtrPopCommonReward> {
public:
    std::vector<engine::Sprite> boxSprites;
    std::vector<engine::Sprite> boxFSprites;
    // A puzzle piece's template; no reward of the game shows pieces, so nothing sets it.
    engine::Handle<engine::Object> pieceTemplate;
    std::vector<engine::Handle<engine::Object>> box_eff;

protected:
    void awake() override;
};

class PopCommonReward : public PopUI, public IVideoStatusHandler {
public:
    static constexpr const char* kVideoPlacement = "V_B";
    static constexpr const char* kClaimKey = "Claim {0}";
    static constexpr float kRollSeconds = 0.5f;
    static constexpr float kClaimDelaySeconds = 1.0f;
    // Indexed by RewardType (index 3 has no type yet).
    static constexpr std::array<const char*, 4> numberColors{"#ffb521", "#0fafff", "#45ab08",
                                                             "#c869e9"};

    // Coins are credited with the way "level_reward".
    static RewardData GrantLevelReward(const RewardConfigData& config);
    // Coins are credited with the way "level_reward_ad".
    static RewardData GrantAdReward(const RewardConfigData& config);

    // Keeps the reward and plays the box's or the chest's opening sound.
    void SetRewardData(const RewardData& data);
    // Runs once, after the pop-up has closed from a claim.
    void SetCloseAction(std::function<void()> action);
    // Shows m x each granted count from the display caches.
    void ReleaseRewards(int m);

    // The plain button (m = 1) and the end of the video's sequence (m = the multiple).
    void Claim(int m);
    void VideoClaim();

    void SetHasADState() override;
    void SetNoADState() override;

    const AssetAddress& GetAddress() override;
    std::string ShowAnimName() override;
    std::string HideAnimName() override { return "Common_Pop_Boxout"; }
    void InitComponents() override;
    void OnBeforeShow() override;
    void OnShowComplete() override;
    void OnAfterHide() override;
    void ApplyLanguage(int language) override;
    float PlayShowAnim(Callback onEnd) override;
    float PlayHideAnim(Callback onEnd) override;
    // The back key does nothing while it is on top.
    void OnBackKey() override {}

    const RewardData& Data() const { return rewardData; }
    bool Claimed() const { return claimed_; }

private:
    void FindRewardViews();
    void Refresh();
    void LocaliseVideoButton();
    void OnVideoReward(unsigned opening);
    void SetInputBlocked(bool on);
    int EffectiveMultiple() const;

    RewardData rewardData;
    std::function<void()> closeAction;

    CtrPopCommonReward* ctr = nullptr;
    engine::Object* giftArea = nullptr;
    engine::Object* boxArea = nullptr;
    engine::Object* adArea = nullptr;
    engine::Object* btnClaim = nullptr;
    engine::Object* btnADClaim = nullptr;
    engine::Object* hasAD = nullptr;
    engine::Object* noAD = nullptr;
    engine::Label* hasADText = nullptr;
    engine::Label* noADText = nullptr;
    engine::CanvasGroup* btnClaimGroup = nullptr;
    engine::CanvasGroup* btnADClaimGroup = nullptr;
    engine::CanvasGroup* boxParentGroup = nullptr;
    engine::Object* box = nullptr;
    engine::Image* boxImg = nullptr;
    engine::Image* boxImg1 = nullptr;
    ParticleSystemAlphaHelper* rewardItemsAlpha = nullptr;
    ParticleSystemAlphaHelper* boxEffAlpha = nullptr;
    std::unique_ptr<AdBreathCtr> adBreath;
    std::map<int, engine::Object*> rewardRows;
    std::map<int, std::vector<engine::Image*>> rewardIcons;
    std::map<int, std::vector<engine::Label*>> rewardNumbers;

    // Each opening has its own number: a video answered after its opening has gone (or
    // after the claim) grants nothing.
    unsigned opening_ = 0;
    bool claimed_ = false;
    bool videoGranted_ = false;
    bool inputBlocked_ = false;
};

}  // namespace game
