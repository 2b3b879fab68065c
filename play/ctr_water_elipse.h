#pragma once
// Water surfaces: an ellipse sprite with a reflection and a frame-by-frame wobble
// (CtrWaterElipse), and the group of ellipses on top of a layer, one per separate water
// region of the bottle's shape at that height (CtrWaterElipseGroup).

#include <string>
#include <tuple>
#include <vector>

#include "engine/routine.h"
#include "engine/sprite.h"
#include "play/ctr_water_base.h"

namespace engine {
class Animation;
class Object;
}  // namespace engine

namespace game {

class CtrWaterElipse : public CtrWaterBase {
public:
    static constexpr float kDesignWidth = 136;
    static constexpr int kFramesSmall = 45;
    static constexpr int kFramesBig = 47;

    // Builds an ellipse object (with its reflection child) under `parent`.
    static CtrWaterElipse& Create(engine::Object& parent, const std::string& name);

    void InitUI(IWaterShapeHost& bottle) override;
    void SetHeightAndWidth(float angle, float height, float limit, bool pourOut) override;
    engine::Vec2 GetWaterTopWorldPos() const override;
    float HeightToPosY(float height) const override;
    float GetCurHeight() const override;

    void RefreshSurfaceSprite();
    void InitScaleFactor(const engine::Sprite& surface);
    void SetAnchorPosXAndWidth(float x, float width, float h);
    void PlayRotateAnim(float startTime, float total, bool big);
    void StopRotateAnim();
    void ResetSprite();
    std::tuple<float, float, bool> GetCurTopAnimState() const;
    bool IsWobbling() const { return wobble.running(); }

    engine::Animation* animation = nullptr;
    float scaleFactor = 1;
    engine::Sprite surfaceSprite;
    engine::Sprite reflectionSprite;
    float topAnimTime = 0;
    float topAnimTotal = 0;
    bool topAnimBig = false;

private:
    engine::Routine Wobble(float startTime);
    void ShowFrame(int frame);
    void SetZero();

    engine::RoutineHandle wobble;
};

class CtrWaterElipseGroup : public CtrWaterBase {
public:
    // Builds a group object with its first ellipse under `parent`.
    static CtrWaterElipseGroup& Create(engine::Object& parent, const std::string& name);

    void InitUI(IWaterShapeHost& bottle) override;
    void SetHeightAndWidth(float angle, float height, float limit, bool pourOut) override;
    void SetColor(engine::Color color) override;
    void DoColor(engine::Color color, float seconds) override;
    void SetSortingOrder(int order) override;
    void SetReflectionSortingOrder() override;
    engine::Vec2 GetWaterTopWorldPos() const override;
    engine::Vec3 GetRisingEffectScale() const override;
    float HeightToPosY(float height) const override;
    float GetCurHeight() const override;
    bool SetVisible(bool on) override;

    void SetElipsesCount(int count);
    void RefreshSurfaceSprite();
    void PlayRotateAnim(float startTime, float total, bool big);
    std::tuple<float, float, bool> GetTopAnimState() const;
    bool IsWobbling() const;
    int ActiveCount() const;

    std::vector<CtrWaterElipse*> elipses;

private:
    std::vector<float> positions_, widths_, heights_;
};

}  // namespace game
