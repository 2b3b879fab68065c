#pragma once
// The game's one view of whether the internet can be reached, shared by the
// network-time check and the device parameters. Cached by the engine's probe, so
// it may be asked every frame.

#include "engine/web_reachability.h"

namespace game {

engine::Reachability& InternetReachability();
// A fresh probe with nothing forced (tests).
void ResetInternetReachability();

}  // namespace game
