#pragma once
// Texts of configuration files that ship in manifest-listed bundles and can be
// replaced by newer downloads. Loaded once at start-up; after each successful
// manifest update the bundles with a newer sub-version are downloaded, their
// texts reloaded, and the set of replaced addresses announced.

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "bundles/asset_address.h"
#include "engine/component.h"
#include "engine/routine.h"
#include "framework/event_bus.h"

namespace game {

class RemoteConfigList {
public:
    // The registered configuration addresses, in order; empty as shipped.
    static std::vector<const AssetAddress*>& Addresses();
};

using AddressSet = std::set<const AssetAddress*>;

class RemoteConfigManager : public engine::Component {
public:
    static constexpr const char* kObjectName = "RemoteConfigManager";
    using UpdateHandler = std::function<void(const AddressSet&)>;

    static void Init(bool loadSync);
    static bool Inited();
    static void SetInited(bool inited);
    // The current text of that very address object; nullopt for any other.
    static std::optional<std::string> GetConfigData(const AssetAddress& address);
    static RemoteConfigManager* Instance();
    // Handlers of OnUpdateComplete, raised after a reload pass replaced texts.
    static int AddUpdateCompleteHandler(UpdateHandler handler);
    static void RemoveUpdateCompleteHandler(int id);
    static void Reset();

    bool updating() const { return updating_; }
    const AddressSet& updatedAddresses() const { return updatedAddresses_; }

    std::unique_ptr<engine::Component> clone() const override { return nullptr; }

protected:
    void on_destroy() override;

private:
    engine::Routine LoadOnePerFrame();
    void OnConfigLoaded(const BundleAsset& asset, const AssetAddress& address);
    void TryUpdateRemoteConfigs();
    engine::Routine DownloadRoutine();
    void DownloadUpdates();
    void OnDownloadsFinished();
    void ReloadUpdatedConfigs();
    void OnConfigReloaded(int expected, const BundleAsset& asset, const AssetAddress& address);

    bool updating_ = false;
    AddressSet updatedAddresses_;
    AddressSet replacedAddresses_;
    std::vector<std::string> bundlesToUpdate_;
    std::vector<std::string> failedBundles_;
    int pendingDownloads_ = 0;
    int answeredReloads_ = 0;
    EventAction manifestListener_;
};

}  // namespace game
