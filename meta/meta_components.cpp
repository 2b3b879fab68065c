#include "meta/meta_components.h"

#include "engine/component_registry.h"

namespace game {

void RegisterMetaComponents() {}

}  // namespace game
