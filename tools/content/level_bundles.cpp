/*
 * Walks the level folder and turns each folder that holds files into one BundleSource. The file's
 * folder relative to the root becomes the bundle id, and the id together with the file name then
 * decides the asset name and whether the text is enciphered. One unknown folder fails the whole
 * listing, so no partial set of bundles is returned.
 */
#include "tools/content/level_bundles.h"

#include <algorithm>
#include <map>

#include "bundles/bundle_id.h"
#include "puzzle/level_config.h"
#include "tools/levels/deliver_levels.h"
#include "tools/levels/level_files.h"

namespace content {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kLocalAssetFolder = "Assets/AssetBundles/Local/config/";

bool IsSequenceBundle(const std::string& id) {
    return id == levelgen::kSequenceBundle || id == levelgen::kSequenceBundleB;
}

// The prefix alone is not a library: at least one character must follow it.
bool IsLibraryBundle(const std::string& id) {
    return id.starts_with(game::kLibraryBundlePrefix) &&
           id.size() > game::kLibraryBundlePrefix.size();
}

bool IsKnownLevelBundle(const std::string& id) {
    return IsSequenceBundle(id) || IsLibraryBundle(id) || id == levelgen::kDeliverLevelBundle ||
           id == levelgen::kDeliverLayoutBundle;
}

}  // namespace

// For the layout bundle "a.json" becomes "Assets/AssetBundles/Local/config/a.json"; in every other
// bundle the name stays "a.json".
std::string LevelAssetName(const std::string& bundleId, const std::string& fileName) {
    // The deliver layout is read by its package address, like every local config.
    if (bundleId == levelgen::kDeliverLayoutBundle)
        return std::string(kLocalAssetFolder) + fileName;
    return fileName;
}

// Must agree with what the game deciphers, since a text marked differently here would be
// unreadable there. Files without the .txt ending stay plain in every bundle.
bool IsEncipheredLevelText(const std::string& bundleId, const std::string& fileName) {
    if (bundleId == levelgen::kDeliverLayoutBundle)
        return false;
    return fileName.ends_with(".txt") && (IsSequenceBundle(bundleId) || IsLibraryBundle(bundleId) ||
                                          bundleId == levelgen::kDeliverLevelBundle);
}

std::optional<std::vector<BundleSource>> LevelBundleSources(const fs::path& levels,
                                                            std::string* error) {
    std::error_code ec;
    if (!fs::is_directory(levels, ec)) {
        if (error)
            *error = "no level folder " + levels.string();
        return std::nullopt;
    }
    std::map<std::string, std::vector<fs::path>> files;
    // The error_code forms of the constructor and increment() end the loop on a listing error,
    // which is then reported after it.
    for (auto it = fs::recursive_directory_iterator(levels, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file())
            continue;
        const fs::path relative = fs::relative(it->path(), levels);
        const std::string name = relative.filename().string();
        // Skips temp files, such as those an interrupted WriteFileIfChanged can leave behind.
        if (name.ends_with(".tmp"))
            continue;
        // generic_string() gives forward slashes on every platform, so a file at "a/b/x.txt"
        // belongs to id "a/b" on Windows too. Folders without files get no entry.
        files[relative.parent_path().generic_string()].push_back(it->path());
    }
    if (ec) {
        if (error)
            *error = "cannot list " + levels.string() + ": " + ec.message();
        return std::nullopt;
    }
    std::vector<BundleSource> bundles;
    for (auto& [id, paths] : files) {
        if (!game::IsSafeBundleId(id) || !IsKnownLevelBundle(id)) {
            if (error)
                *error = levels.string() + ": \"" + id + "\" is not a level bundle";
            return std::nullopt;
        }
        // Directory order is unspecified; sorting keeps the asset order the same from run to run.
        // The map already orders the bundles by id.
        std::sort(paths.begin(), paths.end());
        BundleSource bundle;
        bundle.id = id;
        bundle.folder = levels / id;
        for (const fs::path& path : paths) {
            const std::string name = path.filename().string();
            AssetSource asset;
            asset.name = LevelAssetName(id, name);
            asset.type = engine::AssetType::Text;
            asset.sources = {path};
            asset.encipher = IsEncipheredLevelText(id, name);
            bundle.assets.push_back(std::move(asset));
        }
        bundle.inputs = paths;
        bundles.push_back(std::move(bundle));
    }
    return bundles;
}

}  // namespace content
