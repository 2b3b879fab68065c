#pragma once
// The bytes of a SpriteAtlas asset (docs/bundle_format.md): a description of the sprites
// (names, rects, pivots, borders, pixels per unit) and the texture (size, filter), then the
// texture as PNG. The content tools encode atlases; the game decodes them. Texture assets are
// a PNG alone and decode to one sprite covering the picture.

#include "engine/bundle_file.h"
#include "engine/bytes.h"
#include "engine/sprite.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The atlas's texture as PNG after the description. Empty (logged, `error` set) when the
// atlas has no texture, a sprite lies outside it, or a name is empty or repeats.
Bytes encode_atlas_asset(const Atlas& atlas, std::string* error = nullptr);

// nullopt (`error` set) for bytes that are not an atlas asset: wrong magic or version,
// truncated, a description that does not read, a PNG that does not decode or whose size
// differs from the description, sprites outside the texture, repeated names.
std::optional<Atlas> decode_atlas_asset(ByteView bytes, std::string* error = nullptr);

// A PNG (or any picture SDL2_image reads) as one sprite of the whole texture, named `name`.
std::optional<Sprite> decode_texture_asset(ByteView bytes, std::string_view name,
                                           std::string* error = nullptr);

// Sprites by name from one bundle: a Texture asset of that name, else the sprite of that
// name in the bundle's SpriteAtlas assets (in table order). Each texture is decoded once and
// shared by every sprite handed out; clear() drops the decoded textures (sprites already
// handed out keep theirs alive). Main thread.
class BundleSprites {
public:
    // nullopt (logged) when neither holds the name or the asset does not decode.
    std::optional<Sprite> find(Bundle& bundle, std::string_view name);
    void clear();
    // Decoded atlases, for tests and memory reports.
    std::size_t atlas_count() const { return atlases_.size(); }

private:
    void load_atlases(Bundle& bundle);

    bool atlases_loaded_ = false;
    std::vector<std::shared_ptr<const Atlas>> atlases_;
    std::map<std::string, std::optional<Sprite>, std::less<>> textures_;
};

}  // namespace engine
