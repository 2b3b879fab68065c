#pragma once
// The rectangle the play page gives the bottles on a screen, and the boxes the
// bottles of a level take inside it, laid out by the game's own layout rules.
// The content is checked against it: on every screen shape the game supports,
// no bottle of a shipped play mode may overlap another or leave the rectangle.

#include <functional>
#include <string>
#include <vector>

#include "engine/math2d.h"
#include "puzzle/bottle_shape.h"
#include "puzzle/game_modes.h"

namespace levelgen {

struct ScreenShape {
    std::string name;
    float width = 0;  // pixels
    float height = 0;
    float safeTop = 0;  // pixels the system keeps at the top and bottom
    float safeBottom = 0;
};
// 9:16, 9:19.5, 9:20 and 3:4.
const std::vector<ScreenShape>& SupportedScreens();

// Design units the play page keeps for itself around the board.
inline constexpr float kBoardSideMargin = 30;
inline constexpr float kBoardTopBar = 260;     // level title and buttons
inline constexpr float kBoardBottomBar = 300;  // tool buttons

// The bottles' parent in design units (width, height) on a screen.
engine::Vec2 BoardRect(const ScreenShape& screen);

// The measures of the standard bottle (kind 104) the layout sizes by.
game::BottleSize StandardBottle();

// The size record of a bottle kind; by default every kind is the standard bottle.
using KindSizes = std::function<game::BottleSize(int kind)>;

struct BottleBox {
    float left = 0, right = 0, bottom = 0, top = 0;  // relative to the board's centre
};

// Where each bottle of a level of this play mode and bottle count stands, as
// the game lays it out: the frame of each bottle centred on its anchor, grown
// by its cap where the cap reaches out of it; special high bottles are drawn as
// tall as a standard bottle times their extra scale.
std::vector<BottleBox> LayOutBoard(const ScreenShape& screen, game::GamePlayMode mode,
                                   int bottleCount, const KindSizes& sizes = {});

// What is wrong with a board (overlaps, bottles outside the rectangle); empty when fine.
std::vector<std::string> BoardProblems(const ScreenShape& screen, game::GamePlayMode mode,
                                       int bottleCount, const KindSizes& sizes = {});

}  // namespace levelgen
