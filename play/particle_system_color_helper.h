#pragma once
// Tints the particle systems below one object with one colour, each on its own: a system
// whose shared material has "_TintColor" (else "_Color") gets that colour in its own copy of
// the material (its property block), so the shared material and every other system using
// it keep their colour. A system drawn without a material carries the tint itself.

#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math2d.h"
#include "engine/particles.h"

namespace game {

class ParticleSystemColorHelper : public engine::Cloneable<ParticleSystemColorHelper> {
public:
    ParticleSystemColorHelper() = default;
    // A copy collects its own systems.
    ParticleSystemColorHelper(const ParticleSystemColorHelper& other)
        : Cloneable(other), color(other.color) {}

    engine::Color color = engine::Color::white();
    std::vector<engine::Handle<engine::ParticleSystem>> particleRenderers;

    // Collects the systems below the object, inactive ones included.
    void Init();
    void ApplyColor();
    void SetColor(engine::Color c);

protected:
    void on_enable() override { ApplyColor(); }

private:
    bool initialised_ = false;
};

// The colour parameter a particle material tints with: "_TintColor", else "_Color", else
// null.
const char* ParticleColorParam(const engine::Material& material);

}  // namespace game
