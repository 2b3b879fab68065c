#pragma once
// The splash, bubbles and drops that play at a target bottle's surface while a poured
// layer rises. Taken from the water effect pool, parented to the bottle, moved along by
// the rising surface and faded out when the rise ends.

#include <functional>
#include <memory>

#include "engine/component.h"
#include "engine/math2d.h"
#include "engine/tween.h"

namespace engine {
class Object;
class ParticleSystem;
class RectTransform;
class SpriteMask;
struct Sprite;
}  // namespace engine

namespace game {

class CtrWaterRisingEffect : public engine::Component {
public:
    static constexpr int kBigKind = 2;
    static constexpr int kSmallKind = 3;

    // Builds an effect object (hidden) under `parent`; Init runs on it.
    static CtrWaterRisingEffect& Create(engine::Object& parent, int kind);

    std::unique_ptr<engine::Component> clone() const override { return nullptr; }

    void Init(int kind);
    void SetParent(engine::Object& parent);
    void SetBaseScale(float scale);
    void SetColor(int colorId);
    void SetSortingOrders(int order, int maskOrder);
    void SetWorldPos(engine::Vec2 position);
    void SetMaskScale(engine::Vec3 scale);
    void ChangeWaterWaveMaskSprite(const engine::Sprite& sprite);
    void SetBowenWidth(float x);
    void Show(bool on);
    void PlayAni();
    void FadeOut(std::function<void()> done);
    bool IsBigEffect() const { return effectKind == kBigKind; }
    bool IsFading() const { return fadeTween.active(); }
    float CurrentAlpha() const { return alpha_; }
    int EmissionRateOfBubbles() const;

    engine::Object* effect = nullptr;
    engine::ParticleSystem* waterBubble = nullptr;
    engine::ParticleSystem* bowen = nullptr;
    engine::ParticleSystem* waterDown = nullptr;
    engine::ParticleSystem* waterUp = nullptr;
    engine::SpriteMask* waveMask = nullptr;
    int effectKind = kSmallKind;
    engine::Color brightColor = engine::Color::white();
    engine::Color lightColor = engine::Color::white();
    engine::Tween fadeTween;

private:
    static float CtrWaterElipseWidth();
    void KillFade();
    void FadeIn();
    void SetEmission(bool on);
    void SetAlpha(float alpha);
    void SetFadeOutUpper(float t);
    void SetFadeOutLower(float t);

    float alpha_ = 1;
};

}  // namespace game
