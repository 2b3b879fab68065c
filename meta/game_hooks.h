#pragma once
// The meta game's answers to what the lower layers ask of it: the player's progress, the
// settings flush after a win, the UI's canvas scale, the player's counters and the page
// the puzzle model opens its levels on. Registered at launch, before any view loads.

namespace game {

void RegisterGameHooks();
// Drops the game's modules, hooks and statics, before the UI and the engine go (shutdown,
// and between tests that start the game).
void ShutDownGame();

}  // namespace game
