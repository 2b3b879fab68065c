#pragma once
// The geometry that keeps the water of a bottle view looking like water while the
// bottle tilts: the bottle's measures, each layer's top height and the tilts at which it
// starts and ends pouring out, and the placing of every shape for the present tilt. The
// bottle view owns one and asks it at set-up and every frame of a pour.
//
// Lengths are the bottle's local units (canvas units x SizeScale); heights are measured
// from the water bottom; angles in radians, positive counter-clockwise.

#include <functional>
#include <vector>

#include "puzzle/bottle_shape.h"

namespace game {

class CtrWaterLayer;

class WaterBottleGeometry {
public:
    // `shape` may be null (a straight bottle); `specialShape` splits the layers by the
    // shape's volume instead of equally. `pivotRight`: the bottle pours over its right corner.
    void Setup(const BottleSize& size, int capacity, int maxCapacity, const BottleShape* shape,
               bool specialShape, bool pivotRight);

    float GetWaterHeight_PerLayer() const { return perLayer_; }
    float GetMaxWaterHeight() const;
    float GetFirstWaterHeight() const;
    // Local y of height 0.
    float BaseY() const;

    // Tilt of a z rotation in degrees, as -pi..pi.
    static float GetThetaForWater(float zDegrees);
    static float CalcAngle(float radians);

    // Fills geometryList and initialises every layer; `questionMarkHeight` (may be null)
    // receives each slot's question-mark height.
    void BuildLayerGeometry(std::vector<CtrWaterLayer>& layers,
                            const std::function<void(int, float)>& questionMarkHeight = {});
    // Places every layer below `capacity` for the tilt.
    void ForceUpdataWaterPos(float theta, std::vector<CtrWaterLayer>& layers, int capacity);

    void CalcWaterAnchorPosAndWidth(float angle, float height, float limit, bool pourOut,
                                    float& pos, float& width, float& ellipseHeight) const;
    void GetMultipleRegion(float height, float limit, std::vector<float>& positions,
                           std::vector<float>& widths, std::vector<float>& heights) const;

    float Width_Rect = 0;
    float Height_Rect = 0;
    float Height_Calc = 0;
    float Width_Calc = 0;
    float shapeHeightLimit = 1;
    std::vector<WaterGeometryData> geometryList;

private:
    float LayerTop(int slot) const;
    float LayerBottom(int slot) const;
    engine::Vec2 PouringCorner() const;

    BottleSize size_;
    const BottleShape* shape_ = nullptr;
    bool special_ = false;
    bool pivotRight_ = true;
    int capacity_ = 0;
    int maxCapacity_ = 0;
    float perLayer_ = 0;
    std::vector<float> shapeHeights_;
};

}  // namespace game
