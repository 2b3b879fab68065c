// Frame cost of the moving parts of a busy board: 2,000 live tweens, 20 particle systems of
// 200 particles each and 8 skeletal rigs, updated through the engine's frame (no drawing).
// Budget: 0.5 ms per frame for all of them together in a release build.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/component_tweens.h"
#include "engine/engine.h"
#include "engine/particles.h"
#include "engine/skeleton_animation.h"
#include "engine/texture.h"
#include "engine/transform.h"
#include "engine/tween.h"

namespace {

// Each frame is stepped by this fixed amount instead of measured time, so every run moves the
// animations through the same sequence of states.
constexpr double kFrame = 1.0 / 60;

// Tweens pick from this table with i % 6, so its length and that divisor must change together.
const engine::Ease kEases[] = {engine::Ease::Linear,    engine::Ease::OutQuad,
                               engine::Ease::InOutSine, engine::Ease::OutBack,
                               engine::Ease::InCubic,   engine::Ease::OutSine};

// Half the tweens drive transforms, half plain values; all loop so they stay alive.
void add_tweens(engine::Engine& e, engine::Tweens& tweens, std::vector<float>& values) {
    // The setters below write to values[i] through a reference, so the vector gets its full size
    // before the first tween exists and must keep it while frames run.
    values.assign(1000, 0.0f);
    for (int i = 0; i < 1000; ++i) {
        // Durations run from 0.5 to 1.1 s in seven steps and eases in six, so a pairing repeats
        // only after 42 tweens. For i = 8 that is 0.6 s with kEases[2], InOutSine.
        tweens.from_to<float>(0, 1, 0.5 + (i % 7) * 0.1, [&values, i](float v) { values[i] = v; })
            .set_ease(kEases[i % 6])
            .set_loops(-1, engine::LoopType::Yoyo);
    }
    // Two tweens on each of 500 transforms make 1,000, which with the plain values gives the 2,000
    // in the benchmark's name.
    for (int i = 0; i < 500; ++i) {
        auto& t = e.scene().create("bottle").add_component<engine::Transform>();
        engine::tween_local_position(t, {100, 50, 0}, 0.7).set_loops(-1, engine::LoopType::Yoyo);
        engine::tween_local_rotation(t, 30, 0.4).set_loops(-1).set_ease(engine::Ease::OutSine);
    }
}

// A steady 200 particles: 100 a second living 2 s.
void add_particles(engine::Engine& e) {
    for (int i = 0; i < 20; ++i) {
        auto& object = e.scene().create("effect");
        object.add_component<engine::Transform>().set_local_position({i * 10.0f, 0, 0});
        auto& ps = object.add_component<engine::ParticleSystem>();
        engine::ParticleSettings s;
        // Seeding by index gives each system its own seed, and the same one in every run.
        s.seed = static_cast<std::uint32_t>(i);
        s.rate_over_time = engine::ParticleRange::constant(100);
        s.start_lifetime = engine::ParticleRange::constant(2);
        s.start_speed = engine::ParticleRange::between(1, 3);
        s.start_size = engine::ParticleRange::between(0.1f, 0.3f);
        s.start_rotation = engine::ParticleRange::between(0, 360);
        s.gravity_modifier = engine::ParticleRange::constant(0.3f);
        // This equals the steady count, 100 a second times 2 s, so a higher rate or longer
        // lifetime needs a higher limit here too.
        s.max_particles = 200;
        // Even systems use world space and odd ones do not, so ten of each are measured.
        s.world_space = i % 2 == 0;
        s.color_over_lifetime = true;
        // Two keys, at 0 and 1: the colour stays white while alpha goes from 1 to 0.
        s.lifetime_color = {{{0, {1, 1, 1, 1}}, {1, {1, 1, 1, 0}}}};
        ps.set_settings(s);
        ps.restart();
    }
}

// Twelve bones in a chain of pairs and ten slots, every bone keyed.
std::shared_ptr<const engine::RigData> bench_rig() {
    std::string bones = R"([{"name": "b0"})";
    std::string timelines;
    // The parent is (i - 1) / 2, so b1 and b2 hang from b0, and b11 from b5, b2 and b0 in turn. A
    // parent's index is always lower than its child's, so parents are listed first.
    for (int i = 1; i < 12; ++i) {
        bones += R"(, {"name": "b)" + std::to_string(i) + R"(", "parent": "b)" +
                 std::to_string((i - 1) / 2) + R"(", "y": 1})";
    }
    for (int i = 0; i < 12; ++i) {
        if (i)
            timelines += ",";
        // Rotation is back at 0 when t reaches 1, while translation ends one unit up.
        timelines += R"("b)" + std::to_string(i) +
                     R"(": {"rotate": [{"t": 0, "v": 0}, {"t": 0.5, "v": 20}, {"t": 1, "v": 0}],
                         "translate": [{"t": 0, "v": [0, 0]}, {"t": 1, "v": [0, 1]}]})";
    }
    std::string slots, skin;
    // Slots s0 to s9 sit on b0 to b9; b10 and b11 carry no slot but are still keyed. The skin
    // repeats the same slot names and the attachment name "a", which is what ties the two lists
    // together.
    for (int i = 0; i < 10; ++i) {
        if (i) {
            slots += ",";
            skin += ",";
        }
        slots += R"({"name": "s)" + std::to_string(i) + R"(", "bone": "b)" + std::to_string(i) +
                 R"(", "attachment": "a"})";
        skin += R"("s)" + std::to_string(i) + R"(": {"a": {"size": [1, 1]}})";
    }
    const std::string json = R"({"bones": )" + bones + "], \"slots\": [" + slots +
                             R"(], "skins": {"default": {)" + skin +
                             R"(}}, "animations": {"Idle": {"bones": {)" + timelines + "}}}}";
    const auto texture = engine::Texture::create(engine::Bitmap(4, 4, {255, 255, 255, 255}));
    // The callback ignores the requested name and answers with the one white 4 x 4 texture, so no
    // image files are needed.
    auto rig = engine::RigData::parse(json, nullptr, [&](std::string_view) {
        return std::optional<engine::Sprite>(engine::Sprite::whole(texture));
    });
    // A failed parse comes back as a null pointer.
    return rig ? std::make_shared<const engine::RigData>(std::move(*rig)) : nullptr;
}

void add_rigs(engine::Engine& e) {
    // The rig is parsed once and all eight components are given the same constant data.
    const auto data = bench_rig();
    for (int i = 0; i < 8; ++i) {
        auto& rig = e.scene().create("bag").add_component<engine::SkeletonAnimation>();
        // The data goes in before the animation is chosen, because "Idle" is defined in that data.
        rig.set_data(data);
        rig.state()->set_animation(0, "Idle", true);
    }
}

// Call this after the scene is filled and before the timed loop. The 180 steps outlast the 2 s
// particle lifetime by a second, so the filling-up phase stays out of the figures.
void warm_up(engine::Engine& e) {
    // Three seconds: every particle system is at its steady 200.
    e.advance_frames(180, kFrame);
}

void BM_Tweens2000(benchmark::State& state) {
    engine::Engine e;
    // Declared after the engine it is built on, so it is destroyed first.
    engine::Tweens tweens(e);
    std::vector<float> values;
    add_tweens(e, tweens, values);
    warm_up(e);
    for (auto _ : state)
        e.run_frame(kFrame);
    // Read after the loop, so a figure below 2,000 shows that tweens ended during the run.
    state.counters["tweens"] = tweens.count();
}
BENCHMARK(BM_Tweens2000)->Unit(benchmark::kMicrosecond);

void BM_Particles20x200(benchmark::State& state) {
    engine::Engine e;
    add_particles(e);
    warm_up(e);
    for (auto _ : state)
        e.run_frame(kFrame);
}
BENCHMARK(BM_Particles20x200)->Unit(benchmark::kMicrosecond);

void BM_Rigs8(benchmark::State& state) {
    engine::Engine e;
    add_rigs(e);
    warm_up(e);
    for (auto _ : state)
        e.run_frame(kFrame);
}
BENCHMARK(BM_Rigs8)->Unit(benchmark::kMicrosecond);

// The budgeted case: all of it in one frame.
void BM_AnimationFrame(benchmark::State& state) {
    engine::Engine e;
    engine::Tweens tweens(e);
    std::vector<float> values;
    add_tweens(e, tweens, values);
    add_particles(e);
    add_rigs(e);
    warm_up(e);
    // Counted once between warm-up and timing, so the walk over the scene costs the measured
    // frames nothing.
    std::size_t particles = 0;
    for (std::size_t i = 0; i < e.scene().root_count(); ++i) {
        // Bottles and bags have no particle system and are passed over; only root objects are
        // looked at, not their children.
        if (auto* ps = e.scene().root(i).get_component<engine::ParticleSystem>())
            particles += ps->particle_count();
    }
    for (auto _ : state)
        e.run_frame(kFrame);
    state.counters["tweens"] = tweens.count();
    state.counters["particles"] = static_cast<double>(particles);
}
BENCHMARK(BM_AnimationFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
