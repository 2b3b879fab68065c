#pragma once
// What the water views need of the meta game: the colour of each colour id and the
// game's sound and vibration gate. The meta game registers both at start-up; until then
// colours come from a fixed fallback palette and every sound is silent.

#include <functional>
#include <memory>

#include "engine/math2d.h"
#include "framework/audio_assets.h"

namespace engine {
class AudioSource;
}

namespace game {

class IWaterColors {
public:
    virtual ~IWaterColors() = default;
    virtual engine::Color GetColor(int colorId) = 0;
    virtual engine::Color GetLightColor(int colorId) = 0;
    // The palette's grey tones of hidden water (body and surface).
    virtual engine::Color GetGrayColor();
    virtual engine::Color GetGrayLightColor();
    // A special layout may bring its own bottle colour for one colour id, for its level.
    virtual void ResetSpecialColors() {}
    virtual void SetSpecialColor(int /*colorId*/, engine::Color /*color*/,
                                 engine::Color /*light*/) {}
    // Called after the player picked another colour theme. Listeners stay for the run:
    // one that outlives its owner must check that the owner is still there.
    virtual void AddThemeChangedListener(std::function<void()> /*listener*/) {}
};

enum class VibrateStrength { Heavy = 0, Light = 1, Medium = 2, Rigid = 3, Soft = 4 };

class IGameAudio {
public:
    virtual ~IGameAudio() = default;
    // Plays only while sounds are on.
    virtual void PlaySound(const AudioAddress& address) = 0;
    // Plays on a source lent by the audio manager, only while sounds are on.
    virtual void PlaySound(const AudioAddress& address, engine::AudioSource& source) {
        (void)address;
        (void)source;
    }
    // A source to play one sound on; null when the game lends none. Each lent source is
    // given back once through ReleaseAudioSource.
    virtual engine::AudioSource* GetAudioSource() { return nullptr; }
    virtual void ReleaseAudioSource(engine::AudioSource& source) { (void)source; }
    // Vibrates only while vibration is on.
    virtual void Vibrate(VibrateStrength strength) = 0;
    // Starts the background music, only while music is on.
    virtual void TryPlayBgMusic() {}
};

class WaterHooks {
public:
    static IWaterColors& Colors();
    static IGameAudio& Audio();
    // Take ownership; null brings the default back.
    static void SetColors(std::unique_ptr<IWaterColors> colors);
    static void SetAudio(std::unique_ptr<IGameAudio> audio);
};

// The game's sound addresses (the local sound bundles).
struct GameSounds {
    static const AudioAddress& PourShort(int index);  // 0..5: 1a, 1b, 2a, 2b, 3a, 3b
    static const AudioAddress& ClickTubeUp();
    static const AudioAddress& ClickTubeDown();
    static const AudioAddress& CapAppear();
    static const AudioAddress& TubeComplete();
    static const AudioAddress& GameOpen();
    static const AudioAddress& UIClick();
    static const AudioAddress& Win();
    static const AudioAddress& BGM();
    // A cover counted down to zero; a cover opening.
    static const AudioAddress& UncoverChecked();
    static const AudioAddress& UncoverSound();
    // A reward view closing; a gift box or the level chest opening.
    static const AudioAddress& RewardFadeOut();
    static const AudioAddress& OpenGiftboxRewards();
    static const AudioAddress& OpenLevelChestRewards();
};

}  // namespace game
