/*
 * Builds and drives four particle systems and a sprite mask for the surface of rising water.
 * Create makes the object tree and hands it to Init, which sets up the masking and hides the
 * result. A play needs the colour set first, then Show(true) and PlayAni, because SetColor
 * switches the effect child off and PlayAni switches it on again. FadeIn and FadeOut share one
 * tween, so starting either ends the other, and both write the systems' colours on each step.
 */
#include "play/ctr_water_rising_effect.h"

#include <algorithm>
#include <cmath>

#include "engine/object.h"
#include "engine/particles.h"
#include "engine/rect_transform.h"
#include "engine/sprite_renderer.h"
#include "play/water_hooks.h"
#include "play/water_sprites.h"

namespace game {
namespace {

constexpr engine::Vec3 kBowenAxis{1, 0.275f, 1};

// Common base of the four systems. Both emission rates start at 0 and nothing plays on awake, so a
// system stays quiet until SetEmission raises its rate and plays it. The splash is the exception
// in its rate: it sets its own rate over time.
engine::ParticleSettings BaseSettings(std::uint32_t seed) {
    engine::ParticleSettings s;
    s.looping = true;
    s.duration = 1;
    s.play_on_awake = false;
    s.seed = seed;
    s.rate_over_time = engine::ParticleRange::constant(0);
    s.rate_over_distance = engine::ParticleRange::constant(0);
    s.max_particles = 120;
    return s;
}

engine::ParticleSystem& AddSystem(engine::Object& parent, const char* name, const char* sprite,
                                  engine::ParticleSettings settings) {
    engine::Object& object = parent.create_child(name);
    object.add_component<engine::RectTransform>();
    auto& system = object.add_component<engine::ParticleSystem>();
    system.set_settings(std::move(settings));
    system.set_sprite(WaterSprites::Get(WaterSpriteBundles::kWater, sprite));
    return system;
}

// Small bubbles drifting up inside the water.
engine::ParticleSettings Bubbles() {
    engine::ParticleSettings s = BaseSettings(11);
    s.shape = engine::ParticleShape::Edge;
    s.radius = 40;
    s.start_lifetime = engine::ParticleRange::between(0.3f, 0.7f);
    s.start_speed = engine::ParticleRange::between(-120, -40);
    s.start_size = engine::ParticleRange::between(5, 11);
    s.color_over_lifetime = true;
    s.lifetime_color = {{{0, engine::Color::white()}, {1, engine::Color{1, 1, 1, 0}}}};
    return s;
}

// The churn on the surface where the stream lands.
engine::ParticleSettings Splash() {
    engine::ParticleSettings s = BaseSettings(12);
    s.shape = engine::ParticleShape::Edge;
    s.radius = 30;
    s.rate_over_time = engine::ParticleRange::constant(24);
    s.start_lifetime = engine::ParticleRange::between(0.15f, 0.3f);
    s.start_speed = engine::ParticleRange::between(10, 40);
    s.start_size = engine::ParticleRange::between(14, 24);
    s.color_over_lifetime = true;
    s.lifetime_color = {{{0, engine::Color::white()}, {1, engine::Color{1, 1, 1, 0}}}};
    return s;
}

// Gravity times its modifier comes to -9.81 * 120, about -1177 units per second squared. Even the
// slowest upward drop, fired straight up at 160, turns after about 0.14 s, which is within the
// shortest lifetime of 0.25 s, so it is seen to fall back.
engine::ParticleSettings Drops(bool up) {
    engine::ParticleSettings s = BaseSettings(up ? 13 : 14);
    s.shape = engine::ParticleShape::Cone;
    s.angle = up ? 35.0f : 60.0f;
    s.radius = 14;
    s.start_lifetime = engine::ParticleRange::between(0.25f, 0.45f);
    s.start_speed =
        up ? engine::ParticleRange::between(160, 320) : engine::ParticleRange::between(40, 120);
    s.start_size = engine::ParticleRange::between(4, 8);
    s.gravity = {0, -9.81f};
    s.gravity_modifier = engine::ParticleRange::constant(120);
    return s;
}

}  // namespace

CtrWaterRisingEffect& CtrWaterRisingEffect::Create(engine::Object& parent, int kind) {
    engine::Object& root = parent.create_child(kind == kBigKind ? "waterRisingEffect_Narrow_Big"
                                                                : "waterRisingEffect_Narrow_Small");
    root.add_component<engine::RectTransform>();
    engine::Object& mask = root.create_child("waterwaveMask");
    mask.add_component<engine::RectTransform>().set_size_delta(
        {CtrWaterElipseWidth(), CtrWaterElipseWidth()});
    mask.add_component<engine::SpriteMask>();
    engine::Object& fx = root.create_child("effect");
    fx.add_component<engine::RectTransform>();
    auto& self = root.add_component<CtrWaterRisingEffect>();
    self.effect = &fx;
    self.waterBubble = &AddSystem(fx, "waterBubble", "bubble.png", Bubbles());
    self.bowen = &AddSystem(fx, "bowen", "splash.png", Splash());
    self.waterDown = &AddSystem(fx, "waterDown", "dot.png", Drops(false));
    self.waterUp = &AddSystem(fx, "waterUp", "dot.png", Drops(true));
    // Runs after the four system pointers are set: Init applies the mask interaction through them
    // and skips those that are null. It finds the mask by its child name, so that name must match
    // the one used above.
    self.Init(kind);
    return self;
}

float CtrWaterRisingEffect::CtrWaterElipseWidth() {
    return 136;
}

void CtrWaterRisingEffect::Init(int kind) {
    if (engine::Object* mask = object().find_child("waterwaveMask"))
        waveMask = mask->get_component<engine::SpriteMask>();
    if (waveMask)
        waveMask->set_sprite(WaterSprites::Get(WaterSpriteBundles::kSurface, "shuimian.png"));
    // Bubbles and splash stay inside the surface; drops fly free.
    for (engine::ParticleSystem* inside : {waterBubble, bowen})
        if (inside)
            inside->set_mask_interaction(engine::MaskInteraction::VisibleInsideMask);
    for (engine::ParticleSystem* free : {waterDown, waterUp})
        if (free)
            free->set_mask_interaction(engine::MaskInteraction::None);
    effectKind = kind;
    Show(false);
}

void CtrWaterRisingEffect::SetParent(engine::Object& parent) {
    object().set_parent(&parent);
}

void CtrWaterRisingEffect::SetBaseScale(float scale) {
    if (auto* rect = engine::RectTransform::of(object()))
        rect->set_local_scale({scale, scale, scale});
}

// Derives a brighter tint for splash and bubbles by adding 0.3 to each colour channel, capped at
// 1: a light channel of 0.5 becomes 0.8, and 0.9 becomes 1. The drops keep the plain light colour.
// The bubbles get their tint later, when SetAlpha runs from PlayAni.
void CtrWaterRisingEffect::SetColor(int colorId) {
    const engine::Color light = WaterHooks::Colors().GetLightColor(colorId);
    brightColor = {std::min(light.r + 0.3f, 1.0f), std::min(light.g + 0.3f, 1.0f),
                   std::min(light.b + 0.3f, 1.0f), std::min(light.a + 1.0f, 1.0f)};
    lightColor = light;
    if (bowen)
        bowen->set_color(brightColor);
    if (waterDown)
        waterDown->set_color(lightColor);
    if (waterUp)
        waterUp->set_color(lightColor);
    // Keeps the recoloured effect out of sight until PlayAni turns it on.
    if (effect)
        effect->set_active(false);
}

// With o = 10 the mask works on orders 9 to 12, which takes in the splash at 9 and the drops at
// 11. The bubbles are ordered by m instead, so that they can lie at a different depth from the
// surface.
void CtrWaterRisingEffect::SetSortingOrders(int o, int m) {
    if (waveMask)
        waveMask->set_range(o - 1, o + 2);
    if (waterBubble)
        waterBubble->set_sorting_order(m - 1);
    if (bowen)
        bowen->set_sorting_order(o - 1);
    if (waterDown)
        waterDown->set_sorting_order(o + 1);
    if (waterUp)
        waterUp->set_sorting_order(o + 1);
}

void CtrWaterRisingEffect::SetWorldPos(engine::Vec2 position) {
    if (auto* rect = engine::RectTransform::of(object())) {
        // Keeps the present depth, as the position passed in has no z.
        const float z = rect->position().z;
        rect->set_position({position.x, position.y, z});
    }
}

void CtrWaterRisingEffect::SetMaskScale(engine::Vec3 scale) {
    if (!waveMask)
        return;
    // The mask is made 4% smaller than the scale passed in, so a scale of 1 gives 0.96.
    if (auto* rect = engine::RectTransform::of(waveMask->object()))
        rect->set_local_scale({scale.x * 0.96f, scale.y * 0.96f, scale.z * 0.96f});
}

void CtrWaterRisingEffect::ChangeWaterWaveMaskSprite(const engine::Sprite& sprite) {
    if (waveMask)
        waveMask->set_sprite(sprite);
}

// Scales the splash to the width while keeping it flat: x = 100 gives k = 1.8 and a scale of 1.8,
// 0.495, 1.8.
void CtrWaterRisingEffect::SetBowenWidth(float x) {
    if (!bowen)
        return;
    if (auto* rect = engine::RectTransform::of(bowen->object())) {
        const float k = x / 100 * 1.8f;
        rect->set_local_scale({k * kBowenAxis.x, k * kBowenAxis.y, k * kBowenAxis.z});
    }
}

// Hiding ends a running fade first, so no tween goes on recolouring a hidden effect. Showing only
// activates the object; PlayAni starts the particles.
void CtrWaterRisingEffect::Show(bool on) {
    if (!on)
        KillFade();
    object().set_active(on);
}

// Bubbles and drops are emitted per distance moved, so their number follows the movement of the
// surface and a resting effect emits none. The splash has a rate over time that is left alone
// here; play and stop alone control it.
void CtrWaterRisingEffect::SetEmission(bool on) {
    auto rate = [on](engine::ParticleSystem* system, float value) {
        if (system)
            system->settings().rate_over_distance = engine::ParticleRange::constant(on ? value : 0);
    };
    rate(waterBubble, 4);
    rate(waterDown, 5);
    rate(waterUp, IsBigEffect() ? 20.0f : 8.0f);
    for (engine::ParticleSystem* system : {waterBubble, bowen, waterDown, waterUp}) {
        if (!system)
            continue;
        if (on)
            system->play();
        else
            system->stop(false);
    }
}

int CtrWaterRisingEffect::EmissionRateOfBubbles() const {
    return waterBubble ? static_cast<int>(waterBubble->settings().rate_over_distance.constant_max)
                       : 0;
}

void CtrWaterRisingEffect::SetAlpha(float alpha) {
    alpha_ = alpha;
    if (waterBubble)
        waterBubble->set_color(brightColor.with_alpha(alpha));
    if (bowen)
        bowen->set_color(brightColor.with_alpha(alpha));
    if (waterDown)
        waterDown->set_color(lightColor.with_alpha(alpha));
    if (waterUp)
        waterUp->set_color(lightColor.with_alpha(alpha));
}

void CtrWaterRisingEffect::PlayAni() {
    SetAlpha(1);
    if (effect)
        effect->set_active(true);
    // Comes after the activation above, because FadeIn plays the systems and they sit under the
    // effect child. It also takes the alpha back to 0 and raises it to 1 in 0.1 s.
    FadeIn();
}

void CtrWaterRisingEffect::KillFade() {
    if (!fadeTween.active())
        return;
    // The setter is removed before the kill, so that ending the tween cannot write one more alpha
    // over the colours the caller is about to set.
    fadeTween.set_setter<float>(nullptr);
    fadeTween.kill(true);
}

void CtrWaterRisingEffect::FadeIn() {
    KillFade();
    SetEmission(true);
    SetAlpha(0);
    fadeTween = engine::Tweens::current()
                    .from_to<float>(0, 1, 0.1, [this](float a) { SetAlpha(a); })
                    .set_link(*this);
}

// The fourth power makes the splash vanish much sooner than the bubbles: at t = 0.5 its alpha is
// 0.0625 while theirs is 0.5. Its colour channels are raised to the same power, so 0.8 becomes
// about 0.41 and the tint is darker from the first step.
void CtrWaterRisingEffect::SetFadeOutUpper(float t) {
    alpha_ = t;
    const engine::Color b = brightColor;
    if (bowen)
        bowen->set_color(
            {std::pow(b.r, 4.0f), std::pow(b.g, 4.0f), std::pow(b.b, 4.0f), std::pow(t, 4.0f)});
    if (waterBubble)
        waterBubble->set_color(b.with_alpha(t));
}

// Clamps t to the range 0 to 1, because FadeOut passes twice its own value.
void CtrWaterRisingEffect::SetFadeOutLower(float t) {
    const float a = std::max(t, 0.0f);
    if (waterDown)
        waterDown->set_color(lightColor.with_alpha(std::min(a, 1.0f)));
    if (waterUp)
        waterUp->set_color(lightColor.with_alpha(std::min(a, 1.0f)));
}

void CtrWaterRisingEffect::FadeOut(std::function<void()> done) {
    KillFade();
    // Stops emission before the fade, so that the one second deals with particles already in
    // flight.
    SetEmission(false);
    fadeTween = engine::Tweens::current()
                    .from_to<float>(1, 0, 1.0,
                                    [this](float t) {
                                        SetFadeOutUpper(t);
                                        // Doubling holds the drops at full alpha for the first
                                        // half: 0.75 gives 1.5, cut to 1, while 0.25 gives 0.5.
                                        // They then fade to 0 together with the upper part.
                                        SetFadeOutLower(2 * t);
                                    })
                    .set_ease(engine::Ease::Linear)
                    .set_link(*this)
                    .on_complete([done = std::move(done)] {
                        if (done)
                            done();
                    });
}

}  // namespace game
