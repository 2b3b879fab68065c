#pragma once
// Brings up the game's modules and opens the core-play page on the current main level
// (resuming its save), and takes them down again at shutdown. The player's progress is
// the registry's progress module.

namespace app {

// A core-play page that shows without its view puts up the start failure screen.
void StartPlay();
// Saves the running level and drops the modules (before the UI and the engine go).
void StopPlay();

}  // namespace app
