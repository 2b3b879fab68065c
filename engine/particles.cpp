/*
 * Simulates a 2D particle emitter and turns its live particles into textured quads. An update
 * passes the frame's time to simulate, which moves, ages and removes the existing particles, then
 * emits new ones by time, by distance moved and by bursts, all through emit and make_particle. The
 * world_space setting decides which coordinates particles are stored in, and simulate,
 * make_particle and build_mesh have to agree on it. Starting a play resets its clocks and random
 * sequence, so equal steps with one seed repeat it. Settings can also be read from JSON, where one
 * wrong form rejects the whole set.
 */
#include "engine/particles.h"

#include "engine/engine.h"
#include "engine/object.h"
#include "engine/texture.h"
#include "engine/transform.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {
namespace {

// Emission by distance ignores moves below this, so float noise of a still emitter never
// adds up to a particle.
constexpr float kStillDistance = 1e-4f;
// Also the floor for the duration and the burst interval, so the divisions by these values never
// meet a zero.
constexpr float kMinLifetime = 1e-3f;

Color lerp_color(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

Vec2 rotate(Vec2 v, float degrees) {
    if (degrees == 0)
        return v;
    const float r = degrees * kDegToRad;
    const float c = std::cos(r), s = std::sin(r);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}

// A zero vector has no direction and would divide by zero, so it gives the fallback.
Vec2 normalised(Vec2 v, Vec2 fallback) {
    const float n = v.length();
    return n > 0 ? v / n : fallback;
}

float finite_or(float value, float fallback) {
    return std::isfinite(value) ? value : fallback;
}

}  // namespace

// --- Ranges and gradients

float ParticleRange::evaluate(float time, float random) const {
    // A single constant or curve is held in the max member; the min member matters only in the
    // two-value modes. There random picks a point between them: constants 2 and 6 with random 0.25
    // give 3.
    switch (mode) {
        case Mode::Constant:
            return constant_max;
        case Mode::TwoConstants:
            return constant_min + (constant_max - constant_min) * random;
        case Mode::Curve:
            return curve_max.evaluate(time);
        case Mode::TwoCurves: {
            const float low = curve_min.evaluate(time);
            return low + (curve_max.evaluate(time) - low) * random;
        }
    }
    return constant_max;
}

Color ParticleGradient::evaluate(float time) const {
    if (keys.empty())
        return Color::white();
    if (time <= keys.front().time)
        return keys.front().color;
    // Needs keys in ascending time. With keys at 0 and 0.5, time 0.25 gives an even mix of the two
    // colours. Two keys at the same time make a hard step: the earlier one holds up to and
    // including that time, the later one takes over after it.
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (time <= keys[i].time) {
            const Key& a = keys[i - 1];
            const Key& b = keys[i];
            const float span = b.time - a.time;
            return lerp_color(a.color, b.color, span > 0 ? (time - a.time) / span : 1);
        }
    }
    return keys.back().color;
}

// --- Random numbers: a 64-bit linear congruential step with a permuted 32-bit output, the
// same sequence on every platform for a seed.

void ParticleSystem::Random::seed(std::uint32_t seed) {
    state_ = (static_cast<std::uint64_t>(seed) << 1) ^ 0x853c49e6748fea9bULL;
    // Steps once and drops the result, so the first number used comes from a state already mixed
    // by the multiplication.
    next();
}

float ParticleSystem::Random::next() {
    // The output is made from the state before the step; the new state serves the next call.
    const std::uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + 1442695040888963407ULL;
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<std::uint32_t>(old >> 59u);
    // Rotates right by the top five bits of the state. The mask turns the left shift into 0 when
    // rot is 0, since shifting a 32-bit value by 32 is undefined.
    const std::uint32_t out = (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
    // 24 bits: exact in a float and below 1.
    return static_cast<float>(out >> 8) * (1.0f / 16777216.0f);
}

// --- The system

ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : Cloneable(other), settings_(other.settings_), sprite_(other.sprite_) {}

// Does nothing during a play; restart is the way to begin again. Particles left over from an
// earlier stop(false) stay. Clearing has_origin_ keeps a move made before the play from counting
// as distance, and fresh_ lets bursts at time 0 fire.
void ParticleSystem::play() {
    if (playing_)
        return;
    playing_ = true;
    emitting_ = true;
    fresh_ = true;
    time_ = 0;
    delay_left_ = std::max(0.0f, finite_or(settings_.start_delay, 0));
    time_emission_ = 0;
    distance_emission_ = 0;
    has_origin_ = false;
    random_.seed(settings_.seed);
}

// Without clearing, the remaining particles live out their time, because simulate moves and ages
// them before it checks playing_.
void ParticleSystem::stop(bool clear_particles) {
    playing_ = false;
    emitting_ = false;
    if (clear_particles)
        clear();
}

void ParticleSystem::clear() {
    particles_.clear();
}

void ParticleSystem::restart() {
    stop(true);
    play();
}

// A play that does not loop stays playing after its emission ends, until its last particle is
// gone, so both flags are needed.
bool ParticleSystem::is_emitting() const {
    return playing_ && emitting_;
}

void ParticleSystem::on_enable() {
    if (settings_.play_on_awake)
        restart();
}

// Drops the particles too, so enabling the component again starts from nothing, and only if
// play_on_awake is set.
void ParticleSystem::on_disable() {
    stop(true);
}

void ParticleSystem::update() {
    if (!is_alive())
        return;
    const Time& time = Engine::current().time();
    simulate(static_cast<float>(settings_.unscaled_time ? time.unscaled_delta_time()
                                                        : time.delta_time()));
}

Affine2 ParticleSystem::world_matrix() const {
    return Transform::space_of(&object()).world;
}

void ParticleSystem::simulate(float seconds) {
    // Negative or non-finite time becomes 0, and a non-finite speed counts as 1, so a bad value
    // cannot run ages backwards.
    const float dt =
        std::max(0.0f, finite_or(seconds, 0) * finite_or(settings_.simulation_speed, 1));
    const Affine2 world = world_matrix();
    // Gravity is given in world directions. Particles kept in emitter space need it taken back
    // through the inverse matrix, or it would turn with the emitter.
    const Vec2 gravity =
        settings_.world_space ? settings_.gravity : world.inverse().apply_vector(settings_.gravity);
    // Velocity is updated before position, so the position uses the new velocity: from rest with
    // gravity -10, a modifier of 1 and dt 0.1, velocity becomes -1 and the particle moves -0.1.
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity += gravity * (p.gravity * dt);
        p.position += p.velocity * dt;
    }
    // Expired particles go before emission, which frees their places under max_particles for this
    // step.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    const Vec2 origin = world.apply({0, 0});
    if (!playing_)
        return;
    float step = dt;
    // The step that ends the delay emits only for what is left of it: with 0.25 remaining and a
    // step of 0.4, emission gets 0.15. While the delay lasts the origin is still tracked, so
    // movement during those steps is not emitted afterwards.
    if (delay_left_ > 0) {
        delay_left_ -= step;
        if (delay_left_ > 0) {
            last_origin_ = origin;
            has_origin_ = true;
            return;
        }
        step = -delay_left_;
        delay_left_ = 0;
    }
    const float duration = std::max(finite_or(settings_.duration, 0), kMinLifetime);
    if (emitting_) {
        const float play = std::clamp(time_ / duration, 0.0f, 1.0f);
        // Over time: spread over the step, so a slow frame gives no clump.
        time_emission_ +=
            std::max(0.0f, settings_.rate_over_time.evaluate(play, random_.next())) * step;
        // The fraction is carried to the next step, so low rates still add up: 25 per second over
        // 0.05 seconds is 1.25, giving one particle now and keeping 0.25.
        const int due = static_cast<int>(time_emission_);
        time_emission_ -= static_cast<float>(due);
        const std::size_t first = particles_.size();
        emit(due, world, origin, origin, play);
        for (std::size_t i = first; i < particles_.size(); ++i) {
            // Each new particle is aged as if born in the middle of its own slice of the step,
            // oldest first. With step 0.1 and two due, they get 0.075 and 0.025. Nothing divides
            // by a zero due, as the loop then has no particles to visit.
            const float born = step * (1 - (static_cast<float>(i - first) + 0.5f) / due);
            Particle& p = particles_[i];
            p.age += born;
            p.velocity += gravity * (p.gravity * born);
            p.position += p.velocity * born;
        }
        // Over distance: along the way the emitter moved, oldest first.
        if (has_origin_) {
            const float moved = (origin - last_origin_).length();
            if (moved > kStillDistance) {
                distance_emission_ +=
                    std::max(0.0f, settings_.rate_over_distance.evaluate(play, random_.next())) *
                    moved;
                // Whole particles are emitted and the fraction is kept, as for time: 2 per unit
                // over a move of 0.75 gives 1.5, so one now and 0.5 carried.
                const int n = static_cast<int>(distance_emission_);
                distance_emission_ -= static_cast<float>(n);
                emit(n, world, last_origin_, origin, play);
            }
        }
        // Bursts, through the end of a play and into the next when looping.
        float from = fresh_ ? -1.0f : time_;
        float to = time_ + step;
        // Each pass finishes one duration. With duration 1, time_ 0.9 and step 0.3, a looping
        // system covers bursts after 0.9 up to 1, then those from the start up to 0.2. A step
        // longer than the duration goes round several times.
        while (to >= duration && emitting_) {
            emit_bursts(from, duration, world, 1);
            if (!settings_.looping) {
                emitting_ = false;
                break;
            }
            // Below zero, because emit_bursts leaves out times equal to from and would otherwise
            // skip a burst at 0.
            from = -1.0f;
            to -= duration;
        }
        if (emitting_)
            emit_bursts(from, to, world, std::clamp(to / duration, 0.0f, 1.0f));
        time_ = emitting_ ? to : duration;
    }
    fresh_ = false;
    // Updated only after the distance emission, which needs the previous position.
    last_origin_ = origin;
    has_origin_ = true;
    // The play ends once emission is over and no particle is left, so a finished system can be
    // played again.
    if (!emitting_ && particles_.empty())
        playing_ = false;
}

// Fires the bursts whose times lie after from and no later than to. Leaving out the start means
// two adjoining windows never fire the same burst twice.
void ParticleSystem::emit_bursts(float from, float to, const Affine2& world, float play) {
    const Vec2 origin = world.apply({0, 0});
    for (const auto& burst : settings_.bursts) {
        const float interval = std::max(burst.interval, kMinLifetime);
        // With cycles at 0 or less, the burst repeats for as long as it fits the duration:
        // duration 5, time 1 and interval 2 give 4 / 2 + 1 = 3 cycles, at 1, 3 and 5.
        const int cycles =
            burst.cycles > 0
                ? burst.cycles
                : static_cast<int>(std::max(0.0f, settings_.duration - burst.time) / interval) + 1;
        for (int k = 0; k < cycles; ++k) {
            const float at = burst.time + k * interval;
            // Times rise with k, so the first one past the window ends the search, while earlier
            // ones are merely skipped.
            if (at > to)
                break;
            if (at <= from)
                continue;
            // The two counts may come in either order, and negative ones count as 0. For 2 and 4
            // the random number is scaled by 3 and cut to 0, 1 or 2, so each of 2, 3 and 4 is
            // equally likely.
            const int low = std::max(0, std::min(burst.count_min, burst.count_max));
            const int high = std::max(0, std::max(burst.count_min, burst.count_max));
            const int count = low + static_cast<int>(random_.next() * (high - low + 1));
            emit(std::min(count, high), world, origin, origin, play);
        }
    }
}

void ParticleSystem::emit(int count, const Affine2& world, Vec2 from, Vec2 to, float play) {
    // Particles beyond the room left are dropped, not saved for later, since the callers have
    // already taken them off their running totals.
    const int room = std::max(0, settings_.max_particles - static_cast<int>(particles_.size()));
    count = std::min(count, room);
    for (int i = 0; i < count; ++i) {
        // Along the way from the last position to this one, ending at this one.
        const float along = count > 1 ? static_cast<float>(i + 1) / count : 1.0f;
        // The offset is relative to the end point because the world matrix already places a
        // particle there. Four particles over a move sit at 0.25, 0.5, 0.75 and 1 of the way; when
        // from equals to, all offsets are zero.
        const Vec2 offset = (lerp(from, to, along) - to);
        particles_.push_back(make_particle(world, offset, play));
    }
}

Particle ParticleSystem::make_particle(const Affine2& world, Vec2 offset, float play) {
    // Every particle takes eight numbers, whatever its shape or range modes. Making a draw
    // conditional would shift the values of all later particles for a seed.
    const ParticleSettings& s = settings_;
    // The draws come in a fixed order, so a seed gives the same particles every play.
    const float r1 = random_.next(), r2 = random_.next();
    Vec2 position;
    // Up is the default, kept by the point, box and edge shapes.
    Vec2 direction{0, 1};
    switch (s.shape) {
        case ParticleShape::Point:
            break;
        case ParticleShape::Circle: {
            const float a = r1 * 2 * kPi;
            // inner is the share of the radius left empty. The square root spreads particles
            // evenly by area instead of crowding them at the centre. With radius 2 and thickness
            // 0.5, r2 at 0 gives distance 1 and r2 near 1 gives almost 2; thickness 0 puts them
            // all on the rim.
            const float inner = 1 - std::clamp(s.radius_thickness, 0.0f, 1.0f);
            const float d = s.radius * std::sqrt(inner * inner + (1 - inner * inner) * r2);
            direction = {std::cos(a), std::sin(a)};
            position = direction * d;
            break;
        }
        case ParticleShape::Cone: {
            // One number sets both the place on the base and the tilt, so paths fan out without
            // crossing. With angle 30, u of -1 starts at the left end leaning 30 degrees left, and
            // u of 0 goes straight up from the middle.
            const float u = 2 * r1 - 1;
            const float spread = s.angle * kDegToRad * u;
            position = {s.radius * u, 0};
            direction = {std::sin(spread), std::cos(spread)};
            break;
        }
        case ParticleShape::Box:
            position = {(r1 - 0.5f) * s.box.x, (r2 - 0.5f) * s.box.y};
            break;
        case ParticleShape::Edge:
            position = {s.radius * (2 * r1 - 1), 0};
            break;
    }
    const Vec2 scale{s.shape_scale.x, s.shape_scale.y};
    // Scale comes first, then rotation, then the shift, so the scale acts along the shape's own
    // axes.
    position = s.shape_position + rotate(position * scale, s.shape_rotation);
    // Scaling changes the direction's length, so it is brought back to 1 to leave the speed as
    // set; a scale of zero falls back to up.
    direction = normalised(rotate(direction * scale, s.shape_rotation), {0, 1});

    Particle p;
    const float speed = s.start_speed.evaluate(play, random_.next());
    p.size = std::max(0.0f, s.start_size.evaluate(play, random_.next()));
    p.rotation = s.start_rotation.evaluate(play, random_.next());
    // The floor keeps the division by lifetime in build_mesh valid.
    p.lifetime = std::max(kMinLifetime, s.start_lifetime.evaluate(play, random_.next()));
    const float color_pick = random_.next();
    p.start_color = s.random_between_colors
                        ? lerp_color(s.start_color_min, s.start_color_max, color_pick)
                        : s.start_color_max;
    p.gravity = s.gravity_modifier.evaluate(play, random_.next());
    p.velocity = direction * speed;
    p.position = position;
    // In emitter space the particle stays as it is, and the matrix applied when drawing brings in
    // the emitter's place. In world space that has to be fixed at birth, so later moves of the
    // emitter leave the particle alone.
    if (s.world_space) {
        p.position = world.apply(position) + offset;
        p.velocity = world.apply_vector(p.velocity);
        // A particle has one size, so an uneven scale is averaged by area: 2 by 8 has determinant
        // 16, and the size grows by 4.
        p.size *= std::sqrt(std::fabs(world.determinant()));
        p.rotation += std::atan2(world.b, world.a) / kDegToRad;
    }
    return p;
}

void ParticleSystem::build_mesh(MeshBuilder& out) const {
    if (particles_.empty())
        return;
    // World particles are written in world space.
    MeshBuilder mesh = settings_.world_space ? out.transformed(out.matrix().inverse()) : out;
    const Color32 tint = out.color();
    // The size is the quad's width, and the height follows the sprite's proportions: a 64 by 32
    // sprite is drawn half as high as wide.
    const Vec2 aspect = sprite_.valid() && sprite_.rect.width > 0
                            ? Vec2{1, sprite_.rect.height / sprite_.rect.width}
                            : Vec2{1, 1};
    const Rect uv = sprite_.valid() ? sprite_.uv() : Rect{0, 0, 1, 1};
    mesh.begin_piece(sprite_.valid() ? sprite_.texture.get() : nullptr);
    for (const Particle& p : particles_) {
        Color c = p.start_color;
        // The lifetime colour multiplies the start colour, and the builder's tint then multiplies
        // both, so white in any of them changes nothing.
        if (settings_.color_over_lifetime)
            c = c * settings_.lifetime_color.evaluate(p.age / p.lifetime);
        c = c * Color{tint.r / 255.0f, tint.g / 255.0f, tint.b / 255.0f, tint.a / 255.0f};
        // Invisible particles add no vertices but stay in the list and still count towards the
        // maximum.
        if (c.a <= 0 || p.size <= 0)
            continue;
        const Color32 color = c.to_color32();
        const Vec2 half = aspect * (p.size * 0.5f);
        const Vec2 corners[4] = {
            {-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}};
        const Vec2 local_uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        std::uint32_t index[4];
        for (int k = 0; k < 4; ++k) {
            const Vec2 at = p.position + rotate(corners[k], p.rotation);
            // Maps the corner into the sprite's part of the texture: with uv.x 0.5 and width 0.25,
            // the corners lie at 0.5 and 0.75.
            const Vec2 tex{uv.x + uv.width * local_uv[k].x, uv.y + uv.height * local_uv[k].y};
            index[k] = mesh.add_vertex(at, tex, local_uv[k], color);
        }
        mesh.add_triangle(index[0], index[1], index[2]);
        mesh.add_triangle(index[0], index[2], index[3]);
    }
}

// --- Settings from JSON

namespace {

// Reads settings out of one JSON object into variables that already hold their defaults. A missing
// or null entry leaves its default; a wrong form clears ok_ but lets the reading go on, so the
// caller checks ok() once at the end.
class SettingsReader {
public:
    SettingsReader(const Json& json, std::string* error) : json_(json), error_(error) {}

    bool ok() const { return ok_; }

    void number(const char* name, float& out) {
        auto it = find(name);
        if (!it)
            return;
        if (!it->is_number() || !std::isfinite(it->get<double>()))
            return fail(name);
        out = it->get<float>();
    }
    void integer(const char* name, int& out) {
        auto it = find(name);
        if (!it)
            return;
        auto v = json_detail::exact_number<int>(*it);
        if (!v)
            return fail(name);
        out = *v;
    }
    void seed(const char* name, std::uint32_t& out) {
        auto it = find(name);
        if (!it)
            return;
        auto v = json_detail::exact_number<std::uint32_t>(*it);
        if (!v)
            return fail(name);
        out = *v;
    }
    void flag(const char* name, bool& out) {
        auto it = find(name);
        if (!it)
            return;
        if (!it->is_boolean())
            return fail(name);
        out = it->get<bool>();
    }
    void vec2(const char* name, Vec2& out) {
        auto it = find(name);
        if (!it)
            return;
        auto v = floats(*it);
        if (v.size() != 2)
            return fail(name);
        out = {v[0], v[1]};
    }
    void vec3(const char* name, Vec3& out) {
        auto it = find(name);
        if (!it)
            return;
        auto v = floats(*it);
        if (v.size() != 2 && v.size() != 3)
            return fail(name);
        // Two numbers leave z at 1, which is neutral for a scale.
        out = {v[0], v[1], v.size() == 3 ? v[2] : 1.0f};
    }
    void color(const char* name, Color& out) {
        auto it = find(name);
        if (!it)
            return;
        auto c = read_color(*it);
        if (!c)
            return fail(name);
        out = *c;
    }
    void range(const char* name, ParticleRange& out) {
        auto it = find(name);
        if (!it)
            return;
        // Accepts three forms: a number for a constant, two numbers for a random pick between
        // them, or an object with a mode. The mode "curve" needs max, and "two_curves" needs both
        // min and max.
        if (it->is_number()) {
            out = ParticleRange::constant(it->get<float>());
            return;
        }
        auto v = floats(*it);
        if (v.size() == 2) {
            out = ParticleRange::between(v[0], v[1]);
            return;
        }
        if (it->is_object()) {
            const std::string mode = json_get<std::string>(*it, "mode", "");
            auto low = it->contains("min") ? Curve::from_json((*it)["min"]) : std::nullopt;
            auto high = it->contains("max") ? Curve::from_json((*it)["max"]) : std::nullopt;
            if (mode == "curve" && high) {
                out = {ParticleRange::Mode::Curve, 0, 0, {}, std::move(*high)};
                return;
            }
            if (mode == "two_curves" && low && high) {
                out = {ParticleRange::Mode::TwoCurves, 0, 0, std::move(*low), std::move(*high)};
                return;
            }
        }
        fail(name);
    }
    void shape(const char* name, ParticleShape& out) {
        auto it = find(name);
        if (!it)
            return;
        static const std::pair<const char*, ParticleShape> kShapes[] = {
            {"point", ParticleShape::Point},
            {"circle", ParticleShape::Circle},
            {"cone", ParticleShape::Cone},
            {"box", ParticleShape::Box},
            {"edge", ParticleShape::Edge}};
        if (it->is_string()) {
            for (const auto& [shape_name, value] : kShapes) {
                if (it->get<std::string>() == shape_name) {
                    out = value;
                    return;
                }
            }
        }
        fail(name);
    }
    void bursts(const char* name, std::vector<ParticleSettings::Burst>& out) {
        auto it = find(name);
        if (!it)
            return;
        if (!it->is_array())
            return fail(name);
        // A given list replaces the one already in out. If a later item fails, the partly filled
        // list is thrown away with the rest of the settings.
        out.clear();
        for (const Json& item : *it) {
            if (!item.is_object())
                return fail(name);
            ParticleSettings::Burst burst;
            SettingsReader reader(item, error_);
            reader.number("time", burst.time);
            reader.integer("count", burst.count_min);
            // count sets both ends, and the reads below may then override either: count 5 with
            // count_max 8 gives 5 to 8. This line has to stay between them.
            burst.count_max = burst.count_min;
            reader.integer("count_min", burst.count_min);
            reader.integer("count_max", burst.count_max);
            reader.integer("cycles", burst.cycles);
            reader.number("interval", burst.interval);
            if (!reader.ok())
                return fail(name);
            out.push_back(burst);
        }
    }
    void gradient(const char* name, ParticleGradient& out) {
        auto it = find(name);
        if (!it)
            return;
        if (auto c = read_color(*it)) {
            out = ParticleGradient::constant(*c);
            return;
        }
        // Besides a single colour, the keys may come as a bare array or inside an object under
        // "keys".
        const Json* keys = it->is_object() && it->contains("keys") ? &(*it)["keys"] : &*it;
        if (!keys->is_array() || keys->empty())
            return fail(name);
        ParticleGradient g;
        for (const Json& key : *keys) {
            auto c = key.is_object() && key.contains("c") ? read_color(key["c"]) : std::nullopt;
            // A missing time becomes -1 and is refused by the range check, which is written as a
            // negation so that a NaN fails it too.
            const float t = json_get<float>(key, "t", -1.0f);
            if (!c || !(t >= 0 && t <= 1))
                return fail(name);
            g.keys.push_back({t, *c});
        }
        // Keys may be written in any order, but evaluate needs them ascending. A stable sort keeps
        // keys of equal time as written, which decides the colours on each side of a hard step.
        std::stable_sort(g.keys.begin(), g.keys.end(),
                         [](const auto& a, const auto& b) { return a.time < b.time; });
        out = std::move(g);
    }

private:
    const Json* find(const char* name) const {
        auto it = json_.find(name);
        return it == json_.end() || it->is_null() ? nullptr : &*it;
    }
    void fail(const char* name) {
        // Only the first failure in a reader writes its message; error may be null when the caller
        // wants none.
        if (ok_ && error_)
            *error_ = std::string("particle setting '") + name + "' has the wrong form";
        ok_ = false;
    }
    static std::vector<float> floats(const Json& value) {
        std::vector<float> out;
        if (!value.is_array())
            return out;
        for (const Json& item : value) {
            // One bad item empties the whole result, so callers detect it by the same size check
            // that catches a wrong count.
            if (!item.is_number() || !std::isfinite(item.get<double>()))
                return {};
            out.push_back(item.get<float>());
        }
        return out;
    }
    static std::optional<Color> read_color(const Json& value) {
        auto v = floats(value);
        if (v.size() != 3 && v.size() != 4)
            return std::nullopt;
        return Color{v[0], v[1], v[2], v.size() == 4 ? v[3] : 1.0f};
    }

    // Held by reference, so the JSON value must outlive the reader.
    const Json& json_;
    std::string* error_;
    bool ok_ = true;
};

}  // namespace

// Starts from the default settings and overwrites what the JSON names. The result is all or
// nothing: after a failed read the caller gets no settings, not a partly filled set.
std::optional<ParticleSettings> ParticleSettings::from_json(const Json& value, std::string* error) {
    if (!value.is_object()) {
        if (error)
            *error = "particle settings are an object";
        return std::nullopt;
    }
    ParticleSettings s;
    SettingsReader r(value, error);
    r.number("duration", s.duration);
    r.flag("looping", s.looping);
    r.number("start_delay", s.start_delay);
    r.range("start_lifetime", s.start_lifetime);
    r.range("start_speed", s.start_speed);
    r.range("start_size", s.start_size);
    r.range("start_rotation", s.start_rotation);
    r.color("start_color", s.start_color_max);
    // Must follow the reading of start_color: the lower colour starts equal to it, so giving
    // start_color_min as null still yields a single colour.
    s.start_color_min = s.start_color_max;
    if (value.contains("start_color_min")) {
        r.color("start_color_min", s.start_color_min);
        s.random_between_colors = true;
    }
    r.range("gravity_modifier", s.gravity_modifier);
    r.vec2("gravity", s.gravity);
    r.flag("world_space", s.world_space);
    r.number("simulation_speed", s.simulation_speed);
    r.flag("unscaled_time", s.unscaled_time);
    r.integer("max_particles", s.max_particles);
    r.flag("play_on_awake", s.play_on_awake);
    r.seed("seed", s.seed);
    r.range("rate_over_time", s.rate_over_time);
    r.range("rate_over_distance", s.rate_over_distance);
    r.bursts("bursts", s.bursts);
    r.shape("shape", s.shape);
    r.number("radius", s.radius);
    r.number("radius_thickness", s.radius_thickness);
    r.number("angle", s.angle);
    r.vec2("box", s.box);
    r.vec2("shape_position", s.shape_position);
    r.number("shape_rotation", s.shape_rotation);
    r.vec3("shape_scale", s.shape_scale);
    if (value.contains("lifetime_color")) {
        r.gradient("lifetime_color", s.lifetime_color);
        s.color_over_lifetime = true;
    }
    r.flag("render_in_canvas", s.render_in_canvas);
    if (!r.ok())
        return std::nullopt;
    return s;
}

}  // namespace engine
