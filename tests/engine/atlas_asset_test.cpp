/*
 * Tests how a packed atlas is turned into bytes and back, how damaged bytes are refused, and how
 * sprites are looked up by name across a bundle. The helpers build small known pictures, pack
 * three of them into one atlas, and rebuild an encoded asset around an edited description. From
 * the offsets used, an asset is eight leading bytes, a four-byte length, a JSON description of
 * that length, then a PNG. The bundle fixture stores such assets beside a plain texture, a text
 * and a broken atlas, and its test follows the cache through lookup, reuse and clearing.
 */
#include "engine/atlas_asset.h"

#include "engine/json.h"
#include "support/captured_log.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Neighbouring pixels differ, so a picture shifted by one pixel no longer compares equal. Cells
// with an odd x + y get a, the others b, which makes the top left pixel b.
engine::Bitmap Checker(int width, int height, engine::Color32 a, engine::Color32 b) {
    engine::Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.set(x, y, (x + y) % 2 ? a : b);
    return bitmap;
}

// The three sources differ in size, pivot, border and scale, so a field mixed up between sprites
// shows in the round trip. Several colours are partly or fully transparent, which makes alpha part
// of the comparison too.
engine::Atlas ThreeSprites(engine::TextureFilter filter = engine::TextureFilter::Linear) {
    std::vector<engine::SpriteSource> sources;
    sources.push_back({"border.png",
                       Checker(9, 7, {255, 0, 0, 255}, {0, 0, 255, 128}),
                       {0.25f, 0.75f},
                       {2, 1, 3, 4},
                       50});
    sources.push_back(
        {"dot.png", Checker(3, 3, {0, 255, 0, 255}, {0, 0, 0, 0}), {0.5f, 0}, {}, 100});
    sources.push_back({"bar.png",
                       Checker(16, 2, {10, 20, 30, 40}, {250, 240, 230, 220}),
                       {1, 1},
                       {0, 0, 0, 0},
                       200});
    auto atlas = engine::Atlas::pack(std::move(sources), 64, 2, filter);
    EXPECT_TRUE(atlas);
    return std::move(*atlas);
}

// The asset's bytes with the description replaced (same header layout).
engine::Bytes WithDescription(const engine::Bytes& good, const std::string& description) {
    // Bytes 8 to 11 hold the description's length, lowest byte first: 0x2c 0x01 0x00 0x00 reads as
    // 0x012c, or 300. The old length is needed to find where the PNG starts.
    std::uint32_t length = 0;
    for (int i = 0; i < 4; ++i)
        length |= static_cast<std::uint32_t>(good[8 + i]) << (8 * i);
    // The first eight bytes stay as they are, so the magic and version still pass and only the
    // description can cause a refusal.
    engine::Bytes out(good.begin(), good.begin() + 8);
    // The length is written for the new text, which may be longer or shorter than the old one. The
    // reader then still finds the PNG right behind it.
    const auto n = static_cast<std::uint32_t>(description.size());
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
    out.insert(out.end(), description.begin(), description.end());
    // The old description ends at 12 + length, and everything from there on is the untouched PNG.
    out.insert(out.end(), good.begin() + 12 + length, good.end());
    return out;
}

// Reads the JSON text that starts at byte 12. The input must be a complete asset, because the
// stored length is used without a check.
std::string Description(const engine::Bytes& good) {
    std::uint32_t length = 0;
    for (int i = 0; i < 4; ++i)
        length |= static_cast<std::uint32_t>(good[8 + i]) << (8 * i);
    return std::string(good.begin() + 12, good.begin() + 12 + length);
}

TEST(AtlasAsset, RoundTripKeepsEverySpriteAndThePixels) {
    for (auto filter : {engine::TextureFilter::Linear, engine::TextureFilter::Nearest}) {
        const engine::Atlas atlas = ThreeSprites(filter);
        std::string error;
        const engine::Bytes bytes = engine::encode_atlas_asset(atlas, &error);
        ASSERT_FALSE(bytes.empty()) << error;
        const auto back = engine::decode_atlas_asset(bytes, &error);
        ASSERT_TRUE(back) << error;
        ASSERT_EQ(back->sprites().size(), atlas.sprites().size());
        for (const engine::Sprite& s : atlas.sprites()) {
            // Sprites are matched by name, so the test does not depend on the order in which they
            // come back.
            const engine::Sprite* d = back->find(s.name);
            ASSERT_TRUE(d) << s.name;
            EXPECT_EQ(d->rect, s.rect) << s.name;
            EXPECT_EQ(d->pivot, s.pivot) << s.name;
            EXPECT_EQ(d->border, s.border) << s.name;
            EXPECT_EQ(d->pixels_per_unit, s.pixels_per_unit) << s.name;
            // Compares pointers: each decoded sprite must refer to the decoded atlas's own
            // texture, not to a copy.
            EXPECT_EQ(d->texture, back->texture()) << s.name;
        }
        EXPECT_EQ(back->texture()->filter(), filter);
        // PNG is lossless, so the pixels must match exactly, with no tolerance.
        EXPECT_EQ(back->texture()->pixels(), atlas.texture()->pixels());
    }
}

TEST(AtlasAsset, BadBytesAreRefusedWithAReason) {
    testing_support::CapturedLog log;
    const engine::Bytes good = engine::encode_atlas_asset(ThreeSprites());
    ASSERT_FALSE(good.empty());
    // The edits below work on the parsed description, which keeps them independent of how the JSON
    // text is laid out.
    const auto description = engine::parse_json(Description(good));
    ASSERT_TRUE(description);
    // Each call edits a fresh copy, so a case differs from the good asset in its one edit and
    // cases cannot affect each other.
    auto edited = [&](const std::function<void(engine::Json&)>& edit) {
        engine::Json copy = *description;
        edit(copy);
        return WithDescription(good, engine::dump_json(copy));
    };
    // Only the size of this tail is used, to cut the PNG in half or to remove it whole.
    const engine::Bytes png(good.begin() + 12 + Description(good).size(), good.end());
    struct Case {
        const char* what;
        engine::Bytes bytes;
    };
    std::vector<Case> cases = {
        {"empty", {}},
        {"magic",
         [&] {
             auto b = good;
             b[0] = 'X';
             return b;
         }()},
        {"version",
         [&] {
             auto b = good;
             b[4] = 9;
             return b;
         }()},
        {"header only", engine::Bytes(good.begin(), good.begin() + 12)},
        {"length past end",
         [&] {
             auto b = good;
             // Byte 11 is the highest byte of the length, so the description now claims at least
             // 0x7f000000 bytes, about 2.1 billion.
             b[11] = 0x7f;
             return b;
         }()},
        {"description not JSON", WithDescription(good, "{\"width\":")},
        {"no sprites", edited([](engine::Json& j) { j.erase("sprites"); })},
        {"filter", edited([](engine::Json& j) { j["filter"] = "Cubic"; })},
        {"size zero", edited([](engine::Json& j) { j["width"] = 0; })},
        {"size absurd", edited([](engine::Json& j) { j["height"] = 100000; })},
        {"size differs from PNG",
         edited([](engine::Json& j) { j["width"] = j["width"].get<int>() + 1; })},
        {"sprite outside", edited([](engine::Json& j) { j["sprites"][0]["rect"][0] = 60; })},
        {"sprite negative", edited([](engine::Json& j) { j["sprites"][1]["rect"][1] = -1; })},
        {"rect short", edited([](engine::Json& j) { j["sprites"][0]["rect"].erase(3); })},
        {"rect text", edited([](engine::Json& j) { j["sprites"][0]["rect"][0] = "0"; })},
        {"name repeats",
         edited([](engine::Json& j) { j["sprites"][1]["name"] = j["sprites"][0]["name"]; })},
        {"name empty", edited([](engine::Json& j) { j["sprites"][2]["name"] = ""; })},
        {"border negative", edited([](engine::Json& j) { j["sprites"][0]["border"][2] = -1; })},
        {"scale zero", edited([](engine::Json& j) { j["sprites"][0]["pixels_per_unit"] = 0; })},
        {"PNG truncated",
         engine::Bytes(good.begin(), good.end() - static_cast<long>(png.size() / 2))},
        {"no PNG", engine::Bytes(good.begin(), good.end() - static_cast<long>(png.size()))},
        {"PNG claims a huge size", [&] {
             auto b = good;
             // In a PNG the width is at bytes 16 to 19, highest byte first, after the signature
             // (8), chunk length (4) and chunk type (4). Setting byte 17 to 0x7f adds 0x7f0000, so
             // the width exceeds 8.3 million.
             b[12 + Description(good).size() + 17] = 0x7f;  // width in the header chunk
             return b;
         }()},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that a message left by one case cannot satisfy the check for
        // the next.
        std::string error;
        EXPECT_FALSE(engine::decode_atlas_asset(c.bytes, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    // Cut short anywhere, the asset is refused.
    for (std::size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(engine::decode_atlas_asset(engine::ByteView(good.data(), n))) << n;
}

TEST(AtlasAsset, AnAtlasWithoutPixelsIsNotEncoded) {
    testing_support::CapturedLog log;
    std::string error;
    // The encoder reports failure by returning empty bytes, which is why the other tests check for
    // that before they decode.
    EXPECT_TRUE(engine::encode_atlas_asset(engine::Atlas(), &error).empty());
    EXPECT_FALSE(error.empty());
}

TEST(AtlasAsset, ATextureAssetIsOneSpriteOfTheWholePicture) {
    testing_support::CapturedLog log;
    const engine::Bitmap picture = Checker(5, 4, {1, 2, 3, 4}, {200, 100, 50, 255});
    // A texture asset is a bare PNG without the atlas header or description, so the sprite's name
    // has to come from the caller.
    const auto sprite = engine::decode_texture_asset(picture.encode_png(), "bg.png");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->name, "bg.png");
    EXPECT_EQ(sprite->rect, (engine::Rect{0, 0, 5, 4}));
    EXPECT_EQ(sprite->texture->pixels(), picture);
    std::string error;
    EXPECT_FALSE(engine::decode_texture_asset(engine::to_bytes("BM not a png"), "x.png", &error));
    EXPECT_FALSE(error.empty());
    // A header claiming 2^30 rows is refused before anything is allocated for it.
    engine::Bytes huge = picture.encode_png();
    // The height follows the width at bytes 20 to 23, highest byte first, so 0x40 here adds
    // 0x40000000 to the real 4 rows.
    huge[20] = 0x40;
    EXPECT_FALSE(engine::decode_texture_asset(huge, "huge.png"));
}

class BundleSpritesTest : public ::testing::Test {
protected:
    // The bundle holds one asset of each kind that a lookup can meet: a text, a texture, two good
    // atlases and a broken one.
    void SetUp() override {
        engine::BundleWriter writer;
        writer.add("readme", engine::AssetType::Text, engine::to_bytes("not a sprite"));
        writer.add("bg.png", engine::AssetType::Texture,
                   Checker(4, 4, {9, 9, 9, 255}, {0, 0, 0, 255}).encode_png());
        writer.add("ui", engine::AssetType::SpriteAtlas,
                   engine::encode_atlas_asset(ThreeSprites()));
        std::vector<engine::SpriteSource> more;
        more.push_back({"star.png", Checker(5, 5, {1, 1, 1, 255}, {2, 2, 2, 255})});
        writer.add("fx", engine::AssetType::SpriteAtlas,
                   engine::encode_atlas_asset(*engine::Atlas::pack(std::move(more))));
        // These four bytes are shorter than the twelve-byte header, so decoding must fail. The
        // bundle itself still loads, and the damage shows only when sprites are looked up.
        writer.add("broken", engine::AssetType::SpriteAtlas, engine::to_bytes("SATL"));
        bundle = engine::Bundle::load_from_memory(writer.data());
        ASSERT_TRUE(bundle);
    }

    // Declared first, so it is already capturing when SetUp runs and is destroyed after the bundle
    // and the sprites.
    testing_support::CapturedLog log;
    std::unique_ptr<engine::Bundle> bundle;
    engine::BundleSprites sprites;
};

TEST_F(BundleSpritesTest, FindsTexturesAndAtlasSpritesSharingOneDecodedTexture) {
    // A texture is found by its asset name, while an atlas sprite is found by its own name:
    // "border.png" lives in the atlas "ui".
    const auto bg = sprites.find(*bundle, "bg.png");
    ASSERT_TRUE(bg);
    EXPECT_EQ(bg->rect.width, 4);
    const auto border = sprites.find(*bundle, "border.png");
    const auto dot = sprites.find(*bundle, "dot.png");
    const auto star = sprites.find(*bundle, "star.png");
    ASSERT_TRUE(border && dot && star);
    // Two sprites of one atlas share a texture object, while "star.png" comes from the atlas "fx"
    // and has a different one.
    EXPECT_EQ(border->texture, dot->texture);
    EXPECT_NE(border->texture, star->texture);
    EXPECT_EQ(border->border, (engine::Vec4{2, 1, 3, 4}));
    // Later lookups reuse the decoded textures.
    EXPECT_EQ(sprites.find(*bundle, "border.png")->texture, border->texture);
    EXPECT_EQ(sprites.find(*bundle, "bg.png")->texture, bg->texture);
    // Counts "ui" and "fx"; the texture "bg.png" was decoded as well but is not an atlas.
    EXPECT_EQ(sprites.atlas_count(), 2u);  // the broken atlas is skipped, logged
    EXPECT_TRUE(log.has(engine::LogKind::Error, "broken"));

    // A name that exists in the bundle but belongs to a text is treated like a name that is
    // missing.
    EXPECT_FALSE(sprites.find(*bundle, "readme"));
    EXPECT_FALSE(sprites.find(*bundle, "missing.png"));

    sprites.clear();
    EXPECT_EQ(sprites.atlas_count(), 0u);
    // The sprite found earlier still refers to the old texture, so a different pointer shows that
    // the atlas was decoded again after clear().
    EXPECT_NE(sprites.find(*bundle, "border.png")->texture, border->texture);
}

}  // namespace
