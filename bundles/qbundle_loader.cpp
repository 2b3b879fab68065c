/*
 * Opens a bundle together with the bundles it depends on, hands out its assets and unloads it once
 * nothing needs it. A request first settles a pending reload, then loads in dependency order,
 * either on the spot or through routines that mark progress in abLoading_ and createRequest_. Both
 * ways share that state, so a synchronous load can finish an asynchronous one. A loader counts
 * once in its dependencies while it is loaded or loading; a failed load or an unload takes that
 * count back and may release them in turn.
 */
#include "bundles/qbundle_loader.h"

#include <fstream>
#include <iterator>
#include <unordered_set>
#include <utility>

#include "bundles/android_asset_load_util.h"
#include "bundles/bundle_id.h"
#include "bundles/bundle_platform.h"
#include "bundles/download_manager.h"
#include "bundles/manifest_types.h"
#include "bundles/qbundle_mono.h"
#include "bundles/qbundle_security.h"
#include "framework/debug_tool.h"

namespace game {

namespace {

// A file that cannot be opened gives nullopt, while an empty file gives an empty byte array.
std::optional<engine::Bytes> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return engine::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

QBundleLoader::QBundleLoader(AssetBunldeType type, std::string bundleId, std::string path,
                             std::vector<std::shared_ptr<QBundleLoader>> dependencies)
    : type_(type),
      bundleId_(std::move(bundleId)),
      path_(std::move(path)),
      dependencies_(std::move(dependencies)) {}

QBundleLoader::~QBundleLoader() {
    // A loader owns its dependencies: freeing a long chain through nested destructors
    // would overflow the stack, so the last owner of each takes its list over first.
    ForgetDependencies();
    // The counts are dropped before this move, because ForgetDependencies walks the list that is
    // emptied here.
    std::vector<std::shared_ptr<QBundleLoader>> pending = std::move(dependencies_);
    while (!pending.empty()) {
        std::shared_ptr<QBundleLoader> last = std::move(pending.back());
        pending.pop_back();
        // Other owners remain, so only this one reference is dropped and the loader keeps its
        // list.
        if (last.use_count() != 1)
            continue;
        last->ForgetDependencies();
        for (auto& dependency : last->dependencies_)
            pending.push_back(std::move(dependency));
        // Only moved-from null pointers are left; with the list cleared and the hold already
        // forgotten, the destructor of this loader has nothing to walk.
        last->dependencies_.clear();
    }
}

void QBundleLoader::ForgetDependencies() {
    if (!holdsDependencies_)
        return;
    holdsDependencies_ = false;
    for (auto& dependency : dependencies_)
        --dependency->referencesCount_;
}

// The predicate is not asked about this loader, which is always included, and a rejected
// dependency hides everything below it. If A depends on B and C, and B on C, the stack grows A, B,
// C and empties into the order C, B, A; A's own link to C is then skipped as seen.
std::vector<QBundleLoader*> QBundleLoader::LoadOrder(bool (*needed)(const QBundleLoader&)) {
    // Depth first on a stack of its own, each loader once: the dependency graph may be
    // far deeper than the call stack, and shared dependencies must not load twice.
    std::vector<QBundleLoader*> order;
    std::unordered_set<const QBundleLoader*> seen{this};
    std::vector<std::pair<QBundleLoader*, std::size_t>> path{{this, 0}};
    while (!path.empty()) {
        auto& [loader, next] = path.back();
        if (next < loader->dependencies_.size()) {
            // The index moves on before emplace_back, which may reallocate the stack and
            // invalidate both references; the loop fetches them afresh on its next turn.
            QBundleLoader* dependency = loader->dependencies_[next++].get();
            if (needed(*dependency) && seen.insert(dependency).second)
                path.emplace_back(dependency, 0);
            continue;
        }
        order.push_back(loader);
        path.pop_back();
    }
    return order;
}

BundleAsset QBundleLoader::LoadAsset(const std::string& assetName, BundleAssetType type) {
    // Must come before the load: while the old bundle is still open, LoadBundleSync returns at
    // once and the new file would not be read.
    CheckReload();
    LoadBundleSync();
    if (!bundle_)
        return {};
    return bundle_->load_asset(assetName, type);
}

std::optional<engine::Sprite> QBundleLoader::LoadSprite(const std::string& spriteName) {
    CheckReload();
    LoadBundleSync();
    if (!bundle_)
        return std::nullopt;
    return sprites_.find(*bundle_, spriteName);
}

void QBundleLoader::LoadAssetAsync(const std::string& assetName, BundleAssetType type,
                                   AssetCallback callback) {
    CheckReload();
    LoadBundleAsync();
    // The routine holds a shared pointer to this loader, so the loader must itself be owned by a
    // shared_ptr.
    StartRoutine(LoadAssetAsyncCor(shared_from_this(), assetName, type, std::move(callback)));
}

// Applies the conditions of CanRelease except manualRelease_, so this is the way to unload a
// bundle that the automatic release leaves alone.
void QBundleLoader::ReleaseManually() {
    if (referencesCount_ > 0) {
        DebugTool::LogWarningFormat(
            DebugTag::QBundle, "ReleaseManually when referencesCount > 0 bundleId:{0}", bundleId_);
        return;
    }
    if (abLoading_) {
        DebugTool::LogErrorFormat(DebugTag::QBundle, "ReleaseManually when abLoading bundleId:{0}",
                                  bundleId_);
        return;
    }
    if (assetLoadingCount_ > 0) {
        DebugTool::LogErrorFormat(DebugTag::QBundle,
                                  "ReleaseManually when assetLoadingCount > 0 bundleId:{0}",
                                  bundleId_);
        return;
    }
    Unload(true);
}

void QBundleLoader::MarkReload() {
    // With nothing loaded or loading no flag is needed, since the next load reads the file anyway.
    if (bundle_ || abLoading_)
        reloadPending_ = true;
}

bool QBundleLoader::CanRelease() const {
    return referencesCount_ <= 0 && !abLoading_ && assetLoadingCount_ <= 0 && !manualRelease_;
}

void QBundleLoader::CheckReload() {
    if (!reloadPending_ || abLoading_)
        return;  // a running load decides once it has ended
    if (bundle_) {
        // The flag stays while the download runs: the old bundle serves until the
        // new file is in place, and the first load after that reads it.
        if (DownloadManager::CheckIsDownloading(bundleId_))
            return;
        DebugTool::LogErrorFormat(DebugTag::QBundle,
                                  "serious error!! assetbunlde reload after downloaded address:{0}",
                                  bundleId_);
        // Passing false leaves out the objects already loaded from the old bundle. The hold on the
        // dependencies also stays, ready for the load that follows.
        bundle_->unload(false);
        bundle_.reset();
        sprites_.clear();
    }
    reloadPending_ = false;
}

std::unique_ptr<engine::Bundle> QBundleLoader::LoadFromFile() {
    return engine::Bundle::load_from_file(path_, engine::kBundleFileHeaderSize);
}

void QBundleLoader::LoadBundleSync() {
    if (bundle_)
        return;
    // Bundles already open are skipped along with what lies below them. A dependency that fails
    // does not stop the loop, so the loaders after it are still tried.
    for (QBundleLoader* loader : LoadOrder([](const QBundleLoader& l) { return !l.bundle_; }))
        loader->LoadOwnBundleSync();
}

void QBundleLoader::LoadOwnBundleSync() {
    // Taken before the file is opened, so the dependencies count as needed during the load; the
    // failure path below gives it back.
    HoldDependencies();
    if (abLoading_) {
        // Finishes the asynchronous load on the spot instead of opening the file twice.
        if (createRequest_) {
            // abLoading_ stays set, because the waiting routine clears it. If the request yields
            // no bundle, bundle_ stays empty and the routine goes on to its next try.
            bundle_ = createRequest_->take();
            createRequest_.reset();
        }
        return;
    }
    for (int attempt = 0; attempt < kFileTries && !bundle_; ++attempt)
        bundle_ = LoadFromFile();
    if (!bundle_)
        bundle_ = LoadFallBack(path_);
    if (!bundle_) {
        TryDelete();
        DebugTool::LogErrorFormat(DebugTag::QBundle, "LoadBundleSync fail times:{0} bundleId:{1}",
                                  kFileTries + 1, bundleId_);
        LetDependenciesGo(true);
    }
}

void QBundleLoader::LoadBundleAsync() {
    if (bundle_ || abLoading_)
        return;
    // Dependencies start first; each load waits for its own direct ones.
    for (QBundleLoader* loader :
         LoadOrder([](const QBundleLoader& l) { return !l.bundle_ && !l.abLoading_; })) {
        // Flag and count are set before the routine starts. As dependencies come first in the
        // order, a dependent's routine already finds them marked as loading and waits for them.
        loader->abLoading_ = true;
        loader->HoldDependencies();
        loader->StartRoutine(LoadBundleAsyncCor(loader->shared_from_this()));
    }
}

engine::Routine QBundleLoader::LoadBundleAsyncCor(std::shared_ptr<QBundleLoader> self) {
    // A successful try has already cleared abLoading_ inside LoadFromPathCor; a failed one leaves
    // it set, so waiting asset requests hold on through the retries and the fall-back.
    for (int attempt = 0; attempt < kFileTries && !self->bundle_; ++attempt)
        co_await LoadFromPathCor(self);
    if (!self->bundle_) {
        self->bundle_ = self->LoadFallBack(self->path_);
        if (!self->bundle_) {
            self->TryDelete();
            DebugTool::LogErrorFormat(DebugTag::QBundle,
                                      "LoadBundleAsyncCor fail times:{0} bundleId:{1}",
                                      kFileTries + 1, self->bundleId_);
        }
    }
    self->abLoading_ = false;
    // The flag is cleared on failure too, otherwise dependents and asset requests would wait
    // forever.
    if (!self->bundle_)
        self->LetDependenciesGo(true);
}

engine::Routine QBundleLoader::LoadFromPathCor(std::shared_ptr<QBundleLoader> self) {
    self->createRequest_ = engine::BundleLoadRequest::start(BundlePlatform::Workers(), self->path_,
                                                            engine::kBundleFileHeaderSize);
    co_await engine::wait_until(
        [raw = self.get()] { return !raw->createRequest_ || raw->createRequest_->is_done(); });
    // A synchronous load may have taken the request meanwhile.
    if (self->createRequest_) {
        self->bundle_ = self->createRequest_->take();
        self->createRequest_.reset();
    }
    if (!self->bundle_)
        co_return;
    // Each dependency waits for its own in the same way, so waiting for the direct ones covers the
    // chain. A failed dependency also clears its flag, so it delays this load but does not block
    // it.
    for (auto& dependency : self->dependencies_) {
        auto* raw = dependency.get();
        co_await engine::wait_until([raw] { return !raw->abLoading_; });
    }
    self->abLoading_ = false;
}

engine::Routine QBundleLoader::LoadAssetAsyncCor(std::shared_ptr<QBundleLoader> self,
                                                 std::string assetName, BundleAssetType type,
                                                 AssetCallback callback) {
    // Counted before the first wait, so CanRelease stays false while the request is pending.
    ++self->assetLoadingCount_;
    // Always a later frame, so a callback never runs inside the request.
    co_await engine::next_frame();
    co_await engine::wait_until([raw = self.get()] { return !raw->abLoading_; });
    BundleAsset asset;
    if (self->bundle_) {
        asset = self->bundle_->load_asset(assetName, type);
        if (!asset) {
            DebugTool::LogErrorFormat(DebugTag::QBundle, "Error in LoadAssetAsyncCor url:{0} - {1}",
                                      self->path_, assetName);
        }
    }
    // Lowered before the callback and checked after it, so a new request started in the callback
    // can still keep the bundle. With two requests pending, the first to finish sees a count of 1
    // and leaves the unload to the second.
    --self->assetLoadingCount_;
    if (callback)
        callback(asset);
    if (self->CanRelease())
        self->Unload(true);
}

std::unique_ptr<engine::Bundle> QBundleLoader::LoadFallBack(const std::string& path) {
    std::optional<engine::Bytes> bytes;
    const std::string root = ManifestPaths::LocalBundleRoot();
    // The size test keeps the substr below in range. With root "/p/bundles" (10 characters), path
    // "/p/bundles/ui/a" is cut from position 11, past the separator, giving "ui/a".
    if (BundlePlatform::IsAndroid() && path.size() > root.size() && path.starts_with(root)) {
        bytes = AndroidAssetLoadUtil::LoadAssetFile(
            path.substr(root.size() + 1), static_cast<int>(engine::kBundleFileHeaderSize));
    } else if (auto whole = ReadWholeFile(path)) {
        bytes = QBundleSecurity::StripHeader(*whole);
    }
    std::unique_ptr<engine::Bundle> bundle;
    std::string error;
    // If nothing could be read, the bundle stays null and error stays empty, so the log line
    // carries no detail.
    if (bytes)
        bundle = engine::Bundle::load_from_memory(std::move(*bytes), &error);
    if (!bundle) {
        DebugTool::LogError(DebugTag::QBundle, "Load assetBundle fallBack failed. AssetPath: " +
                                                   path + "." + (error.empty() ? "" : " " + error));
    } else {
        DebugTool::LogError(DebugTag::QBundle,
                            "Load assetBundle fallBack succeeded. AssetPath: " + path + ".");
    }
    return bundle;
}

// Clears away a remote bundle that failed every way of loading. The cache entry goes even when the
// file lies outside the persistent root and is kept. A file that is already gone is not an error
// for remove.
void QBundleLoader::TryDelete() {
    if (type_ != AssetBunldeType::Remote)
        return;
    // A remote loader may read the package's copy: only downloaded files go.
    if (IsPathInside(path_, ManifestPaths::PersistentBundleRoot())) {
        std::error_code ec;
        std::filesystem::remove(path_, ec);
        if (ec)
            DebugTool::LogError(DebugTag::QBundle, "TryDelete:" + ec.message());
    }
    DownloadManager::RemoveCachedBundle(bundleId_);
}

// The dependencies are let go even if this loader has no open bundle, since the hold is tracked
// apart from it.
void QBundleLoader::Unload(bool unloadAllLoadedObjects) {
    UnloadOwn(unloadAllLoadedObjects);
    LetDependenciesGo(unloadAllLoadedObjects);
}

void QBundleLoader::UnloadOwn(bool unloadAllLoadedObjects) {
    if (!bundle_)
        return;
    // The next load opens the file anew, so a pending reload has nothing left to do.
    reloadPending_ = false;
    bundle_->unload(unloadAllLoadedObjects);
    bundle_.reset();
    sprites_.clear();
}

void QBundleLoader::HoldDependencies() {
    // Makes repeated calls harmless: a synchronous load that joins a running one must not count
    // twice, because the count is taken back once.
    if (holdsDependencies_)
        return;
    holdsDependencies_ = true;
    for (auto& dependency : dependencies_)
        ++dependency->referencesCount_;
}

// If A depends on B and C, and B on C, then C counts 2. Letting A go takes B to 0, which unloads
// and queues it, and C to 1; B's turn then takes C to 0 and unloads it.
void QBundleLoader::LetDependenciesGo(bool unloadAllLoadedObjects) {
    // A worklist, not recursion: a released dependency lets its own go in turn.
    std::vector<QBundleLoader*> letGo{this};
    while (!letGo.empty()) {
        QBundleLoader* loader = letGo.back();
        letGo.pop_back();
        if (!loader->holdsDependencies_)
            continue;
        loader->holdsDependencies_ = false;
        for (auto& dependency : loader->dependencies_) {
            --dependency->referencesCount_;
            // A dependency that is marked manual, still loading or serving a request stays open
            // and keeps its own hold.
            if (dependency->CanRelease()) {
                dependency->UnloadOwn(unloadAllLoadedObjects);
                letGo.push_back(dependency.get());
            }
        }
    }
}

// The routine runs on a host object rather than on this loader, which is why the loading routines
// are static and carry their own shared pointer.
void QBundleLoader::StartRoutine(engine::Routine routine) {
    QBundleMono::GetHostObject().start_routine(std::move(routine));
}

}  // namespace game
