#pragma once
// Screen facts of the UI shared by the layout of the board and the pages.

#include "engine/math2d.h"

namespace game {

class UIUtils {
public:
    // The reference resolution of the UI canvas for a screen of this size in
    // pixels: the 1080 x 1920 design stretched along the longer side, so
    // screens taller than 16:9 get a taller canvas and wider ones a wider one.
    static engine::Vec2 GetReferenceResolution(float screenWidth, float screenHeight);
};

}  // namespace game
