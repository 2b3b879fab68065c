#pragma once
// Keyframe clips, rigs and sounds from bundle assets: the asset's type is checked, then
// its bytes are decoded. Each gives null (logged with the asset's name) for an empty
// handle, an asset of another type or bytes that do not decode.

#include "engine/animation_clip.h"
#include "engine/audio.h"
#include "engine/bundle_file.h"
#include "engine/rig.h"

#include <memory>

namespace engine {

std::shared_ptr<const AnimationClip> load_animation_clip(const AssetHandle& asset,
                                                         const SpriteResolver& sprites = {});
std::shared_ptr<const RigData> load_rig(const AssetHandle& asset,
                                        const SpriteResolver& sprites = {});
std::shared_ptr<const AudioClip> load_audio_clip(Audio& audio, const AssetHandle& asset);

}  // namespace engine
