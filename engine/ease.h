#pragma once
// Easing: how a tween's progress (0..1 of its duration) maps to the share of the way from
// its start value to its end value, and curves authored as keyframes for the same job.

#include "engine/json.h"

#include <optional>
#include <string_view>
#include <vector>

namespace engine {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    // Overshoots the end a little, then settles.
    OutBack,
};

// What a tween eases with when nothing else is set.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// The eased share for progress `t`; t is clamped to 0..1, and 0 and 1 map to 0 and 1.
float evaluate_ease(Ease ease, float t);

// "linear", "in_quad", "out_back", ... and "default" (kDefaultEase); nullopt otherwise.
std::optional<Ease> ease_from_name(std::string_view name);
std::string_view ease_name(Ease ease);

// A curve through keyframes. Between two keys it is a cubic Hermite segment using the
// first key's out-slope and the second's in-slope; a key without slopes gets the slope of
// the straight line to its neighbour, so plain keys give straight segments. A stepped key
// holds its value until the next key. Before the first key and after the last it holds
// their values.
struct CurveKey {
    float time = 0;
    float value = 0;
    float in_slope = 0;
    float out_slope = 0;
    bool stepped = false;
};

class Curve {
public:
    Curve() = default;
    // Keys are sorted by time; a key at the time of an earlier one replaces it.
    explicit Curve(std::vector<CurveKey> keys);
    // Straight from (0, 0) to (1, 1).
    static Curve linear();

    // {"keys": [{"t": 0, "v": 0, "in": 0, "out": 2, "step": false}, ...]}; "in", "out" and
    // "step" are optional (missing slopes follow the straight line to the neighbour). A bare
    // array of keys is accepted too. nullopt when the value is not of that form.
    static std::optional<Curve> from_json(const Json& value);

    float evaluate(float time) const;
    bool empty() const { return keys_.empty(); }
    const std::vector<CurveKey>& keys() const { return keys_; }
    // Time of the last key (0 for an empty curve).
    float end_time() const { return keys_.empty() ? 0 : keys_.back().time; }

private:
    std::vector<CurveKey> keys_;
};

}  // namespace engine
