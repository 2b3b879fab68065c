/*
 * Computes animation times from distance and unit count, and keeps one cached canvas scale per
 * class, where a negative value means not asked yet.
 */
#include "puzzle/water_ani_const.h"

#include <cmath>

#include "puzzle/model_hooks.h"

namespace game {
namespace {

float& WaterScale() {
    static float scale = -1;
    return scale;
}

float& BallScale() {
    static float scale = -1;
    return scale;
}

float Cached(float& cache) {
    if (cache < 0)
        cache = ModelHooks::UiLogicScale().GetRootCanvasLogicScale();
    return cache;
}

}  // namespace

float WaterAniConst::GetMoveDuration(AniPoint from, AniPoint to) {
    const float d = std::hypot(to.x - from.x, to.y - from.y);
    // Short flights leave here, which also keeps d = 0 out of the division. At 1000 units the time
    // is 0.22 * (1 + 250 / 1000) = 0.275.
    if (d < 500)
        return 0.22f;
    return 0.22f * (1 + (d - 500) * 0.5f / d);
}

float WaterAniConst::GetPourDuration(int units) {
    if (units < 2)
        return 0.3f;
    // Three units take 0.3 + 2 * 0.12 = 0.54 seconds.
    return 0.3f + (units - 1) * 0.12f;
}

float WaterAniConst::GetLogicScale() {
    return Cached(WaterScale());
}
void WaterAniConst::ResetCache() {
    WaterScale() = -1;
}

float BallAniConst::GetLogicScale() {
    return Cached(BallScale());
}
void BallAniConst::ResetCache() {
    BallScale() = -1;
}

}  // namespace game
