#pragma once
// The game's audio gate: every game sound goes through AudioManager, which plays it on the
// framework's sound player only while the player's sound switch is on, plays the click
// sound of every button, and vibrates through VibratePlayer while vibration is on.
// BgMusicManager loops the background music while the music switch is on.

#include <functional>
#include <memory>
#include <set>

#include "engine/audio.h"
#include "engine/component.h"
#include "engine/routine.h"
#include "engine/tween.h"
#include "framework/audio_assets.h"
#include "play/water_hooks.h"

namespace engine {
class Object;
}

namespace game {

class VibratePlayer {
public:
    // The native vibrator call (milliseconds-like first and second numbers).
    using Native = std::function<void(int first, int second)>;
    static void Vibrate(VibrateStrength strength);
    static void PlayNative(VibrateStrength strength);
    // The two numbers of a strength.
    static std::pair<int, int> NativeArgs(VibrateStrength strength);
    // Null: no vibrator (the desktop).
    static void SetNative(Native native);
};

class AudioManager {
public:
    static constexpr const char* ignoreClickTag = "IgnoreClick";
    static constexpr int kMaxLent = 5;

    // Keeps the switches, hooks the click of every button and becomes the play views'
    // sound gate.
    static void Init(std::function<bool()> soundOn, std::function<bool()> vibrateOn);
    static bool IsSoundOn();
    static bool IsVibrateOn();

    static void PlaySound(std::shared_ptr<const engine::AudioClip> clip);
    static void PlaySound(const AudioAddress& address);
    static void PlaySound(const AudioAddress& address, engine::AudioSource* source);
    static void PlayClickSound();
    static float PlayMusic(const AudioAddress& address, bool loop);
    static float PlayMusicFadeIn(const AudioAddress& address, bool loop, float fade);
    static void StopMusic(float fade);
    static void Vibrate(VibrateStrength strength);

    static engine::AudioSource& GetAudioSource();
    static void ReleaseAudioSource(engine::AudioSource& source);
    static int LentCount();

    static void OnAnyClick(engine::Object& clicked);
    // Forgets the switches, the lent sources and the click hook (tests).
    static void Reset();
};

class BgMusicManager : public engine::Component {
public:
    static constexpr const char* kObjectName = "BgMusicManager";
    static constexpr float musicFadeTime = 1.0f;
    static constexpr float musicCheckInterval = 0.1f;

    // Made on first use in the current engine.
    static BgMusicManager& Instance();
    // The music switch (the settings record's `music`); unset reads as off.
    static void SetMusicSwitch(std::function<bool()> musicOn);

    std::unique_ptr<engine::Component> clone() const override { return nullptr; }

    void TryPlayBgMusic();
    void StopBgMusic();
    // The settings' music switch changed.
    void OnMusicChanged(bool on);
    float PlayMusic(const AudioAddress& address);

    bool IsLooping() const { return loopRoutine.running(); }
    engine::AudioSource* MusicSource() const { return musicSource; }

private:
    void StopLoop();
    void FadeVolume(float target, float duration, std::function<void()> end);
    engine::Routine LoopRoutine(float wait);

    engine::RoutineHandle loopRoutine;
    engine::AudioSource* musicSource = nullptr;
    engine::Tween fade;
};

}  // namespace game
