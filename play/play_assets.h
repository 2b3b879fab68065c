#pragma once
// Templates, clips and rigs of the play views, by bundle and asset name. The asset bundles are
// the source; tests may read them another way. A template, clip or rig that cannot be had is
// logged under GamePlay and gives null, so callers go on without it.

#include <functional>
#include <memory>
#include <string>

#include "bundles/asset_address.h"
#include "engine/animation_clip.h"
#include "engine/object.h"
#include "engine/rig.h"

namespace game {

class PlayAssets {
public:
    using Source = std::function<engine::AssetHandle(
        const std::string& bundleId, const std::string& assetName, engine::AssetType type)>;

    // The template instantiated as the last child of `parent`, or null.
    static engine::Object* MakeTemplate(const AssetAddress& address, engine::Object& parent);
    static engine::Object* MakeTemplate(const std::string& bundleId, const std::string& assetName,
                                        engine::Object& parent);
    // The template made under `parent` and its component T; a copy without one is destroyed
    // again and gives null.
    template <typename T>
    static T* MakeComponent(const AssetAddress& address, engine::Object& parent) {
        engine::Object* made = MakeTemplate(address, parent);
        T* component = made ? made->get_component<T>() : nullptr;
        if (made && !component)
            made->destroy();
        return component;
    }
    static std::shared_ptr<const engine::AnimationClip> LoadClip(const std::string& bundleId,
                                                                 const std::string& assetName);
    static std::shared_ptr<const engine::RigData> LoadRig(const std::string& bundleId,
                                                          const std::string& assetName);
    // Null brings the asset bundles back.
    static void SetSource(Source source);
};

}  // namespace game
