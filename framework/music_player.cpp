/*
 * Plays one music track on one audio source and runs at most one fade routine over its volume.
 * Play and PlayFadeIn both go through Start, which cancels the running fade, loads the clip, swaps
 * bundles and then starts the source; Stop swaps the running fade for a fade-out. The fades hold a
 * handle to the source and end by themselves when it is gone.
 */
#include "framework/music_player.h"

#include "engine/engine.h"
#include "framework/debug_tool.h"

namespace game {
namespace {

engine::Handle<MusicPlayer>& player_slot() {
    static engine::Handle<MusicPlayer> handle;
    return handle;
}

double FrameDelta() {
    return engine::Engine::current().time().delta_time();
}

constexpr float kInstantFade = 0.001f;

// Volume is elapsed time over duration: with a duration of 2, half a second in gives 0.25. The
// pass that finds the time used up sets exactly 1.
engine::Routine FadeIn(engine::Handle<engine::AudioSource> source, float duration) {
    if (duration <= kInstantFade) {
        if (source)
            source->set_volume(1);
        co_return;
    }
    source->set_volume(0);
    double t = 0;
    for (;;) {
        // The source may have been destroyed while the routine waited for the frame, so the handle
        // is tested on each pass.
        if (!source)
            co_return;
        if (t >= duration) {
            source->set_volume(1);
            co_return;
        }
        t += FrameDelta();
        source->set_volume(static_cast<float>(t / duration));
        co_await engine::next_frame();
    }
}

engine::Routine FadeOut(engine::Handle<engine::AudioSource> source, float duration) {
    if (duration <= kInstantFade) {
        if (source) {
            source->stop();
            source->set_volume(0);
        }
        co_return;
    }
    // Starting from the present volume lets a fade-out that interrupts a fade-in go on without a
    // jump.
    const double start = source->volume();
    double remaining = duration;
    for (;;) {
        if (!source)
            co_return;
        if (remaining <= 0) {
            source->set_volume(0);
            source->stop();
            co_return;
        }
        remaining -= FrameDelta();
        // The remaining share is cubed: halfway through, a start volume of 1 is down to 0.125.
        const double share = remaining / duration;
        source->set_volume(static_cast<float>(start * share * share * share));
        co_await engine::next_frame();
    }
}

}  // namespace

MusicPlayer& MusicPlayer::Instance() {
    auto& slot = player_slot();
    if (MusicPlayer* live = slot.get())
        return *live;
    engine::Object& object = engine::Engine::current().scene().create(kObjectName);
    object.dont_destroy_on_load();
    MusicPlayer& player = object.add_component<MusicPlayer>();
    slot = engine::Handle<MusicPlayer>(player);
    return player;
}

engine::Object& MusicPlayer::Root() {
    return Instance().object();
}

float MusicPlayer::Play(const AudioAddress& address, bool loop) {
    return Start(address, loop, false, 0);
}

float MusicPlayer::PlayFadeIn(const AudioAddress& address, bool loop, float fadeSeconds) {
    return Start(address, loop, true, fadeSeconds);
}

void MusicPlayer::StopFade() {
    FadeRoutine.stop();
    FadeRoutine = {};
}

float MusicPlayer::Start(const AudioAddress& address, bool loop, bool fade, float fadeSeconds) {
    if (!Source)
        Source = engine::Handle<engine::AudioSource>(object().add_component<engine::AudioSource>());
    // An old fade left running would keep writing the volume of the source the new track shares.
    StopFade();
    std::shared_ptr<const engine::AudioClip> clip = AudioAssets::Current().LoadClip(address);
    if (!clip) {
        DebugTool::LogErrorFormat(DebugTag::Sound, "PlayMusic: cant find {0} clip",
                                  address.assetName);
        return kMissingLength;
    }
    // Released only once the new clip has loaded, so a failed load keeps the playing track's
    // bundle. A track from the same bundle skips the release.
    if (Current && CurrentBundle != address.bundleId)
        AudioAssets::Current().ReleaseBundle(CurrentBundle);
    // The pointer is kept, not a copy, so the address must outlive its use here; the bundle id is
    // copied for the later release.
    Current = &address;
    CurrentBundle = address.bundleId;
    Source->set_clip(clip);
    Source->set_loop(loop);
    if (fade) {
        // Silenced before play(), so the track cannot sound at the previous volume before the fade
        // takes over.
        Source->set_volume(0);
        Source->play();
        FadeRoutine = object().start_routine(FadeIn(Source, fadeSeconds));
    } else {
        // A finished fade-out leaves the source at 0, so full volume has to be set again.
        Source->set_volume(1);
        Source->play();
    }
    return static_cast<float>(clip->length());
}

void MusicPlayer::Stop(float fadeSeconds) {
    if (!Source || !Source->is_playing())
        return;
    StopFade();
    FadeRoutine = object().start_routine(FadeOut(Source, fadeSeconds));
}

}  // namespace game
