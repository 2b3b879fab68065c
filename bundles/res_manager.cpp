/*
 * Hands out bundle loaders and the assets in them, one shared loader per bundle id in each
 * repository. ResManager routes a call by the id's first character to the local or the remote
 * repository, which returns its cached loader or makes one, and then asks that loader for the
 * asset. Local loaders are built together with their dependency loaders; remote ones have none,
 * but have their file path worked out again from the manifests on each request. RemoteManifest and
 * RemoteManifestLocal should therefore be loaded before remote bundles are requested. Both
 * repositories live in one function-local static until Reset replaces them.
 */
#include "bundles/res_manager.h"

#include <set>

#include "bundles/bundle_id.h"
#include "bundles/download_manager.h"
#include "bundles/qbundle_settings.h"
#include "bundles/remote_manifest.h"
#include "framework/debug_tool.h"

namespace game {

namespace {

// Written without the dot. LoadDependencyManifest sets suffixLength to the length of the dot plus
// this text, so the two have to change together.
constexpr const char* kBundleExtension = "u3d";

struct Repositories {
    std::unique_ptr<LocalBundleRepository> local = std::make_unique<LocalBundleRepository>();
    std::unique_ptr<RemoteBundleRepository> remote = std::make_unique<RemoteBundleRepository>();
};

// Built on first use, so nothing here depends on the order in which static objects of other source
// files are initialised.
Repositories& State() {
    static Repositories repositories;
    return repositories;
}

// Gives an empty string for an id that IsSafeBundleId refuses, so such an id never becomes part of
// a path. With root "R" and id "ab" the result is "R/ab.u3d", or "R/ab" without the extension.
std::string JoinPath(const std::string& root, const std::string& bundleId, bool withExtension) {
    if (!IsSafeBundleId(bundleId))
        return "";
    std::string path;
    path.reserve(100);
    path.append(root).append("/").append(bundleId);
    if (withExtension)
        path.append(".").append(kBundleExtension);
    return path;
}

// The logging form of the id test. Repositories call it before they create a loader, so a refused
// id never gets an entry in a loader map.
bool CheckId(const std::string& bundleId) {
    if (IsSafeBundleId(bundleId))
        return true;
    DebugTool::LogError(DebugTag::QBundle, "refused unsafe bundle id \"" + bundleId + "\"");
    return false;
}

}  // namespace

// --- LocalBundleRepository

std::shared_ptr<QBundleLoader> LocalBundleRepository::GetOrCreateLoader(const std::string& bundleId,
                                                                        bool manualRelease) {
    if (auto it = loaders.find(bundleId); it != loaders.end()) {
        // The flag can only be switched on here. A loader that already serves as a dependency, or
        // was requested with manual release, keeps it when a later caller passes false.
        it->second->SetManualRelease(it->second->manualRelease() || manualRelease);
        return it->second;
    }
    if (!CheckId(bundleId))
        return nullptr;
    auto loader = CreateLoaders(bundleId);
    loader->SetManualRelease(manualRelease);
    return loader;
}

// Expects a checked id that has no loader yet. Loaders are finished in post-order, because each
// one takes its dependencies in its constructor. If a needs b and c, and b needs c, the loaders
// are made as c, b, a; when a reaches c it finds it in the map and shares it. The manual flag of
// the returned loader is left to the caller.
std::shared_ptr<QBundleLoader> LocalBundleRepository::CreateLoaders(const std::string& bundleId) {
    // Depth first on a stack of its own: a package's manifest may chain any number of
    // bundles, far more than the call stack holds.
    struct Making {
        // One bundle whose loader is still waiting for dependencies: next is the index of the
        // dependency to look at next, and dependencies collects the loaders finished so far.
        std::string id;
        std::vector<std::string> dependencyIds;
        std::size_t next = 0;
        std::vector<std::shared_ptr<QBundleLoader>> dependencies;
    };
    std::vector<Making> path;
    // The ids on `path`: meeting one again is a dependency cycle.
    std::set<std::string> onPath{bundleId};
    path.push_back({bundleId, DependencyIds(bundleId)});
    for (;;) {
        Making& top = path.back();
        if (top.next < top.dependencyIds.size()) {
            // The index moves on before the dependency is handled, so when a pushed child is done
            // this bundle continues with the following one. The id is copied because the push
            // further down may move the vector it came from.
            const std::string dependencyId = top.dependencyIds[top.next++];
            if (onPath.contains(dependencyId)) {
                DebugTool::LogErrorFormat(DebugTag::QBundle,
                                          "dependency cycle: {0} depends on {1}, which needs it",
                                          top.id, dependencyId);
                // Only the edge that closes the cycle is dropped. With a needing b and b needing
                // a, b is built without a, and a still receives b.
                continue;
            }
            if (auto it = loaders.find(dependencyId); it != loaders.end()) {
                // Dependencies are always released by hand.
                it->second->SetManualRelease(true);
                top.dependencies.push_back(it->second);
                continue;
            }
            // A refused dependency is left out, and the bundle that named it still gets its
            // loader.
            if (!CheckId(dependencyId))
                continue;
            onPath.insert(dependencyId);
            // The push may move `top`: it is not used after it.
            path.push_back({dependencyId, DependencyIds(dependencyId)});
            continue;
        }
        auto loader = std::make_shared<QBundleLoader>(
            AssetBunldeType::Local, top.id, GetPackagePath(top.id), std::move(top.dependencies));
        // From here on, other bundles on the path that need this id find it in the map instead of
        // building it again.
        loaders.emplace(top.id, loader);
        // Has to come before pop_back, which destroys the element that top refers to.
        onPath.erase(top.id);
        path.pop_back();
        if (path.empty())
            return loader;
        // Reached only for dependencies, since the requested bundle has already returned above.
        loader->SetManualRelease(true);
        path.back().dependencies.push_back(std::move(loader));
    }
}

// Also fills the two name maps, so that each file name is turned into an id only once. Without a
// dependency manifest the result is empty and bundles are loaded as if they had no dependencies.
std::vector<std::string> LocalBundleRepository::DependencyIds(const std::string& bundleId) {
    // This reference stays valid while the loop below adds entries, because inserting into a
    // std::map does not move existing elements.
    std::string& fileName = fileNameById[bundleId];
    if (fileName.empty()) {
        fileName = bundleId + "." + kBundleExtension;
        bundleIdByFileName[fileName] = bundleId;
    }
    if (!dependencyManifest)
        LoadDependencyManifest();
    std::vector<std::string> result;
    if (!dependencyManifest)
        return result;
    for (const std::string& dependencyFile : dependencyManifest->direct_dependencies(fileName)) {
        std::string& dependencyId = bundleIdByFileName[dependencyFile];
        // Cuts the extension off a name met for the first time: "ab.u3d" has 6 characters, and 6 -
        // 4 leaves "ab". A name of 4 characters or fewer leaves the id empty. Since dependencyId
        // refers into the map, the assignment also stores the result for later lookups.
        if (dependencyId.empty() &&
            dependencyFile.size() > static_cast<std::size_t>(suffixLength)) {
            dependencyId = dependencyFile.substr(0, dependencyFile.size() - suffixLength);
            // Keeps the name exactly as the manifest spells it, for use when the dependencies of
            // this bundle are looked up in turn.
            fileNameById[dependencyId] = dependencyFile;
        }
        result.push_back(dependencyId);
    }
    return result;
}

void LocalBundleRepository::LoadDependencyManifest() {
    if (dependencyManifestTried)
        return;
    // Set before the attempt, so a missing or unreadable file is tried and logged once, not for
    // every new bundle. Only a new repository, as made by Reset, tries again.
    dependencyManifestTried = true;
    suffixLength = 4;
    // Read whole: this file has no header.
    const std::string path = ManifestPaths::LocalBundleRoot() + "/QBundleManifest";
    std::string error;
    auto bundle = engine::Bundle::load_from_file(path, 0, &error);
    if (!bundle) {
        DebugTool::LogError(DebugTag::QBundle, "no bundle dependency manifest: " + error);
        return;
    }
    auto assets = bundle->load_all_assets(BundleAssetType::DependencyManifest);
    // The assignment is part of the test: a failed parse leaves dependencyManifest empty, which
    // DependencyIds treats as no dependencies. Only the first asset is read.
    if (assets.empty() ||
        !(dependencyManifest = engine::BundleDependencies::parse(assets[0].text())))
        DebugTool::LogError(DebugTag::QBundle, "unreadable bundle dependency manifest: " + path);
}

void LocalBundleRepository::ReleaseBundle(const std::string& bundleId) {
    auto it = loaders.find(bundleId);
    if (it == loaders.end()) {
        DebugTool::LogError(DebugTag::QBundle, "release a local bunlde:" + bundleId +
                                                   " which was never loaded before:");
        return;
    }
    // The loader stays in the map after the release, so the next request for this id gets the same
    // object.
    it->second->ReleaseManually();
}

std::shared_ptr<QBundleLoader> LocalBundleRepository::FindLoader(
    const std::string& bundleId) const {
    auto it = loaders.find(bundleId);
    return it == loaders.end() ? nullptr : it->second;
}

std::string LocalBundleRepository::GetPackagePath(const std::string& bundleId) {
    return JoinPath(ManifestPaths::LocalBundleRoot(), bundleId, true);
}

// --- RemoteBundleRepository

std::shared_ptr<QBundleLoader> RemoteBundleRepository::GetOrCreateLoader(
    const std::string& bundleId, bool manualRelease) {
    if (!CheckId(bundleId))
        return nullptr;
    // Resolved on every call, not just the first, because a manifest update or a finished download
    // can change which file is the right one. A cached loader is given the new path through
    // SetPath.
    std::string path = ResolvePath(bundleId);
    if (auto it = loaders.find(bundleId); it != loaders.end()) {
        it->second->SetPath(std::move(path));
        // The latest caller's flag replaces the earlier one, unlike in the local repository, where
        // it can only be switched on.
        it->second->SetManualRelease(manualRelease);
        return it->second;
    }
    auto loader =
        std::make_shared<QBundleLoader>(AssetBunldeType::Remote, bundleId, std::move(path),
                                        std::vector<std::shared_ptr<QBundleLoader>>{});
    loader->SetManualRelease(manualRelease);
    loaders.emplace(bundleId, loader);
    return loader;
}

void RemoteBundleRepository::ReleaseBundle(const std::string& bundleId) {
    if (auto it = loaders.find(bundleId); it != loaders.end())
        it->second->ReleaseManually();
}

// An id without a loader is ignored; a loader made later resolves its path from the manifests
// anyway.
void RemoteBundleRepository::MarkBundleReload(const std::string& bundleId) {
    if (auto it = loaders.find(bundleId); it != loaders.end())
        it->second->MarkReload();
}

std::shared_ptr<QBundleLoader> RemoteBundleRepository::FindLoader(
    const std::string& bundleId) const {
    auto it = loaders.find(bundleId);
    return it == loaders.end() ? nullptr : it->second;
}

// Always yields a candidate path and does not test whether a file is there. The current manifest
// decides first. An id known only to the package manifest falls back to the package file, and one
// known to neither is logged and pointed at the data folder.
std::string RemoteBundleRepository::ResolvePath(const std::string& bundleId) {
    const QBundleConfig* row = RemoteManifest::TryGet(bundleId);
    if (!row) {
        if (RemoteManifestLocal::Contains(bundleId)) {
            DebugTool::LogErrorFormat(
                DebugTag::QBundle,
                "error bundleId:{0} RemoteManifest doesnt contains while RemoteAssetsManifestLocal "
                "contains",
                bundleId);
            return GetPackagePath(bundleId);
        }
        DebugTool::LogErrorFormat(DebugTag::QBundle,
                                  "error bundleId:{0} Both Manifest dont contains", bundleId);
        return GetPersistentPath(bundleId);
    }
    if (row->isMarkedAsLocal)
        return GetPath_PackageOrPersistent(*row);
    return GetPersistentPath(bundleId);
}

// Chooses the data folder only if the cached copy has the same v as the package and a higher sv.
// With the package at v 3, sv 5, a cached v 3, sv 7 gives the persistent path, while a cached sv 5
// gives the package path. Without a cache entry the package path is used.
std::string RemoteBundleRepository::GetPath_PackageOrPersistent(const QBundleConfig& row) {
    DownloadCacheEntry entry;
    if (!DownloadManager::GetCacheEntry(row, entry))
        return GetPackagePath(row.bid);
    const QBundleConfig* package = RemoteManifestLocal::TryGet(row.bid);
    // A bundle missing from the package manifest compares as v 0, sv 0.
    const int packageV = package ? package->v : 0;
    const int packageSv = package ? package->sv : 0;
    if (entry.v > packageV) {
        DebugTool::LogErrorFormat(DebugTag::QBundle,
                                  "GetPath_PackageOrPersistent bundleId:{0} local ver:{1}  server "
                                  "ver:{2}",
                                  row.bid, packageV, entry.v);
        return GetPackagePath(row.bid);
    }
    if (entry.v == packageV && packageSv < entry.sv)
        return GetPersistentPath(row.bid);
    return GetPackagePath(row.bid);
}

std::string RemoteBundleRepository::GetPackagePath(const std::string& bundleId) {
    return JoinPath(ManifestPaths::PackageBundleRoot(), bundleId, true);
}

std::string RemoteBundleRepository::GetPersistentPath(const std::string& bundleId) {
    return JoinPath(ManifestPaths::PersistentBundleRoot(), bundleId, true);
}

// Same folder as GetPersistentPath, but the file name is the bare id without an extension.
std::string RemoteBundleRepository::GetExtraPersistentPath(const std::string& bundleId) {
    return JoinPath(ManifestPaths::PersistentBundleRoot(), bundleId, false);
}

// --- ResManager

BundleAsset ResManager::LoadAsset(const AssetAddress& address, BundleAssetType type) {
    return LoadAssetByName(address.bundleId, address.assetName, type);
}

// Requests the loader with manual release on, so the caller is expected to call ReleaseBundle with
// the same id, which is routed to the same repository. A refused id gives an empty asset.
BundleAsset ResManager::LoadAssetByName(const std::string& bundleId, const std::string& assetName,
                                        BundleAssetType type) {
    auto loader = IsLocalBundle(bundleId) ? Local().GetOrCreateLoader(bundleId, true)
                                          : Remote().GetOrCreateLoader(bundleId, true);
    return loader ? loader->LoadAsset(assetName, type) : BundleAsset();
}

std::optional<engine::Sprite> ResManager::LoadSpriteByName(const std::string& bundleId,
                                                           const std::string& spriteName) {
    auto loader = IsLocalBundle(bundleId) ? Local().GetOrCreateLoader(bundleId, true)
                                          : Remote().GetOrCreateLoader(bundleId, true);
    return loader ? loader->LoadSprite(spriteName) : std::nullopt;
}

void ResManager::LoadAssetAsync(const AssetAddress& address, BundleAssetType type,
                                bool manualRelease, AssetCallback callback) {
    auto loader = IsLocalBundle(address.bundleId)
                      ? Local().GetOrCreateLoader(address.bundleId, manualRelease)
                      : Remote().GetOrCreateLoader(address.bundleId, manualRelease);
    if (!loader) {
        // The callback runs at once, inside this call, with an empty asset, so a caller waiting
        // for it is not left hanging.
        if (callback)
            callback({});
        return;
    }
    loader->LoadAssetAsync(address.assetName, type, std::move(callback));
}

std::pair<BundleAsset, std::shared_ptr<QBundleLoader>> ResManager::LoadAssetFromPath(
    const std::string& bundleId, const std::string& filePath, const std::string& assetName,
    BundleAssetType type) {
    // This loader is not entered in either repository, so ReleaseBundle cannot find it. It is
    // returned next to the asset because the caller needs it for the release.
    auto loader = std::make_shared<QBundleLoader>(AssetBunldeType::FreeAB, bundleId, filePath,
                                                  std::vector<std::shared_ptr<QBundleLoader>>{});
    auto asset = loader->LoadAsset(assetName, type);
    return {asset, loader};
}

// Makes a separate loader for each call, as LoadAssetFromPath does, but hands back only the asset,
// through the callback.
void ResManager::LoadAssetFromPathAsync(const std::string& bundleId, const std::string& filePath,
                                        const std::string& assetName, BundleAssetType type,
                                        bool manualRelease, AssetCallback callback) {
    auto loader = std::make_shared<QBundleLoader>(AssetBunldeType::FreeAB, bundleId, filePath,
                                                  std::vector<std::shared_ptr<QBundleLoader>>{});
    loader->SetManualRelease(manualRelease);
    loader->LoadAssetAsync(assetName, type, std::move(callback));
}

void ResManager::ReleaseBundle(const std::string& bundleId) {
    if (IsLocalBundle(bundleId))
        Local().ReleaseBundle(bundleId);
    else
        Remote().ReleaseBundle(bundleId);
}

// Goes to the remote repository whatever the id's first character is; loaders of local bundles are
// not affected.
void ResManager::MarkBundleReload(const std::string& bundleId) {
    Remote().MarkBundleReload(bundleId);
}

// HttpUrl has to end with its own separator, since the folder name is appended directly. With
// "U/", v 3, id "ab" and crc "9f" the result is "U/online/V3/ab9f.u3d". The crc in the name gives
// changed content a different address.
std::string ResManager::GetBundleUrl(const std::string& bundleId, const QBundleConfig& row) {
    std::string url = RemoteManifest::HttpUrl();
    url.append(QBundleSettings::IsTestServer() ? "test" : "online");
    url.append("/V").append(std::to_string(row.v)).append("/");
    url.append(bundleId).append(row.crc).append(".").append(kBundleExtension);
    return url;
}

std::string ResManager::GetPersistentPath(const std::string& bundleId) {
    return RemoteBundleRepository::GetPersistentPath(bundleId);
}

std::string ResManager::GetPackagePath(const std::string& bundleId) {
    return RemoteBundleRepository::GetPackagePath(bundleId);
}

std::string ResManager::GetExtraPersistentPath(const std::string& bundleId) {
    return RemoteBundleRepository::GetExtraPersistentPath(bundleId);
}

bool ResManager::IsLocalBundle(const std::string& bundleId) {
    // Only the first character decides; an empty id is not a local one.
    return !bundleId.empty() && bundleId[0] == 'l';
}

LocalBundleRepository& ResManager::Local() {
    return *State().local;
}

RemoteBundleRepository& ResManager::Remote() {
    return *State().remote;
}

// References obtained earlier from Local() or Remote() dangle after this. Loaders that someone
// still holds by shared_ptr live on, but ReleaseBundle no longer reaches them. The dependency
// manifest is read again at the next local request that needs it.
void ResManager::Reset() {
    State().local = std::make_unique<LocalBundleRepository>();
    State().remote = std::make_unique<RemoteBundleRepository>();
}

}  // namespace game
