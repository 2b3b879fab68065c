/*
 * Brings the bundle system up in two steps and takes it down in a fixed order. Reset stops the
 * host object before it clears manifests, downloads and loaders.
 */
#include "bundles/bundle_system.h"

#include "bundles/bundle_platform.h"
#include "bundles/download_manager.h"
#include "bundles/download_task.h"
#include "bundles/qbundle_mono.h"
#include "bundles/qbundle_settings.h"
#include "bundles/remote_config.h"
#include "bundles/remote_manifest.h"
#include "bundles/res_manager.h"

namespace game {

void BundleSystem::Start(std::filesystem::path packageDir, std::filesystem::path dataDir) {
    BundlePlatform::SetFolders(std::move(packageDir), std::move(dataDir));
    QBundleSettings::Load();
}

void BundleSystem::Reset() {
    RemoteConfigManager::Reset();
    RemoteConfigList::Addresses().clear();
    // The host object's routines stop first, so no load or download outlives its state.
    QBundleMono::Reset();
    RemoteManifest::Reset();
    RemoteManifestLocal::Reset();
    DownloadManager::Reset();
    ExtraDownloadManager::Reset();
    ResManager::Reset();
    DownloadTimeouts::Reset();
    QBundleSettings::Reset();
    // Last, so that the resets above still run with the folders that Start set.
    BundlePlatform::Reset();
}

}  // namespace game
