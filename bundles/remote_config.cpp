/*
 * Keeps the current texts of the registered configuration addresses and swaps in newer ones while
 * the game runs. Init loads the first texts, falling back from the bundle to the built-in
 * resource, and then listens for manifest updates. An update selects bundles, downloads them with
 * retries, reloads texts and tells the handlers which addresses were replaced. Texts and handlers
 * sit in one static state that outlives the component, while the progress of a running pass sits
 * in the component itself.
 */
#include "bundles/remote_config.h"

#include "bundles/builtin_resources.h"
#include "bundles/bundle_platform.h"
#include "bundles/download_manager.h"
#include "bundles/remote_manifest.h"
#include "bundles/res_manager.h"
#include "engine/engine.h"
#include "framework/debug_tool.h"

namespace game {

namespace {

// configTexts is keyed by the address pointer, so two equal address objects are separate entries,
// and the registered objects must outlive this state.
struct ConfigState {
    engine::Handle<RemoteConfigManager> instance;
    std::map<const AssetAddress*, std::string> configTexts;
    std::map<std::string, std::vector<const AssetAddress*>> addressesByBundle;
    int loadedCount = 0;
    bool inited = false;
    std::map<int, RemoteConfigManager::UpdateHandler> handlers;
    int nextHandler = 1;
};

ConfigState& State() {
    static ConfigState state;
    return state;
}

void Log(const std::string& text) {
    DebugTool::LogError(DebugTag::RemoteConfig, text);
}

// Cuts the name at its first '.': "shop.json" gives "Remote/Configs/shop". Without a dot, find
// returns npos and substr keeps the whole name.
std::string BuiltinName(const std::string& assetName) {
    return "Remote/Configs/" + assetName.substr(0, assetName.find('.'));
}

}  // namespace

std::vector<const AssetAddress*>& RemoteConfigList::Addresses() {
    static std::vector<const AssetAddress*> addresses;
    return addresses;
}

void RemoteConfigManager::Init(bool loadSync) {
    auto& state = State();
    if (auto* old = state.instance.get())
        old->object().destroy();
    engine::Object& host = engine::Engine::current().scene().create(kObjectName);
    host.dont_destroy_on_load();
    auto& manager = host.add_component<RemoteConfigManager>();
    state.instance = engine::Handle<RemoteConfigManager>(manager);
    // A repeated Init starts over with texts and bundle groups but leaves the handlers registered,
    // so their ids stay valid.
    state.configTexts.clear();
    state.addressesByBundle.clear();
    // Downloads and releases work on whole bundles, so addresses are grouped: two addresses in one
    // bundle make one entry with two pointers.
    for (const AssetAddress* address : RemoteConfigList::Addresses())
        state.addressesByBundle[address->bundleId].push_back(address);
    state.loadedCount = 0;
    state.inited = false;
    const auto& addresses = RemoteConfigList::Addresses();
    if (addresses.empty()) {
        // With no addresses OnConfigLoaded is not called, so nothing else would set inited.
        state.inited = true;
    } else if (loadSync) {
        for (const AssetAddress* address : addresses)
            manager.OnConfigLoaded(ResManager::LoadAsset(*address, BundleAssetType::Text),
                                   *address);
    } else {
        host.start_routine(manager.LoadOnePerFrame());
    }
    // The action holds a plain reference to the manager and must be removed before the manager
    // goes; on_destroy does so with the copy kept in manifestListener_.
    manager.manifestListener_ = EventAction([&manager] { manager.TryUpdateRemoteConfigs(); });
    RemoteManifest::OnRemoteMainifestUpdateComplete().Add(manager.manifestListener_);
}

engine::Routine RemoteConfigManager::LoadOnePerFrame() {
    // Works on a copy, so a change to the registered list between two frames cannot invalidate the
    // loop.
    const auto addresses = RemoteConfigList::Addresses();
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        // Waits before each address except the first, so four addresses take three frame waits.
        if (i > 0)
            co_await engine::next_frame();
        OnConfigLoaded(ResManager::LoadAsset(*addresses[i], BundleAssetType::Text), *addresses[i]);
    }
}

void RemoteConfigManager::on_destroy() {
    RemoteManifest::OnRemoteMainifestUpdateComplete().Remove(manifestListener_);
}

// Takes the first non-empty text from three sources: the asset handed in, a second load after the
// cached bundle is removed, and the built-in resource. An asset with empty text counts as a failed
// load. If all three fail, the address gets no entry in configTexts and GetConfigData answers
// nullopt for it.
void RemoteConfigManager::OnConfigLoaded(const BundleAsset& loaded, const AssetAddress& address) {
    auto& state = State();
    std::optional<std::string> text;
    if (loaded && !loaded.text().empty())
        text = std::string(loaded.text());
    if (!text) {
        Log("RemoteConfig Remote Load Fail:" + address.assetName);
        DownloadManager::RemoveCachedBundle(address.bundleId);
        // Without its record a bundle not loaded yet resolves to the package copy.
        auto again = ResManager::LoadAsset(address, BundleAssetType::Text);
        if (again && !again.text().empty())
            text = std::string(again.text());
    }
    if (!text) {
        Log("RemoteConfig Package Load Fail:" + address.assetName);
        text = BuiltinResources::LoadText(BuiltinName(address.assetName));
    }
    if (!text)
        Log("Fetal Error RemoteConfig Load Fail:" + address.assetName);
    else
        state.configTexts[&address] = std::move(*text);
    // Counted either way, so start-up never waits for a text that cannot come.
    if (++state.loadedCount == static_cast<int>(RemoteConfigList::Addresses().size())) {
        // The last answer closes the first load: with three addresses, the third call brings
        // loadedCount to 3. Bundles are released only now, because several addresses may read from
        // the same one.
        state.inited = true;
        for (const auto& [bundleId, addresses] : state.addressesByBundle)
            ResManager::ReleaseBundle(bundleId);
    }
}

// Runs on a manifest update and selects the bundles to fetch. A bundle qualifies when both
// manifests list it, v is equal, the current sv is higher and ExistBundleCurrent is false. Package
// v 1 sv 3 against current v 1 sv 5 can qualify; against current v 2 it is logged and skipped,
// whatever its sv.
void RemoteConfigManager::TryUpdateRemoteConfigs() {
    auto& state = State();
    if (!state.inited) {
        Log("TryUpdateRemoteConfigs Before Init");
        return;
    }
    // A running pass still uses the lists cleared below, so this check has to come before the
    // clearing.
    if (updating_)
        return;
    updatedAddresses_.clear();
    bundlesToUpdate_.clear();
    failedBundles_.clear();
    for (const auto& [bundleId, addresses] : state.addressesByBundle) {
        const QBundleConfig* current = RemoteManifest::TryGet(bundleId);
        if (!current) {
            Log("RemoteConfig not found in UpdateRemoteConfigs: " + bundleId);
            continue;
        }
        const QBundleConfig* package = RemoteManifestLocal::TryGet(bundleId);
        if (!package) {
            Log("RemoteConfig not marked as local in UpdateRemoteConfigs: " + bundleId);
            continue;
        }
        if (package->v != current->v) {
            DebugTool::LogErrorFormat(
                DebugTag::RemoteConfig,
                "There is a difference in the seperate version number between "
                "localVer:{0} remoteVer:{1} key:{2}",
                package->v, current->v, bundleId);
            continue;
        }
        if (package->sv < current->sv && !DownloadManager::ExistBundleCurrent(bundleId))
            bundlesToUpdate_.push_back(bundleId);
    }
    // A retry shrinks bundlesToUpdate_ to the failed bundles, while updatedAddresses_ keeps the
    // full selection, so the release at the end of the pass covers all of it.
    for (const auto& bundleId : bundlesToUpdate_) {
        for (const AssetAddress* address : state.addressesByBundle[bundleId])
            updatedAddresses_.insert(address);
    }
    if (bundlesToUpdate_.empty())
        return;
    // Set before the routine starts, so a manifest update that arrives during its network wait
    // finds the pass taken.
    updating_ = true;
    object().start_routine(DownloadRoutine());
}

engine::Routine RemoteConfigManager::DownloadRoutine() {
    while (!BundlePlatform::IsNetworkReachable())
        co_await engine::wait_seconds(2);
    // Waits a frame even when the network is up. Without it, a download that fails at once could
    // be restarted from inside its own callback.
    co_await engine::next_frame();
    DownloadUpdates();
}

void RemoteConfigManager::DownloadUpdates() {
    updating_ = true;
    if (bundlesToUpdate_.empty()) {
        updating_ = false;
        return;
    }
    // The full count is set before the first request, since a callback may run inside
    // DownloadInMemory. Counting up per request could hit 0 after the first of three bundles and
    // end the round too early.
    pendingDownloads_ = static_cast<int>(bundlesToUpdate_.size());
    // The callbacks hold a handle rather than this: an answer that arrives after the component is
    // destroyed gets null and does nothing.
    engine::Handle<RemoteConfigManager> self(*this);
    // A copy, because the callback that ends the round may change bundlesToUpdate_ while this loop
    // is still running.
    const auto bundles = bundlesToUpdate_;
    for (const auto& bundleId : bundles) {
        DownloadManager::DownloadInMemory(
            bundleId, true,
            [self](const std::string&) {
                if (auto* manager = self.get(); manager && --manager->pendingDownloads_ == 0)
                    manager->OnDownloadsFinished();
            },
            [self](const std::string& id) {
                if (auto* manager = self.get()) {
                    manager->failedBundles_.push_back(id);
                    if (--manager->pendingDownloads_ == 0)
                        manager->OnDownloadsFinished();
                }
            });
    }
}

void RemoteConfigManager::OnDownloadsFinished() {
    if (failedBundles_.empty()) {
        ReloadUpdatedConfigs();
        return;
    }
    bundlesToUpdate_ = failedBundles_;
    failedBundles_.clear();
    // The number of retries has no limit. updating_ stays true throughout, so
    // TryUpdateRemoteConfigs returns early until the pass ends.
    object().start_routine(DownloadRoutine());
}

void RemoteConfigManager::ReloadUpdatedConfigs() {
    auto& state = State();
    state.loadedCount = 0;
    answeredReloads_ = 0;
    replacedAddresses_.clear();
    std::vector<const AssetAddress*> reloads;
    for (const auto& bundleId : bundlesToUpdate_) {
        for (const AssetAddress* address : state.addressesByBundle[bundleId])
            reloads.push_back(address);
    }
    // The callbacks carry this total with them; the pass ends once that many answers have come in,
    // whether they brought a text or not.
    const int expected = static_cast<int>(reloads.size());
    engine::Handle<RemoteConfigManager> self(*this);
    for (const AssetAddress* address : reloads) {
        ResManager::LoadAssetAsync(*address, BundleAssetType::Text, true,
                                   [self, expected, address](BundleAsset asset) {
                                       if (auto* manager = self.get())
                                           manager->OnConfigReloaded(expected, asset, *address);
                                   });
    }
}

void RemoteConfigManager::OnConfigReloaded(int expected, const BundleAsset& asset,
                                           const AssetAddress& address) {
    auto& state = State();
    if (!asset || asset.text().empty()) {
        DownloadManager::RemoveCachedBundle(address.bundleId);
        Log("RemoteConfig OnLoadSuccess_Update Fail:" + address.assetName);
    } else {
        state.configTexts[&address] = std::string(asset.text());
        replacedAddresses_.insert(&address);
        ++state.loadedCount;
    }
    // A failed text keeps its previous value but still ends the pass, so
    // later manifest updates are not shut out.
    if (++answeredReloads_ < expected)
        return;
    updating_ = false;
    // Addresses may share a bundle; collecting the ids in a set makes one release per bundle.
    std::set<std::string> bundles;
    for (const AssetAddress* updated : updatedAddresses_)
        bundles.insert(updated->bundleId);
    for (const auto& bundleId : bundles)
        ResManager::ReleaseBundle(bundleId);
    bundlesToUpdate_.clear();
    failedBundles_.clear();
    if (replacedAddresses_.empty())
        return;
    // Both are copied because a handler may add or remove handlers, or cause this component's
    // members to change, while the loop runs. A handler removed by an earlier one is still called
    // in this round.
    const AddressSet replaced = replacedAddresses_;
    const auto handlers = state.handlers;
    for (const auto& [id, handler] : handlers)
        handler(replaced);
}

bool RemoteConfigManager::Inited() {
    return State().inited;
}

void RemoteConfigManager::SetInited(bool inited) {
    State().inited = inited;
}

// Hands out a copy, so a later reload cannot change or free a text the caller holds.
std::optional<std::string> RemoteConfigManager::GetConfigData(const AssetAddress& address) {
    auto& texts = State().configTexts;
    auto it = texts.find(&address);
    if (it == texts.end())
        return std::nullopt;
    return it->second;
}

RemoteConfigManager* RemoteConfigManager::Instance() {
    return State().instance.get();
}

// The first handler is stored under 1 and gets 1 back, leaving nextHandler at 2. An id is not
// reused when its handler is removed.
int RemoteConfigManager::AddUpdateCompleteHandler(UpdateHandler handler) {
    auto& state = State();
    state.handlers[state.nextHandler] = std::move(handler);
    return state.nextHandler++;
}

void RemoteConfigManager::RemoveUpdateCompleteHandler(int id) {
    State().handlers.erase(id);
}

// Unlike Init, this also drops the handlers and restarts the ids at 1, so an id obtained earlier
// must not be used for removal afterwards.
void RemoteConfigManager::Reset() {
    if (auto* old = State().instance.get())
        old->object().destroy();
    State() = ConfigState{};
}

}  // namespace game
