#pragma once
// The content build: packs every bundle of the content sources, the bottle
// kinds generated from their outlines and the level data into the package,
// copies the remote bundles into the folder the content server hosts, and
// writes the bundle tables, manifests, settings and masked key resources.
//
// Incremental: a cache file remembers, per bundle file, a hash of everything it
// is made from (and of the tool's build), so only bundles whose inputs changed
// are packed again. Outputs are written only when their bytes change, through a
// temp file and a rename; files a previous build wrote and this one does not
// are removed. The bytes depend on the sources alone.

#include <filesystem>
#include <string>
#include <vector>

namespace content {

// Package-relative places the game reads.
inline constexpr const char* kBundlesFolder = "bundles";
inline constexpr const char* kResourcesFolder = "resources";
inline constexpr const char* kDependencyManifestFile = "bundles/QBundleManifest";
// The remote folder: the current manifest and one file per remote bundle.
inline constexpr const char* kRemoteManifestFile = "RemoteManifest.json";
inline constexpr const char* kSettingsFile = "content_settings.json";

struct BuildOptions {
    std::filesystem::path content;  // the content source folder
    std::filesystem::path levels;   // level_tool's output; empty: no level data
    std::filesystem::path package;
    std::filesystem::path remote;
    std::filesystem::path cache;    // empty: beside the remote folder
    std::filesystem::path scratch;  // generated bundle folders; empty: beside the cache
    std::string toolId;             // changes whenever the tool is rebuilt
    int threads = 0;                // 0: the machine's cores
};

struct BuildReport {
    int bundles = 0;
    int packed = 0;                    // bundles made anew (the rest came from the cache)
    std::vector<std::string> written;  // output files whose bytes changed, relative
    std::vector<std::string> removed;
};

// False, with `error` naming the bundle, asset or file, on the first failure.
bool BuildContent(const BuildOptions& options, BuildReport* report, std::string* error);

// The executable's own identity: its size and modification time.
std::string ExecutableBuildId();

}  // namespace content
