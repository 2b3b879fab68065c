#pragma once
// The shapes that draw the water inside a bottle: the abstract base shared by the layer
// body (CtrWater) and the surface ellipses (CtrWaterElipse, CtrWaterElipseGroup). A shape
// is placed in the bottle view's local units by height above the water bottom; baseY is
// the local y of height 0.

#include <functional>
#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/ease.h"
#include "engine/handle.h"
#include "engine/math2d.h"
#include "engine/tween.h"

namespace engine {
class RectTransform;
class SpriteRenderer;
}  // namespace engine

namespace game {

class CtrWaterRisingEffect;
class IWaterShapeHost;

class CtrWaterBase : public engine::Component {
public:
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }

    void Init(float baseY, float h, bool isTPourOut, float theta_T2Tri_Shape,
              float thetaPourOutStart, float thetaPourOutOver);

    virtual engine::Vec3 GetRisingEffectScale() const;
    virtual void SetHeightAndWidth(float angle, float height, float limit, bool pourOut) = 0;
    virtual void SetSizeY(float h);
    virtual engine::Vec2 GetWaterTopWorldPos() const = 0;
    virtual void DoColor(engine::Color color, float seconds);
    virtual float HeightToPosY(float height) const = 0;
    virtual void SetSortingOrder(int order);
    virtual void SetReflectionSortingOrder();
    virtual void SetSizeX(float w);
    virtual void InitUI(IWaterShapeHost& bottle);
    virtual float GetCurHeight() const = 0;
    // Answers whether the activity changed.
    virtual bool SetVisible(bool on);
    virtual void SetColor(engine::Color color);

    void SetHeight(float height);
    int GetSortingOrder() const;
    engine::Vec2 GetWorldPos() const;
    engine::Vec3 GetScale() const;
    float GetInitHeight() const { return init_water_height; }
    void SetObjectName(std::string name);

    // The surface rise that carries the rising effect; a rise already running ends at once
    // (its done action runs now) without moving the shape back.
    void TweenRiseWithEffect(CtrWaterRisingEffect* effect, float target, float seconds,
                             engine::Ease ease, std::function<void()> done);
    // The body rise: the body grows from startHeight while its top moves to the target.
    void TweenBodyRise(float startHeight, float target, float seconds, engine::Ease ease);

    // Template parts, set by the factories.
    engine::SpriteRenderer* shapeRenderer = nullptr;
    engine::SpriteRenderer* reflectionRenderer = nullptr;
    engine::RectTransform* rectTrans = nullptr;
    IWaterShapeHost* ownerBottle = nullptr;

    float baseY = 0;
    float init_water_height = 0;
    bool isTPourOut = false;
    float theta_T2Tri_Shape = 0;
    float thetaPourOutStart = 0;
    float thetaPourOutOver = 0;

    engine::Tween riseTween;
    engine::Tween bodyRiseTween;

protected:
    static void KillCompleting(engine::Tween& tween);
};

}  // namespace game
