#pragma once
// Registers the play views' component types with the engine, so templates can name them.

namespace game {

void RegisterPlayComponents();

}  // namespace game
