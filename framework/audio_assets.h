#pragma once
// What the sound players need of the asset system. The asset bundles sit above
// this layer, so they register an implementation at start-up; until then every
// clip is missing.

#include <memory>
#include <string>

#include "engine/audio.h"

namespace game {

// The address of one audio asset. Compared by identity: callers keep shared
// constants, and every play of one constant finds the same cached clip.
class AudioAddress {
public:
    AudioAddress(std::string bundleId, std::string assetName)
        : bundleId(std::move(bundleId)), assetName(std::move(assetName)) {}
    AudioAddress(const AudioAddress&) = delete;
    AudioAddress& operator=(const AudioAddress&) = delete;

    const std::string bundleId;
    const std::string assetName;
};

class AudioAssets {
public:
    virtual ~AudioAssets() = default;
    // Synchronous load; null when the address holds no clip.
    virtual std::shared_ptr<const engine::AudioClip> LoadClip(const AudioAddress& address) = 0;
    virtual void UnloadClip(const AudioAddress& address) = 0;
    virtual void ReleaseBundle(const std::string& bundleId) = 0;

    // Null restores the default, which has no clips.
    static void Register(std::unique_ptr<AudioAssets> assets);
    static AudioAssets& Current();
};

}  // namespace game
