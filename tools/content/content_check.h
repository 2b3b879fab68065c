#pragma once
// Reads a built package back through the game's own readers: the bundle
// settings, the masked key resources, the dependency manifest and every package
// bundle through the resource manager, both content manifests and their
// built-in fallbacks, the check codes and sizes of the listed files, the
// offline readiness of every listed bundle, and every level text through the
// data-text cipher and the level readers.

#include <filesystem>
#include <string>
#include <vector>

namespace content {

struct CheckReport {
    int bundles = 0;
    int assets = 0;
    int levelTexts = 0;
    std::vector<std::string> problems;
};

// Runs its own headless engine and bundle system over `package`, with a fresh
// data folder under `scratchData` (emptied first), and resets them afterwards.
CheckReport CheckPackage(const std::filesystem::path& package,
                         const std::filesystem::path& scratchData);

}  // namespace content
