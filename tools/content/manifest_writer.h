#pragma once
// The package's bundle tables: the dependency manifest of the package bundles
// ("QBundleManifest", bundle data without a file header), the content manifest
// rows of the remote bundles (check code and size of each file), the manifest
// bundles, and the settings texts whose version numbers the manifests carry.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bundles/manifest_types.h"
#include "engine/bytes.h"
#include "tools/content/content_settings.h"

namespace content {

// A row for a bundle file: its check code (upper-case MD5 of the whole file)
// and its size in kilobytes, rounded up so no listed file counts as empty.
game::QBundleConfig ManifestRow(const std::string& bundleId, engine::ByteView file, int v, int sv);

// Rows in bundle id order; the versions are the settings' manifest version.
game::QBundleManifest MakeManifest(const ContentSettings& settings,
                                   std::vector<game::QBundleConfig> rows);
std::string ManifestText(const game::QBundleManifest& manifest);
// A manifest bundle file (with header) holding the text under `assetName`.
engine::Bytes ManifestBundle(const std::string& assetName, const std::string& text);

// Bundle data of "QBundleManifest": for every package bundle file ("<id>.u3d")
// the files it needs first, in the listed order.
engine::Bytes DependencyManifestData(const std::map<std::string, std::vector<std::string>>& deps);

// Nothing when the graph is free of cycles; otherwise one cycle, "a -> b -> a".
std::optional<std::string> FindDependencyCycle(
    const std::map<std::string, std::vector<std::string>>& deps);

// "QBundleSettings" and "QBundleSettings_Android".
std::string BundleSettingsText(const ContentSettings& settings);
std::string ManifestInfoText(const ContentSettings& settings);

}  // namespace content
