/*
 * Lays a sprite over a rectangle as a mesh and tells whether a point touches a visible part of it.
 * Building the mesh picks a sprite_mesh routine by image type; the hit test runs the same layout
 * backwards, from a point to a place in the sprite, and compares the alpha there with the
 * threshold. Both must agree on aspect fitting, borders and scale, so a change to one needs the
 * same change in the other.
 */
#include "engine/image.h"

#include "engine/rect_transform.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float kCanvasPixelsPerUnit = 100;

// Sprite pixel at `u` units along an axis `total` units long whose ends show `low` and
// `high` sprite pixels unstretched (at `k` units a pixel) and whose middle shows the
// `pixels - low - high` pixels between them, stretched or, when `tile` > 0, repeated
// every `tile` units.
float sprite_pixel(float u, float total, float low, float high, float pixels, float k, float tile) {
    // With 30 pixels, borders of 10 and 10, k = 1 and total = 100, u = 5 gives pixel 5, u = 95
    // gives 30 - 5 = 25 and u = 50 gives 10 + 40 / 80 * 10 = 15. With tile = 10, u = 53 gives 10 +
    // fmod(43, 10) = 13.
    const float low_units = low * k;
    const float high_units = high * k;
    if (u < low_units)
        return u / k;
    if (u > total - high_units)
        return pixels - (total - u) / k;
    const float middle = total - low_units - high_units;
    const float centre = pixels - low - high;
    if (tile > 0)
        return low + std::fmod(u - low_units, tile) / k;
    // The middle is zero here when the two borders just meet; the guard avoids dividing by it.
    return middle > 0 ? low + (u - low_units) / middle * centre : low;
}

}  // namespace

void Image::set_alpha_hit_test_threshold(float threshold) {
    // Infinity and NaN switch the alpha test off, while a finite 1.5 is clamped to 1.
    alpha_hit_threshold_ = std::isfinite(threshold) ? std::clamp(threshold, 0.0f, 1.0f) : 0.0f;
}

bool Image::hit_test(Vec2 local) const {
    if (alpha_hit_threshold_ <= 0 || !sprite_.valid())
        return true;
    const RectTransform* rt = rect_transform();
    if (!rt)
        return true;
    Rect area = rt->rect();
    if (preserve_aspect_ && (type_ == ImageType::Simple || type_ == ImageType::Filled)) {
        // The rectangle is measured from its pivot, so x = -25 with width 100 means a pivot of
        // 0.25. A zero size has no such ratio and takes the middle.
        const Vec2 pivot{area.width != 0 ? -area.x / area.width : 0.5f,
                         area.height != 0 ? -area.y / area.height : 0.5f};
        area = sprite_mesh::fit_aspect(area, sprite_.rect.size(), pivot);
    }
    // The sizes must be positive before the divisions below.
    if (!area.contains(local) || area.width <= 0 || area.height <= 0)
        return false;
    const Vec2 u = local - Vec2{area.x, area.y};
    const Vec2 pixels = sprite_.rect.size();
    Vec2 fraction{u.x / area.width, u.y / area.height};
    const bool bordered = sprite_.has_border();
    // A sliced image without borders is drawn as a simple one, so it keeps the plain fraction.
    if ((type_ == ImageType::Sliced && bordered) || type_ == ImageType::Tiled) {
        const float k = units_per_pixel();
        const Vec4& b = sprite_.border;
        // When the borders take up the whole sprite the tile size is 0, which makes sprite_pixel
        // stretch and keeps a zero divisor out of fmod.
        const float tile_x = type_ == ImageType::Tiled ? (pixels.x - b.x - b.z) * k : 0;
        const float tile_y = type_ == ImageType::Tiled ? (pixels.y - b.y - b.w) * k : 0;
        fraction = {sprite_pixel(u.x, area.width, b.x, b.z, pixels.x, k, tile_x) / pixels.x,
                    sprite_pixel(u.y, area.height, b.y, b.w, pixels.y, k, tile_y) / pixels.y};
    }
    return sprite_.alpha_at(fraction) >= alpha_hit_threshold_;
}

void Image::set_pixels_per_unit_multiplier(float multiplier) {
    if (std::isfinite(multiplier) && multiplier > 0)
        ppu_multiplier_ = multiplier;
}

void Image::set_fill_amount(float amount) {
    fill_.amount = std::isfinite(amount) ? std::clamp(amount, 0.0f, 1.0f) : 0.0f;
}

// A sprite with 50 pixels per unit gives 100 / 50 = 2 units a pixel, and a multiplier of 2 halves
// that to 1.
float Image::units_per_pixel() const {
    const float ppu = sprite_.valid() ? sprite_.pixels_per_unit : kCanvasPixelsPerUnit;
    return kCanvasPixelsPerUnit / ppu / ppu_multiplier_;
}

void Image::set_native_size() {
    RectTransform* rt = rect_transform();
    if (!rt || !sprite_.valid())
        return;
    rt->set_size_with_current_anchors(sprite_.rect.size() * units_per_pixel());
}

void Image::build_mesh(MeshBuilder& mesh) const {
    Rect area = mesh.rect();
    const bool keeps_aspect = preserve_aspect_ && sprite_.valid() &&
                              (type_ == ImageType::Simple || type_ == ImageType::Filled);
    if (keeps_aspect) {
        const Vec2 pivot{area.width != 0 ? -area.x / area.width : 0.5f,
                         area.height != 0 ? -area.y / area.height : 0.5f};
        area = sprite_mesh::fit_aspect(area, sprite_.rect.size(), pivot);
    }
    const bool bordered = sprite_.valid() && sprite_.has_border();
    const float k = units_per_pixel();
    const Vec4 border{sprite_.border.x * k, sprite_.border.y * k, sprite_.border.z * k,
                      sprite_.border.w * k};
    switch (type_) {
        case ImageType::Simple:
            sprite_mesh::simple(mesh, sprite_, area);
            return;
        case ImageType::Sliced:
            if (bordered) {
                sprite_mesh::sliced(mesh, sprite_, area, border, fill_center_);
            } else {
                sprite_mesh::simple(mesh, sprite_, area);
            }
            return;
        case ImageType::Tiled: {
            if (!sprite_.valid()) {
                sprite_mesh::simple(mesh, sprite_, area);
                return;
            }
            const Vec2 tile{(sprite_.rect.width - sprite_.border.x - sprite_.border.z) * k,
                            (sprite_.rect.height - sprite_.border.y - sprite_.border.w) * k};
            sprite_mesh::tiled(mesh, sprite_, area, border, tile, fill_center_);
            return;
        }
        case ImageType::Filled:
            sprite_mesh::filled(mesh, sprite_, area, fill_);
            return;
    }
}

}  // namespace engine
