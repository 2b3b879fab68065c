#pragma once
// The sparkle over a completed bottle: two particle systems spread over the water,
// tinted with the light colour of the bottle's colour. Shown exactly while the bottle is
// complete.

#include <memory>

#include "engine/component.h"
#include "engine/math2d.h"

namespace engine {
class Object;
class ParticleSystem;
}  // namespace engine

namespace game {

class CtrWaterShining : public engine::Cloneable<CtrWaterShining> {
public:
    // Depth of the two emitters' shapes.
    static constexpr float kDepth1 = 1;
    static constexpr float kDepth2 = 100;

    // The sparkle part of the bottle template, under `parent` (hidden).
    static CtrWaterShining& Build(engine::Object& parent);

    void SetLayer(int order);
    void SetColor(int colorId);
    // Emitter size in the bottle's unscaled units.
    void SetGemotryScale(float width, float height);
    void Show(bool on);
    void PlayAni() {}
    void SetParticleColor(engine::Color color);

    bool Shown() const;

    engine::ParticleSystem* eff_1 = nullptr;
    engine::ParticleSystem* eff_2 = nullptr;
};

}  // namespace game
