#pragma once
// The game's background-music player: one track at a time on its own source,
// started at full volume or with a linear fade-in, faded out on a cubic curve.
// Fades advance on game time, so they freeze while the game is paused. It does
// not know whether music is switched on; its callers check the settings first.

#include <memory>

#include "engine/audio.h"
#include "engine/handle.h"
#include "engine/routine.h"
#include "framework/audio_assets.h"

namespace game {

// Lives on the scene object "MusicPlayer", kept across scene loads. Made on
// first use in the current engine.
class MusicPlayer : public engine::Component {
public:
    static constexpr const char* kObjectName = "MusicPlayer";
    // What Play answers when the clip is missing.
    static constexpr float kMissingLength = 120;

    static MusicPlayer& Instance();
    static engine::Object& Root();

    // Both return the clip's length in seconds. A missing clip leaves the track
    // that plays as it is (a running fade stops where it was).
    float Play(const AudioAddress& address, bool loop);
    float PlayFadeIn(const AudioAddress& address, bool loop, float fadeSeconds);
    // Fades out and stops; nothing when no track plays. Keeps the address and its bundle.
    void Stop(float fadeSeconds);

    const AudioAddress* CurAddress() const { return Current; }
    // Null before the first track.
    engine::AudioSource* MusicSource() const { return Source.get(); }
    bool IsFading() const { return FadeRoutine.running(); }

    std::unique_ptr<engine::Component> clone() const override { return nullptr; }

private:
    float Start(const AudioAddress& address, bool loop, bool fade, float fadeSeconds);
    void StopFade();

    // Identity of the caller's constant; only its text is read.
    const AudioAddress* Current = nullptr;
    std::string CurrentBundle;
    engine::Handle<engine::AudioSource> Source;
    engine::RoutineHandle FadeRoutine;
};

}  // namespace game
