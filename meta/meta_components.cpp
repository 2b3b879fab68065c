#include "meta/meta_components.h"

#include "engine/component_registry.h"
#include "meta/launch_screen.h"
#include "meta/pop_get_prop.h"
#include "meta/pop_rate.h"

namespace game {

void RegisterMetaComponents() {
    LaunchScreen::Register();
    auto& registry = engine::component_registry();
    if (!registry.find("PopRateContent"))
        registry.add<PopRateContent>("PopRateContent");
    if (!registry.find("PopGetPropContent"))
        registry.add<PopGetPropContent>("PopGetPropContent");
}

}  // namespace game
