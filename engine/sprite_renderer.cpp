/*
 * Works out the local rectangle of a sprite shape and picks the mesh builder for its draw mode,
 * for renderers and masks alike. Pixel borders are scaled to world units on the way.
 */
#include "engine/sprite_renderer.h"

#include "engine/sprite_mesh.h"

#include <algorithm>
#include <cmath>

namespace engine {

Rect SpriteShape::local_rect() const {
    const Vec2 pivot = sprite.valid() ? sprite.pivot : Vec2{0.5f, 0.5f};
    // An invalid sprite in simple mode takes a unit square about its middle.
    const Vec2 drawn =
        draw_mode == SpriteDrawMode::Simple ? (sprite.valid() ? sprite.size() : Vec2{1, 1}) : size;
    return {-pivot.x * drawn.x, -pivot.y * drawn.y, drawn.x, drawn.y};
}

void SpriteShape::build(MeshBuilder& out) const {
    const Rect area = local_rect();
    // Flips mirror the drawn shape about the pivot.
    MeshBuilder mesh =
        flip_x || flip_y
            ? out.transformed(Affine2::scaling({flip_x ? -1.0f : 1.0f, flip_y ? -1.0f : 1.0f}))
            : out;
    // Without a valid sprite there are no borders to slice by, so the area is drawn as one quad.
    if (draw_mode == SpriteDrawMode::Simple || !sprite.valid()) {
        sprite_mesh::simple(mesh, sprite, area);
        return;
    }
    const float unit = 1 / sprite.pixels_per_unit;
    const Vec4 border{sprite.border.x * unit, sprite.border.y * unit, sprite.border.z * unit,
                      sprite.border.w * unit};
    if (draw_mode == SpriteDrawMode::Sliced) {
        sprite_mesh::sliced(mesh, sprite, area, border);
    } else {
        // At 100 pixels per unit, a sprite 30 wide with side borders of 5 repeats every 0.2 units.
        const Vec2 tile{(sprite.rect.width - sprite.border.x - sprite.border.z) * unit,
                        (sprite.rect.height - sprite.border.y - sprite.border.w) * unit};
        sprite_mesh::tiled(mesh, sprite, area, border, tile);
    }
}

void SpriteRenderer::build_mesh(MeshBuilder& mesh) const {
    shape_.build(mesh);
}

void SpriteMask::set_alpha_cutoff(float cutoff) {
    // NaN and infinities fall back to the initial cutoff.
    alpha_cutoff_ = std::isfinite(cutoff) ? std::clamp(cutoff, 0.0f, 1.0f) : 0.2f;
}

void SpriteMask::set_range(int back, int front) {
    custom_range_ = true;
    back_ = back;
    front_ = front;
}

}  // namespace engine
