#pragma once
// Fades the particle effects (and sprites drawn with them) under one object: a single alpha
// for every renderer found below it at set-up, inactive ones included. A renderer with a
// shared material that tints ("_TintColor", else "_Color") fades through that material, so
// every renderer sharing it fades too; one drawn without a material fades its own tint.

#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/renderer.h"
#include "engine/tween.h"

namespace game {

class ParticleSystemAlphaHelper : public engine::Cloneable<ParticleSystemAlphaHelper> {
public:
    ParticleSystemAlphaHelper() = default;
    // A copy collects its own renderers.
    ParticleSystemAlphaHelper(const ParticleSystemAlphaHelper& other)
        : Cloneable(other), alpha(other.alpha) {}

    float alpha = 1;
    std::vector<engine::Handle<engine::Renderer>> particleRenderers;

    // Once: collects the renderers below the object.
    void Init();
    // Gives every live, enabled renderer the alpha (a negative one counts as 0).
    void ApplyAlpha();
    void SetAlpha(float a);
    float Alpha() const { return alpha; }
    // Tweens the alpha from `from` to `to`; a fade still running stops first, so two fades
    // never fight over the alpha.
    void DOFade(int from, int to, double seconds);

protected:
    void on_enable() override { ApplyAlpha(); }

private:
    bool initialised_ = false;
    engine::Tween fade_;
};

}  // namespace game
