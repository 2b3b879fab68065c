/*
 * Registers the meta game's components under the names by which templates refer to them. The call
 * may be repeated: the main list is added once and skipped afterwards.
 */
#include "meta/meta_components.h"

#include "engine/component_registry.h"
#include "meta/ctr_setting_item.h"
#include "meta/launch_screen.h"
#include "meta/pop_feedback.h"
#include "meta/pop_get_prop.h"
#include "meta/pop_language.h"
#include "meta/pop_menu.h"
#include "meta/pop_rate.h"
#include "meta/pop_user_right.h"
#include "meta/pop_win_next.h"
#include "meta/reward_grant.h"

namespace game {

void RegisterMetaComponents() {
    // These two calls come before the test below, so they run on every call.
    LaunchScreen::Register();
    RegisterPopWinNextComponents();
    auto& registry = engine::component_registry();
    // Once a process: a second game in it finds them registered.
    if (registry.find("PopRateContent"))
        return;
    // The test above looks for this name alone, so it has to stay in the list; otherwise a
    // repeated call would add all the names below again.
    registry.add<PopRateContent>("PopRateContent");
    registry.add<PopGetPropContent>("PopGetPropContent");
    registry.add<PopMenuContent>("PopMenuContent");
    registry.add<CtrLangItem>("CtrLangItem");
    registry.add<FeedBackToastCtr>("FeedBackToastCtr");
    registry.add<PopFeedbackContent>("PopFeedbackContent");
    registry.add<PopUserRightContent>("PopUserRightContent");
    registry.add<PopAboutCtr>("PopAboutCtr");
    registry.add<PageAboutCtr>("PageAboutCtr");
    registry.add<CtrSettingItem>("CtrSettingItem");
    registry.add<CtrPopCommonReward>("CtrPopCommonReward")
        .field("boxSprites", &CtrPopCommonReward::boxSprites)
        .field("boxFSprites", &CtrPopCommonReward::boxFSprites);
}

}  // namespace game
