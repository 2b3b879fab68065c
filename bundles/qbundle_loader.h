#pragma once
// One bundle file: loads it synchronously or over frames (three tries, then a
// read into memory), serves its assets, counts the dependents that need it and
// unloads it under the release rules. Loaders are shared: the repositories keep
// them, and a running load keeps its own loader alive.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bundles/asset_address.h"
#include "engine/atlas_asset.h"
#include "engine/bundle_file.h"
#include "engine/routine.h"

namespace game {

enum class AssetBunldeType { Remote = 0, Local = 1, FreeAB = 2 };

class QBundleLoader : public std::enable_shared_from_this<QBundleLoader> {
public:
    using AssetCallback = std::function<void(BundleAsset)>;

    QBundleLoader(AssetBunldeType type, std::string bundleId, std::string path,
                  std::vector<std::shared_ptr<QBundleLoader>> dependencies);
    ~QBundleLoader();
    QBundleLoader(const QBundleLoader&) = delete;
    QBundleLoader& operator=(const QBundleLoader&) = delete;

    // Empty when there is no bundle or no such asset of that type.
    BundleAsset LoadAsset(const std::string& assetName, BundleAssetType type);
    // A Texture asset of that name, else the sprite of that name in one of the bundle's
    // SpriteAtlas assets. Textures are decoded once and dropped when the bundle unloads.
    std::optional<engine::Sprite> LoadSprite(const std::string& spriteName);
    // The callback runs on a later frame, also when the bundle is already loaded.
    // Once it returns, a bundle nobody holds is unloaded with its assets.
    void LoadAssetAsync(const std::string& assetName, BundleAssetType type, AssetCallback callback);
    void ReleaseManually();
    void MarkReload();
    bool CanRelease() const;

    AssetBunldeType type() const { return type_; }
    const std::string& bundleId() const { return bundleId_; }
    const std::string& path() const { return path_; }
    void SetPath(std::string path) { path_ = std::move(path); }
    bool manualRelease() const { return manualRelease_; }
    void SetManualRelease(bool manualRelease) { manualRelease_ = manualRelease; }
    bool IsLoaded() const { return bundle_ != nullptr; }
    bool IsLoading() const { return abLoading_; }
    bool ReloadPending() const { return reloadPending_; }
    int AssetLoadingCount() const { return assetLoadingCount_; }
    // Loaded (or loading) dependents that count on this bundle.
    int ReferencesCount() const { return referencesCount_; }
    const std::vector<std::shared_ptr<QBundleLoader>>& dependencies() const {
        return dependencies_;
    }

    // File reads of each load before the memory fall-back.
    static constexpr int kFileTries = 3;

private:
    void CheckReload();
    void LoadBundleSync();
    void LoadOwnBundleSync();
    // This loader and its dependencies all the way down that `needed` picks, each after the
    // ones it depends on (this loader last).
    std::vector<QBundleLoader*> LoadOrder(bool (*needed)(const QBundleLoader&));
    void LoadBundleAsync();
    static engine::Routine LoadBundleAsyncCor(std::shared_ptr<QBundleLoader> self);
    static engine::Routine LoadFromPathCor(std::shared_ptr<QBundleLoader> self);
    static engine::Routine LoadAssetAsyncCor(std::shared_ptr<QBundleLoader> self,
                                             std::string assetName, BundleAssetType type,
                                             AssetCallback callback);
    std::unique_ptr<engine::Bundle> LoadFallBack(const std::string& path);
    std::unique_ptr<engine::Bundle> LoadFromFile();
    void TryDelete();
    void Unload(bool unloadAllLoadedObjects);
    void UnloadOwn(bool unloadAllLoadedObjects);
    void HoldDependencies();
    void LetDependenciesGo(bool unloadAllLoadedObjects);
    // Stops counting in the dependencies, unloading none.
    void ForgetDependencies();
    void StartRoutine(engine::Routine routine);

    AssetBunldeType type_;
    std::string bundleId_;
    std::string path_;
    bool manualRelease_ = false;
    std::unique_ptr<engine::Bundle> bundle_;
    engine::BundleSprites sprites_;
    bool reloadPending_ = false;
    std::unique_ptr<engine::BundleLoadRequest> createRequest_;
    std::vector<std::shared_ptr<QBundleLoader>> dependencies_;
    int referencesCount_ = 0;
    bool abLoading_ = false;
    int assetLoadingCount_ = 0;
    // This loader counts in its dependencies' referencesCount.
    bool holdsDependencies_ = false;
};

}  // namespace game
