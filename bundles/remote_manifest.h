#pragma once
// The two content manifests: the package's (RemoteManifestLocal) and the
// current one (RemoteManifest), which is the package copy or a newer copy that
// an update stored in the data folder. While the game runs, an update cycle asks
// the content server for the newest protocol, downloads a newer manifest bundle,
// checks it and makes it current. A refused manifest never becomes current.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "bundles/asset_address.h"
#include "bundles/bundle_event.h"
#include "bundles/manifest_types.h"
#include "engine/component.h"
#include "engine/routine.h"
#include "framework/event_bus.h"

namespace game {

class RemoteManifestLocal : public engine::Component {
public:
    // Adds the component to the host object and loads the package manifest.
    static void Init();
    static RemoteManifestLocal* Instance();
    static const QBundleConfig* TryGet(const std::string& bundleId);
    static bool Contains(const std::string& bundleId);
    static const std::optional<QBundleManifest>& manifest();
    static void Reset();

    std::unique_ptr<engine::Component> clone() const override { return nullptr; }

private:
    static void Load();
};

class RemoteManifest : public engine::Component {
public:
    static constexpr const char* ProtocolSaveKey = "Remote_Manifest_Update_Protocol";
    static constexpr double SuccessInterval = 7200;
    static constexpr double FailInterval = 60;
    static constexpr int MaxRetryTimes = 3;
    static constexpr int kCheckEveryFrames = 100;

    // Start-up: the download managers, the package manifest, then the current one.
    // `canApplyUpdate` says whether a downloaded manifest may be applied at once.
    static void ModuleInit(std::function<bool()> canApplyUpdate);
    static bool Inited();
    static int Ver();
    static int SVer();
    static std::string HttpUrl();
    static const QBundleConfig* TryGet(const std::string& bundleId);
    static int GetBundleSizeKB(const std::string& bundleId);
    static const ManifestUpdateProtocol& UpdateProtocol();
    static const std::optional<QBundleManifest>& manifest();
    static RemoteManifest* Instance();
    // Raised after an update cycle that ended well.
    static BundleEvent& OnRemoteMainifestUpdateComplete();
    static void Reset();

    // Where a downloaded manifest bundle waits until it is applied.
    static std::string PendingManifestPath();

    bool updating() const { return updating_; }
    bool lastUpdateSucceeded() const { return lastUpdateSucceeded_; }
    double lastUpdateTime() const { return lastUpdateTime_; }
    bool pendingManifest() const { return pendingManifest_; }
    bool gameInited() const { return gameInited_; }

    void CheckUpdate();
    // Leaves the event bus and stops the update cycle (also done when destroyed).
    void StopListening();
    void TryApplyDownloadedManifest();

    std::unique_ptr<engine::Component> clone() const override { return nullptr; }

protected:
    void update() override;
    void on_destroy() override;

private:
    static void LoadManifest();
    static bool UsePersistentManifest();
    static std::optional<QBundleManifest> LoadManifestFile(const std::string& path);
    static void ApplyManifest(QBundleManifest manifest);
    static bool SavePersistentRemoteAssetsListVersion(const ManifestUpdateProtocol* protocol);

    void Listen();
    engine::Routine RequestUpdateProtocol();
    std::optional<ManifestUpdateProtocol> CheckProtocol(const std::string& text);
    void TryUpdateManifest(const BundleAsset& asset);
    void RemoteManifestCheck(const QBundleManifest& manifest) const;
    void FinishUpdate(bool succeeded);

    bool updating_ = false;
    bool lastUpdateSucceeded_ = false;
    double lastUpdateTime_ = -7201;
    int postRetryTimes_ = 0;
    int downloadRetryTimes_ = 0;
    int frameCounter_ = 0;
    bool gameInited_ = false;
    bool pendingManifest_ = false;
    int rememberedVer_ = 0;
    int rememberedSver_ = 0;
    // The protocol of this cycle; it becomes UpdateProtocol once its manifest is applied.
    std::optional<ManifestUpdateProtocol> offered_;
    std::vector<std::pair<GEventType, EventAction>> listeners_;
    engine::RoutineHandle cycle_;
};

}  // namespace game
