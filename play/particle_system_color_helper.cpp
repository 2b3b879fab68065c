/*
 * Collects the particle systems of an object and its descendants and gives them one colour.
 * SetColor stores the colour and applies it; before Init it is only stored. ParticleColorParam,
 * which picks the parameter to write, also serves the alpha helper.
 */
#include "play/particle_system_color_helper.h"

#include "engine/object.h"

namespace game {
namespace {

void Collect(engine::Object& o, std::vector<engine::Handle<engine::ParticleSystem>>& out) {
    if (auto* system = o.get_component<engine::ParticleSystem>())
        out.emplace_back(*system);
    for (std::size_t i = 0; i < o.child_count(); ++i)
        Collect(o.child(i), out);
}

}  // namespace

const char* ParticleColorParam(const engine::Material& material) {
    if (material.has_param("_TintColor"))
        return "_TintColor";
    if (material.has_param("_Color"))
        return "_Color";
    return nullptr;
}

void ParticleSystemColorHelper::Init() {
    // Cleared first, so a repeated Init gathers the systems afresh instead of listing them twice.
    particleRenderers.clear();
    Collect(object(), particleRenderers);
    initialised_ = true;
}

void ParticleSystemColorHelper::ApplyColor() {
    if (!initialised_)
        return;
    for (auto& handle : particleRenderers) {
        engine::ParticleSystem* system = handle.get();
        if (!system || !system->enabled())
            continue;
        const auto& shared = system->shared_material();
        if (!shared) {
            system->set_color(color);
            continue;
        }
        // The parameter is looked up on the shared material but written through material(). A
        // material with neither parameter is left untouched.
        if (const char* param = ParticleColorParam(*shared))
            system->material().set_color(param, color);
    }
}

void ParticleSystemColorHelper::SetColor(engine::Color c) {
    color = c;
    ApplyColor();
}

}  // namespace game
