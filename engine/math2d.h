/*
 * Small value types without shared state; apart from Vec2's += and -=, their operations return new
 * values. Affine2 maps points between spaces, and products of matrices apply the right-hand one
 * first. Colours are combined as float Color and become bytes in to_color32().
 */
#pragma once
// Plain 2D maths for layout and drawing: vectors, rectangles, affine matrices, colours.
// y points up everywhere (world, canvas and screen pixels); angles are degrees,
// counter-clockwise positive.

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kDegToRad = kPi / 180.0f;

struct Vec2 {
    float x = 0;
    float y = 0;

    friend constexpr Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Vec2 operator-(Vec2 a) { return {-a.x, -a.y}; }
    friend constexpr Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend constexpr Vec2 operator*(float s, Vec2 a) { return {a.x * s, a.y * s}; }
    friend constexpr Vec2 operator/(Vec2 a, float s) { return {a.x / s, a.y / s}; }
    // Component-wise product.
    friend constexpr Vec2 operator*(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
    constexpr Vec2& operator+=(Vec2 b) { return *this = *this + b; }
    constexpr Vec2& operator-=(Vec2 b) { return *this = *this - b; }
    // Exact comparison without tolerance, as in the other types here; a NaN component makes a
    // value unequal even to itself.
    friend constexpr bool operator==(Vec2, Vec2) = default;

    float length() const { return std::sqrt(x * x + y * y); }
};

inline constexpr float dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}
// Positive when b lies counter-clockwise of a: (1, 0) and (0, 1) give 1 * 1 - 0 * 0 = 1. Parallel
// vectors give 0.
inline constexpr float cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}
// Each axis has its own factor: from (0, 0) to (10, 20) with t (0.5, 0.25) gives (5, 5). t is not
// clamped, so values outside 0..1 extrapolate.
inline constexpr Vec2 lerp(Vec2 a, Vec2 b, Vec2 t) {
    return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y};
}
inline constexpr Vec2 lerp(Vec2 a, Vec2 b, float t) {
    return a + (b - a) * t;
}

struct Vec3 {
    float x = 0;
    float y = 0;
    float z = 0;

    constexpr Vec2 xy() const { return {x, y}; }
    friend constexpr Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend constexpr Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend constexpr bool operator==(Vec3, Vec3) = default;
};

struct Vec4 {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 0;
    friend constexpr bool operator==(Vec4, Vec4) = default;
};

// An axis-aligned rectangle: (x, y) is its minimum corner.
struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    // The corners are not sorted; a max below min gives a negative size, and contains() is then
    // false for every point.
    static constexpr Rect from_min_max(Vec2 min, Vec2 max) {
        return {min.x, min.y, max.x - min.x, max.y - min.y};
    }
    constexpr Vec2 min() const { return {x, y}; }
    constexpr Vec2 max() const { return {x + width, y + height}; }
    constexpr Vec2 size() const { return {width, height}; }
    constexpr Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Point at normalised coordinates (0, 0 the minimum corner, 1, 1 the maximum).
    constexpr Vec2 point_at(Vec2 t) const { return {x + width * t.x, y + height * t.y}; }
    // All four edges count as inside, so a point on the border between two adjacent rectangles is
    // in both.
    constexpr bool contains(Vec2 p) const {
        return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height;
    }
    // Shared area, not just a shared edge.
    constexpr bool overlaps(const Rect& o) const {
        return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
    }
    // An empty rectangle is not ignored: uniting a default Rect with (5, 5, 1, 1) gives (0, 0, 6,
    // 6). Start a running union from the first real rectangle.
    constexpr Rect united(const Rect& o) const {
        return from_min_max(
            {std::min(x, o.x), std::min(y, o.y)},
            {std::max(x + width, o.x + o.width), std::max(y + height, o.y + o.height)});
    }
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine2 {
    // The defaults are the identity. (a, b) is where the x axis goes, (c, d) where the y axis
    // goes.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static constexpr Affine2 translation(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static constexpr Affine2 scaling(Vec2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
    static Affine2 rotation(float degrees) {
        const float r = degrees * kDegToRad;
        const float cs = std::cos(r), sn = std::sin(r);
        return {cs, sn, -sn, cs, 0, 0};
    }
    // Translate * rotate * scale, the usual local transform.
    static Affine2 trs(Vec2 t, float degrees, Vec2 s) {
        // With no rotation the cosine is 1 and the sine 0, so this is the general result without
        // the trigonometry.
        if (degrees == 0)
            return {s.x, 0, 0, s.y, t.x, t.y};
        const float r = degrees * kDegToRad;
        const float cs = std::cos(r), sn = std::sin(r);
        // With t (10, 0), 90 degrees and s (2, 1), the point (1, 0) scales to (2, 0), turns to (0,
        // 2) and lands at (10, 2), up to rounding.
        return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
    }

    constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Leaves out the translation, for directions and offsets rather than places.
    constexpr Vec2 apply_vector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    constexpr Vec2 translation_part() const { return {tx, ty}; }
    // The factor by which areas grow; negative when the matrix mirrors.
    constexpr float determinant() const { return a * d - b * c; }
    // The inverse; a singular matrix (zero scale) inverts to all zeros.
    constexpr Affine2 inverse() const {
        const float det = determinant();
        if (det == 0)
            return {0, 0, 0, 0, 0, 0};
        const float inv = 1.0f / det;
        const float ia = d * inv, ib = -b * inv, ic = -c * inv, id = a * inv;
        // The translation is undone after the linear part is inverted, so it must pass through
        // that inverse first. Scale 2 with tx 10 gives ia 0.5 and a new tx of -(0.5 * 10) = -5,
        // which takes x 10 back to 0.
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
    // (m * n).apply(p) equals m.apply(n.apply(p)), up to rounding. A translation by (10, 0) times
    // a scaling by 2 takes (1, 0) to (12, 0); swapped, it gives (22, 0).
    friend constexpr Affine2 operator*(const Affine2& m, const Affine2& n) {
        return {m.a * n.a + m.c * n.b,          m.b * n.a + m.d * n.b,
                m.a * n.c + m.c * n.d,          m.b * n.c + m.d * n.d,
                m.a * n.tx + m.c * n.ty + m.tx, m.b * n.tx + m.d * n.ty + m.ty};
    }
    friend constexpr bool operator==(const Affine2&, const Affine2&) = default;
};

// Four bytes without padding; the size asserted for Vertex depends on this.
struct Color32 {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    friend constexpr bool operator==(Color32, Color32) = default;
};

// Colour with float channels, nominally 0 to 1, not premultiplied.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    // Values outside 0..255 are not clamped here, only later in to_color32().
    static constexpr Color from_bytes(int r, int g, int b, int a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    constexpr Color with_alpha(float alpha) const { return {r, g, b, alpha}; }
    Color32 to_color32() const {
        auto q = [](float v) {
            // The clamp comes first because converting an out-of-range float to a byte is
            // undefined. The cast truncates, so adding 0.5 rounds to nearest: 0.5 becomes 127.5 +
            // 0.5 = 128.
            return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
        };
        return {q(r), q(g), q(b), q(a)};
    }
    friend constexpr Color operator*(Color x, Color y) {
        return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
    }
    friend constexpr bool operator==(Color, Color) = default;
};

}  // namespace engine
