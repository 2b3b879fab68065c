/*
 * Builds the quads and triangles for a sprite laid over a rectangle. Sliced and tiled drawing cut
 * each axis into spans separately and then cross the two lists, one quad for each pair. Radial
 * fills instead clip the unit square to a sector and map the resulting polygon to both the area
 * and the sprite. Positions within the sprite are fractions from its bottom-left until uv_at()
 * turns them into texture coordinates. An invalid sprite is drawn with the full 0 to 1 texture
 * range and no border fractions.
 */
#include "engine/sprite_mesh.h"

#include "engine/texture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace engine::sprite_mesh {
namespace {

// More tiles than this along an axis are drawn stretched to this count.
constexpr int kMaxTilesPerAxis = 256;

// A span along one axis: local positions and the matching fractions of the sprite.
struct Span {
    float p0, p1;
    float t0, t1;
    // True between the borders. A quad whose spans are both centre is the part that fill_center
    // turns off.
    bool centre;
};

// Spans along one axis of an area from `start`, `length` long; `lo`/`hi` are the border
// sizes in local units and `flo`/`fhi` the sprite fractions where the centre starts/ends.
void spans(std::vector<Span>& out, float start, float length, float lo, float hi, float flo,
           float fhi, float tile) {
    // An empty list makes grid() emit nothing, so its divisions by the area's size are not reached
    // with zero.
    out.clear();
    if (length <= 0)
        return;
    if (lo + hi > length && lo + hi > 0) {
        // Borders of 8 and 12 on a length of 10 scale by 0.5 to 4 and 6. They then meet, and no
        // centre span is made.
        const float k = length / (lo + hi);
        lo *= k;
        hi *= k;
    }
    const float end = start + length;
    if (lo > 0)
        out.push_back({start, start + lo, 0, flo, false});
    const float m0 = start + lo, m1 = end - hi;
    if (m1 > m0) {
        if (tile > 0) {
            // A centre 1000 long with tile 1 gets tiles of about 3.9, which keeps the count at 256
            // and bounds the mesh.
            tile = std::max(tile, (m1 - m0) / kMaxTilesPerAxis);
            // A last tile thinner than rounding noise is not drawn.
            const int count = std::max(1, static_cast<int>(std::ceil((m1 - m0) / tile - 1e-4f)));
            for (int i = 0; i < count; ++i) {
                const float p = m0 + tile * static_cast<float>(i);
                // The last tile ends exactly on m1, so it meets the far border without a gap. For
                // a centre of 10 and tile 3, there are four tiles and the last is 1 long.
                const float q = i + 1 == count ? m1 : p + tile;
                // A cut tile shows the matching share of the centre: 1 out of 3 units takes the
                // first third of flo..fhi.
                out.push_back({p, q, flo, flo + (fhi - flo) * ((q - p) / tile), true});
            }
        } else {
            out.push_back({m0, m1, flo, fhi, true});
        }
    }
    if (hi > 0)
        out.push_back({end - hi, end, fhi, 1, false});
}

Vec2 uv_at(const Rect& uv, Vec2 t) {
    return {uv.x + t.x * uv.width, uv.y + t.y * uv.height};
}

void grid(MeshBuilder& mesh, const Sprite& sprite, const Rect& area, Vec4 border, Vec2 tile,
          bool fill_center) {
    if (sprite.texture)
        mesh.begin_piece(sprite.texture.get());
    const Rect uv = sprite.valid() ? sprite.uv() : Rect{0, 0, 1, 1};
    const float w = sprite.valid() ? sprite.rect.width : 1;
    const float h = sprite.valid() ? sprite.rect.height : 1;
    // These fractions come from the sprite's own pixel borders, while the drawn sizes come from
    // `border`. Shrinking the borders on a small area therefore squeezes their picture instead of
    // cropping it.
    const float flo_x = sprite.valid() ? std::clamp(sprite.border.x / w, 0.0f, 1.0f) : 0;
    // The lower bound keeps the centre from turning inside out when borders overlap: width 10 with
    // borders 6 and 7 gives 0.6 for both ends.
    const float fhi_x = sprite.valid() ? std::clamp(1 - sprite.border.z / w, flo_x, 1.0f) : 1;
    const float flo_y = sprite.valid() ? std::clamp(sprite.border.y / h, 0.0f, 1.0f) : 0;
    const float fhi_y = sprite.valid() ? std::clamp(1 - sprite.border.w / h, flo_y, 1.0f) : 1;
    // Kept between calls to reuse their storage; spans() clears them first.
    thread_local std::vector<Span> xs, ys;
    spans(xs, area.x, area.width, border.x, border.z, flo_x, fhi_x, tile.x);
    spans(ys, area.y, area.height, border.y, border.w, flo_y, fhi_y, tile.y);
    for (const Span& y : ys) {
        for (const Span& x : xs) {
            if (!fill_center && x.centre && y.centre)
                continue;
            const Rect local = Rect::from_min_max({x.p0, y.p0}, {x.p1, y.p1});
            const Vec2 a = uv_at(uv, {x.t0, y.t0}), b = uv_at(uv, {x.t1, y.t1});
            const Rect tex = Rect::from_min_max(a, b);
            // Where the quad lies within the whole area, 0 to 1, regardless of how often the
            // texture repeats.
            const Rect lu =
                Rect::from_min_max({(x.p0 - area.x) / area.width, (y.p0 - area.y) / area.height},
                                   {(x.p1 - area.x) / area.width, (y.p1 - area.y) / area.height});
            mesh.add_quad(local, tex, lu);
        }
    }
}

// Convex polygon clipped to the half-plane cross(dir, p - origin) >= 0.
void clip(std::vector<Vec2>& poly, Vec2 origin, Vec2 dir) {
    // Walks the edges, keeping corners on the inner side and adding a point where an edge crosses
    // the line. The order of the corners is kept, so the result is still convex and can be clipped
    // again.
    thread_local std::vector<Vec2> out;
    out.clear();
    const std::size_t n = poly.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 a = poly[i], b = poly[(i + 1) % n];
        const float da = cross(dir, a - origin), db = cross(dir, b - origin);
        if (da >= 0)
            out.push_back(a);
        // The signs differ here, so the divisor is not zero. With da 3 and db -1 the crossing is
        // 0.75 of the way from a to b.
        if ((da >= 0) != (db >= 0))
            out.push_back(a + (b - a) * (da / (da - db)));
    }
    // The caller gets the result, and the old buffer stays here for the next call.
    poly.swap(out);
}

Vec2 direction(float degrees) {
    const float r = degrees * kDegToRad;
    return {std::cos(r), std::sin(r)};
}

// The unit square's part within the counter-clockwise sector [from, to] around `c`
// (to - from at most 180 degrees), as a fan.
void sector(MeshBuilder& mesh, const Sprite& sprite, const Rect& area, Vec2 c, float from,
            float to) {
    // Slivers thinner than rounding noise are dropped.
    if (to - from <= 1e-4f)
        return;
    thread_local std::vector<Vec2> poly;
    // Clipping works in fractions of the area, so angles stretch with it: from the bottom-left
    // corner, 45 degrees runs to the opposite corner whatever the aspect ratio.
    poly.assign({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    clip(poly, c, direction(from));
    // cross(p - c, d1) >= 0  <=>  cross(-d1, p - c) >= 0
    clip(poly, c, -direction(to));
    if (poly.size() < 3)
        return;
    const Rect uv = sprite.valid() ? sprite.uv() : Rect{0, 0, 1, 1};
    std::uint32_t first = 0;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const std::uint32_t index =
            mesh.add_vertex(area.point_at(poly[i]), uv_at(uv, poly[i]), poly[i]);
        if (i == 0)
            first = index;
    }
    // Every triangle shares the first vertex, which is enough for a convex polygon: five points
    // give three triangles.
    for (std::uint32_t i = 1; i + 1 < poly.size(); ++i)
        mesh.add_triangle(first, first + i, first + i + 1);
}

}  // namespace

void simple(MeshBuilder& mesh, const Sprite& sprite, const Rect& area, bool flip_x, bool flip_y) {
    if (sprite.texture)
        mesh.begin_piece(sprite.texture.get());
    Rect uv = sprite.valid() ? sprite.uv() : Rect{0, 0, 1, 1};
    // Starts at the far edge and runs backwards: x 0.2 with width 0.3 becomes x 0.5 with width
    // -0.3. The area itself does not move.
    if (flip_x)
        uv = {uv.x + uv.width, uv.y, -uv.width, uv.height};
    if (flip_y)
        uv = {uv.x, uv.y + uv.height, uv.width, -uv.height};
    mesh.add_quad(area, uv);
}

void sliced(MeshBuilder& mesh, const Sprite& sprite, const Rect& area, Vec4 border,
            bool fill_center) {
    // A tile of zero makes spans() stretch the centre as one piece.
    grid(mesh, sprite, area, border, {0, 0}, fill_center);
}

void tiled(MeshBuilder& mesh, const Sprite& sprite, const Rect& area, Vec4 border, Vec2 tile,
           bool fill_center) {
    grid(mesh, sprite, area, border, {std::max(tile.x, 0.0f), std::max(tile.y, 0.0f)}, fill_center);
}

void filled(MeshBuilder& mesh, const Sprite& sprite, const Rect& area, const Fill& fill) {
    // NaN and infinite amounts count as 0 and draw nothing.
    const float amount = std::isfinite(fill.amount) ? std::clamp(fill.amount, 0.0f, 1.0f) : 0;
    if (amount <= 0)
        return;
    if (sprite.texture)
        mesh.begin_piece(sprite.texture.get());
    const Rect uv = sprite.valid() ? sprite.uv() : Rect{0, 0, 1, 1};
    const int origin = std::clamp(fill.origin, 0, 3);
    // The same fractions choose the place and the picture, so a partial fill reveals the sprite
    // rather than squeezing it.
    auto part = [&](Vec2 t0, Vec2 t1) {
        mesh.add_quad(Rect::from_min_max(area.point_at(t0), area.point_at(t1)),
                      Rect::from_min_max(uv_at(uv, t0), uv_at(uv, t1)), Rect::from_min_max(t0, t1));
    };
    switch (fill.method) {
        case FillMethod::Horizontal:
            // Origins 2 and 3 act as 0 and 1 for the straight fills.
            if (origin % 2 == 0) {
                part({0, 0}, {amount, 1});
            } else {
                part({1 - amount, 0}, {1, 1});
            }
            return;
        case FillMethod::Vertical:
            if (origin % 2 == 0) {
                part({0, 0}, {1, amount});
            } else {
                part({0, 1 - amount}, {1, 1});
            }
            return;
        default:
            break;
    }
    // A full radial fill is the whole rectangle, so one quad replaces the fans.
    if (amount >= 1) {
        part({0, 0}, {1, 1});
        return;
    }
    // Counter-clockwise start of each method's range, per origin.
    static constexpr std::array<float, 4> kEdgeStart{0, 270, 180, 90};
    // Angle of the first ray for a full circle: 270 points down, 0 right, 90 up and 180 left.
    static constexpr std::array<float, 4> kRay{270, 0, 90, 180};
    static constexpr std::array<Vec2, 4> kCorner{{{0, 0}, {0, 1}, {1, 1}, {1, 0}}};
    // From the middle of the left edge, the half turn starting at 270 covers the area to its
    // right.
    static constexpr std::array<Vec2, 4> kEdge{{{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}}};
    float range = 360, from = 0;
    Vec2 centre{0.5f, 0.5f};
    if (fill.method == FillMethod::Radial90) {
        range = 90;
        centre = kCorner[origin];
        from = kEdgeStart[origin];
    } else if (fill.method == FillMethod::Radial180) {
        range = 180;
        centre = kEdge[origin];
        from = kEdgeStart[origin];
    } else {
        from = kRay[origin];
    }
    const float sweep = amount * range;
    float lo = 0, hi = 0;
    if (fill.method == FillMethod::Radial360) {
        // A full circle begins and ends on the same ray, so a clockwise fill runs back from it:
        // origin 2 at amount 0.25 covers 0 to 90.
        lo = fill.clockwise ? from - sweep : from;
    } else {
        // A clockwise fill grows from the far end of the range: Radial90 at origin 0 and amount
        // 0.25 covers 67.5 to 90, the other way 0 to 22.5.
        lo = fill.clockwise ? from + range - sweep : from;
    }
    // A sweep of 270 becomes one sector of 180 and one of 90.
    hi = lo + sweep;
    // Sectors wider than a half turn are not convex: split them.
    for (float a = lo; a < hi; a += 180)
        sector(mesh, sprite, area, centre, a, std::min(a + 180, hi));
}

Rect fit_aspect(const Rect& area, Vec2 sprite_size, Vec2 pivot) {
    if (sprite_size.x <= 0 || sprite_size.y <= 0 || area.width <= 0 || area.height <= 0) {
        return area;
    }
    const float sprite_ratio = sprite_size.x / sprite_size.y;
    Vec2 size = area.size();
    // A square sprite in a 4 by 2 area becomes 2 by 2, and pivot 0.5 moves it 1 unit right.
    if (area.width / area.height > sprite_ratio) {
        size.x = area.height * sprite_ratio;
    } else {
        size.y = area.width / sprite_ratio;
    }
    const Vec2 spare = area.size() - size;
    return {area.x + spare.x * pivot.x, area.y + spare.y * pivot.y, size.x, size.y};
}

}  // namespace engine::sprite_mesh
