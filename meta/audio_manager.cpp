/*
 * Puts sounds, button clicks, vibration and background music behind switches that are asked again
 * at each use. Init stores the sound and vibration switches, hooks the button clicks and gives the
 * play views a ManagerAudio, whose calls lead back to the managers here. One AudioState holds the
 * switches, the click hook, the lent sources and the vibrator call. BgMusicManager has an audio
 * source of its own and a routine that starts the track again after it ends; its switch is set
 * separately, but Reset clears it with the rest.
 */
#include "meta/audio_manager.h"

#include "engine/engine.h"
#include "engine/object.h"
#include "framework/debug_tool.h"
#include "framework/input_manager.h"
#include "framework/music_player.h"
#include "framework/object_tag.h"
#include "framework/sound_player.h"

namespace game {
namespace {

// lentSources owns nothing: the pointers only serve to recognise a source when it comes back.
struct AudioState {
    std::function<bool()> soundOn;
    std::function<bool()> vibrateOn;
    std::set<engine::AudioSource*> lentSources;
    Delegate<engine::Object&> clickHook;
    VibratePlayer::Native native;
    std::function<bool()> musicOn;
};

AudioState& State() {
    static AudioState state;
    return state;
}

// The play views' sound gate.
class ManagerAudio : public IGameAudio {
public:
    void PlaySound(const AudioAddress& address) override { AudioManager::PlaySound(address); }
    void PlaySound(const AudioAddress& address, engine::AudioSource& source) override {
        AudioManager::PlaySound(address, &source);
    }
    engine::AudioSource* GetAudioSource() override { return &AudioManager::GetAudioSource(); }
    void ReleaseAudioSource(engine::AudioSource& source) override {
        AudioManager::ReleaseAudioSource(source);
    }
    void Vibrate(VibrateStrength strength) override { AudioManager::Vibrate(strength); }
    void TryPlayBgMusic() override { BgMusicManager::Instance().TryPlayBgMusic(); }
};

// A handle reads as null once its manager is destroyed, which tells Instance() to make a new one.
engine::Handle<BgMusicManager>& MusicSlot() {
    static engine::Handle<BgMusicManager> handle;
    return handle;
}

}  // namespace

// --- VibratePlayer

std::pair<int, int> VibratePlayer::NativeArgs(VibrateStrength strength) {
    switch (strength) {
        case VibrateStrength::Heavy:
            return {50, 150};
        case VibrateStrength::Light:
            return {50, 50};
        case VibrateStrength::Medium:
            return {50, 100};
        case VibrateStrength::Rigid:
            return {30, 100};
        case VibrateStrength::Soft:
            return {30, 50};
    }
    // Reached only by a value outside the enum, which gets the numbers of Medium.
    return {50, 100};
}

// Checks only that a vibrator call is set; the player's switch is checked earlier, in
// AudioManager::Vibrate.
void VibratePlayer::PlayNative(VibrateStrength strength) {
    if (!State().native)
        return;
    const auto [first, second] = NativeArgs(strength);
    State().native(first, second);
}

void VibratePlayer::Vibrate(VibrateStrength strength) {
    PlayNative(strength);
}

void VibratePlayer::SetNative(Native native) {
    State().native = std::move(native);
}

// --- AudioManager

void AudioManager::Init(std::function<bool()> soundOn, std::function<bool()> vibrateOn) {
    AudioState& s = State();
    s.soundOn = std::move(soundOn);
    s.vibrateOn = std::move(vibrateOn);
    // A repeated Init takes the old hook off first, or one click would play its sound twice.
    if (s.clickHook)
        BtnClick::remove_OnClickAct(s.clickHook);
    s.clickHook = Delegate<engine::Object&>([](engine::Object& clicked) { OnAnyClick(clicked); });
    BtnClick::add_OnClickAct(s.clickHook);
    WaterHooks::SetAudio(std::make_unique<ManagerAudio>());
}

void AudioManager::Reset() {
    AudioState& s = State();
    // The hook must be removed while the state still holds it, because the assignment below drops
    // the delegate that the removal needs.
    if (s.clickHook)
        BtnClick::remove_OnClickAct(s.clickHook);
    s = AudioState();
    WaterHooks::SetAudio(nullptr);
}

// An unset switch reads as off, so no sound plays before Init.
bool AudioManager::IsSoundOn() {
    return State().soundOn && State().soundOn();
}
bool AudioManager::IsVibrateOn() {
    return State().vibrateOn && State().vibrateOn();
}

void AudioManager::PlaySound(std::shared_ptr<const engine::AudioClip> clip) {
    if (IsSoundOn() && clip)
        SoundPlayer::Instance().Play(std::move(clip));
}

void AudioManager::PlaySound(const AudioAddress& address) {
    if (IsSoundOn())
        SoundPlayer::Instance().Play(address);
}

void AudioManager::PlaySound(const AudioAddress& address, engine::AudioSource* source) {
    if (IsSoundOn())
        SoundPlayer::Instance().Play(address, source);
}

void AudioManager::PlayClickSound() {
    PlaySound(GameSounds::UIClick());
}

// Follows the sound switch, not the music switch, and returns 0 when that is off.
float AudioManager::PlayMusic(const AudioAddress& address, bool loop) {
    return IsSoundOn() ? MusicPlayer::Instance().Play(address, loop) : 0.0f;
}

float AudioManager::PlayMusicFadeIn(const AudioAddress& address, bool loop, float fade) {
    return IsSoundOn() ? MusicPlayer::Instance().PlayFadeIn(address, loop, fade) : 0.0f;
}

// Has no switch check, so music that is already playing can still be stopped after sound is turned
// off.
void AudioManager::StopMusic(float fade) {
    MusicPlayer::Instance().Stop(fade);
}

void AudioManager::Vibrate(VibrateStrength strength) {
    if (IsVibrateOn())
        VibratePlayer::Vibrate(strength);
}

// Lends a source whatever the sound switch says; it counts as lent until ReleaseAudioSource gets
// it back.
engine::AudioSource& AudioManager::GetAudioSource() {
    engine::AudioSource& source = SoundPlayer::Instance().GetIdleAudioSource();
    State().lentSources.insert(&source);
    // This only reports: with five sources out, a sixth is logged and still lent.
    if (static_cast<int>(State().lentSources.size()) > kMaxLent)
        DebugTool::LogError(DebugTag::Sound, "Free AudioSource Count >= 6");
    return source;
}

void AudioManager::ReleaseAudioSource(engine::AudioSource& source) {
    auto& lent = State().lentSources;
    // erase returns 0 for a source that was never lent or has already come back. Stopping here
    // keeps the sound player from getting the same source back twice.
    if (!lent.erase(&source)) {
        DebugTool::LogError(DebugTag::Sound, "Release a illegal AudioSource");
        return;
    }
    SoundPlayer::Instance().ReleaseAudioSource(source);
}

int AudioManager::LentCount() {
    return static_cast<int>(State().lentSources.size());
}

// Reached through the click hook for each button; the tag lets single objects stay silent.
void AudioManager::OnAnyClick(engine::Object& clicked) {
    if (ObjectTag::Of(clicked) != ignoreClickTag)
        PlayClickSound();
}

// --- BgMusicManager

BgMusicManager& BgMusicManager::Instance() {
    auto& slot = MusicSlot();
    if (BgMusicManager* live = slot.get())
        return *live;
    engine::Object& object = engine::Engine::current().scene().create(kObjectName);
    object.dont_destroy_on_load();
    BgMusicManager& manager = object.add_component<BgMusicManager>();
    slot = engine::Handle<BgMusicManager>(manager);
    return manager;
}

void BgMusicManager::SetMusicSwitch(std::function<bool()> musicOn) {
    State().musicOn = std::move(musicOn);
}

void BgMusicManager::OnMusicChanged(bool on) {
    if (on)
        TryPlayBgMusic();
    else
        StopBgMusic();
}

void BgMusicManager::StopLoop() {
    loopRoutine.stop();
    loopRoutine = {};
}

// Ending the old loop first keeps a single one running. With the music on, a call during a track
// starts that track over after the 0.1 s wait.
void BgMusicManager::TryPlayBgMusic() {
    StopLoop();
    loopRoutine = object().start_routine(LoopRoutine(musicCheckInterval));
}

// While the switch is off it is asked every 0.1 s. After a start the routine sleeps for the
// track's length and then the interval, so a 60 s track starts again after about 60.1 s.
engine::Routine BgMusicManager::LoopRoutine(float wait) {
    for (;;) {
        co_await engine::wait_seconds(wait);
        if (State().musicOn && State().musicOn()) {
            const float length = PlayMusic(GameSounds::BGM());
            co_await engine::wait_seconds(length);
        }
    }
}

float BgMusicManager::PlayMusic(const AudioAddress& address) {
    if (!musicSource)
        musicSource = &object().add_component<engine::AudioSource>();
    std::shared_ptr<const engine::AudioClip> clip = AudioAssets::Current().LoadClip(address);
    if (!clip) {
        DebugTool::LogErrorFormat(DebugTag::Sound, "PlayMusic: cant find {0} clip",
                                  address.assetName);
        // The loop takes this as a track length and sleeps for it before trying again.
        return MusicPlayer::kMissingLength;
    }
    // Read before the move below, which leaves clip empty.
    const float length = static_cast<float>(clip->length());
    musicSource->set_clip(std::move(clip));
    // LoopRoutine does the repeating, so the source plays once. Starting at volume 0 lets the fade
    // below bring the track in over one second.
    musicSource->set_loop(false);
    musicSource->set_volume(0);
    musicSource->play();
    FadeVolume(1, musicFadeTime, nullptr);
    return length;
}

// The loop is ended first, or it could start the track again after the stop. The source plays on
// through the one-second fade and is stopped when that completes.
void BgMusicManager::StopBgMusic() {
    StopLoop();
    if (musicSource && musicSource->is_playing()) {
        engine::AudioSource* source = musicSource;
        FadeVolume(0, 1.0f, [source] { source->stop(); });
    }
}

void BgMusicManager::FadeVolume(float target, float duration, std::function<void()> end) {
    if (!musicSource)
        return;
    engine::AudioSource* source = musicSource;
    // Two fades must not write the same volume. If music is turned on again during a fade-out,
    // that fade is ended here before it reaches its stop.
    if (fade.active())
        fade.kill(false);
    // The lambdas hold the bare source pointer, so the tween is linked to the source and must not
    // outlive it.
    fade = engine::Tweens::current()
               .to<float>([source] { return source->volume(); },
                          [source](float v) { source->set_volume(v); }, target, duration)
               .set_link(*source)
               .on_complete([end = std::move(end)] {
                   if (end)
                       end();
               });
}

}  // namespace game
