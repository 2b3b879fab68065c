#include "framework/sound_player.h"

#include "engine/engine.h"
#include "engine/routine.h"
#include "framework/debug_tool.h"

namespace game {
namespace {

engine::Handle<SoundPlayer>& player_slot() {
    static engine::Handle<SoundPlayer> handle;
    return handle;
}

engine::Routine AfterRealSeconds(float seconds, std::function<void()> action) {
    co_await engine::wait_real_seconds(seconds);
    if (action)
        action();
}

}  // namespace

SoundPlayer& SoundPlayer::Instance() {
    auto& slot = player_slot();
    if (SoundPlayer* live = slot.get())
        return *live;
    engine::Object& object = engine::Engine::current().scene().create(kObjectName);
    object.dont_destroy_on_load();
    SoundPlayer& player = object.add_component<SoundPlayer>();
    slot = engine::Handle<SoundPlayer>(player);
    player.Init();
    return player;
}

engine::Object& SoundPlayer::Root() {
    return Instance().object();
}

void SoundPlayer::Init() {
    IdleSources.clear();
    ClipCache = std::make_unique<LFUWeightCache<const AudioAddress*, SoundClipEntry>>(
        PoolCapacity, [](const AudioAddress* address, SoundClipEntry& entry) {
            if (entry.Clip)
                AudioAssets::Current().UnloadClip(*address);
        });
}

SoundClipEntry SoundPlayer::GetClipEntry(const AudioAddress& address) {
    SoundClipEntry entry;
    if (ClipCache->TryGet(&address, 1, entry))
        return entry;
    entry.Clip = AudioAssets::Current().LoadClip(address);
    ClipCache->Add(&address, entry, 1);
    return entry;
}

void SoundPlayer::Play(const AudioAddress& address) {
    Play(address, nullptr);
}

void SoundPlayer::Play(const AudioAddress& address, engine::AudioSource* source) {
    SoundClipEntry entry = GetClipEntry(address);
    if (!entry.Clip) {
        DebugTool::LogErrorFormat(DebugTag::Sound, "SoundPlayer: {0} clip is null",
                                  address.assetName);
        return;
    }
    if (!source) {
        PlayPooled(entry.Clip);
        return;
    }
    source->set_clip(entry.Clip);
    source->play();
}

void SoundPlayer::Play(std::shared_ptr<const engine::AudioClip> clip) {
    if (!clip) {
        DebugTool::LogError(DebugTag::Sound, "SoundPlayer: clip is null");
        return;
    }
    PlayPooled(clip);
}

void SoundPlayer::PlayPooled(const std::shared_ptr<const engine::AudioClip>& clip) {
    engine::AudioSource& source = GetIdleAudioSource();
    source.set_clip(clip);
    source.play();
    engine::Handle<engine::AudioSource> held(source);
    RunAfterRealSeconds(static_cast<float>(clip->length()), [held] {
        if (engine::AudioSource* back = held.get())
            Instance().ReleaseAudioSource(*back);
    });
}

engine::AudioSource& SoundPlayer::GetIdleAudioSource() {
    while (!IdleSources.empty()) {
        engine::Handle<engine::AudioSource> next = IdleSources.front();
        IdleSources.pop_front();
        if (engine::AudioSource* source = next.get())
            return *source;
    }
    return object().add_component<engine::AudioSource>();
}

void SoundPlayer::ReleaseAudioSource(engine::AudioSource& source) {
    IdleSources.emplace_back(source);
}

void SoundPlayer::RunAfterRealSeconds(float seconds, std::function<void()> action) {
    object().start_routine(AfterRealSeconds(seconds, std::move(action)));
}

engine::AudioSource* SoundPlayer::IdleAt(int index) const {
    if (index < 0 || index >= IdleCount())
        return nullptr;
    return IdleSources[static_cast<size_t>(index)].get();
}

}  // namespace game
