#pragma once
// The game's sound-effect player: short clips, several at once, on a pool of
// audio sources that are recycled and never destroyed. It does not know whether
// sound is switched on; its callers check the settings first.

#include <deque>
#include <functional>
#include <memory>

#include "engine/audio.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "framework/audio_assets.h"
#include "framework/lfu_weight_cache.h"

namespace game {

// One per address asked for; an address without a clip keeps an empty entry, so
// it is not loaded again.
struct SoundClipEntry {
    std::shared_ptr<const engine::AudioClip> Clip;
};

// Lives on the scene object "SoundPlayer", kept across scene loads, with every
// pooled source. Made on first use in the current engine.
class SoundPlayer : public engine::Component {
public:
    static constexpr const char* kObjectName = "SoundPlayer";
    static constexpr int PoolCapacity = 10;

    static SoundPlayer& Instance();
    static engine::Object& Root();

    // Plays on an idle pooled source, which returns to the pool after the clip's
    // length in real seconds.
    void Play(const AudioAddress& address);
    // Plays on the caller's source, which stays the caller's (pooled when null).
    void Play(const AudioAddress& address, engine::AudioSource* source);
    void Play(std::shared_ptr<const engine::AudioClip> clip);

    // The oldest idle source, or a new one on Root when none is idle.
    engine::AudioSource& GetIdleAudioSource();
    void ReleaseAudioSource(engine::AudioSource& source);
    void RunAfterRealSeconds(float seconds, std::function<void()> action);

    int IdleCount() const { return static_cast<int>(IdleSources.size()); }
    // Null when the source is gone.
    engine::AudioSource* IdleAt(int index) const;

    std::unique_ptr<engine::Component> clone() const override { return nullptr; }

private:
    void Init();
    SoundClipEntry GetClipEntry(const AudioAddress& address);
    void PlayPooled(const std::shared_ptr<const engine::AudioClip>& clip);

    std::deque<engine::Handle<engine::AudioSource>> IdleSources;
    std::unique_ptr<LFUWeightCache<const AudioAddress*, SoundClipEntry>> ClipCache;
};

}  // namespace game
