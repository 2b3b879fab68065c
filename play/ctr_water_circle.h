#pragma once
// The ring of an extra bottle at the water bottom (a back and a front half, so the water
// sits inside it) and the glow of the bottle's frame, whose glow parameters it drives.

#include <memory>

#include "engine/component.h"
#include "engine/math2d.h"
#include "engine/sprite.h"

namespace engine {
class Material;
class Object;
class RectTransform;
class Renderer;
class SpriteRenderer;
}  // namespace engine

namespace game {

struct BottleShapeMetrics;

class CtrWaterCircle : public engine::Cloneable<CtrWaterCircle> {
public:
    // The ring part of the bottle template, under `parent`.
    static CtrWaterCircle& Build(engine::Object& parent);
    // The glow material extra bottles share.
    static const std::shared_ptr<engine::Material>& SharedGlowMaterial();

    void Init(float baseY, float unused);
    // The renderer whose glow this circle drives (the bottle's frame).
    void InitUI(engine::Renderer& glow);
    void SetSprite(const BottleShapeMetrics& size, const engine::Sprite& back,
                   const engine::Sprite& front);
    void SetSize(const BottleShapeMetrics& size);
    void SetHeight(float height);
    void SetAchorPos(engine::Vec2 pos);
    void SetScale(float width, float height);
    void SetAnchorPosXAndWidth(float x, float width, float height);
    void UpdateScale();
    // w widens the glow band beyond the frame's inner edge; h is how far up it reaches.
    void SetGlow(float w, float h, float alpha);
    void UseSharedGlowMaterial(bool on);
    void SetSortingOrders(int back, int front);
    void SetVisible(bool on);
    void SetParent(engine::Object& parent);
    float HeightToPosY(float height) const { return baseY + height; }

    bool Visible() const;
    // The glow parameters now (0 without a glow renderer).
    float GlowHeight() const;
    float GlowAlpha() const;

    engine::SpriteRenderer* back = nullptr;
    engine::SpriteRenderer* front = nullptr;
    engine::RectTransform* rect = nullptr;
    engine::Renderer* glowRenderer = nullptr;
    std::shared_ptr<engine::Material> ownMaterial;
    float baseY = 0;
    engine::Vec2 circleSize{100, 30};
    float pixelAccOut = 0;
    float pixelAccIn = 0;
    float borderWidth = 1;
    engine::Vec3 savedScale{1, 1, 1};

private:
    bool usingShared_ = false;
};

}  // namespace game
