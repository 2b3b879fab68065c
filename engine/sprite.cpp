/*
 * Turns pixel rectangles into texture coordinates and alpha values, and packs pictures into one
 * shared sheet. Rectangles count rows from the top while sprite fractions count from the bottom,
 * so the vertical axis is turned over on each way between them. Packing first places each picture,
 * which settles the sheet's size, and then draws the pictures and makes their sprites; the atlas
 * constructor finally gives those sprites their texture.
 */
#include "engine/sprite.h"

#include "engine/log.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>

namespace engine {

Rect Sprite::uv() const {
    if (!texture || texture->width() == 0 || texture->height() == 0)
        return {};
    const float w = static_cast<float>(texture->width());
    const float h = static_cast<float>(texture->height());
    // For a rect at y 10, 20 high, in a texture 100 high, y is 0.3 and the height -0.2, so the top
    // edge comes out at 0.1.
    return {rect.x / w, (rect.y + rect.height) / h, rect.width / w, -rect.height / h};
}

float Sprite::alpha_at(Vec2 fraction) const {
    if (!texture || texture->pixels().empty())
        return 1;
    const float px = rect.x + std::clamp(fraction.x, 0.0f, 1.0f) * rect.width;
    const float py = rect.y + (1 - std::clamp(fraction.y, 0.0f, 1.0f)) * rect.height;
    // A fraction of 1 lands one past the last pixel: with x 10 and width 4, px is 14 and is held
    // to column 13.
    const int x = std::clamp(static_cast<int>(px), static_cast<int>(rect.x),
                             static_cast<int>(rect.x + rect.width) - 1);
    const int y = std::clamp(static_cast<int>(py), static_cast<int>(rect.y),
                             static_cast<int>(rect.y + rect.height) - 1);
    return texture->pixels().at(x, y).a / 255.0f;
}

Sprite Sprite::whole(std::shared_ptr<Texture> texture, float pixels_per_unit) {
    Sprite s;
    if (texture) {
        s.rect = {0, 0, static_cast<float>(texture->width()),
                  static_cast<float>(texture->height())};
    }
    // The size is read above because the move empties `texture`. A null texture leaves the default
    // rect, so the sprite is not valid.
    s.texture = std::move(texture);
    s.pixels_per_unit = pixels_per_unit;
    return s;
}

Atlas::Atlas(std::shared_ptr<Texture> texture, std::vector<Sprite> sprites)
    : texture_(std::move(texture)), sprites_(std::move(sprites)) {
    // Replaces whatever texture the sprites came with; pack() relies on this and leaves theirs
    // unset.
    for (Sprite& s : sprites_)
        s.texture = texture_;
}

std::optional<Atlas> Atlas::pack(std::vector<SpriteSource> sources, int max_size, int padding,
                                 TextureFilter filter) {
    padding = std::max(0, padding);
    std::set<std::string, std::less<>> names;
    for (const SpriteSource& s : sources) {
        if (!names.insert(s.name).second) {
            log_error("Atlas: sprite name '" + s.name + "' repeats");
            return std::nullopt;
        }
    }
    // Tallest first, so rows waste little.
    std::vector<std::size_t> order(sources.size());
    // Indices are sorted rather than the sources, so the finished sprites keep the order of the
    // input.
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return sources[a].pixels.height() > sources[b].pixels.height();
    });
    struct Place {
        int x, y;
    };
    std::vector<Place> places(sources.size());
    int x = padding, y = padding, row_height = 0, used_width = 0;
    for (std::size_t i : order) {
        const Bitmap& p = sources[i].pixels;
        // A new row would not help such a picture. With max_size 64 and padding 2, a width of 60
        // still fits and 61 fails.
        if (p.width() + 2 * padding > max_size) {
            log_error("Atlas: sprite '" + sources[i].name + "' is wider than the atlas");
            return std::nullopt;
        }
        if (x + p.width() + padding > max_size) {
            x = padding;
            y += row_height + padding;
            row_height = 0;
        }
        places[i] = {x, y};
        x += p.width() + padding;
        used_width = std::max(used_width, x);
        row_height = std::max(row_height, p.height());
    }
    const int used_height = y + row_height + padding;
    if (used_height > max_size) {
        log_error("Atlas: " + std::to_string(sources.size()) + " sprites do not fit in " +
                  std::to_string(max_size) + " pixels");
        return std::nullopt;
    }
    // With no sources used_width stays 0, and the sheet still gets a pixel each way.
    Bitmap sheet(std::max(1, used_width), std::max(1, used_height));
    std::vector<Sprite> sprites;
    sprites.reserve(sources.size());
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const Bitmap& p = sources[i].pixels;
        const Place at = places[i];
        // Edge pixels repeated into the padding, then the picture itself.
        for (int j = -padding; j < p.height() + padding; ++j) {
            for (int k = -padding; k < p.width() + padding; ++k) {
                if (j >= 0 && j < p.height() && k >= 0 && k < p.width())
                    continue;
                // Clamping picks the nearest edge pixel: k = -2 reads column 0.
                sheet.set(at.x + k, at.y + j,
                          p.at(std::clamp(k, 0, p.width() - 1), std::clamp(j, 0, p.height() - 1)));
            }
        }
        sheet.paste(p, at.x, at.y);
        Sprite s;
        s.rect = {static_cast<float>(at.x), static_cast<float>(at.y), static_cast<float>(p.width()),
                  static_cast<float>(p.height())};
        s.pivot = sources[i].pivot;
        s.border = sources[i].border;
        // Sprite::size() divides by this, so zero, negative and NaN values become 100.
        s.pixels_per_unit = sources[i].pixels_per_unit > 0 ? sources[i].pixels_per_unit : 100;
        s.name = sources[i].name;
        sprites.push_back(std::move(s));
    }
    return Atlas(Texture::create(std::move(sheet), filter), std::move(sprites));
}

const Sprite* Atlas::find(std::string_view name) const {
    // An atlas built straight from sprites may repeat a name; the first match wins. The pointer
    // refers into this atlas's own list.
    for (const Sprite& s : sprites_) {
        if (s.name == name)
            return &s;
    }
    return nullptr;
}

}  // namespace engine
