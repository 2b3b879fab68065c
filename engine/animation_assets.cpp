/*
 * Turns a bundle asset into a shared, read-only clip, rig or sound. Each loader first passes the
 * handle through of_type(), which logs and refuses an empty or mistyped one, and only then reads
 * its text or bytes. Clips and rigs are parsed here and log the parser's reason on failure; sounds
 * are handed to the Audio object.
 */
#include "engine/animation_assets.h"

#include "engine/log.h"

#include <string>

namespace engine {
namespace {

bool of_type(const AssetHandle& asset, AssetType type, const char* what) {
    // The empty handle is tested first because the later check and message need the asset's type
    // and name.
    if (!asset) {
        log_error(std::string("Assets: no asset to read ") + what + " from");
        return false;
    }
    if (asset.type() != type) {
        log_error("Assets: '" + asset.name() + "' is a " +
                  std::string(asset_type_name(asset.type())) + ", not " + what);
        return false;
    }
    return true;
}

}  // namespace

std::shared_ptr<const AnimationClip> load_animation_clip(const AssetHandle& asset,
                                                         const SpriteResolver& sprites) {
    if (!of_type(asset, AssetType::AnimationClip, "an animation clip"))
        return nullptr;
    std::string error;
    auto clip = AnimationClip::parse(asset.text(), &error, sprites);
    if (!clip) {
        log_error("Assets: clip '" + asset.name() + "' does not read: " + error);
        return nullptr;
    }
    return std::make_shared<const AnimationClip>(std::move(*clip));
}

std::shared_ptr<const RigData> load_rig(const AssetHandle& asset, const SpriteResolver& sprites) {
    if (!of_type(asset, AssetType::SkeletalRig, "a skeletal rig"))
        return nullptr;
    std::string error;
    auto rig = RigData::parse(asset.text(), &error, sprites);
    if (!rig) {
        log_error("Assets: rig '" + asset.name() + "' does not read: " + error);
        return nullptr;
    }
    return std::make_shared<const RigData>(std::move(*rig));
}

std::shared_ptr<const AudioClip> load_audio_clip(Audio& audio, const AssetHandle& asset) {
    if (!of_type(asset, AssetType::AudioClip, "an audio clip"))
        return nullptr;
    // A null result from the audio object is passed on as it is.
    return audio.load_clip(asset.bytes(), asset.name());
}

}  // namespace engine
