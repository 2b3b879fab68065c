#pragma once
// Particle systems: emission over time and over distance travelled, bursts, start ranges
// (lifetime, size, speed, rotation, colour), gravity, colour over lifetime, emitter shapes
// with a scale, world or local simulation. The system is also its renderer: particles draw
// as sprites in its sorting order (or inside its canvas, for UI), clipped by masks like any
// renderer. A fixed seed makes every play identical, so tests see the same positions on
// every run.
//
// Units: positions and speeds are in the units of the system's object (local simulation)
// or the world (world simulation); gravity is world units per second squared, pulling
// along the world's -y whatever the system's rotation and scale.

#include "engine/ease.h"
#include "engine/json.h"
#include "engine/math2d.h"
#include "engine/renderer.h"
#include "engine/sprite.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// A value chosen per particle: a constant, a random value between two constants, or the
// same from curves over the system's play (0..1 of its duration) at the particle's birth.
struct ParticleRange {
    enum class Mode { Constant, TwoConstants, Curve, TwoCurves };
    Mode mode = Mode::Constant;
    float constant_min = 0;
    // The constant in Constant mode is constant_max.
    float constant_max = 0;
    Curve curve_min;
    Curve curve_max;

    static ParticleRange constant(float value) { return {Mode::Constant, value, value, {}, {}}; }
    static ParticleRange between(float low, float high) {
        return {Mode::TwoConstants, low, high, {}, {}};
    }
    // `random` in 0..1 picks between the bounds; `time` is the system's play, 0..1.
    float evaluate(float time, float random) const;
};

// Colour keys by time 0..1, straight between them.
struct ParticleGradient {
    struct Key {
        float time = 0;
        Color color;
    };
    std::vector<Key> keys;

    static ParticleGradient constant(Color color) { return {{{0, color}}}; }
    Color evaluate(float time) const;
};

enum class ParticleShape {
    // From the emitter's position, straight up.
    Point,
    // Inside a circle (or on its rim), moving outwards.
    Circle,
    // From a base `radius` wide on each side, spreading up to `angle` from straight up.
    Cone,
    // Inside a rectangle of `box` size, straight up.
    Box,
    // Along a line `radius` to each side, straight up.
    Edge
};

struct ParticleSettings {
    // --- Main
    // Seconds of one play; emission over time and bursts follow it.
    float duration = 5;
    bool looping = true;
    float start_delay = 0;
    ParticleRange start_lifetime = ParticleRange::constant(5);
    ParticleRange start_speed = ParticleRange::constant(5);
    ParticleRange start_size = ParticleRange::constant(1);
    // Degrees, counter-clockwise.
    ParticleRange start_rotation = ParticleRange::constant(0);
    Color start_color_min = Color::white();
    Color start_color_max = Color::white();
    // Start colours pick between min and max when set, otherwise start_color_max.
    bool random_between_colors = false;
    // Multiplies `gravity`.
    ParticleRange gravity_modifier = ParticleRange::constant(0);
    Vec2 gravity{0, -9.81f};
    bool world_space = false;
    float simulation_speed = 1;
    // Game time when false, unscaled real time when true.
    bool unscaled_time = false;
    int max_particles = 1000;
    bool play_on_awake = true;
    std::uint32_t seed = 0;

    // --- Emission
    // Particles per second of play.
    ParticleRange rate_over_time = ParticleRange::constant(10);
    // Particles per world unit the emitter moves.
    ParticleRange rate_over_distance = ParticleRange::constant(0);
    struct Burst {
        float time = 0;
        int count_min = 30;
        int count_max = 30;
        // 0: every `interval` for as long as the system plays.
        int cycles = 1;
        float interval = 0.01f;
    };
    std::vector<Burst> bursts;

    // --- Shape
    ParticleShape shape = ParticleShape::Cone;
    float radius = 1;
    // Share of the radius particles start in, from the rim inwards (0: the rim only).
    float radius_thickness = 1;
    // Degrees from straight up (cone).
    float angle = 25;
    Vec2 box{1, 1};
    Vec2 shape_position;
    float shape_rotation = 0;
    Vec3 shape_scale{1, 1, 1};

    // --- Colour over lifetime (multiplies the start colour)
    bool color_over_lifetime = false;
    ParticleGradient lifetime_color = ParticleGradient::constant(Color::white());

    // --- Drawing
    bool render_in_canvas = false;

    // Members by the names above; a missing member keeps its default. nullopt, with
    // `error` set, when a member has the wrong form. Ranges are a number, [min, max] or
    // {"mode": "curve"|"two_curves", "min": curve, "max": curve}; colours [r, g, b, a];
    // the shape by name ("point", "circle", "cone", "box", "edge").
    static std::optional<ParticleSettings> from_json(const Json& value,
                                                     std::string* error = nullptr);
};

struct Particle {
    // In the simulation space: the system's local space, or the world.
    Vec2 position;
    Vec2 velocity;
    float age = 0;
    float lifetime = 1;
    float size = 1;
    float rotation = 0;
    float gravity = 0;
    Color start_color;
};

class ParticleSystem : public Cloneable<ParticleSystem, Renderer> {
public:
    ParticleSystem() = default;
    // A copy has the settings and sprite, and no particles.
    ParticleSystem(const ParticleSystem& other);

    const ParticleSettings& settings() const { return settings_; }
    // Changes apply to particles born from now on; a new seed applies from the next play.
    ParticleSettings& settings() { return settings_; }
    void set_settings(ParticleSettings settings) { settings_ = std::move(settings); }

    const Sprite& sprite() const { return sprite_; }
    void set_sprite(Sprite sprite) { sprite_ = std::move(sprite); }

    // Starts a play from its beginning (the seed starts again) unless one is playing.
    void play();
    // Stops emitting; with `clear` the particles go too, otherwise they live out.
    void stop(bool clear = false);
    void clear();
    // Clears, then plays from the beginning.
    void restart();
    bool is_playing() const { return playing_; }
    bool is_emitting() const;
    // Playing or with particles alive.
    bool is_alive() const { return playing_ || !particles_.empty(); }

    // Seconds into the current play.
    float time() const { return time_; }
    const std::vector<Particle>& particles() const { return particles_; }
    std::size_t particle_count() const { return particles_.size(); }

    // Advances by `seconds` (times the simulation speed); update() calls it each frame.
    void simulate(float seconds);

    void build_mesh(MeshBuilder& mesh) const override;
    bool draws_in_canvas() const override { return settings_.render_in_canvas; }

protected:
    void on_enable() override;
    void on_disable() override;
    void update() override;

private:
    class Random {
    public:
        void seed(std::uint32_t seed);
        // Uniform in [0, 1).
        float next();

    private:
        std::uint64_t state_ = 0;
    };

    Affine2 world_matrix() const;
    // Emits `count` particles with the emitter's origin moved `from` -> `to` (world) along
    // the way; positions are spread over the way for emission by distance.
    void emit(int count, const Affine2& world, Vec2 from, Vec2 to, float play);
    void emit_bursts(float from, float to, const Affine2& world, float play);
    Particle make_particle(const Affine2& world, Vec2 offset, float play);

    ParticleSettings settings_;
    Sprite sprite_;
    std::vector<Particle> particles_;
    Random random_;
    float time_ = 0;
    float delay_left_ = 0;
    float time_emission_ = 0;
    float distance_emission_ = 0;
    Vec2 last_origin_;
    bool has_origin_ = false;
    bool playing_ = false;
    bool emitting_ = false;
    // The play has not run a step yet: bursts at time 0 are still due.
    bool fresh_ = false;
};

}  // namespace engine
