/*
 * Checks the particle system in three ways: by stepping it by hand and comparing counts and
 * positions, by reading its settings from JSON, and by drawing it. The simulation tests advance a
 * system in fixed steps, so the expected numbers follow from rate, lifetime and elapsed time. The
 * drawing tests use a null device and tell pieces apart by texture, except the last one, which
 * reads real pixels. New settings are followed by restart(), and simulate(0) brings out a burst
 * due at time zero without letting any time pass.
 */
#include "engine/particles.h"

#include "drawing_fixtures.h"
#include "engine/canvas.h"
#include "engine/engine.h"
#include "engine/graphics.h"
#include "engine/null_device.h"
#include "engine/screen.h"
#include "engine/sprite_renderer.h"
#include "engine/texture.h"
#include "support/offscreen.h"
#include "support/screen_tests.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using engine::ParticleRange;
using engine::Vec2;

// A sparkle: a cone of particles with random speeds, sizes and rotations, some gravity.
engine::ParticleSettings sparkle(std::uint32_t seed) {
    engine::ParticleSettings s;
    s.seed = seed;
    s.rate_over_time = ParticleRange::constant(20);
    s.start_lifetime = ParticleRange::between(0.8f, 1.2f);
    s.start_speed = ParticleRange::between(1, 3);
    s.start_size = ParticleRange::between(0.1f, 0.3f);
    s.start_rotation = ParticleRange::between(0, 360);
    s.gravity_modifier = ParticleRange::constant(0.2f);
    s.shape = engine::ParticleShape::Cone;
    s.radius = 0.5f;
    s.angle = 30;
    // A burst holds its time, lowest and highest count, number of cycles and the gap between
    // cycles. This one gives exactly five particles at the start.
    s.bursts = {{0, 5, 5, 1, 0.01f}};
    return s;
}

class Particles : public ::testing::Test {
protected:
    engine::ParticleSystem& system(const engine::ParticleSettings& settings,
                                   const std::string& name = "effect") {
        auto& object = scene.create(name);
        // Kept by name so that a test can move or turn the emitter later. Two systems in one test
        // need different names, or the second would replace the first one's entry.
        transforms[name] = &object.add_component<engine::Transform>();
        auto& ps = object.add_component<engine::ParticleSystem>();
        ps.set_settings(settings);
        // The settings arrive after the component was added, so the play is started anew under
        // them.
        ps.restart();
        return ps;
    }
    // Steps the system directly, without an engine, so the time that passes is exactly steps times
    // dt: 30 steps of the default make half a second.
    static void run(engine::ParticleSystem& ps, int steps, float dt = 1.0f / 60) {
        for (int i = 0; i < steps; ++i)
            ps.simulate(dt);
    }

    engine::Scene scene;
    std::map<std::string, engine::Transform*> transforms;
};

TEST_F(Particles, AFixedSeedGivesTheSameParticlesOnEveryRun) {
    auto& a = system(sparkle(7), "a");
    // Same settings and seed, but a separate system. Stepping a to its end before b starts also
    // shows that the two share no random state.
    auto& b = system(sparkle(7), "b");
    run(a, 30);
    run(b, 30);
    ASSERT_EQ(a.particle_count(), b.particle_count());
    for (std::size_t i = 0; i < a.particle_count(); ++i) {
        EXPECT_EQ(a.particles()[i].position, b.particles()[i].position);
        EXPECT_EQ(a.particles()[i].rotation, b.particles()[i].rotation);
    }
    // Pinned: what seed 7 gives on any machine and in any build.
    ASSERT_EQ(a.particle_count(), 15u);
    EXPECT_NEAR(a.particles()[0].position.x, -0.783032f, 1e-4);
    EXPECT_NEAR(a.particles()[0].position.y, 1.003781f, 1e-4);
    EXPECT_NEAR(a.particles()[14].position.x, -0.236031f, 1e-4);
    EXPECT_NEAR(a.particles()[14].position.y, 0.020574f, 1e-4);

    // A replay repeats the first play; another seed differs.
    const auto first = a.particles();
    a.restart();
    run(a, 30);
    ASSERT_EQ(a.particle_count(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(a.particles()[i].position, first[i].position);
    auto& c = system(sparkle(8), "c");
    run(c, 30);
    EXPECT_NE(c.particles()[0].position, first[0].position);
}

TEST_F(Particles, EmissionByDistanceEmitsNothingWhileTheEmitterStandsStill) {
    engine::ParticleSettings s;
    s.rate_over_time = ParticleRange::constant(0);
    s.rate_over_distance = ParticleRange::constant(10);
    s.shape = engine::ParticleShape::Point;
    s.world_space = true;
    s.start_speed = ParticleRange::constant(0);
    // Long enough that no particle dies during the test, so the count shows births alone.
    s.start_lifetime = ParticleRange::constant(10);
    auto& ps = system(s);
    run(ps, 120);
    EXPECT_EQ(ps.particle_count(), 0u);

    // Moving one unit in one frame lays ten particles along the way.
    transforms["effect"]->set_local_position({1, 0, 0});
    // Ten per unit means one every 0.1 units. The first is laid after 0.1 and the last at the end
    // of the move, so the positions run from 0.1 to 1.0 although a single step covered the whole
    // way.
    ps.simulate(1.0f / 60);
    ASSERT_EQ(ps.particle_count(), 10u);
    EXPECT_NEAR(ps.particles().front().position.x, 0.1f, 1e-5);
    EXPECT_NEAR(ps.particles().back().position.x, 1.0f, 1e-5);
    // Standing still again adds nothing: the count depends on the way covered, not on the time.
    run(ps, 60);
    EXPECT_EQ(ps.particle_count(), 10u);
}

TEST_F(Particles, BurstsAndLifetimeSetTheCount) {
    engine::ParticleSettings s;
    s.rate_over_time = ParticleRange::constant(0);
    s.start_lifetime = ParticleRange::constant(0.5f);
    s.bursts = {{0, 12, 12, 1, 0.01f}, {1, 4, 4, 3, 0.1f}};
    s.duration = 2;
    s.looping = false;
    auto& ps = system(s);
    // A step of zero length still fires the burst due at time zero.
    ps.simulate(0);
    EXPECT_EQ(ps.particle_count(), 12u);  // the burst at 0
    // 31 steps are about 0.517 s, just over the 0.5 s life.
    run(ps, 31);                          // past their half second of life
    EXPECT_EQ(ps.particle_count(), 0u);
    // 69 steps in all. The third cycle is due at 1.2 s, so two cycles of 4 make 8, and those born
    // at 1.0 s live until 1.5 s.
    run(ps, 38);  // 1.15 s: two of the second burst's three cycles, at 1.0 and 1.1
    EXPECT_EQ(ps.particle_count(), 8u);
    // 129 steps are 2.15 s, past the duration of 2 s, and the system does not loop.
    run(ps, 60);  // past the end of the play: emission stops
    EXPECT_FALSE(ps.is_emitting());
    run(ps, 60);
    EXPECT_EQ(ps.particle_count(), 0u);
    // Alive means emitting or still holding particles; by now neither is true.
    EXPECT_FALSE(ps.is_alive());
}

TEST_F(Particles, RateOverTimeEmitsItsShareOfEveryStep) {
    engine::ParticleSettings s;
    s.rate_over_time = ParticleRange::constant(30);
    s.start_lifetime = ParticleRange::constant(10);
    auto& ps = system(s);
    // Each step is worth half a particle, so the fraction has to carry over from step to step.
    // Rounding each step by itself would give 0 or 60 instead of 30.
    run(ps, 60);
    EXPECT_EQ(ps.particle_count(), 30u);
    // One long step spreads its births over the step instead of piling them up.
    auto& slow = system(s, "slow");
    slow.simulate(1);
    ASSERT_EQ(slow.particle_count(), 30u);
    // Thirty births spread over one second are about 1/30 s apart, so the oldest is close to one
    // second old and the youngest close to zero.
    EXPECT_GT(slow.particles().front().age, 0.9f);
    EXPECT_LT(slow.particles().back().age, 0.1f);
}

TEST_F(Particles, GravityPullsWorldDownWhateverTheEmittersTurn) {
    engine::ParticleSettings s;
    s.rate_over_time = ParticleRange::constant(0);
    s.bursts = {{0, 1, 1, 1, 0.01f}};
    s.shape = engine::ParticleShape::Point;
    s.start_speed = ParticleRange::constant(0);
    s.gravity_modifier = ParticleRange::constant(1);
    s.gravity = {0, -10};
    auto& ps = system(s);
    // Turned upside down and halved in size, the emitter has a local space where world down points
    // up and lengths double. A world fall of 5.5 is therefore 11 units upward in local terms, and
    // a pull applied without conversion would fail below.
    transforms["effect"]->set_local_rotation(180);
    transforms["effect"]->set_local_scale({0.5f, 0.5f, 1});
    ps.simulate(0);
    run(ps, 10, 0.1f);
    // One second of 10 units/s^2 from rest, in steps of 0.1: 5.5 world units down.
    const Vec2 world = transforms["effect"]->transform_point(ps.particles()[0].position);
    EXPECT_NEAR(world.x, 0, 1e-4);
    EXPECT_NEAR(world.y, -5.5f, 1e-3);
}

TEST_F(Particles, WorldParticlesStayBehindAndLocalOnesMoveWithTheEmitter) {
    engine::ParticleSettings s;
    s.rate_over_time = ParticleRange::constant(0);
    s.bursts = {{0, 1, 1, 1, 0.01f}};
    s.shape = engine::ParticleShape::Point;
    s.start_speed = ParticleRange::constant(0);
    s.world_space = true;
    auto& world = system(s, "world");
    s.world_space = false;
    auto& local = system(s, "local");
    // One step before the move, so that each particle is born while its emitter is still at the
    // origin.
    run(world, 1);
    run(local, 1);
    transforms["world"]->set_local_position({5, 0, 0});
    transforms["local"]->set_local_position({5, 0, 0});
    run(world, 1);
    run(local, 1);
    // A world particle stores its world position and stays at the origin. A local one has to go
    // through the transform first, and so it turns up at 5.
    EXPECT_EQ(world.particles()[0].position, (Vec2{0, 0}));
    EXPECT_EQ(transforms["local"]->transform_point(local.particles()[0].position), (Vec2{5, 0}));
}

TEST_F(Particles, TheShapeScaleStretchesTheEmissionArea) {
    engine::ParticleSettings s;
    s.rate_over_time = ParticleRange::constant(0);
    s.bursts = {{0, 200, 200, 1, 0.01f}};
    s.shape = engine::ParticleShape::Box;
    s.box = {1, 1};
    // The unit box reaches 0.5 to each side, so the scale stretches it to 2 in x and flattens it
    // to 0.25 in y.
    s.shape_scale = {4, 0.5f, 1};
    s.start_speed = ParticleRange::constant(0);
    auto& ps = system(s);
    // With no speed and no time passed, the particles still lie where they were born, so their
    // positions trace out the emission area.
    ps.simulate(0);
    float max_x = 0, max_y = 0;
    for (const auto& p : ps.particles()) {
        max_x = std::max(max_x, std::abs(p.position.x));
        max_y = std::max(max_y, std::abs(p.position.y));
    }
    EXPECT_LE(max_x, 2.0f);
    // The upper bound alone would also hold for an unscaled box. With 200 particles some land
    // beyond 1.5, which the unscaled half width of 0.5 could not reach.
    EXPECT_GT(max_x, 1.5f);
    EXPECT_LE(max_y, 0.25f);
}

TEST_F(Particles, ActivationRestartsThePlay) {
    auto& ps = system(sparkle(3));
    run(ps, 20);
    const auto before = ps.particles();
    ps.object().set_active(false);
    // Deactivating clears the particles at once, without a step.
    EXPECT_EQ(ps.particle_count(), 0u);
    ps.object().set_active(true);
    // The seed is fixed, so the restarted play must match the first after the same 20 steps. A
    // play that merely resumed would differ.
    run(ps, 20);
    ASSERT_EQ(ps.particle_count(), before.size());
    EXPECT_EQ(ps.particles()[3].position, before[3].position);
}

TEST_F(Particles, StopLetsParticlesLiveOutOrClearsThem) {
    auto& ps = system(sparkle(1));
    run(ps, 10);
    const auto alive = ps.particle_count();
    // Without an argument, stop() ends the births and leaves the living particles alone.
    ps.stop();
    run(ps, 1);
    EXPECT_EQ(ps.particle_count(), alive);  // none born, none due to die yet
    // Two more seconds, well past the longest life of 1.2 s.
    run(ps, 120);
    EXPECT_FALSE(ps.is_alive());
    ps.play();
    run(ps, 10);
    // With true, the particles go at once, with no step in between.
    ps.stop(true);
    EXPECT_EQ(ps.particle_count(), 0u);
}

TEST_F(Particles, TheEngineAdvancesThemOnGameTime) {
    // Uses an engine of its own in place of the fixture's scene, since here the frames have to
    // advance the system and not direct calls to simulate().
    engine::Engine e;
    auto& ps = e.scene().create("fx").add_component<engine::ParticleSystem>();
    auto s = sparkle(2);
    ps.set_settings(s);
    ps.restart();
    e.advance_frames(30);
    // A loose bound: it shows that frames move the system on without fixing the exact count.
    EXPECT_GT(ps.particle_count(), 10u);
    e.time().set_time_scale(0);
    // The snapshot is taken after one frame at scale zero, so the comparison covers only frames
    // that ran with game time stopped.
    e.advance_frames(1);
    const auto frozen = ps.particles();
    e.advance_frames(30);
    EXPECT_EQ(ps.particles()[0].position, frozen[0].position);
}

// --- Settings from JSON

TEST(ParticleSettingsJson, ReadsTheMembersTheTemplatesWrite) {
    std::string error;
    // Takes in the different forms a range can have: a single number, a pair of limits and an
    // object with a curve.
    auto s = engine::ParticleSettings::from_json(engine::Json::parse(R"({
        "duration": 1.5, "looping": false, "start_lifetime": [0.5, 1], "start_speed": 3,
        "start_color": [1, 0, 0, 1], "start_color_min": [0, 0, 1, 1],
        "gravity_modifier": {"mode": "curve", "max": [{"t": 0, "v": 0}, {"t": 1, "v": 2}]},
        "rate_over_distance": 4, "bursts": [{"time": 0.2, "count": 8}], "shape": "circle",
        "radius": 2, "shape_scale": [3, 1], "seed": 42, "world_space": true,
        "lifetime_color": {"keys": [{"t": 0, "c": [1, 1, 1, 1]}, {"t": 1, "c": [1, 1, 1, 0]}]},
        "render_in_canvas": true})"),
                                                 &error);
    ASSERT_TRUE(s) << error;
    EXPECT_FLOAT_EQ(s->duration, 1.5f);
    EXPECT_FALSE(s->looping);
    EXPECT_EQ(s->start_lifetime.mode, ParticleRange::Mode::TwoConstants);
    // The second argument picks the place between the two limits: halfway from 0.5 to 1 is 0.75.
    EXPECT_FLOAT_EQ(s->start_lifetime.evaluate(0, 0.5f), 0.75f);
    // No flag for this stands in the JSON; giving a second, lowest start color turns it on.
    EXPECT_TRUE(s->random_between_colors);
    EXPECT_EQ(s->gravity_modifier.mode, ParticleRange::Mode::Curve);
    // For a curve the first argument counts: halfway between the keys 0 and 2 lies 1.
    EXPECT_FLOAT_EQ(s->gravity_modifier.evaluate(0.5f, 0), 1);
    ASSERT_EQ(s->bursts.size(), 1u);
    EXPECT_EQ(s->bursts[0].count_max, 8);
    EXPECT_EQ(s->shape, engine::ParticleShape::Circle);
    EXPECT_EQ(s->shape_scale.x, 3);
    EXPECT_EQ(s->seed, 42u);
    EXPECT_TRUE(s->color_over_lifetime);
    // Alpha falls from 1 to 0 over the lifetime, so a quarter of the way leaves 0.75.
    EXPECT_FLOAT_EQ(s->lifetime_color.evaluate(0.25f).a, 0.75f);
    EXPECT_TRUE(s->render_in_canvas);

    // Each text is valid JSON, so the refusal must come from reading the settings: a wrong type,
    // an unknown shape, a range of three numbers, a negative seed, a fractional count and a top
    // level that is no object.
    for (const char* bad :
         {R"({"duration": "long"})", R"({"shape": "star"})", R"({"start_speed": [1, 2, 3]})",
          R"({"seed": -1})", R"({"bursts": [{"count": 1.5}]})", R"([])"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(engine::ParticleSettings::from_json(engine::Json::parse(bad), &error));
    }
}

// --- Drawing, through the null device: each piece has its own texture.

class ParticleDrawing : public ::testing::Test {
protected:
    ParticleDrawing() {
        auto device = std::make_unique<engine::NullDevice>();
        // The pointer is taken before the device moves into the graphics object, which owns it
        // from then on. It is valid only as long as graphics_ is.
        device_ = device.get();
        graphics_ = std::make_unique<engine::Graphics>(std::move(device));
    }
    // Screen state lives outside the fixture, so it is reset here to keep one test's rendering
    // from reaching the next.
    void TearDown() override { engine::reset_screen(); }

    // Gives each piece a texture of its own, whose address serves as its name tag. Holding the
    // texture in textures_ keeps that address from being reused for another piece while the map
    // still refers to it.
    engine::Sprite named(const std::string& name) {
        auto texture = engine::Texture::create(engine::Bitmap(1, 1, drawing::kWhite));
        names_[texture.get()] = name;
        textures_.push_back(texture);
        return engine::Sprite::whole(texture, 1);
    }
    // Renders once and returns one name per batch in drawing order, so several particles drawn in
    // one batch appear as a single entry. A texture not made by named() makes at() throw and fails
    // the test.
    std::vector<std::string> drawn() {
        graphics_->render(scene_);
        std::vector<std::string> out;
        for (const auto& batch : device_->last_screen_batches())
            out.push_back(names_.at(batch.state.texture));
        return out;
    }
    engine::ParticleSystem& burst(const std::string& name, int order, engine::Object* parent) {
        auto& object = scene_.create(name, parent);
        auto& ps = object.add_component<engine::ParticleSystem>();
        engine::ParticleSettings s;
        s.rate_over_time = ParticleRange::constant(0);
        s.bursts = {{0, 3, 3, 1, 0.01f}};
        s.start_size = ParticleRange::constant(10);
        ps.set_settings(s);
        ps.set_sprite(named(name));
        ps.set_sorting_order(order);
        ps.restart();
        // Brings out the three particles of the burst at age zero, so there is something to draw
        // without running any frames.
        ps.simulate(0);
        return ps;
    }

    engine::Scene scene_;
    engine::NullDevice* device_ = nullptr;
    std::unique_ptr<engine::Graphics> graphics_;
    std::map<const engine::Texture*, std::string> names_;
    std::vector<std::shared_ptr<engine::Texture>> textures_;
};

TEST_F(ParticleDrawing, ParticlesDrawInTheirSortingOrderAmongSprites) {
    auto sprite_at = [&](const std::string& name, int order) {
        auto& object = scene_.create(name);
        object.add_component<engine::Transform>();
        auto& r = object.add_component<engine::SpriteRenderer>();
        r.set_sprite(named(name));
        r.set_sorting_order(order);
    };
    sprite_at("back", 0);
    burst("sparks", 5, nullptr);
    sprite_at("front", 10);
    EXPECT_EQ(drawn(), (std::vector<std::string>{"back", "sparks", "front"}));
    // Four vertices for each quad: one for each of the two sprites and three for the particles, 20
    // in all.
    EXPECT_EQ(graphics_->stats().vertices, 4 + 3 * 4 + 4);
}

TEST_F(ParticleDrawing, UiParticlesDrawInsideTheirCanvasInHierarchyOrder) {
    auto& canvas_object = scene_.create("canvas");
    canvas_object.add_component<engine::Canvas>();
    auto image = [&](const std::string& name) {
        auto& object = canvas_object.create_child(name);
        // The size gives the image an area to fill.
        object.add_component<engine::RectTransform>().set_size_delta({10, 10});
        object.add_component<engine::Image>().set_sprite(named(name));
    };
    image("panel");
    // The order of -100 would put the sparks first if it counted here. Inside a canvas the place
    // in the hierarchy decides, so they come between panel and label.
    auto& ui = burst("ui_sparks", -100, &canvas_object);
    // Changed through the live settings after the burst, with no restart, so the particles already
    // born are kept and drawn.
    ui.settings().render_in_canvas = true;
    image("label");
    EXPECT_EQ(drawn(), (std::vector<std::string>{"panel", "ui_sparks", "label"}));

    // The faded particles draw nothing.
    ui.set_alpha(0);
    EXPECT_EQ(drawn(), (std::vector<std::string>{"panel", "label"}));
}

// Inside a mask, on real pixels: sparks masked to the left half only show there.
TEST(ParticlePixels, ParticlesInsideAMaskShowOnlyWhereItIs) {
    auto* offscreen = testing_support::Offscreen::get(40, 20);
    if (!offscreen)
        GAME_SKIP_WITHOUT_SCREEN("no GL here");
    engine::Scene scene;
    auto& mask_object = scene.create("mask");
    // The mask is 20 wide and centered on -10, so it covers x from -20 to 0, the left half of the
    // 40 pixel picture.
    mask_object.add_component<engine::Transform>().set_local_position({-10, 0, 0});
    auto& mask = mask_object.add_component<engine::SpriteMask>();
    mask.set_sprite(
        engine::Sprite::whole(engine::Texture::create(drawing::solid(20, 20, drawing::kWhite)), 1));
    auto& fx = scene.create("fx").add_component<engine::ParticleSystem>();
    engine::ParticleSettings s;
    s.rate_over_time = ParticleRange::constant(0);
    s.bursts = {{0, 1, 1, 1, 0.01f}};
    s.shape = engine::ParticleShape::Point;
    s.start_speed = ParticleRange::constant(0);
    // As wide as the whole picture, so without the mask the particle would color the right half
    // too.
    s.start_size = ParticleRange::constant(40);
    s.start_color_max = engine::Color{1, 0, 0, 1};
    fx.set_settings(s);
    fx.set_mask_interaction(engine::MaskInteraction::VisibleInsideMask);
    fx.restart();
    fx.simulate(0);
    const engine::Bitmap shot = offscreen->draw(scene);
    // One pixel is read well inside each half, away from the mask's edge at 20. On the right it is
    // enough that no red arrived.
    EXPECT_EQ(shot.at(5, 10), drawing::kRed);
    EXPECT_EQ(shot.at(35, 10).r, 0);
    // This test has no fixture to do it on teardown, so the reset stands here.
    engine::reset_screen();
}

}  // namespace
