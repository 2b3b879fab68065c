#pragma once
// One colour layer of the water in a bottle: the body, the surface group on top and, for
// every layer above the lowest, the bottom ellipse where it meets the layer below. The
// layer owns none of them (they are objects under the bottle view); it forwards to them.

#include <functional>
#include <string>
#include <tuple>

#include "engine/handle.h"
#include "engine/math2d.h"
#include "play/ctr_water.h"
#include "play/ctr_water_elipse.h"

namespace engine {
class Object;
}

namespace game {

class CtrWaterRisingEffect;
class IWaterShapeHost;
struct WaterGeometryData;

class CtrWaterLayer {
public:
    CtrWaterLayer(IWaterShapeHost& bottle, CtrWater& body, CtrWaterElipseGroup& top,
                  CtrWaterElipse* bottom);
    // Builds the three shapes of layer `index` under `parent` (no bottom for layer 0) and
    // initialises them with the bottle. `bodyWidth` is the bottle's width in local units.
    static CtrWaterLayer Create(IWaterShapeHost& bottle, engine::Object& parent, int index,
                                float bodyWidth);

    void InitTopAndBody(float baseY, float initHeight, const WaterGeometryData& geometry);
    void InitBottom(float baseY, float initHeight, const WaterGeometryData& geometry);
    void SetColors(engine::Color water, engine::Color light);
    void SetColorId(int colorId);
    void TweenToColorId(int colorId, float seconds);
    void SetTopHeightAndWidth(float angle, float height, float limit, bool pourOut);
    void SetBodyHeightAndWidth(float angle, float height);
    void SetBottomHeightAndWidth(float angle, float height, float limit);
    void SetBodySizeX(float w);
    void SetBodySizeY(float h);
    void ScaleHeights(float fraction, float offset);
    // The surface rises with the effect, the body from bodyStart; both linear.
    void TweenRise(CtrWaterRisingEffect* effect, float bodyStart, float target, float seconds,
                   std::function<void()> done);
    void RefreshSurfaceSprites();
    void PlayTopRotateAnim(float startTime, float total, bool big);
    // Time, length and big flag of the surface's wobble (kept after it ends).
    std::tuple<float, float, bool> GetTopAnimState() const;
    bool IsTopWobbling() const;
    engine::Vec2 GetTopWorldPos() const;
    engine::Vec2 GetWaterTopWorldPos() const;
    void SetTopSortingOrder(int order);
    void SetBodySortingOrder(int order);
    void SetBottomSortingOrder(int order);
    void SetReflectionSortingOrder();
    void SetTopVisible(bool on);
    void SetBodyVisible(bool on);
    void SetBottomVisible(bool on);
    void HideAll();
    void ShowAll();

    float thetaPourOutStart() const;
    float thetaPourOutOver() const;
    float Init_WaterHeight() const;

    CtrWater* body() const { return ctr_water.get(); }
    CtrWaterElipseGroup* top() const { return ctr_water_top.get(); }
    CtrWaterElipse* bottom() const { return ctr_water_bottom.get(); }

    IWaterShapeHost* ctrWaterBottle = nullptr;
    // Handles: a layer kept past its bottle view's rebuild touches nothing.
    engine::Handle<CtrWater> ctr_water;
    engine::Handle<CtrWaterElipseGroup> ctr_water_top;
    engine::Handle<CtrWaterElipse> ctr_water_bottom;
};

}  // namespace game
