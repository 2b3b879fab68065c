#pragma once
// The one entry through which the game loads assets and releases bundles. Bundle
// ids whose first character is 'l' go to the package's local bundles (with their
// dependency graph), all others to the bundles of the content manifests, whose
// file lies in the package or, once downloaded, in the data folder.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "bundles/asset_address.h"
#include "bundles/manifest_types.h"
#include "bundles/qbundle_loader.h"

namespace game {

class LocalBundleRepository {
public:
    // Null (logged) for an unsafe id.
    std::shared_ptr<QBundleLoader> GetOrCreateLoader(const std::string& bundleId,
                                                     bool manualRelease);
    void ReleaseBundle(const std::string& bundleId);
    std::shared_ptr<QBundleLoader> FindLoader(const std::string& bundleId) const;
    static std::string GetPackagePath(const std::string& bundleId);

private:
    // The loader of a bundle not seen yet, with those of its dependencies not seen yet.
    std::shared_ptr<QBundleLoader> CreateLoaders(const std::string& bundleId);
    // The ids of a bundle's direct dependencies, as the dependency manifest lists them.
    std::vector<std::string> DependencyIds(const std::string& bundleId);
    void LoadDependencyManifest();

    std::map<std::string, std::shared_ptr<QBundleLoader>> loaders;
    std::map<std::string, std::string> fileNameById;
    std::map<std::string, std::string> bundleIdByFileName;
    int suffixLength = 0;
    std::optional<engine::BundleDependencies> dependencyManifest;
    bool dependencyManifestTried = false;
};

class RemoteBundleRepository {
public:
    std::shared_ptr<QBundleLoader> GetOrCreateLoader(const std::string& bundleId,
                                                     bool manualRelease);
    void ReleaseBundle(const std::string& bundleId);
    void MarkBundleReload(const std::string& bundleId);
    std::shared_ptr<QBundleLoader> FindLoader(const std::string& bundleId) const;

    static std::string ResolvePath(const std::string& bundleId);
    static std::string GetPath_PackageOrPersistent(const QBundleConfig& row);
    static std::string GetPackagePath(const std::string& bundleId);
    static std::string GetPersistentPath(const std::string& bundleId);
    static std::string GetExtraPersistentPath(const std::string& bundleId);

private:
    std::map<std::string, std::shared_ptr<QBundleLoader>> loaders;
};

class ResManager {
public:
    using AssetCallback = QBundleLoader::AssetCallback;

    static BundleAsset LoadAsset(const AssetAddress& address, BundleAssetType type);
    static BundleAsset LoadAssetByName(const std::string& bundleId, const std::string& assetName,
                                       BundleAssetType type);
    // A sprite by name: a Texture asset of that name or the sprite of that name inside one
    // of the bundle's SpriteAtlas assets; nullopt (logged) when there is none.
    static std::optional<engine::Sprite> LoadSpriteByName(const std::string& bundleId,
                                                          const std::string& spriteName);
    static void LoadAssetAsync(const AssetAddress& address, BundleAssetType type,
                               bool manualRelease, AssetCallback callback);
    // A loader for this call only (the caller releases it with ReleaseManually).
    static std::pair<BundleAsset, std::shared_ptr<QBundleLoader>> LoadAssetFromPath(
        const std::string& bundleId, const std::string& filePath, const std::string& assetName,
        BundleAssetType type);
    static void LoadAssetFromPathAsync(const std::string& bundleId, const std::string& filePath,
                                       const std::string& assetName, BundleAssetType type,
                                       bool manualRelease, AssetCallback callback);
    static void ReleaseBundle(const std::string& bundleId);
    static void MarkBundleReload(const std::string& bundleId);

    // "<url>online/V<v>/<bid><crc>.u3d", "test" in place of "online" on the test server.
    static std::string GetBundleUrl(const std::string& bundleId, const QBundleConfig& row);
    // Empty for an unsafe id.
    static std::string GetPersistentPath(const std::string& bundleId);
    static std::string GetPackagePath(const std::string& bundleId);
    static std::string GetExtraPersistentPath(const std::string& bundleId);
    static bool IsLocalBundle(const std::string& bundleId);

    static LocalBundleRepository& Local();
    static RemoteBundleRepository& Remote();
    // Drops both repositories with every loader (tests).
    static void Reset();
};

}  // namespace game
