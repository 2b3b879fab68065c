#pragma once
// Timing rules of the bottle animations that depend on the puzzle, and the
// canvas logic scale the animations cache once per run.

namespace game {

struct AniPoint {
    float x = 0;
    float y = 0;
};

class WaterAniConst {
public:
    // Seconds for a bottle at `from` (its anchored position) to fly to `to`: 0.22
    // up to 500 units, then growing towards 0.33.
    static float GetMoveDuration(AniPoint from, AniPoint to);
    // Seconds for pouring `units` units.
    static float GetPourDuration(int units);
    static float GetRotateTime(int units) { return GetPourDuration(units); }
    // Asked of the UI once, then cached.
    static float GetLogicScale();
    // Forgets the cached scale (between tests).
    static void ResetCache();
};

// The same kind of holder for the ball variant of the board.
class BallAniConst {
public:
    static float GetLogicScale();
    static void ResetCache();
};

}  // namespace game
