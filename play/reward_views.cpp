/*
 * Fills reward icons, amounts and daily box states from the values it is given. The views look up
 * their children in Bind, which the methods that need those children run on first use, so a view
 * can be filled before it wakes; awake then runs Bind again. A row hands each type and count to
 * the child view at the same position, which gets its sprite through RewardResManager.
 */
#include "play/reward_views.h"

#include "bundles/res_manager.h"
#include "framework/debug_tool.h"
#include "framework/localized_text.h"

namespace game {
namespace {

void SetShownIfChanged(engine::Object* object, bool shown) {
    if (object && object->active_self() != shown)
        object->set_active(shown);
}

}  // namespace

std::string RewardResManager::GetRewardIconName(RewardType type) {
    switch (type) {
        case RewardType::Coin:
            return "fly_coin.png";
        case RewardType::ItemUndo:
            return "fly_undo.png";
        case RewardType::ItemAdd:
            return "fly_add.png";
    }
    // Reached only by a value cast from outside the enum, since each named type returns above.
    DebugTool::LogError(DebugTag::Reward,
                        "RewardType wrong!" + std::to_string(static_cast<int>(type)));
    return "fly_coin.png";
}

engine::Sprite RewardResManager::GetRewardIcon(RewardType type) {
    return ResManager::LoadSpriteByName(kBundle, GetRewardIconName(type))
        .value_or(engine::Sprite{});
}

void SingleRewardViewCtr::Bind() {
    bound_ = true;
    reward_icon = object().find_component<engine::Image>("icon");
    text = object().find_component<engine::Label>("text");
}

void SingleRewardViewCtr::SetInfo(RewardType type, int count) {
    if (!bound_)
        Bind();
    if (reward_icon)
        reward_icon->set_sprite(RewardResManager::GetRewardIcon(type));
    if (text)
        EnhanceTextMeshPro::SetRawText(*text, "+" + std::to_string(count));
}

void RewardGroupsViewCtr::Bind() {
    bound_ = true;
    // Bind can run twice, on first use and on waking; without the clear each view would be listed
    // twice and the length check in SetInfoByTypeAndCount would fail.
    singleRewardViewCtrs.clear();
    for (std::size_t i = 0; i < object().child_count(); ++i)
        if (auto* view = object().child(i).get_component<SingleRewardViewCtr>())
            singleRewardViewCtrs.push_back(view);
}

void RewardGroupsViewCtr::SetInfoByTypeAndCount(const std::vector<RewardType>& types,
                                                const std::vector<int>& counts) {
    if (!bound_)
        Bind();
    // All three lengths must agree: two types on a row of three views change nothing, not even the
    // first two.
    if (types.size() != singleRewardViewCtrs.size() || counts.size() != types.size()) {
        DebugTool::LogError(DebugTag::FlyReward, "RewardSetViewCount is not equal!");
        return;
    }
    for (std::size_t i = 0; i < types.size(); ++i)
        if (singleRewardViewCtrs[i])
            singleRewardViewCtrs[i]->SetInfo(types[i], counts[i]);
}

void RewardGroupsViewCtr::SetShown(bool shown) {
    SetShownIfChanged(&object(), shown);
}

void CtrDailyRewardItem::Bind() {
    bound_ = true;
    ADicon = object().find("ADicon");
    noADicon = object().find("noADicon");
    anim_layer = object().find_component<engine::RectTransform>("anim_layer");
    eff_anim = object().find_component<engine::Animation>("eff_anim");
}

void CtrDailyRewardItem::SetHasADState() {
    if (!bound_)
        Bind();
    SetShownIfChanged(ADicon, true);
    SetShownIfChanged(noADicon, false);
}

void CtrDailyRewardItem::SetNoADState() {
    if (!bound_)
        Bind();
    SetShownIfChanged(ADicon, false);
    SetShownIfChanged(noADicon, true);
}

float CtrDailyRewardItem::PlayEffAnimByName(const std::string& name) {
    if (!bound_)
        Bind();
    // This returns before the stop below, so a missing clip leaves the running one alone.
    if (!eff_anim || !eff_anim->clip(name))
        return kMissingClipSeconds;
    // Stopping first lets a clip that is already running start over.
    eff_anim->stop();
    eff_anim->play(name);
    return static_cast<float>(eff_anim->length(name));
}

void CtrDailyRewardItem::PlayIdleAnim() {
    if (!bound_)
        Bind();
    if (eff_anim)
        eff_anim->stop();
    // An earlier clip may have left the layer scaled or moved, so it is put back before the idle
    // clip starts.
    if (anim_layer) {
        anim_layer->set_local_scale({1, 1, 1});
        anim_layer->set_anchored_position({0, 0});
    }
    if (eff_anim)
        eff_anim->play("BoxDaily_Idle");
}

}  // namespace game
