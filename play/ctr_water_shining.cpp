/*
 * Builds two looping glint emitters under one object and tints, sizes and orders them as a pair.
 * Build returns the object inactive, so colour and size can be set before Show turns it on. Size
 * and tint are written straight into the emitters' settings, and an emitter that is null is
 * skipped.
 */
#include "play/ctr_water_shining.h"

#include "engine/object.h"
#include "engine/particles.h"
#include "engine/rect_transform.h"
#include "play/water_hooks.h"
#include "play/water_sprites.h"

namespace game {

namespace {

constexpr const char* kEffectBundle = "local/prefab_gameplay_watercoreplay_effect";

// Slow glints: eff_1 small and many, eff_2 fewer and larger.
engine::ParticleSystem& AddEmitter(engine::Object& parent, const char* name, float rate, float size,
                                   std::uint32_t seed) {
    engine::Object& o = parent.create_child(name);
    o.add_component<engine::RectTransform>();
    auto& system = o.add_component<engine::ParticleSystem>();
    engine::ParticleSettings s;
    s.duration = 2;
    s.looping = true;
    s.start_lifetime = engine::ParticleRange::between(0.6f, 1.2f);
    s.start_speed = engine::ParticleRange::between(4, 14);
    // Glints vary from half the given size up to all of it, so 18 gives 9 to 18 and 30 gives 15 to
    // 30.
    s.start_size = engine::ParticleRange::between(size * 0.5f, size);
    s.start_rotation = engine::ParticleRange::between(0, 90);
    s.rate_over_time = engine::ParticleRange::constant(rate);
    s.shape = engine::ParticleShape::Box;
    // A unit box, so the shape scale set by SetGemotryScale is the emitter's real size: width 100
    // and height 300 spread the glints over 100 by 300.
    s.box = {1, 1};
    s.color_over_lifetime = true;
    // Leaves ample room: 7 glints a second living at most 1.2 s makes about 8 at a time.
    s.max_particles = 40;
    s.seed = seed;
    system.set_settings(s);
    system.set_sprite(WaterSprites::Get(kEffectBundle, "sparkle.png"));
    return system;
}

}  // namespace

CtrWaterShining& CtrWaterShining::Build(engine::Object& parent) {
    engine::Object& root = parent.create_child("waterShining");
    auto& rect = root.add_component<engine::RectTransform>();
    // Anchored to the bottom centre of the parent, so its position is measured from there.
    rect.set_anchors({0.5f, 0}, {0.5f, 0});
    auto& shining = root.add_component<CtrWaterShining>();
    shining.eff_1 = &AddEmitter(root, "eff_1", 7, 18, 11);
    shining.eff_2 = &AddEmitter(root, "eff_2", 3, 30, 23);
    root.set_active(false);
    return shining;
}

void CtrWaterShining::SetLayer(int order) {
    for (engine::ParticleSystem* e : {eff_1, eff_2})
        if (e)
            e->set_sorting_order(order);
}

void CtrWaterShining::SetColor(int colorId) {
    SetParticleColor(WaterHooks::Colors().GetLightColor(colorId));
}

void CtrWaterShining::SetGemotryScale(float width, float height) {
    if (eff_1)
        eff_1->settings().shape_scale = {width, height, kDepth1};
    if (eff_2)
        eff_2->settings().shape_scale = {width, height, kDepth2};
}

void CtrWaterShining::Show(bool on) {
    if (object().active_self() != on)
        object().set_active(on);
}

// The tint goes in through the lifetime gradient. Being constant, it gives a glint the same colour
// and alpha from birth to end, with no fade. Calling this again replaces the earlier tint.
void CtrWaterShining::SetParticleColor(engine::Color color) {
    for (engine::ParticleSystem* e : {eff_1, eff_2}) {
        if (!e)
            continue;
        e->settings().color_over_lifetime = true;
        e->settings().lifetime_color = engine::ParticleGradient::constant(color);
    }
}

bool CtrWaterShining::Shown() const {
    return object().active_self();
}

}  // namespace game
