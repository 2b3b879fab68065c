// The controller's share of covered bottles: the count-down when a bag is delivered.
#include "play/water_game_play.h"

namespace game {

void WaterGamePlay::UncoverForColor(int) {}

}  // namespace game
