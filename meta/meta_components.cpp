#include "meta/meta_components.h"

#include "engine/component_registry.h"
#include "meta/launch_screen.h"
#include "meta/pop_get_prop.h"
#include "meta/pop_rate.h"
#include "meta/pop_win_next.h"

namespace game {

void RegisterMetaComponents() {
    LaunchScreen::Register();
    RegisterPopWinNextComponents();
    auto& registry = engine::component_registry();
    if (!registry.find("PopRateContent"))
        registry.add<PopRateContent>("PopRateContent");
    if (!registry.find("PopGetPropContent"))
        registry.add<PopGetPropContent>("PopGetPropContent");
}

}  // namespace game
