/*
 * Gathers the renderers of an object and its descendants once, then pushes one shared alpha value
 * to them. Init has to run first: until then ApplyAlpha and DOFade return at once, while SetAlpha
 * still stores its value. DOFade drives SetAlpha from a tween, and SetAlpha hands the value on
 * through ApplyAlpha.
 */
#include "play/particle_system_alpha_helper.h"

#include <algorithm>

#include "engine/object.h"
#include "play/particle_system_color_helper.h"

namespace game {
namespace {

void Collect(engine::Object& o, std::vector<engine::Handle<engine::Renderer>>& out) {
    if (auto* r = o.get_component<engine::Renderer>())
        out.emplace_back(*r);
    for (std::size_t i = 0; i < o.child_count(); ++i)
        Collect(o.child(i), out);
}

}  // namespace

void ParticleSystemAlphaHelper::Init() {
    if (initialised_)
        return;
    // Later calls return early, so renderers added below the object after this point are not
    // picked up.
    initialised_ = true;
    particleRenderers.clear();
    Collect(object(), particleRenderers);
}

void ParticleSystemAlphaHelper::ApplyAlpha() {
    if (!initialised_)
        return;
    // The clamp is written back to the field: SetAlpha(-0.5) leaves 0 stored. There is no upper
    // limit.
    alpha = std::max(alpha, 0.0f);
    for (auto& handle : particleRenderers) {
        engine::Renderer* r = handle.get();
        if (!r || !r->enabled())
            continue;
        const auto& shared = r->shared_material();
        if (!shared) {
            r->set_alpha(alpha);
            continue;
        }
        // The shared material: every renderer drawing with it fades together.
        if (const char* param = ParticleColorParam(*shared)) {
            const engine::Vec4 c = shared->get_vector(param);
            shared->set_vector(param, {c.x, c.y, c.z, alpha});
        }
    }
}

void ParticleSystemAlphaHelper::SetAlpha(float a) {
    alpha = a;
    ApplyAlpha();
}

void ParticleSystemAlphaHelper::DOFade(int from, int to, double seconds) {
    if (!initialised_)
        return;
    // Killed before the start value is set, otherwise the old tween could overwrite it.
    fade_.kill();
    SetAlpha(static_cast<float>(from));
    // A zero or negative duration lands on the end value at once, without a tween.
    if (seconds <= 0) {
        SetAlpha(static_cast<float>(to));
        return;
    }
    // Linked to this component: the tween dies with it, so `this` is safe in the setter.
    fade_ = engine::Tweens::current()
                .from_to<float>(static_cast<float>(from), static_cast<float>(to), seconds,
                                [this](float a) { SetAlpha(a); })
                .set_link(*this);
}

}  // namespace game
