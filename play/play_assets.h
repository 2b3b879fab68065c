#pragma once
// Templates, clips and rigs of the play views, by bundle and asset name. The asset bundles are
// the source; tests may read them another way. A template, clip or rig that cannot be had is
// logged under GamePlay and gives null, so callers go on without it.

#include <functional>
#include <memory>
#include <string>

#include "bundles/asset_address.h"
#include "engine/animation_clip.h"
#include "engine/rig.h"

namespace engine {
class Object;
}

namespace game {

class PlayAssets {
public:
    using Source = std::function<engine::AssetHandle(
        const std::string& bundleId, const std::string& assetName, engine::AssetType type)>;

    // The template instantiated as the last child of `parent`, or null.
    static engine::Object* MakeTemplate(const AssetAddress& address, engine::Object& parent);
    static engine::Object* MakeTemplate(const std::string& bundleId, const std::string& assetName,
                                        engine::Object& parent);
    static std::shared_ptr<const engine::AnimationClip> LoadClip(const std::string& bundleId,
                                                                 const std::string& assetName);
    static std::shared_ptr<const engine::RigData> LoadRig(const std::string& bundleId,
                                                          const std::string& assetName);
    // Null brings the asset bundles back.
    static void SetSource(Source source);
};

}  // namespace game
