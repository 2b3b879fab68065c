/*
 * Turns progress into an eased share, either through a closed formula picked by an enum value or
 * through a curve of keyframes. The keyframe path does its work up front: reading JSON fills in
 * missing slopes from neighbouring keys, and the constructor leaves the keys sorted with one key
 * per time. Evaluation relies on that order to find a segment by binary search and hand its two
 * ends to the Hermite helper. Unknown names and malformed JSON yield nullopt.
 */
#include "engine/ease.h"

#include "engine/math2d.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace engine {
namespace {

constexpr float kBackOvershoot = 1.70158f;
constexpr float kHalfPi = kPi * 0.5f;

struct Named {
    Ease ease;
    std::string_view name;
};
// Both name lookups scan this table, so a new ease needs a row here to be read and printed by
// name.
constexpr std::array<Named, 11> kNames{{
    {Ease::Linear, "linear"},
    {Ease::InQuad, "in_quad"},
    {Ease::OutQuad, "out_quad"},
    {Ease::InOutQuad, "in_out_quad"},
    {Ease::InCubic, "in_cubic"},
    {Ease::OutCubic, "out_cubic"},
    {Ease::InOutCubic, "in_out_cubic"},
    {Ease::InSine, "in_sine"},
    {Ease::OutSine, "out_sine"},
    {Ease::InOutSine, "in_out_sine"},
    {Ease::OutBack, "out_back"},
}};

// Slopes are in value per unit of time while t runs 0..1 over the segment, hence the factor span
// on both slope terms. From (0, 0) to (2, 2) with slopes of 1, time 1 gives t = 0.5 and 0.25 + 1 -
// 0.25 = 1, on the straight line.
float hermite(const CurveKey& a, const CurveKey& b, float time) {
    const float span = b.time - a.time;
    if (span <= 0)
        return b.value;
    const float t = (time - a.time) / span;
    const float t2 = t * t, t3 = t2 * t;
    const float h00 = 2 * t3 - 3 * t2 + 1;
    const float h10 = t3 - 2 * t2 + t;
    const float h01 = -2 * t3 + 3 * t2;
    const float h11 = t3 - t2;
    return h00 * a.value + h10 * span * a.out_slope + h01 * b.value + h11 * span * b.in_slope;
}

// A missing key, a non-number and a non-finite number all come back as nullopt, so callers can't
// tell them apart.
std::optional<float> finite_number(const Json& key, std::string_view name) {
    auto it = key.find(name);
    if (it == key.end() || !it->is_number())
        return std::nullopt;
    const double v = it->get<double>();
    if (!std::isfinite(v))
        return std::nullopt;
    return static_cast<float>(v);
}

}  // namespace

// The in-out forms are built on the in form mirrored at the middle.
float evaluate_ease(Ease ease, float t) {
    // Written as a negation so that NaN also ends here and gives 0.
    if (!(t > 0))
        return 0;
    if (t >= 1)
        return 1;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2 - t);
        case Ease::InOutQuad:
            // At t = 0.25 the first half gives 0.125; at 0.75 the mirrored half gives 1 - 0.125 =
            // 0.875.
            return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            const float u = 1 - t;
            return 1 - u * u * u;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f)
                return 4 * t * t * t;
            const float u = 1 - t;
            return 1 - 4 * u * u * u;
        }
        case Ease::InSine:
            return 1 - std::cos(t * kHalfPi);
        case Ease::OutSine:
            return std::sin(t * kHalfPi);
        case Ease::InOutSine:
            return 0.5f * (1 - std::cos(t * kPi));
        case Ease::OutBack: {
            // u runs from -1 to 0; t = 0.5 gives about 1.088, already past the end value.
            const float u = t - 1;
            return u * u * ((kBackOvershoot + 1) * u + kBackOvershoot) + 1;
        }
    }
    return t;
}

std::optional<Ease> ease_from_name(std::string_view name) {
    // An alias outside the table, so ease_name never returns it.
    if (name == "default")
        return kDefaultEase;
    for (const auto& named : kNames) {
        if (named.name == name)
            return named.ease;
    }
    return std::nullopt;
}

std::string_view ease_name(Ease ease) {
    for (const auto& named : kNames) {
        if (named.ease == ease)
            return named.name;
    }
    return {};
}

Curve::Curve(std::vector<CurveKey> keys) {
    // Stability keeps keys of equal time in their given order, so the loop below lets the last one
    // win: values 5 then 7 at time 1 leave only 7.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
    for (auto& key : keys) {
        if (!keys_.empty() && keys_.back().time == key.time)
            keys_.back() = key;
        else
            keys_.push_back(key);
    }
}

Curve Curve::linear() {
    return Curve({{0, 0, 1, 1, false}, {1, 1, 1, 1, false}});
}

std::optional<Curve> Curve::from_json(const Json& value) {
    const Json* list = &value;
    if (value.is_object()) {
        auto it = value.find("keys");
        if (it == value.end())
            return std::nullopt;
        list = &*it;
    }
    if (!list->is_array())
        return std::nullopt;
    // The flags separate a slope given as 0 from one left out, which is filled in later.
    struct Read {
        CurveKey key;
        bool has_in = false;
        bool has_out = false;
    };
    std::vector<Read> read;
    for (const Json& item : *list) {
        if (!item.is_object())
            return std::nullopt;
        const auto t = finite_number(item, "t");
        const auto v = finite_number(item, "v");
        // One bad key rejects the whole curve, whereas a bad slope merely counts as missing.
        if (!t || !v)
            return std::nullopt;
        Read r;
        r.key.time = *t;
        r.key.value = *v;
        if (auto in = finite_number(item, "in")) {
            r.key.in_slope = *in;
            r.has_in = true;
        }
        if (auto out = finite_number(item, "out")) {
            r.key.out_slope = *out;
            r.has_out = true;
        }
        r.key.stepped = json_get<bool>(item, "step", false);
        read.push_back(r);
    }
    // The secants below need neighbours in time, so sorting can't be left to the constructor.
    std::stable_sort(read.begin(), read.end(),
                     [](const Read& a, const Read& b) { return a.key.time < b.key.time; });
    auto secant = [&](std::size_t i, std::size_t j) {
        const float dt = read[j].key.time - read[i].key.time;
        return dt > 0 ? (read[j].key.value - read[i].key.value) / dt : 0.0f;
    };
    std::vector<CurveKey> keys;
    for (std::size_t i = 0; i < read.size(); ++i) {
        CurveKey key = read[i].key;
        if (!read[i].has_in)
            key.in_slope = i > 0 ? secant(i - 1, i) : 0;
        if (!read[i].has_out)
            key.out_slope = i + 1 < read.size() ? secant(i, i + 1) : 0;
        keys.push_back(key);
    }
    return Curve(std::move(keys));
}

float Curve::evaluate(float time) const {
    if (keys_.empty())
        return 0;
    // Also catches NaN. Together with the next check it keeps the search result strictly between
    // begin and end, so both next - 1 and *next exist.
    if (!(time > keys_.front().time))
        return keys_.front().value;
    if (time >= keys_.back().time)
        return keys_.back().value;
    // The first key after `time`; the segment starts one before it.
    auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                 [](float t, const CurveKey& key) { return t < key.time; });
    const CurveKey& a = *(next - 1);
    // A time exactly on a key starts that key's segment, so a stepped value changes right at the
    // next key's time.
    if (a.stepped)
        return a.value;
    return hermite(a, *next, time);
}

}  // namespace engine
