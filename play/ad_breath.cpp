/*
 * Plays a breathing animation on a target while breathing is enabled and a reward video is
 * available, and otherwise returns the target to rest.
 */
#include "play/ad_breath.h"

#include "engine/transform.h"
#include "framework/debug_tool.h"
#include "play/core_play_services.h"

namespace game {

CmptAdBreath::CmptAdBreath(engine::Object* target) : breathTarget(target) {
    // Without a target, or with another default clip, breathAnim stays empty and Apply does
    // nothing.
    auto* anim = target ? target->get_component<engine::Animation>() : nullptr;
    if (anim && anim->default_clip() == kClip)
        breathAnim = engine::Handle<engine::Animation>(anim);
}

void CmptAdBreath::Refresh() {
    Apply(true);
}

void CmptAdBreath::Stop() {
    if (!CanBreathe())
        return;
    breathEnabled = false;
    Rest();
}

void CmptAdBreath::Resume() {
    if (!CanBreathe())
        return;
    breathEnabled = true;
    Apply(false);
}

void CmptAdBreath::Apply(bool restart) {
    engine::Animation* anim = breathAnim.get();
    engine::Object* target = breathTarget.get();
    if (!anim || !target)
        return;
    if (breathEnabled && CorePlayServices::Ads().HasRewardVideo()) {
        // Refresh starts the clip over, while Resume leaves a running one alone. An inactive
        // target is not played, and the early return skips Rest.
        if (target->active_in_hierarchy() && (restart || !anim->is_playing(kClip)))
            anim->play(kClip);
        return;
    }
    Rest();
}

// Resets the scale too, so a breath stopped midway does not leave the target at an odd size.
void CmptAdBreath::Rest() {
    if (engine::Animation* anim = breathAnim.get())
        anim->stop();
    if (engine::Object* target = breathTarget.get())
        if (auto* t = target->get_component<engine::Transform>())
            t->set_local_scale({1, 1, 1});
}

AdBreathCtr::AdBreathCtr(engine::Object* go) : breath_(go) {
    if (!go)
        DebugTool::LogError(DebugTag::PopSettlement, "go is null");
}

}  // namespace game
