#include "meta/meta_components.h"

#include "meta/launch_screen.h"
#include "meta/pop_win_next.h"

namespace game {

void RegisterMetaComponents() {
    LaunchScreen::Register();
    RegisterPopWinNextComponents();
}

}  // namespace game
