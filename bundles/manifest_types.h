#pragma once
// The records of the content manifests and of the manifest update protocol, and
// the fixed names and folders of the manifests.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json.h"

namespace game {

// One downloadable bundle.
struct QBundleConfig {
    std::string bid;
    int v = 0;
    int sv = 0;
    std::string crc;  // upper-case hex MD5 of the whole file
    int size = 0;     // kilobytes
    // Not in the JSON: the package manifest lists the bundle too.
    bool isMarkedAsLocal = false;
};

struct QBundleManifest {
    int ver = 0;
    int sver = 0;
    std::string url;  // ends with its own separator
    std::vector<QBundleConfig> list;
};

// The content server's answer, and the stored record of the last applied one.
struct ManifestUpdateProtocol {
    int ver = 0;
    int sver = 0;
    std::string url;
    std::string crc;
};

// Missing members read as 0 or empty; members not listed are ignored.
void to_json(engine::Json& json, const QBundleConfig& row);
void from_json(const engine::Json& json, QBundleConfig& row);
void to_json(engine::Json& json, const QBundleManifest& manifest);
void from_json(const engine::Json& json, QBundleManifest& manifest);
void to_json(engine::Json& json, const ManifestUpdateProtocol& protocol);
void from_json(const engine::Json& json, ManifestUpdateProtocol& protocol);

// Empty text gives nullopt; text that is not a manifest throws JsonParseError.
std::optional<QBundleManifest> ParseManifestText(std::string_view text);

// Why a manifest cannot be used (a bundle id that is not a safe relative path, or
// one listed twice); empty when it can.
std::string ManifestContentError(const QBundleManifest& manifest);

class ManifestPaths {
public:
    static constexpr const char* PlatformManifestName = "Manifest_Android";
    static constexpr const char* PkgPlatformManifestName = "Manifest_Android_Pkg";
    static constexpr const char* ManifestFileName = "RemoteManifest.json";
    static constexpr const char* PkgManifestFileName = "RemoteManifestPkg.json";
    static constexpr const char* ManifestFolder = "Remote/RemoteManifest";
    static constexpr const char* ManifestBundleId = "remote/remotemanifest/manifest_android";
    static constexpr const char* PkgManifestBundleId = "remote/remotemanifest/manifest_android_pkg";

    // The package's bundle folder (both roots are the same folder).
    static std::string LocalBundleRoot();
    static std::string PackageBundleRoot();
    // The data folder's "remote" folder.
    static std::string PersistentBundleRoot();
};

}  // namespace game
