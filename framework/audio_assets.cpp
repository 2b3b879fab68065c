/*
 * Holds the single audio asset source behind Current, which is never null because Register swaps
 * an empty pointer for a source without clips.
 */
#include "framework/audio_assets.h"

namespace game {
namespace {

class NoAudioAssets : public AudioAssets {
public:
    std::shared_ptr<const engine::AudioClip> LoadClip(const AudioAddress&) override {
        return nullptr;
    }
    void UnloadClip(const AudioAddress&) override {}
    void ReleaseBundle(const std::string&) override {}
};

std::unique_ptr<AudioAssets>& slot() {
    static std::unique_ptr<AudioAssets> assets = std::make_unique<NoAudioAssets>();
    return assets;
}

}  // namespace

void AudioAssets::Register(std::unique_ptr<AudioAssets> assets) {
    // The previous source is destroyed here, so a reference taken from Current earlier must not be
    // used afterwards.
    slot() = assets ? std::move(assets) : std::make_unique<NoAudioAssets>();
}

AudioAssets& AudioAssets::Current() {
    return *slot();
}

}  // namespace game
