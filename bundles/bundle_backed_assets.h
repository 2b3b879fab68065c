#pragma once
// The framework's asset seams served from the asset bundles: sound clips by
// address through ResManager and the engine's audio, the text tables from the
// local bundle "local/localization" and the sprites templates name. The app
// registers them at start-up.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/sprite.h"
#include "framework/audio_assets.h"

namespace game {

class BundleAudioAssets : public AudioAssets {
public:
    std::shared_ptr<const engine::AudioClip> LoadClip(const AudioAddress& address) override;
    void UnloadClip(const AudioAddress& address) override;
    void ReleaseBundle(const std::string& bundleId) override;

private:
    // Decoded once per asset while its bundle is held.
    std::map<std::pair<std::string, std::string>, std::shared_ptr<const engine::AudioClip>> clips;
};

// A text asset of a bundle by its full name or, in a folder bundle of the
// package, by its file name alone; nullopt when there is none.
std::optional<std::string> LoadBundleText(const std::string& bundleId,
                                          const std::string& assetName);

// A sprite named in a template as "<bundle id>:<sprite name>", e.g.
// "local/prefab_uiroot_toast_prefab:toast_bg.png"; nullopt (logged) otherwise.
std::optional<engine::Sprite> LoadTemplateSprite(std::string_view name);

// Registers BundleAudioAssets, the text-table loader of LocalizationManager and the
// templates' sprite source.
void RegisterBundleBackedAssets();

}  // namespace game
