#include "engine/image.h"

#include "engine/rect_transform.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float kCanvasPixelsPerUnit = 100;

}  // namespace

void Image::set_pixels_per_unit_multiplier(float multiplier) {
    if (std::isfinite(multiplier) && multiplier > 0)
        ppu_multiplier_ = multiplier;
}

void Image::set_fill_amount(float amount) {
    fill_.amount = std::isfinite(amount) ? std::clamp(amount, 0.0f, 1.0f) : 0.0f;
}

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
