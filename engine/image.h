#pragma once
// A UI image: a sprite laid over its rect transform's rectangle. Without a sprite it is a
// plain rectangle in its colour. Border and tile sizes scale with the sprite's pixels per
// unit against the canvas's 100 pixels per unit.

#include "engine/renderer.h"
#include "engine/sprite.h"
#include "engine/sprite_mesh.h"

namespace engine {

enum class ImageType { Simple, Sliced, Tiled, Filled };

class Image : public Cloneable<Image, Graphic> {
public:
    const Sprite& sprite() const { return sprite_; }
    void set_sprite(Sprite sprite) { sprite_ = std::move(sprite); }

    ImageType type() const { return type_; }
    void set_type(ImageType type) { type_ = type; }
    // Simple and filled images keep the sprite's aspect ratio inside the rectangle.
    bool preserve_aspect() const { return preserve_aspect_; }
    void set_preserve_aspect(bool on) { preserve_aspect_ = on; }
    bool fill_center() const { return fill_center_; }
    void set_fill_center(bool on) { fill_center_ = on; }
    float pixels_per_unit_multiplier() const { return ppu_multiplier_; }
    // Non-positive values are ignored.
    void set_pixels_per_unit_multiplier(float multiplier);

    const Fill& fill() const { return fill_; }
    void set_fill(const Fill& fill) { fill_ = fill; }
    float fill_amount() const { return fill_.amount; }
    void set_fill_amount(float amount);

    // Touches pass through where the sprite's alpha is below this; 0 (the default) makes
    // the whole rectangle count.
    float alpha_hit_test_threshold() const { return alpha_hit_threshold_; }
    void set_alpha_hit_test_threshold(float threshold);
    // Whether a point of the rect transform's own space hits the drawn sprite.
    bool hit_test(Vec2 local) const;

    // Sizes the rect transform to the sprite's pixels (at the canvas's 100 per unit).
    void set_native_size();
    // Canvas units per sprite pixel.
    float units_per_pixel() const;

    void build_mesh(MeshBuilder& mesh) const override;

private:
    Sprite sprite_;
    ImageType type_ = ImageType::Simple;
    bool preserve_aspect_ = false;
    bool fill_center_ = true;
    float ppu_multiplier_ = 1;
    Fill fill_;
    float alpha_hit_threshold_ = 0;
};

}  // namespace engine
