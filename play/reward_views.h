#pragma once
// The small reward views set up in templates: one icon with its amount, a row of them,
// and a daily reward box; and the icon look-up they share.

#include <string>
#include <vector>

#include "engine/animation.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/image.h"
#include "engine/label.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/sprite.h"
#include "play/reward_data.h"

namespace game {

class RewardResManager {
public:
    static constexpr const char* kBundle = "local/sprite_gameplay_rewardicons";
    // The icon's sprite name; an unknown type logs and names the coin icon.
    static std::string GetRewardIconName(RewardType type);
    // The icon sprite (empty when the bundle cannot give it).
    static engine::Sprite GetRewardIcon(RewardType type);
};

// One reward: its icon (child "icon") and "+amount" (child "text").
class SingleRewardViewCtr : public engine::Cloneable<SingleRewardViewCtr> {
public:
    engine::Image* reward_icon = nullptr;
    engine::Label* text = nullptr;

    void SetInfo(RewardType type, int count);
    // Finds the parts (also before the object first wakes).
    void Bind();

protected:
    void awake() override { Bind(); }

private:
    bool bound_ = false;
};

// A row of single views, the children that carry one, in order.
class RewardGroupsViewCtr : public engine::Cloneable<RewardGroupsViewCtr> {
public:
    std::vector<SingleRewardViewCtr*> singleRewardViewCtrs;

    // View i shows type i with count i; lists of another length than the views change
    // nothing (logged).
    void SetInfoByTypeAndCount(const std::vector<RewardType>& types,
                               const std::vector<int>& counts);
    void SetShown(bool shown);
    void Bind();

protected:
    void awake() override { Bind(); }

private:
    bool bound_ = false;
};

// A daily reward box: the video or plain icon by the video state, and its clips.
class CtrDailyRewardItem : public engine::Cloneable<CtrDailyRewardItem> {
public:
    static constexpr float kMissingClipSeconds = 0.3f;

    engine::Object* ADicon = nullptr;
    engine::Object* noADicon = nullptr;
    engine::RectTransform* anim_layer = nullptr;
    engine::Animation* eff_anim = nullptr;

    void SetHasADState();
    void SetNoADState();
    // The clip's length, or 0.3 s when eff_anim has no clip of that name.
    float PlayEffAnimByName(const std::string& name);
    void PlayIdleAnim();
    void Bind();

protected:
    void awake() override { Bind(); }

private:
    bool bound_ = false;
};

}  // namespace game
