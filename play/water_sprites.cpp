/*
 * Finds the sprites of the water views and replaces missing ones with generated white shapes. Get
 * asks the cache first, then the current loader, and falls back to StandIn by name. Both hits and
 * misses are remembered, so an asset that arrives later is seen only after ClearCache or
 * SetLoader. The cache and the loader are plain statics without a lock, so calls have to come from
 * one thread at a time.
 */
#include "play/water_sprites.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "bundles/res_manager.h"
#include "engine/texture.h"

namespace game {
namespace {

std::optional<engine::Sprite> FromBundles(const std::string& bundleId, const std::string& name) {
    return ResManager::LoadSpriteByName(bundleId, name);
}

WaterSprites::Loader& LoaderSlot() {
    static WaterSprites::Loader loader = FromBundles;
    return loader;
}

// Looked up once per bundle and name (misses too: the water bundles ship in the package).
std::map<std::pair<std::string, std::string>, std::optional<engine::Sprite>>& Found() {
    static std::map<std::pair<std::string, std::string>, std::optional<engine::Sprite>> found;
    return found;
}

// White with an alpha that falls to 0 at the rim; edge is the share of the radius used for the
// fade. With 0.5, a pixel at distance 0.75 gets (1 - 0.75) / 0.5 = 0.5, stored as 127, and
// everything within half the radius is opaque.
engine::Bitmap Ellipse(int width, int height, float edge) {
    engine::Bitmap bitmap(width, height);
    const float rx = width * 0.5f;
    const float ry = height * 0.5f;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The added 0.5 measures from the pixel's centre, which keeps the shape symmetric.
            const float dx = (x + 0.5f - rx) / rx;
            const float dy = (y + 0.5f - ry) / ry;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float a = std::clamp((1.0f - d) / edge, 0.0f, 1.0f);
            bitmap.set(x, y, {255, 255, 255, static_cast<std::uint8_t>(a * 255)});
        }
    return bitmap;
}

engine::Sprite Make(engine::Bitmap bitmap, const std::string& name) {
    engine::Sprite sprite = engine::Sprite::whole(engine::Texture::create(std::move(bitmap)), 1);
    sprite.name = name;
    return sprite;
}

}  // namespace

engine::Sprite WaterSprites::StandIn(const std::string& name) {
    static std::map<std::string, engine::Sprite> cache;
    auto found = cache.find(name);
    if (found != cache.end())
        return found->second;
    engine::Sprite sprite;
    // True for names that start with this prefix, so the surface and its reflection get the same
    // shape.
    if (name.rfind("shuimian", 0) == 0)
        sprite = Make(Ellipse(136, 30, 0.08f), name);
    else if (name == "dot.png")
        sprite = Make(Ellipse(16, 16, 0.5f), name);
    else if (name == "stream.png")
        sprite = Make(engine::Bitmap(20, 100, {255, 255, 255, 255}), name);
    else
        sprite = Make(engine::Bitmap(100, 100, {255, 255, 255, 255}), name);
    cache.emplace(name, sprite);
    return sprite;
}

engine::Sprite WaterSprites::Get(const std::string& bundleId, const std::string& name) {
    auto key = std::make_pair(bundleId, name);
    auto found = Found().find(key);
    if (found == Found().end()) {
        std::optional<engine::Sprite> sprite;
        if (LoaderSlot())
            sprite = LoaderSlot()(bundleId, name);
        // An invalid sprite counts as a miss, so Get can return a cached entry without testing it
        // again.
        if (sprite && !sprite->valid())
            sprite.reset();
        found = Found().emplace(std::move(key), std::move(sprite)).first;
    }
    return found->second ? *found->second : StandIn(name);
}

void WaterSprites::SetLoader(Loader loader) {
    LoaderSlot() = std::move(loader);
    // Without this, sprites and misses of the old loader would still be served.
    ClearCache();
}

void WaterSprites::UseBundles() {
    SetLoader(FromBundles);
}

void WaterSprites::ClearCache() {
    Found().clear();
}

}  // namespace game
