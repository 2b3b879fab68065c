#pragma once
// Brings up the game's modules and opens the core-play page on the current main level
// (resuming its save), and takes them down again at shutdown. Until the start-up
// sequence and the meta game land, the player's progress is one stored level number.

namespace app {

// The stored-settings key of the current main level.
inline constexpr const char* kMainLevelKey = "play_main_level";

// A core-play page that shows without its view puts up the start failure screen.
void StartPlay();
// Saves the running level and drops the modules (before the UI and the engine go).
void StopPlay();

}  // namespace app
