#pragma once
// The question mark over a hidden unit of water. One per layer slot, made from the
// "waterQusMark" template under the bottle's tilting part, so it tilts with the bottle.
// It fades out while its bottle pours and back in at the end of the tilt.

#include <memory>

#include "engine/component.h"

namespace engine {
class RectTransform;
class SpriteRenderer;
}  // namespace engine

namespace game {

class CtrWaterQusMark : public engine::Cloneable<CtrWaterQusMark> {
public:
    static constexpr double kFadeOutSeconds = 0.05;
    static constexpr double kFadeInSeconds = 0.25;

    void Init();
    void SetAlpha(float alpha);
    static void SetSpriteAlpha(engine::SpriteRenderer* renderer, float alpha);
    // The bottle's size scale (the template is drawn for scale 1).
    void SetBaseScale(float scale);
    // Its place at full height: the middle of its slot, lowered a little.
    void SetInitHeight(float y);
    void SetPosY(float y);
    void SetSortingOrder(int order);
    void FadeOut(double seconds);
    void FadeIn(double seconds);
    // Height and size as a share of full (the level-open pop).
    void ApplyOpenFraction(float fraction);
    void SetShown(bool on);

    bool Shown() const;
    float Alpha() const;

    engine::SpriteRenderer* shapeRenderer = nullptr;
    engine::RectTransform* rectTrans = nullptr;
    float initHeight = 0;
    float baseScale = 1;
};

}  // namespace game
