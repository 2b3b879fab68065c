/*
 * Turns a described bundle into file bytes: PackBundle takes the assets in the order of the
 * description, has MakeAsset choose a maker by asset type, and hands the resulting bytes to the
 * engine's writer. The makers either copy a file as it is or convert it, and they report failure
 * as an empty optional with a message. The first failure ends the whole bundle, so no partial file
 * comes out. Dependencies listed in the description are not used here.
 */
#include "tools/content/bundle_pack.h"

#include "engine/json.h"
#include "tools/content/atlas_build.h"
#include "tools/content/content_files.h"
#include "tools/content/data_cipher_writer.h"
#include "tools/content/sound_synth.h"
#include "tools/content/svg_render.h"

namespace content {

namespace fs = std::filesystem;

namespace {

// Has the makers' return type, so a failing branch can report and return in one statement.
std::optional<engine::Bytes> Fail(std::string* error, const std::string& text) {
    if (error)
        *error = text;
    return std::nullopt;
}

// Compares the end of the whole file name, because path::extension would give only ".json" for
// "drop.sound.json". Case matters: "A.PNG" is not a ".png".
bool HasExtension(const fs::path& file, std::string_view extension) {
    return file.filename().string().ends_with(extension);
}

std::optional<engine::Bytes> MakeText(const AssetSource& asset, const CipherKeys& keys,
                                      std::string* error) {
    // front() needs at least one source; MakeAsset checks that before it calls any maker.
    std::optional<engine::Bytes> bytes = ReadFileBytes(asset.sources.front());
    if (!bytes)
        return Fail(error, "cannot read " + asset.sources.front().string());
    if (!asset.encipher)
        return bytes;
    std::optional<std::string> cipher =
        EncipherDataText(engine::to_string(*bytes), keys.key, keys.iv);
    if (!cipher)
        return Fail(error, "the data-text key or IV has a wrong length");
    return engine::to_bytes(*cipher);
}

std::optional<engine::Bytes> MakeTexture(const AssetSource& asset, std::string* error) {
    const fs::path& file = asset.sources.front();
    if (HasExtension(file, ".png")) {
        // A finished PNG is stored byte for byte, so the asset's scale has no effect on it; only
        // an SVG is rendered at that scale.
        auto bytes = ReadFileBytes(file);
        return bytes ? bytes : Fail(error, "cannot read " + file.string());
    }
    if (!HasExtension(file, ".svg"))
        return Fail(error, "a Texture is made from .svg or .png, not " + file.string());
    std::optional<engine::Bitmap> bitmap = RenderSvg(file, asset.scale, error);
    if (!bitmap)
        return std::nullopt;
    return EncodePng(*bitmap, error);
}

std::optional<engine::Bytes> MakeAtlas(const AssetSource& asset, std::string* error) {
    // Size limit and padding stay at the defaults of AtlasOptions, 2048 and 2; a description can
    // set only the scale.
    AtlasOptions options;
    options.scale = asset.scale;
    return BuildSpriteAtlas(asset.sources, options, error);
}

std::optional<engine::Bytes> MakeSound(const AssetSource& asset, std::string* error) {
    const fs::path& file = asset.sources.front();
    if (HasExtension(file, ".wav") || HasExtension(file, ".ogg")) {
        // Recorded sounds are copied in the format they have. The asset's format choice applies
        // only to recipes, so an .ogg file stays Ogg even under "wav".
        auto bytes = ReadFileBytes(file);
        return bytes ? bytes : Fail(error, "cannot read " + file.string());
    }
    if (!HasExtension(file, ".sound.json"))
        return Fail(error, "an AudioClip is made from .sound.json, .wav or .ogg");
    std::optional<std::string> text = ReadFileText(file);
    // A file that cannot be read leaves the recipe empty too, and so ends in the same message as
    // bad JSON.
    std::optional<engine::Json> recipe = text ? engine::parse_json(*text) : std::nullopt;
    if (!recipe)
        return Fail(error, file.string() + " is not JSON");
    return SynthesiseSound(
        *recipe, asset.format == SoundFormatChoice::Ogg ? SoundFormat::Ogg : SoundFormat::Wav,
        error);
}

}  // namespace

std::optional<engine::Bytes> MakeAsset(const AssetSource& asset, const CipherKeys& keys,
                                       std::string* error) {
    if (asset.sources.empty())
        return Fail(error, "no source");
    switch (asset.type) {
        case engine::AssetType::Texture:
            return MakeTexture(asset, error);
        case engine::AssetType::SpriteAtlas:
            return MakeAtlas(asset, error);
        case engine::AssetType::AudioClip:
            return MakeSound(asset, error);
        case engine::AssetType::DependencyManifest:
            return Fail(error, "dependency manifests are made by the build itself");
        // Types without a maker of their own are stored as the file's plain bytes.
        default:
            return MakeText(asset, keys, error);
    }
}

std::optional<engine::Bytes> PackBundle(const BundleSource& bundle, const CipherKeys& keys,
                                        std::string* error) {
    engine::BundleWriter writer;
    for (const AssetSource& asset : bundle.assets) {
        // Collects the maker's message separately, so that the bundle and asset names can be put
        // in front of it.
        std::string why;
        std::optional<engine::Bytes> bytes = MakeAsset(asset, keys, &why);
        if (!bytes)
            return Fail(error, bundle.id + ", asset \"" + asset.name + "\": " + why);
        if (!writer.add(asset.name, asset.type, std::move(*bytes)))
            return Fail(error, bundle.id + ": asset \"" + asset.name + "\" cannot be added");
    }
    return writer.file_bytes();
}

}  // namespace content
