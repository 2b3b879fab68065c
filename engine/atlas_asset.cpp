/*
 * Turns atlases and single pictures into asset bytes and back, and finds sprites by name in a
 * bundle. Encoding checks the sprites, then writes a 12-byte header, a JSON description and the
 * PNG; decoding walks the same layout from front to back and stops at the first thing that does
 * not hold. The name lookup sits on top of the decoders: it caches textures one by one as they are
 * asked for, and reads the bundle's atlases together once a name turns out not to be a texture.
 * These caches do not record which bundle filled them, so clear() has to come before a lookup in
 * another bundle.
 */
#include "engine/atlas_asset.h"

#include "engine/json.h"
#include "engine/log.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <set>

namespace engine {
namespace {

constexpr std::array<std::uint8_t, 4> kMagic{'S', 'A', 'T', 'L'};
constexpr std::uint8_t kVersion = 1;
// Magic, version, three reserved bytes, the description's length.
constexpr std::size_t kHeaderSize = 12;
constexpr std::array<std::uint8_t, 8> kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Larger than any texture the devices take; a bound against absurd sizes.
constexpr int kMaxSide = 8192;

// A null `error` drops the message, so callers pass theirs on unchecked. They return their own
// empty result afterwards.
bool fail(std::string* error, std::string message) {
    if (error)
        *error = std::move(message);
    return false;
}

bool is_png(ByteView bytes) {
    // The size is tested first because std::equal would otherwise read past the end of a short
    // input.
    return bytes.size() >= kPngSignature.size() &&
           std::equal(kPngSignature.begin(), kPngSignature.end(), bytes.begin());
}

// Width and height from the PNG's header chunk, read before decoding so that a picture
// claiming a huge size is refused without allocating it.
std::optional<std::pair<int, int>> png_size(ByteView bytes) {
    // A PNG starts with 8 signature bytes, then the first chunk's 4-byte length and 4-byte type.
    // Width follows at offset 16 and height at 20, so 24 bytes are the least that hold both.
    if (!is_png(bytes) || bytes.size() < 24 || bytes[12] != 'I' || bytes[13] != 'H' ||
        bytes[14] != 'D' || bytes[15] != 'R')
        return std::nullopt;
    // PNG numbers are big-endian: the bytes 00 00 02 00 read as 512. Each byte is widened to 32
    // unsigned bits first, since shifting a promoted int by 24 could reach its sign bit.
    auto be32 = [&](std::size_t at) {
        return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
               (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
    };
    const std::uint32_t width = be32(16);
    const std::uint32_t height = be32(20);
    constexpr auto kMax = static_cast<std::uint32_t>(kMaxSide);
    // Compared while still unsigned, so a width of 0xFFFFFFFF is refused here instead of becoming
    // -1 in the cast below.
    if (width == 0 || height == 0 || width > kMax || height > kMax)
        return std::nullopt;
    return std::pair{static_cast<int>(width), static_cast<int>(height)};
}

// The image end chunk closes every PNG we write; without it the asset was cut short (the
// picture may still decode, missing only its last bytes).
bool ends_png(ByteView bytes) {
    // The end chunk carries no data, so its zero length, its type and its checksum are the same
    // twelve bytes in any PNG. Extra bytes after the chunk fail the test as well.
    static constexpr std::array<std::uint8_t, 12> kEnd{0,   0,   0,    0,    'I',  'E',
                                                       'N', 'D', 0xae, 0x42, 0x60, 0x82};
    return bytes.size() >= kEnd.size() &&
           std::equal(kEnd.begin(), kEnd.end(), bytes.end() - kEnd.size());
}

Json numbers(std::initializer_list<float> values) {
    Json list = Json::array();
    for (float v : values)
        list.push_back(v);
    return list;
}

// Exactly `count` finite numbers.
std::optional<std::vector<float>> read_floats(const Json& sprite, const char* key,
                                              std::size_t count) {
    auto it = sprite.find(key);
    // A missing key, a value that is not an array and a wrong count all give the same nullopt; the
    // caller reports them with one message.
    if (it == sprite.end() || !it->is_array() || it->size() != count)
        return std::nullopt;
    std::vector<float> out;
    for (const Json& v : *it) {
        auto f = json_detail::exact_number<float>(v);
        if (!f || !std::isfinite(*f))
            return std::nullopt;
        out.push_back(*f);
    }
    return out;
}

bool inside(const Rect& r, int width, int height) {
    // Edges may touch: in a texture 64 wide, x 48 with width 16 ends at 64 and passes, while x 49
    // does not. A NaN makes its comparison false, so such a rect is refused too.
    return r.x >= 0 && r.y >= 0 && r.width > 0 && r.height > 0 && r.x + r.width <= width &&
           r.y + r.height <= height;
}

// Checks one entry against the size given in the description. The decoder later holds that size
// against the PNG, so the rect test here is valid for the real picture only once that comparison
// has passed.
std::optional<Sprite> read_sprite(const Json& entry, int width, int height, std::string* error) {
    if (!entry.is_object()) {
        fail(error, "a sprite entry is not an object");
        return std::nullopt;
    }
    Sprite s;
    s.name = json_get<std::string>(entry, "name", "");
    auto rect = read_floats(entry, "rect", 4);
    auto pivot = read_floats(entry, "pivot", 2);
    auto border = read_floats(entry, "border", 4);
    const float ppu = json_get<float>(entry, "pixels_per_unit", 0);
    // A missing scale was read as 0 and fails here. Written as !(ppu > 0), the test also catches
    // NaN, which ppu <= 0 would let through.
    if (s.name.empty() || !rect || !pivot || !border || !(ppu > 0) || !std::isfinite(ppu)) {
        fail(error, "sprite '" + s.name + "' lacks a name, rect, pivot, border or scale");
        return std::nullopt;
    }
    s.rect = {(*rect)[0], (*rect)[1], (*rect)[2], (*rect)[3]};
    if (!inside(s.rect, width, height)) {
        fail(error, "sprite '" + s.name + "' lies outside the texture");
        return std::nullopt;
    }
    s.pivot = {(*pivot)[0], (*pivot)[1]};
    s.border = {(*border)[0], (*border)[1], (*border)[2], (*border)[3]};
    if (s.border.x < 0 || s.border.y < 0 || s.border.z < 0 || s.border.w < 0) {
        fail(error, "sprite '" + s.name + "' has a negative border");
        return std::nullopt;
    }
    s.pixels_per_unit = ppu;
    return s;
}

}  // namespace

// Each refusal returns before the first output byte is written, so the caller gets either a
// complete asset or empty bytes.
Bytes encode_atlas_asset(const Atlas& atlas, std::string* error) {
    auto refuse = [&](std::string message) {
        // Logged first, because the next line moves the message away.
        log_error("Atlas asset: " + message);
        fail(error, std::move(message));
        return Bytes{};
    };
    const auto& texture = atlas.texture();
    if (!texture || texture->pixels().empty())
        return refuse("the atlas has no texture pixels");
    const int width = texture->width();
    const int height = texture->height();
    Json sprites = Json::array();
    std::set<std::string, std::less<>> names;
    for (const Sprite& s : atlas.sprites()) {
        // insert() reports false for a name already in the set. The decoder refuses empty and
        // repeated names, so an asset holding them could not be loaded again.
        if (s.name.empty() || !names.insert(s.name).second)
            return refuse("sprite name '" + s.name + "' is empty or repeats");
        if (!inside(s.rect, width, height))
            return refuse("sprite '" + s.name + "' lies outside the texture");
        Json entry;
        entry["name"] = s.name;
        entry["rect"] = numbers({s.rect.x, s.rect.y, s.rect.width, s.rect.height});
        entry["pivot"] = numbers({s.pivot.x, s.pivot.y});
        entry["border"] = numbers({s.border.x, s.border.y, s.border.z, s.border.w});
        entry["pixels_per_unit"] = s.pixels_per_unit;
        sprites.push_back(std::move(entry));
    }
    Json description;
    description["width"] = width;
    description["height"] = height;
    // Stored by name; the decoder accepts exactly these two spellings.
    description["filter"] = texture->filter() == TextureFilter::Nearest ? "Nearest" : "Linear";
    description["sprites"] = std::move(sprites);
    const std::string text = dump_json(description);
    const Bytes png = texture->pixels().encode_png();
    if (png.empty())
        return refuse("the texture does not encode as PNG");

    Bytes out(kMagic.begin(), kMagic.end());
    out.push_back(kVersion);
    // Fills offsets 5 to 7, which puts the length at offset 8, where the decoder reads it.
    out.insert(out.end(), 3, 0);
    const auto length = static_cast<std::uint32_t>(text.size());
    // Lowest byte first, whatever the machine's own order: a length of 300 (0x12C) is written as
    // 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    out.insert(out.end(), text.begin(), text.end());
    out.insert(out.end(), png.begin(), png.end());
    return out;
}

std::optional<Atlas> decode_atlas_asset(ByteView bytes, std::string* error) {
    // Once this passes, the fixed offsets up to 11 can be read below without further size tests.
    if (bytes.size() < kHeaderSize || !std::equal(kMagic.begin(), kMagic.end(), bytes.begin())) {
        fail(error, "not an atlas asset");
        return std::nullopt;
    }
    if (bytes[4] != kVersion) {
        fail(error, "atlas asset version " + std::to_string(bytes[4]) + " is not known");
        return std::nullopt;
    }
    std::uint32_t length = 0;
    for (int i = 0; i < 4; ++i)
        length |= static_cast<std::uint32_t>(bytes[8 + i]) << (8 * i);
    // The subtraction cannot wrap, as the size is at least 12 here; adding the header size to an
    // untrusted length could, where size_t has 32 bits. An asset of 100 bytes allows a description
    // of up to 88.
    if (length > bytes.size() - kHeaderSize) {
        fail(error, "atlas description runs past the end");
        return std::nullopt;
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()) + kHeaderSize, length);
    const auto description = parse_json(text);
    if (!description || !description->is_object()) {
        fail(error, "atlas description is not a JSON object");
        return std::nullopt;
    }
    const int width = json_get<int>(*description, "width", 0);
    const int height = json_get<int>(*description, "height", 0);
    // Missing keys were read as 0 and are refused here along with sizes out of range.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        fail(error, "atlas texture size is out of range");
        return std::nullopt;
    }
    const std::string filter_name = json_get<std::string>(*description, "filter", "");
    if (filter_name != "Linear" && filter_name != "Nearest") {
        fail(error, "atlas filter '" + filter_name + "' is not known");
        return std::nullopt;
    }
    auto list = description->find("sprites");
    if (list == description->end() || !list->is_array()) {
        fail(error, "atlas has no sprite list");
        return std::nullopt;
    }
    std::vector<Sprite> sprites;
    std::set<std::string, std::less<>> names;
    for (const Json& entry : *list) {
        // read_sprite has already filled in `error` when it returns nothing.
        auto s = read_sprite(entry, width, height, error);
        if (!s)
            return std::nullopt;
        // The set takes a copy of the name, so this has to come before the sprite is moved into
        // the list.
        if (!names.insert(s->name).second) {
            fail(error, "sprite name '" + s->name + "' repeats");
            return std::nullopt;
        }
        sprites.push_back(std::move(*s));
    }
    // Whatever follows the description is the picture. The length check above keeps this in range;
    // if nothing is left, the view is empty and png_size refuses it.
    const ByteView png = bytes.subspan(kHeaderSize + length);
    const auto size = png_size(png);
    if (!size || !ends_png(png)) {
        fail(error, "atlas texture is not a whole PNG of at most " + std::to_string(kMaxSide) +
                        " pixels a side");
        return std::nullopt;
    }
    // Compared before decoding, so a mismatch costs no decoding work.
    if (size->first != width || size->second != height) {
        fail(error, "atlas texture size differs from its description");
        return std::nullopt;
    }
    auto pixels = Bitmap::decode(png);
    if (!pixels) {
        fail(error, "atlas texture does not decode");
        return std::nullopt;
    }
    // The decoded bitmap is what the sprites will index, so its own size is compared too, not just
    // the one its header claimed.
    if (pixels->width() != width || pixels->height() != height) {
        fail(error, "atlas texture size differs from its description");
        return std::nullopt;
    }
    const TextureFilter filter =
        filter_name == "Nearest" ? TextureFilter::Nearest : TextureFilter::Linear;
    return Atlas(Texture::create(std::move(*pixels), filter), std::move(sprites));
}

std::optional<Sprite> decode_texture_asset(ByteView bytes, std::string_view name,
                                           std::string* error) {
    // The size is read from a PNG header, so bytes in another picture format end here and do not
    // reach the decoder.
    if (!png_size(bytes)) {
        fail(error, "texture '" + std::string(name) + "' is not a PNG of at most " +
                        std::to_string(kMaxSide) + " pixels a side");
        return std::nullopt;
    }
    auto pixels = Bitmap::decode(bytes);
    if (!pixels || pixels->empty()) {
        fail(error, "texture '" + std::string(name) + "' does not decode");
        return std::nullopt;
    }
    Sprite s = Sprite::whole(Texture::create(std::move(*pixels)));
    s.name = std::string(name);
    return s;
}

// --- BundleSprites

std::optional<Sprite> BundleSprites::find(Bundle& bundle, std::string_view name) {
    // The cached value may itself be nullopt, left by an earlier failed decode. It is returned
    // without a second log line.
    if (auto it = textures_.find(name); it != textures_.end())
        return it->second;
    // A Texture entry takes precedence over atlas sprites of the same name, even when it does not
    // decode: the search ends in this branch either way.
    if (const BundleEntry* entry = bundle.find(name); entry && entry->type == AssetType::Texture) {
        const AssetHandle asset = bundle.load_asset(name, AssetType::Texture);
        std::string error;
        auto sprite = decode_texture_asset(asset.bytes(), name, &error);
        if (!sprite)
            log_error("Sprites: " + error);
        // A picture that does not decode is not tried again on every lookup.
        textures_.emplace(std::string(name), sprite);
        return sprite;
    }
    load_atlases(bundle);
    // The first atlas holding the name wins, so the order of loading matters when two atlases
    // share a sprite name.
    for (const auto& atlas : atlases_) {
        if (const Sprite* s = atlas->find(name))
            return *s;
    }
    log_error("Sprites: no sprite '" + std::string(name) + "' in the bundle");
    return std::nullopt;
}

void BundleSprites::load_atlases(Bundle& bundle) {
    if (atlases_loaded_)
        return;
    // Set before the loading, so atlases that fail to decode are not read again on each lookup;
    // clear() allows a new attempt.
    atlases_loaded_ = true;
    for (const AssetHandle& asset : bundle.load_all_assets(AssetType::SpriteAtlas)) {
        std::string error;
        auto atlas = decode_atlas_asset(asset.bytes(), &error);
        if (!atlas) {
            log_error("Sprites: atlas '" + asset.name() + "' does not read: " + error);
            // One unreadable atlas is skipped and the others still serve their sprites.
            continue;
        }
        atlases_.push_back(std::make_shared<const Atlas>(std::move(*atlas)));
    }
}

void BundleSprites::clear() {
    // Reset together with the list: if the flag stayed set, later lookups would search an empty
    // list and not reload it. Clearing the textures also forgets failed decodes, so those get
    // another try.
    atlases_loaded_ = false;
    atlases_.clear();
    textures_.clear();
}

}  // namespace engine
