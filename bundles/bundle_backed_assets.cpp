/*
 * Answers the framework's requests for sounds, texts and sprites by loading them from bundles
 * through ResManager. RegisterBundleBackedAssets installs the three providers, and requests reach
 * them from then on. Only clips are cached here, keyed by bundle id and asset name; a text or
 * sprite request goes to ResManager each time. A clip or text that cannot be loaded comes back as
 * nullptr or nullopt.
 */
#include "bundles/bundle_backed_assets.h"

#include "bundles/res_manager.h"
#include "engine/audio.h"
#include "engine/component_registry.h"
#include "framework/debug_tool.h"
#include "framework/localization_manager.h"

namespace game {
namespace {

constexpr const char* kLocalAssetRoot = "Assets/AssetBundles/Local/";
constexpr const char* kLocalBundlePrefix = "local/";

}  // namespace

std::optional<engine::Sprite> LoadTemplateSprite(std::string_view name) {
    // The last colon splits the name, so "local/a:b.png" gives bundle "local/a" and sprite
    // "b.png"; a colon at either end would leave one part empty and is refused.
    const std::size_t colon = name.rfind(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == name.size()) {
        DebugTool::LogErrorFormat(DebugTag::QBundle, "sprite {0} is not bundle:name",
                                  std::string(name));
        return std::nullopt;
    }
    return ResManager::LoadSpriteByName(std::string(name.substr(0, colon)),
                                        std::string(name.substr(colon + 1)));
}

std::shared_ptr<const engine::AudioClip> BundleAudioAssets::LoadClip(const AudioAddress& address) {
    const auto key = std::make_pair(address.bundleId, address.assetName);
    if (auto found = clips.find(key); found != clips.end())
        return found->second;
    BundleAsset asset = ResManager::LoadAssetByName(address.bundleId, address.assetName,
                                                    BundleAssetType::AudioClip);
    engine::Audio* audio = engine::Audio::current_or_null();
    if (!asset || !audio)
        return nullptr;
    std::string error;
    auto clip = audio->load_clip(asset.bytes(), address.assetName, &error);
    if (!clip) {
        DebugTool::LogErrorFormat(DebugTag::Sound, "clip {0} not decoded:{1}", address.assetName,
                                  error);
        return nullptr;
    }
    // Only a decoded clip is stored, so after a failure the next call tries the load again.
    clips.emplace(key, clip);
    return clip;
}

void BundleAudioAssets::UnloadClip(const AudioAddress& address) {
    clips.erase(std::make_pair(address.bundleId, address.assetName));
}

void BundleAudioAssets::ReleaseBundle(const std::string& bundleId) {
    // Callers that still hold a shared_ptr keep their clip; only the cache's share goes.
    std::erase_if(clips, [&bundleId](const auto& entry) { return entry.first.first == bundleId; });
    ResManager::ReleaseBundle(bundleId);
}

std::optional<std::string> LoadBundleText(const std::string& bundleId,
                                          const std::string& assetName) {
    BundleAsset asset = ResManager::LoadAssetByName(bundleId, assetName, BundleAssetType::Text);
    // A folder bundle of the package holds its folder's files under their full names.
    const std::string prefix = kLocalBundlePrefix;
    // The second try is for names without a folder: "local/localization" with "en.txt" asks for
    // "Assets/AssetBundles/Local/localization/en.txt".
    if (!asset && bundleId.rfind(prefix, 0) == 0 && assetName.find('/') == std::string::npos) {
        const std::string full = kLocalAssetRoot + bundleId.substr(prefix.size()) + "/" + assetName;
        asset = ResManager::LoadAssetByName(bundleId, full, BundleAssetType::Text);
    }
    if (!asset)
        return std::nullopt;
    return std::string(asset.text());
}

void RegisterBundleBackedAssets() {
    AudioAssets::Register(std::make_unique<BundleAudioAssets>());
    LocalizationManager::SetTableLoader(LoadBundleText);
    engine::component_registry().set_sprite_source(LoadTemplateSprite);
}

}  // namespace game
