#pragma once
// A fresh player's way through the main levels: each level made in turn by the
// game's own level creation over a set of level files, for one experiment
// group, with every play counted as the game counts it. It shows what a player
// really meets, so a fault in how plays pick library lines shows as well as
// libraries too small for the sequence.

#include <string>
#include <vector>

#include "puzzle/water_game.h"
#include "tools/levels/level_files.h"

namespace levelgen {

// Main levels a fresh player's progress is checked over.
inline constexpr int kCheckedProgressLevels = 3000;

struct ProgressLevel {
    int level = 0;
    int mode = 0;           // the play mode played; 0 when no level came from the files
    std::string board;      // heights and colours of every bottle
    std::string fullBoard;  // the whole set-up board, hidden layers and locks included
};

// Levels 1 to `levels` in order. The extra bottle is locked on every board,
// level 1 too (its open bottle only makes it easier). Uses and then resets the
// game's level source, play counts and model hooks.
std::vector<ProgressLevel> PlayThrough(const std::vector<ContentFile>& files, int group,
                                       int levels);

// The texts of a set-up game compared above.
std::string BoardColours(const game::WaterGame& game);
std::string FullBoard(const game::WaterGame& game);

}  // namespace levelgen
