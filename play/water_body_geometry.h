#pragma once
// The geometry that keeps the water of a bottle view looking like water while the
// bottle tilts: the bottle's measures, each layer's top height and the tilts at which it
// starts and ends pouring out, and the placing of every shape for the present tilt. The
// bottle view owns one and asks it at set-up and every frame of a pour.
//
// Lengths are the bottle's local units (canvas units x SizeScale); heights are measured
// from the water bottom; angles in radians, positive counter-clockwise.

#include <cstdint>
#include <functional>
#include <vector>

#include "puzzle/bottle_shape.h"

namespace engine {
class Engine;
}

namespace game {

class CtrWaterLayer;

class WaterBottleGeometry {
public:
    WaterBottleGeometry() = default;
    ~WaterBottleGeometry();
    // Holds a frame hook that points back at it.
    WaterBottleGeometry(const WaterBottleGeometry&) = delete;
    WaterBottleGeometry& operator=(const WaterBottleGeometry&) = delete;

    // `shape` may be null (a straight bottle); it is copied, as the bottle module may drop
    // its own when a newer copy of the kind arrives. `specialShape` splits the layers by
    // the shape's volume instead of equally. `pivotRight`: the bottle pours over its right
    // corner.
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
    // Places every layer below `capacity` for the tilt. The layers' parent is turned back
    // by the tilt about the pouring corner, so the water stays level in a tilted bottle.
    // Called in a frame's late update, the placing is done again after that frame's tweens
    // for the tilt they leave (the tilt tween runs after the late update).
    void ForceUpdataWaterPos(float theta, std::vector<CtrWaterLayer>& layers, int capacity);
    // The pouring corner in the water parent's space (its origin at the bottle's bottom
    // middle), for the rotation pivot x of the bottle now.
    engine::Vec2 PourCornerLocal(float pivotX) const;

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
    void LevelWaterFrame(std::vector<CtrWaterLayer>& layers, float theta);
    void Place(float theta, std::vector<CtrWaterLayer>& layers, int capacity);
    void FollowAfterTweens();

    BottleSize size_;
    BottleShape shapeCopy_;
    const BottleShape* shape_ = nullptr;
    bool special_ = false;
    bool pivotRight_ = true;
    int capacity_ = 0;
    int maxCapacity_ = 0;
    float perLayer_ = 0;
    std::vector<float> shapeHeights_;
    // The placing to redo after this frame's tweens.
    engine::Engine* hookEngine_ = nullptr;
    std::uint64_t hook_ = 0;
    std::int64_t followFrame_ = -1;
    std::vector<CtrWaterLayer>* followLayers_ = nullptr;
    int followCapacity_ = 0;
    float followTheta_ = 0;
};

}  // namespace game
