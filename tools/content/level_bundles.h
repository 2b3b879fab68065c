#pragma once
// The bundles of the level data that level_tool writes (one folder per bundle
// id, one plain text per asset): the level sequences with their circle and
// resource index, the per-mode libraries with their information, layout and
// mask layouts, the deliver level files and the deliver layout. The game
// deciphers every one of these texts but the deliver layout, a configuration
// JSON of a package bundle.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/content/bundle_source.h"

namespace content {

// Asset name of a level-data file inside its bundle.
std::string LevelAssetName(const std::string& bundleId, const std::string& fileName);
// Whether the game reads this file through the data-text cipher.
bool IsEncipheredLevelText(const std::string& bundleId, const std::string& fileName);

// Nothing, with `error` set, for a folder that is missing or holds a bundle
// this build does not know.
std::optional<std::vector<BundleSource>> LevelBundleSources(const std::filesystem::path& levels,
                                                            std::string* error);

}  // namespace content
