// The bottle view's surface wobbles: the top surface when the bottle is lifted or put
// down, the rising surface near the end of a pour in, and the hand-over of a running
// wobble to the surface that becomes the top.

#include "play/ctr_water_bottle.h"

#include <algorithm>

namespace game {

float CtrWaterBottle::SwaySeconds() const {
    return isSpecialShapeBottle() ? kSpecialSwaySeconds : kSwaySeconds;
}

void CtrWaterBottle::PlayTopSurfaceSway() {
    const BottleData* d = data();
    if (!d)
        return;
    const int top = std::min(d->TotalColorCount(), d->max_capacity) - 1;
    if (top < 0 || top >= static_cast<int>(waterLayers.size()))
        return;
    waterLayers[static_cast<std::size_t>(top)].PlayTopRotateAnim(0, SwaySeconds(),
                                                                 isSpecialShapeBottle());
}

void CtrWaterBottle::PlayRisingSurfaceSway() {
    if (CtrWaterLayer* layer = RisingLayer())
        layer->PlayTopRotateAnim(0, SwaySeconds(), isSpecialShapeBottle());
}

void CtrWaterBottle::CopyTopSway(const std::tuple<float, float, bool>& sway, int toSlot) {
    if (toSlot < 0 || toSlot >= static_cast<int>(waterLayers.size()))
        return;
    waterLayers[static_cast<std::size_t>(toSlot)].PlayTopRotateAnim(
        std::get<0>(sway), std::get<1>(sway), std::get<2>(sway));
}

}  // namespace game
