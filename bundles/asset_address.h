#pragma once
// The address of one asset: the bundle that holds it and its name inside it.
// Addresses compare by identity (the shared constant instances are the keys),
// so they cannot be copied; maps key them by pointer.

#include <string>

#include "engine/bundle_file.h"

namespace game {

class AssetAddress {
public:
    AssetAddress(std::string bundleId, std::string assetName)
        : bundleId(std::move(bundleId)), assetName(std::move(assetName)) {}
    AssetAddress(const AssetAddress&) = delete;
    AssetAddress& operator=(const AssetAddress&) = delete;

    const std::string bundleId;
    const std::string assetName;
};

// What an asset load gives: empty when the asset could not be had.
using BundleAsset = engine::AssetHandle;
using BundleAssetType = engine::AssetType;

}  // namespace game
