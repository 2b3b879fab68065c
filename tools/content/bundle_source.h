#pragma once
// What one bundle is made of: its id, its assets (name, engine type and the
// source files they are made from) and the package bundles it depends on.
// Hand-authored bundles describe themselves in a bundle.json in their folder;
// generated ones (level data) are described in code. Either way the bundle is
// packed by one path (bundle_pack.h).

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/bundle_file.h"

namespace content {

enum class SoundFormatChoice { Wav, Ogg };

struct AssetSource {
    std::string name;
    engine::AssetType type = engine::AssetType::Text;
    std::vector<std::filesystem::path> sources;  // absolute; one file except for atlases
    bool encipher = false;
    float scale = 1.0f;
    SoundFormatChoice format = SoundFormatChoice::Wav;
};

struct BundleSource {
    std::string id;
    std::filesystem::path folder;  // where the sources lie (for messages)
    std::vector<AssetSource> assets;
    std::vector<std::string> deps;  // bundle ids, package bundles only
    // Every file whose bytes decide the bundle's bytes, sorted.
    std::vector<std::filesystem::path> inputs;
};

inline constexpr const char* kBundleDescriptionName = "bundle.json";

// Reads folder/bundle.json of bundle `id`. Nothing, with `error` set, when the
// description is bad or names a source that does not exist.
std::optional<BundleSource> ReadBundleSource(const std::filesystem::path& folder,
                                             const std::string& id, std::string* error);

// Every folder below `root` holding a bundle.json, as (bundle id, folder), sorted
// by id. A bundle folder may not hold another one.
std::vector<std::pair<std::string, std::filesystem::path>> FindBundleFolders(
    const std::filesystem::path& root, std::string* error);

// The engine type of a name such as "Text"; nothing for an unknown one.
std::optional<engine::AssetType> AssetTypeByName(std::string_view name);

}  // namespace content
