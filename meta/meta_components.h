#pragma once

namespace game {

// Makes the meta game's components known to templates (once per registry).
void RegisterMetaComponents();

}  // namespace game
