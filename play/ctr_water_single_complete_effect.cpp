/*
 * Plays a pooled particle burst in a given colour and size and reports back at two fixed times.
 * CacheComponents must run before PlayEffect, because it gathers the systems, colour helpers and
 * gravity modifiers that a play goes through. PlayEffect sets colour and gravity first and
 * restarts the systems last, so new particles start with the right values.
 */
#include "play/ctr_water_single_complete_effect.h"

#include "engine/engine.h"
#include "engine/json.h"
#include "engine/particles.h"
#include "engine/rect_transform.h"
#include "engine/timers.h"
#include "framework/debug_tool.h"

namespace game {

// Stores the unscaled gravity range. It has to run before the first ModifyGravity, since a later
// run would take scaled values as the base.
void CtrGravityModify::Init() {
    particle = object().get_component<engine::ParticleSystem>();
    if (particle) {
        const engine::ParticleRange& g = particle->settings().gravity_modifier;
        baseGravity = {g.constant_min, g.constant_max};
    }
}

void CtrGravityModify::ModifyGravity(float factor) {
    if (!particle)
        return;
    engine::ParticleRange& g = particle->settings().gravity_modifier;
    // Curve modes do not take their value from the two constants, so they are refused and left
    // unchanged.
    if (g.mode == engine::ParticleRange::Mode::Curve ||
        g.mode == engine::ParticleRange::Mode::TwoCurves) {
        DebugTool::LogError(DebugTag::GamePlay, "Gravity Modify dont support Curve Type");
        return;
    }
    // Multiplies the stored base, not the current value, so pooled replays do not compound: a base
    // of 2 to 4 gives 1 to 2 at factor 0.5, and 2 to 4 again at factor 1.
    g.constant_min = baseGravity.x * factor;
    g.constant_max = baseGravity.y * factor;
}

void ParticlePreset::awake() {
    auto* system = object().get_component<engine::ParticleSystem>();
    if (!system || settings.empty())
        return;
    std::string error;
    std::optional<engine::Json> json = engine::parse_json(settings);
    if (!json) {
        DebugTool::LogError(DebugTag::GamePlay,
                            "particle settings do not parse: " + object().name());
        return;
    }
    std::optional<engine::ParticleSettings> parsed =
        engine::ParticleSettings::from_json(*json, &error);
    if (!parsed) {
        DebugTool::LogError(DebugTag::GamePlay, "particle settings: " + error);
        return;
    }
    // The template's seed stays.
    parsed->seed = system->settings().seed;
    // Replaces the settings as a whole, gravity included, so this must happen before
    // CtrGravityModify::Init reads its base from the same system. After a parse error the old
    // settings stay.
    system->set_settings(std::move(*parsed));
}

void CtrWaterSingleCompleteEffect::CacheComponents() {
    rectTrans = engine::RectTransform::of(object());
    // Cleared first, so that caching again does not list a component twice.
    particleSystems.clear();
    colorHelpers.clear();
    gravityModifiers.clear();
    CollectBelow(object(), particleSystems);
    for (engine::ParticleSystem* system : particleSystems) {
        auto* helper = system->object().get_component<ParticleSystemColorHelper>();
        // Adds a helper where the template has none, so each system can be tinted and colorHelpers
        // matches particleSystems in length and order.
        if (!helper)
            helper = &system->object().add_component<ParticleSystemColorHelper>();
        helper->Init();
        colorHelpers.push_back(helper);
    }
    CollectBelow(object(), gravityModifiers);
    for (CtrGravityModify* g : gravityModifiers)
        g->Init();
}

void CtrWaterSingleCompleteEffect::PlayEffect(engine::Color color, engine::Color /*secondColor*/,
                                              float scale, engine::RectTransform& parent,
                                              engine::Vec2 /*capPos*/, std::function<void()> middle,
                                              std::function<void()> end, bool useSize,
                                              engine::Vec2 size) {
    object().set_parent(&parent.object());
    if (rectTrans) {
        rectTrans->set_anchored_position({0, 0});
        rectTrans->set_local_scale({scale, scale, scale});
        if (useSize)
            rectTrans->set_size_delta(size);
    }
    for (ParticleSystemColorHelper* helper : colorHelpers)
        helper->SetColor(color);
    // Gravity grows with the size, so a burst at scale 0.5 falls half as fast in its half-sized
    // space and keeps its shape.
    for (CtrGravityModify* g : gravityModifiers)
        if (g)
            g->ModifyGravity(scale);
    // Switching off and on makes a burst that is still active go through a fresh activation before
    // Show restarts its systems.
    Show(false);
    Show(true);
    auto& timers = engine::Engine::current().timers();
    if (middle)
        timers.after_seconds(object(), kMiddleSeconds, std::move(middle));
    if (end)
        timers.after_seconds(object(), kEndSeconds, std::move(end));
}

void CtrWaterSingleCompleteEffect::Show(bool on) {
    if (object().active_self() != on)
        object().set_active(on);
    if (!on)
        return;
    // Shown again: every burst starts from its beginning.
    for (engine::ParticleSystem* system : particleSystems)
        if (system)
            system->restart();
}

}  // namespace game
