/*
 * Builds and drives a bottle's cap: a root object with the cap sprite, an optional drop clip and a
 * particle burst. Create makes the objects; InitUIByBottleId then looks up the renderers,
 * animation and particle systems that the other methods use, and hides the cap. Size, sprites and
 * sorting orders are applied to those cached pointers, so they come after it. PlayCapAnim shows
 * the cap with its drop and burst, while ShowAtOnce switches it without animation. The cap may be
 * moved to another parent and later returned to the one it had at initialisation.
 */
#include "play/ctr_water_bottle_cap.h"

#include "engine/animation.h"
#include "engine/animation_clip.h"
#include "engine/engine.h"
#include "engine/object.h"
#include "engine/particles.h"
#include "engine/rect_transform.h"
#include "engine/sprite_renderer.h"
#include "framework/debug_tool.h"
#include "play/water_sprites.h"
#include "puzzle/bottle_module.h"
#include "puzzle/bottle_shape.h"
#include "puzzle/puzzle_modules.h"

namespace game {
namespace {

// The cap falls onto the mouth, overshoots a little and settles.
constexpr const char* kDropClip = R"({"name": "CapDrop", "length": 0.5, "wrap": "once",
  "tracks": [
    {"path": "cap", "property": "anchored_position",
     "keys": [{"t": 0, "v": [0, 150]}, {"t": 0.22, "v": [0, -8]}, {"t": 0.3, "v": [0, 3]},
              {"t": 0.36, "v": [0, 0]}]},
    {"path": "cap", "property": "scale",
     "keys": [{"t": 0, "v": [0.9, 1.1, 1]}, {"t": 0.22, "v": [1.12, 0.86, 1]},
              {"t": 0.3, "v": [0.97, 1.04, 1]}, {"t": 0.4, "v": [1, 1, 1]}]},
    {"path": "cap", "property": "alpha", "keys": [{"t": 0, "v": 0}, {"t": 0.1, "v": 1}]}]})";

// Sparkles thrown up and out from the mouth when the bottle completes.
engine::ParticleSettings Burst() {
    // The system neither loops nor starts by itself; PlayCapAnim restarts it for each completion.
    // A zero rate leaves the burst as the only source of particles.
    engine::ParticleSettings s;
    s.looping = false;
    s.duration = 0.6f;
    s.play_on_awake = false;
    s.seed = 21;
    s.rate_over_time = engine::ParticleRange::constant(0);
    s.bursts = {{0.18f, 26, 32, 1, 0.01f}};
    s.shape = engine::ParticleShape::Cone;
    s.angle = 70;
    s.radius = 30;
    s.start_lifetime = engine::ParticleRange::between(0.45f, 0.8f);
    s.start_speed = engine::ParticleRange::between(260, 520);
    s.start_size = engine::ParticleRange::between(8, 18);
    s.start_rotation = engine::ParticleRange::between(0, 360);
    s.gravity_modifier = engine::ParticleRange::constant(90);
    s.color_over_lifetime = true;
    // The keys stay white and change only alpha, so the colour given by PlayCapAnim keeps its hue:
    // opacity falls from 1 to 0.8 at 70% of a particle's life, then to 0.
    s.lifetime_color = {{{0, engine::Color::white()},
                         {0.7f, engine::Color{1, 1, 1, 0.8f}},
                         {1, engine::Color{1, 1, 1, 0}}}};
    return s;
}

}  // namespace

CtrWaterBottleCap& CtrWaterBottleCap::Create(engine::Object& parent, int effectId, bool withClip) {
    engine::Object& root = parent.create_child("WaterCap" + std::to_string(effectId));
    root.add_component<engine::RectTransform>().set_size_delta({120, 80});
    if (withClip) {
        auto& animation = root.add_component<engine::Animation>();
        animation.set_play_automatically(false);
        if (auto clip = engine::AnimationClip::parse(kDropClip))
            animation.add_clip(std::make_shared<engine::AnimationClip>(std::move(*clip)));
    }
    engine::Object& cap = root.create_child("cap");
    cap.add_component<engine::RectTransform>().set_size_delta({120, 80});
    cap.add_component<engine::SpriteRenderer>().set_sprite(
        WaterSprites::Get(WaterSpriteBundles::kWater, "cap.png"));
    // capbg is a child of the cap and so follows its drop, while Mask hangs from the root and
    // stays at the resting place. The background therefore draws only where the two overlap.
    if (effectId == 2) {
        engine::Object& bg = cap.create_child("capbg");
        bg.add_component<engine::RectTransform>();
        bg.add_component<engine::SpriteRenderer>().set_mask_interaction(
            engine::MaskInteraction::VisibleInsideMask);
        engine::Object& mask = root.create_child("Mask");
        mask.add_component<engine::RectTransform>();
        mask.add_component<engine::SpriteMask>().set_sprite(
            WaterSprites::Get(WaterSpriteBundles::kWater, "cap.png"));
    }
    engine::Object& burst = root.create_child("burst");
    burst.add_component<engine::RectTransform>();
    auto& particles = burst.add_component<engine::ParticleSystem>();
    particles.set_settings(Burst());
    particles.set_sprite(WaterSprites::Get(WaterSpriteBundles::kWater, "spark.png"));
    auto& self = root.add_component<CtrWaterBottleCap>();
    // InitUIByBottleId reads EffectId to decide on the style 2 setup, so it has to be set before
    // that call.
    self.EffectId = effectId;
    return self;
}

// Walks the object and its whole subtree, parents before children, and appends to out without
// clearing it. The result is raw pointers, so the tree has to be collected again if particle
// systems are added or removed.
void CtrWaterBottleCap::Collect(engine::Object& object, std::vector<engine::ParticleSystem*>& out) {
    for (std::size_t i = 0; i < object.component_count(); ++i)
        if (auto* system = dynamic_cast<engine::ParticleSystem*>(&object.component(i)))
            out.push_back(system);
    for (std::size_t i = 0; i < object.child_count(); ++i)
        Collect(object.child(i), out);
}

void CtrWaterBottleCap::InitUIByBottleId(int skin) {
    skinId = skin;
    rect = engine::RectTransform::of(object());
    animation = object().get_component<engine::Animation>();
    // Cleared first so that a repeated call on a changed tree does not keep an old renderer. The
    // front is optional: Create makes no "cap_front", and the code that uses the pointer checks
    // it.
    capRenderer = nullptr;
    capFrontRenderer = nullptr;
    if (engine::Object* cap = object().find_child("cap")) {
        capRenderer = cap->get_component<engine::SpriteRenderer>();
        if (engine::Object* front = cap->find_child("cap_front"))
            capFrontRenderer = front->get_component<engine::SpriteRenderer>();
    }
    particleColors.clear();
    Collect(object(), particleColors);
    if (EffectId == 2)
        InitCapStyle2();
    // Has to follow the lookups, since hiding sets the alpha through the renderers just found.
    ShowAtOnce(false);
    // Whatever parent the cap has at this moment becomes its home, so initialise it before any
    // SetParent.
    homeParent = object().parent();
}

void CtrWaterBottleCap::InitCapStyle2() {
    if (!capRenderer) {
        DebugTool::LogError(DebugTag::GamePlay, "BottleCap2WaterCapImage is null!");
        return;
    }
    engine::Object* bg = capRenderer->object().find_child("capbg");
    if (!bg) {
        DebugTool::LogError(DebugTag::GamePlay, "BottleCap2 is null!");
        return;
    }
    capBgRenderer = bg->get_component<engine::SpriteRenderer>();
    if (engine::Object* mask = object().find_child("Mask"))
        capMask = mask->get_component<engine::SpriteMask>();
    BottleModule& bottles = PuzzleModules::Bottle();
    // Some skins keep the background already on the object. For the others, a missing cap sprite
    // also leaves the current one in place.
    if (capBgRenderer && !bottles.KeepsTemplateCapBg(skinId))
        if (BottleSprite sprite = bottles.GetCapSprite(skinId))
            capBgRenderer->set_sprite(*sprite);
    if (auto* bgRect = engine::RectTransform::of(*bg))
        bgRect->set_anchored_position(bottles.GetCapCenter(skinId));
}

void CtrWaterBottleCap::ApplyBottleSize(const BottleSize& size) {
    // The anchor is in the parent's units, which the cap's own scale does not affect, so it is
    // multiplied here. An anchor of (0, 200) at SizeScale 0.5 gives position (0, 100) and scale
    // 0.5. Both values are stored even without a rect.
    initAnchorPos = size.capAnchorPos * size.SizeScale;
    savedScale = {size.SizeScale, size.SizeScale, size.SizeScale};
    if (rect) {
        rect->set_anchored_position(initAnchorPos);
        rect->set_local_scale(savedScale);
    }
}

// Puts back the scale saved by ApplyBottleSize, or 1 if that has not run, and leaves the position
// alone.
void CtrWaterBottleCap::UpdateScale() {
    if (rect)
        rect->set_local_scale(savedScale);
}

void CtrWaterBottleCap::SetSprites(const engine::Sprite& cap, const engine::Sprite& front) {
    if (capRenderer)
        capRenderer->set_sprite(cap);
    // The background of style 2 shows through the cap's own outline.
    if (capMask && cap.valid())
        capMask->set_sprite(cap);
    // A kind without a cap front draws none (an empty sprite would draw a plain quad).
    if (capFrontRenderer) {
        capFrontRenderer->set_sprite(front);
        capFrontRenderer->set_enabled(front.valid());
    }
}

// From back to front: with o = 10 and b = 5, the background gets 5, the cap 10, the front 11 and
// the particles 12. The mask range of 4 to 11 encloses the background's order, without which the
// mask would not reveal it.
void CtrWaterBottleCap::SetSortingOrders(int o, int b) {
    if (capRenderer)
        capRenderer->set_sorting_order(o);
    if (EffectId == 2) {
        if (capMask)
            capMask->set_range(b - 1, o + 1);
        if (capBgRenderer)
            capBgRenderer->set_sorting_order(b);
    }
    if (capFrontRenderer)
        capFrontRenderer->set_sorting_order(o + 1);
    for (engine::ParticleSystem* system : particleColors)
        system->set_sorting_order(o + 2);
}

void CtrWaterBottleCap::PlayCapAnim(engine::Color color, std::function<void()> done) {
    SetVisible(true);
    // ShowAtOnce(false) left the alpha at 0, and a cap without a clip has no track to raise it
    // again.
    SetAlpha(1);
    // Used when there is no clip or it fails to play, so done still runs, after 0.5 seconds.
    float length = kDefaultAnimSeconds;
    if (animation && animation->clip_count() > 0 && animation->play())
        length = static_cast<float>(animation->length(animation->current_clip()));
    for (engine::ParticleSystem* system : particleColors) {
        system->set_color(color);
        system->restart();
    }
    // The wait covers the clip, not the sparkles: these live up to 0.8 seconds and may still be
    // fading when done runs.
    if (done)
        engine::Engine::current().timers().after_seconds(object(), length, std::move(done));
}

// A drop cut short (the pooled bottle was restarted) would otherwise go on from mid-air
// the next time the cap shows: it ends on its resting pose instead.
void CtrWaterBottleCap::SettleDrop() {
    if (!animation || !animation->is_playing())
        return;
    // Sampling at the clip's end writes its last keys to the cap: position (0, 0), scale 1 and
    // alpha 1. This has to happen before the stop, while the clip is still current.
    animation->set_time(animation->length(animation->current_clip()));
    animation->sample();
    animation->stop();
}

void CtrWaterBottleCap::ShowAtOnce(bool on) {
    // Settling comes first because its sample sets the cap's alpha to 1, which would undo a hide
    // done before it.
    SettleDrop();
    SetAlpha(on ? 1.0f : 0.0f);
    SetVisible(on);
}

void CtrWaterBottleCap::SetAlpha(float alpha) {
    if (capRenderer)
        capRenderer->set_alpha(alpha);
    if (capFrontRenderer)
        capFrontRenderer->set_alpha(alpha);
}

void CtrWaterBottleCap::SetVisible(bool on) {
    if (object().active_self() != on)
        object().set_active(on);
}

// Switches the "cap" child, and with it the front and the style 2 background beneath it. The burst
// sits beside it under the root and is unaffected.
void CtrWaterBottleCap::SetCapImageVisible(bool on) {
    if (capRenderer)
        capRenderer->object().set_active(on);
}

void CtrWaterBottleCap::SetParent(engine::Object& parent) {
    auto* t = engine::Transform::of(object());
    // Read before the parent changes and written back after, so the cap does not jump on screen.
    const engine::Vec3 world = t ? t->position() : engine::Vec3{};
    object().set_parent(&parent);
    if (t)
        t->set_position(world);
}

void CtrWaterBottleCap::ReturnToHomeParent() {
    // If the home parent is gone, the cap stays where it is.
    if (engine::Object* home = homeParent.get())
        SetParent(*home);
}

void CtrWaterBottleCap::DestroySelf() {
    object().destroy();
}

}  // namespace game
