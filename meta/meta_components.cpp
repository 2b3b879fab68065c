#include "meta/meta_components.h"

#include "engine/component_registry.h"
#include "meta/launch_screen.h"
#include "meta/reward_grant.h"

namespace game {

void RegisterMetaComponents() {
    LaunchScreen::Register();
    engine::component_registry()
        .add<CtrPopCommonReward>("CtrPopCommonReward")
        .field("boxSprites", &CtrPopCommonReward::boxSprites)
        .field("boxFSprites", &CtrPopCommonReward::boxFSprites);
}

}  // namespace game
