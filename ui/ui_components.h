#pragma once

namespace game {

// Makes the UI framework's components known to templates (once per registry).
void RegisterUIComponents();

}  // namespace game
