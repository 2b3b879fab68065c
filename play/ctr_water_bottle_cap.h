#pragma once
// The cap that closes a bottle once it holds one colour to the top, with its drop
// animation and the completion burst in the poured colour. Two looks: the plain cap, and
// style 2 (cap effect id 2) with a background sprite behind a sprite mask.

#include <functional>
#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math2d.h"
#include "engine/sprite.h"

namespace engine {
class Animation;
class Object;
class ParticleSystem;
class RectTransform;
class SpriteMask;
class SpriteRenderer;
}  // namespace engine

namespace game {

struct BottleSize;

class CtrWaterBottleCap : public engine::Component {
public:
    static constexpr float kDefaultAnimSeconds = 0.5f;

    // Builds a cap object of a cap effect id under `parent` (hidden until played);
    // `withClip` false builds it without its drop clip.
    static CtrWaterBottleCap& Create(engine::Object& parent, int effectId, bool withClip = true);

    std::unique_ptr<engine::Component> clone() const override { return nullptr; }

    void InitUIByBottleId(int skinId);
    void ApplyBottleSize(const BottleSize& size);
    void UpdateScale();
    engine::Vec2 GetInitAnchorPos() const { return initAnchorPos; }
    void SetSprites(const engine::Sprite& cap, const engine::Sprite& front);
    void SetSortingOrders(int order, int backOrder);
    // Shows the cap and plays its drop; done runs once after the clip's length.
    void PlayCapAnim(engine::Color color, std::function<void()> done);
    void ShowAtOnce(bool on);
    void SetAlpha(float alpha);
    void SetVisible(bool on);
    void SetCapImageVisible(bool on);
    void SetParent(engine::Object& parent);
    void ReturnToHomeParent();
    void DestroySelf();

    engine::RectTransform* rect = nullptr;
    engine::SpriteRenderer* capRenderer = nullptr;
    engine::SpriteRenderer* capFrontRenderer = nullptr;
    engine::Animation* animation = nullptr;
    int EffectId = 1;
    engine::Handle<engine::Object> homeParent;
    engine::Vec2 initAnchorPos;
    engine::Vec3 savedScale{1, 1, 1};
    engine::SpriteRenderer* capBgRenderer = nullptr;
    engine::SpriteMask* capMask = nullptr;
    int skinId = 0;
    std::vector<engine::ParticleSystem*> particleColors;

private:
    void InitCapStyle2();
    void SettleDrop();
    static void Collect(engine::Object& object, std::vector<engine::ParticleSystem*>& out);
};

}  // namespace game
