#pragma once
// Meshes of a sprite laid over a rectangle: stretched, nine-sliced, tiled or partly filled.
// Shared by world sprite renderers, sprite masks and UI images.

#include "engine/math2d.h"
#include "engine/mesh_builder.h"
#include "engine/sprite.h"

namespace engine {

enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

// Where a fill starts, by method:
//   Horizontal: 0 left, 1 right.               Vertical: 0 bottom, 1 top.
//   Radial90 (centre at a corner): 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right.
//   Radial180 (centre on an edge): 0 bottom, 1 left, 2 top, 3 right.
//   Radial360 (centre in the middle, first ray towards): 0 bottom, 1 right, 2 top, 3 left.
// A clockwise radial fill grows clockwise from the first edge it meets going that way.
struct Fill {
    FillMethod method = FillMethod::Radial360;
    int origin = 0;
    float amount = 1;
    bool clockwise = true;
};

namespace sprite_mesh {

// The sprite stretched over `area`.
void simple(MeshBuilder& mesh, const Sprite& sprite, const Rect& area, bool flip_x = false,
            bool flip_y = false);
// Corners keep their `border` size (local units: x left, y bottom, z right, w top), edges
// stretch along themselves, the centre both ways. Borders wider than the area shrink in
// proportion.
void sliced(MeshBuilder& mesh, const Sprite& sprite, const Rect& area, Vec4 border,
            bool fill_center = true);
// As sliced, but the edges and centre repeat every `tile` local units (the size of the
// sprite's centre part) instead of stretching; the last tile is cut.
void tiled(MeshBuilder& mesh, const Sprite& sprite, const Rect& area, Vec4 border, Vec2 tile,
           bool fill_center = true);
// The part of the stretched sprite the fill shows.
void filled(MeshBuilder& mesh, const Sprite& sprite, const Rect& area, const Fill& fill);

// `area` shrunk to the sprite's aspect ratio, placed by `pivot` (a fraction of the area).
Rect fit_aspect(const Rect& area, Vec2 sprite_size, Vec2 pivot);

}  // namespace sprite_mesh
}  // namespace engine
