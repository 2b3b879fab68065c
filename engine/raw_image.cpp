/*
 * Turns the uv rectangle into quads, one for each picture cell it touches. Each side is cut
 * separately at whole numbers, and each pair of stretches gives a quad placed by its share of the
 * uv rectangle and textured by its offset inside its cell.
 */
#include "engine/raw_image.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/mesh_builder.h"

namespace engine {
namespace {

// One stretch of a side: where it starts and ends in pictures, cut at whole pictures.
struct Span {
    float from;
    float to;
};

// A start of 0.25 and a length of 1.5 give 0.25 to 1 and 1 to 1.75. Rounding down also suits
// negative starts: -0.25 is first cut at 0.
std::vector<Span> Cut(float start, float length) {
    std::vector<Span> spans;
    const float end = start + length;
    float at = start;
    while (at < end) {
        const float next = std::min(std::floor(at) + 1.0f, end);
        spans.push_back({at, next});
        at = next;
    }
    return spans;
}

}  // namespace

void RawImage::build_mesh(MeshBuilder& mesh) const {
    const Rect area = mesh.rect();
    const Rect r = uv_rect_;
    if (r.width <= 0 || r.height <= 0 || !std::isfinite(r.x) || !std::isfinite(r.y))
        return;
    mesh.begin_piece(texture_.valid() ? texture_.texture.get() : nullptr);
    const Rect uv = texture_.valid() ? texture_.uv() : Rect{0, 0, 1, 1};
    // The limit is on the length, not the number of stretches: 64 repeats starting at 0.5 are
    // still cut, into 65.
    if (r.width > kMaxRepeats || r.height > kMaxRepeats) {
        mesh.add_quad(area, uv);
        return;
    }
    for (const Span& u : Cut(r.x, r.width)) {
        const float cellU = std::floor(u.from);
        for (const Span& v : Cut(r.y, r.height)) {
            const float cellV = std::floor(v.from);
            const Rect local{area.x + (u.from - r.x) / r.width * area.width,
                             area.y + (v.from - r.y) / r.height * area.height,
                             (u.to - u.from) / r.width * area.width,
                             (v.to - v.from) / r.height * area.height};
            // The stretch 1 to 1.75 lies in cell 1, so it starts at uv.x and covers three quarters
            // of uv.width, never leaving the sprite's part of an atlas.
            const Rect part{uv.x + (u.from - cellU) * uv.width, uv.y + (v.from - cellV) * uv.height,
                            (u.to - u.from) * uv.width, (v.to - v.from) * uv.height};
            mesh.add_quad(local, part);
        }
    }
}

}  // namespace engine
