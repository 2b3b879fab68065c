#pragma once
// Sprites: named rectangles of a texture with a pivot, nine-slice borders and a scale
// (pixels per world unit); atlases: many sprites sharing one texture, so they batch.

#include "engine/bitmap.h"
#include "engine/math2d.h"
#include "engine/texture.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct Sprite {
    std::shared_ptr<Texture> texture;
    // In texture pixels from the top-left corner.
    Rect rect;
    // Fraction of the sprite's size, 0, 0 bottom-left.
    Vec2 pivot{0.5f, 0.5f};
    // Nine-slice borders in pixels: x left, y bottom, z right, w top.
    Vec4 border;
    float pixels_per_unit = 100;
    std::string name;

    bool valid() const { return texture && rect.width > 0 && rect.height > 0; }
    explicit operator bool() const { return valid(); }
    // Size in world units.
    Vec2 size() const { return rect.size() / pixels_per_unit; }
    bool has_border() const { return border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0; }
    // Texture coordinates: (x, y) at the sprite's bottom-left, (x + width, y + height) at its
    // top-right (height is negative, as texture rows run top to bottom).
    Rect uv() const;
    // Alpha (0..1) at a fraction of the sprite (0, 0 bottom-left), from the texture's CPU
    // copy; 1 when the texture has none.
    float alpha_at(Vec2 fraction) const;

    // The whole texture as one sprite.
    static Sprite whole(std::shared_ptr<Texture> texture, float pixels_per_unit = 100);
};

// A picture to pack into an atlas, with its sprite settings.
struct SpriteSource {
    std::string name;
    Bitmap pixels;
    Vec2 pivot{0.5f, 0.5f};
    Vec4 border;
    float pixels_per_unit = 100;
};

class Atlas {
public:
    Atlas() = default;
    Atlas(std::shared_ptr<Texture> texture, std::vector<Sprite> sprites);

    // Packs the pictures into one texture, in rows by height, `padding` pixels apart, each
    // picture's edge pixels repeated into its padding so filtering does not bleed.
    // nullopt (logged) when they do not fit in max_size x max_size or a name repeats.
    static std::optional<Atlas> pack(std::vector<SpriteSource> sources, int max_size = 2048,
                                     int padding = 2, TextureFilter filter = TextureFilter::Linear);

    // nullptr for an unknown name.
    const Sprite* find(std::string_view name) const;
    const std::vector<Sprite>& sprites() const { return sprites_; }
    const std::shared_ptr<Texture>& texture() const { return texture_; }

private:
    std::shared_ptr<Texture> texture_;
    std::vector<Sprite> sprites_;
};

}  // namespace engine
