#include "meta/meta_components.h"

#include "meta/launch_screen.h"

namespace game {

void RegisterMetaComponents() {
    LaunchScreen::Register();
}

}  // namespace game
