/*
 * Loads play assets by bundle and asset name and turns the raw handles into scene objects,
 * animation clips or rigs. The loaders all go through Load, which asks either the replacement
 * source or ResManager. The replacement lives in one static slot, so setting it affects every
 * later load in the process.
 */
#include "play/play_assets.h"

#include "bundles/res_manager.h"
#include "engine/animation_assets.h"
#include "engine/component_registry.h"
#include "engine/object.h"
#include "engine/template.h"
#include "framework/debug_tool.h"

namespace game {

namespace {

// A function-local static is built on first use, so it does not depend on the initialisation order
// of other files.
PlayAssets::Source& SourceSlot() {
    static PlayAssets::Source source;
    return source;
}

engine::AssetHandle Load(const std::string& bundleId, const std::string& assetName,
                         engine::AssetType type) {
    // A set source replaces the bundles completely: if it returns an empty handle, ResManager is
    // not tried as a fallback.
    if (SourceSlot())
        return SourceSlot()(bundleId, assetName, type);
    return ResManager::LoadAssetByName(bundleId, assetName, type);
}

// Clips and rigs name their sprites as templates do.
std::optional<engine::Sprite> TemplateSprite(std::string_view name) {
    return engine::component_registry().find_sprite(name);
}

}  // namespace

engine::Object* PlayAssets::MakeTemplate(const AssetAddress& address, engine::Object& parent) {
    return MakeTemplate(address.bundleId, address.assetName, parent);
}

engine::Object* PlayAssets::MakeTemplate(const std::string& bundleId, const std::string& assetName,
                                         engine::Object& parent) {
    engine::AssetHandle asset = Load(bundleId, assetName, engine::AssetType::Template);
    engine::Object* made =
        asset ? engine::instantiate_template(parent.scene(), asset, &parent) : nullptr;
    if (!made)
        DebugTool::LogError(DebugTag::GamePlay, "template missing: " + assetName);
    return made;
}

std::shared_ptr<const engine::AnimationClip> PlayAssets::LoadClip(const std::string& bundleId,
                                                                  const std::string& assetName) {
    engine::AssetHandle asset = Load(bundleId, assetName, engine::AssetType::AnimationClip);
    if (!asset)
        return nullptr;
    return engine::load_animation_clip(asset, TemplateSprite);
}

std::shared_ptr<const engine::RigData> PlayAssets::LoadRig(const std::string& bundleId,
                                                           const std::string& assetName) {
    engine::AssetHandle asset = Load(bundleId, assetName, engine::AssetType::SkeletalRig);
    // An asset that was not found and one that load_rig could not turn into a rig both end as null
    // and share the log below.
    std::shared_ptr<const engine::RigData> rig =
        asset ? engine::load_rig(asset, TemplateSprite) : nullptr;
    if (!rig)
        DebugTool::LogError(DebugTag::GamePlay, "rig missing: " + assetName);
    return rig;
}

void PlayAssets::SetSource(Source source) {
    // Assigning an empty function makes the test in Load false again.
    SourceSlot() = std::move(source);
}

}  // namespace game
