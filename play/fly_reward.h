#pragma once
// The reward panel: shows a coin, extra-bottle and undo reward (consuming their display
// caches) with a continue button that closes it. Panels are pooled by the manager under the
// fly-objects layer and reused; several may be open at once.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation.h"
#include "engine/canvas.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "play/particle_system_alpha_helper.h"
#include "play/reward_data.h"
#include "play/reward_views.h"

namespace game {

class FlyRewardManager;

// On the reward panel template (AddressLocal::RewardPanel).
class FlyReward : public engine::Cloneable<FlyReward> {
public:
    static constexpr const char* kPopIn = "Reward_Pop_In";
    static constexpr const char* kPopOut = "Reward_Pop_Out";
    static constexpr float kMissingClipSeconds = 0.3f;

    // The manager, made on first use.
    static FlyRewardManager& Instance();

    // Found by Init: the animation on the panel and, under "AnimLayer", the particle fade
    // on "eff", the row "reward_3_layer" and the button "btnContinue" with its canvas group.
    engine::Animation* anim = nullptr;
    ParticleSystemAlphaHelper* alphaHelper = nullptr;
    RewardGroupsViewCtr* reward_3_layer = nullptr;
    engine::Object* btnContinue = nullptr;
    engine::CanvasGroup* btnContinueCanvasGroup = nullptr;

    std::vector<RewardType> rewardTypes;
    std::vector<int> rewardCounts;
    std::function<void()> onClosed;

    // Once, when the panel is made.
    void Init();
    void ShowReward(int coins, int undo, int addBottle, std::function<void()> end);
    void PopIn();
    void Close();
    // The clip's length, or 0.3 s (logged) when there is none of that name.
    float PlayClip(const std::string& name);
    bool Busy() const { return busy_; }

private:
    void SetButtonTakesTouches(bool on);

    bool busy_ = false;
    bool closing_ = false;
};

class FlyRewardManager {
public:
    // Shows the reward on a free panel; `end` runs once, when it has closed.
    void ShowReward(int coins, int undo, int addBottle, std::function<void()> end);

    FlyReward* GetPanel();
    void ReleasePanel(FlyReward& panel);
    int FreeCount() const { return static_cast<int>(freePanels.size()); }

    // Drops the manager (tests; its panels go with their scene).
    static void Reset();

private:
    engine::Handle<engine::RectTransform> panelRect;
    std::vector<engine::Handle<FlyReward>> freePanels;
};

// Where the reward panels live.
engine::RectTransform* FlyRewardParent();

}  // namespace game
