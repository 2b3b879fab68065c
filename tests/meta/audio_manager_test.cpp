// The game's audio gate over the engine's audio: sounds and music only while sound is on,
// the click sound of buttons, the lent sources, vibration and the background-music loop.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/object.h"
#include "engine/tween.h"
#include "framework/audio_assets.h"
#include "framework/object_tag.h"
#include "framework/sound_player.h"
#include "meta/audio_manager.h"
#include "play/water_hooks.h"
#include "support/captured_log.h"

namespace {

using game::AudioManager;
using game::BgMusicManager;
using game::GameSounds;
using game::SoundPlayer;

// Silent clips of fixed lengths by asset name.
class FakeAssets : public game::AudioAssets {
public:
    // Lengths are in seconds. A name missing from the map loads as null, so a test can only hear
    // the assets it lists here.
    std::map<std::string, double> lengths;
    std::shared_ptr<const engine::AudioClip> LoadClip(const game::AudioAddress& address) override {
        auto found = lengths.find(address.assetName);
        if (found == lengths.end())
            return nullptr;
        const int rate = engine::Audio::current().format().frequency;
        // A frame holds one sample for each of two channels, so the sample buffer is twice the
        // frame count: 0.5 s at 48000 Hz gives 24000 frames and 48000 samples. Taking the rate
        // from the open audio device keeps a clip's length in seconds the same whatever that rate
        // is.
        const auto frames = static_cast<std::size_t>(found->second * rate);
        return std::make_shared<engine::AudioClip>(address.assetName,
                                                   std::vector<std::int16_t>(frames * 2), rate);
    }
    void UnloadClip(const game::AudioAddress&) override {}
    void ReleaseBundle(const std::string&) override {}
};

// Looks only at the object's own components, not at its children. The cast gives null for
// components that are not audio sources, which skips them.
int Playing(const engine::Object& object) {
    int count = 0;
    for (std::size_t i = 0; i < object.component_count(); ++i)
        if (auto* source = dynamic_cast<engine::AudioSource*>(&object.component(i)))
            count += source->is_playing() ? 1 : 0;
    return count;
}

class AudioManagerTest : public testing::Test {
protected:
    // The lambdas read the fixture's flags at each call, so a test turns sound, vibration or music
    // on and off by assigning a bool, with no second Init.
    void SetUp() override {
        auto assets = std::make_unique<FakeAssets>();
        assets->lengths = {{GameSounds::UIClick().assetName, 0.2},
                           {GameSounds::PourShort(0).assetName, 0.5},
                           {GameSounds::BGM().assetName, 2.0}};
        game::AudioAssets::Register(std::move(assets));
        AudioManager::Init([this] { return sound_; }, [this] { return vibrate_; });
        BgMusicManager::SetMusicSwitch([this] { return music_; });
    }
    // The switches hold a pointer to this fixture and live in static state, so they have to be
    // dropped before the fixture is destroyed; otherwise the next use would read freed memory.
    void TearDown() override {
        AudioManager::Reset();
        game::VibratePlayer::SetNative(nullptr);
        BgMusicManager::SetMusicSwitch(nullptr);
        game::AudioAssets::Register(nullptr);
    }
    int SoundsPlaying() { return Playing(SoundPlayer::Root()); }

    // The engine is declared before the tweens, which take a reference to it. Members are
    // destroyed in reverse order, so the engine outlives them.
    engine::Engine engine_;
    engine::Audio audio_;
    engine::Tweens tweens_{engine_};
    testing_support::CapturedLog log_;
    bool sound_ = true;
    bool vibrate_ = true;
    bool music_ = true;
};

TEST_F(AudioManagerTest, SoundsPlayThroughTheEngineOnlyWhileSoundIsOn) {
    ASSERT_TRUE(audio_.is_open());
    sound_ = false;
    AudioManager::PlaySound(GameSounds::PourShort(0));
    game::WaterHooks::Audio().PlaySound(GameSounds::PourShort(0));
    EXPECT_EQ(SoundsPlaying(), 0);
    // PlayMusic returns the length of the clip it starts, in seconds, and 0 when the gate refuses
    // it.
    EXPECT_FLOAT_EQ(AudioManager::PlayMusic(GameSounds::BGM(), true), 0);
    sound_ = true;
    // The play views reach the same gate.
    game::WaterHooks::Audio().PlaySound(GameSounds::PourShort(0));
    // One source plays, not three: the two requests made while sound was off were dropped, not
    // held back until it came on.
    EXPECT_EQ(SoundsPlaying(), 1);
    EXPECT_NEAR(AudioManager::PlayMusic(GameSounds::BGM(), true), 2.0, 1e-3);
}

TEST_F(AudioManagerTest, ButtonClicksSoundUnlessTaggedToIgnore) {
    engine::Object& plain = engine_.scene().create("plain");
    engine::Object& quiet = engine_.scene().create("quiet");
    // The tag is what tells the two objects apart. It silences the click even with sound on, while
    // the untagged object depends on the sound switch alone.
    quiet.add_component<game::ObjectTag>().tag = AudioManager::ignoreClickTag;
    sound_ = false;
    AudioManager::OnAnyClick(plain);
    EXPECT_EQ(SoundsPlaying(), 0);
    sound_ = true;
    AudioManager::OnAnyClick(quiet);
    EXPECT_EQ(SoundsPlaying(), 0);
    AudioManager::OnAnyClick(plain);
    EXPECT_EQ(SoundsPlaying(), 1);
}

TEST_F(AudioManagerTest, LendingASixthSourceWarnsAndIllegalReturnsAreIgnored) {
    std::vector<engine::AudioSource*> lent;
    for (int i = 0; i < 5; ++i)
        lent.push_back(&AudioManager::GetAudioSource());
    EXPECT_FALSE(log_.has(engine::LogKind::Error, "Free AudioSource Count >= 6"));
    // The limit only warns. The sixth loan logs an error, yet a usable source is still handed out
    // and counted, so callers need no failure path.
    lent.push_back(&AudioManager::GetAudioSource());
    EXPECT_TRUE(log_.has(engine::LogKind::Error, "Free AudioSource Count >= 6"));
    EXPECT_EQ(AudioManager::LentCount(), 6);
    const int idle = SoundPlayer::Instance().IdleCount();
    AudioManager::ReleaseAudioSource(*lent.back());
    EXPECT_EQ(SoundPlayer::Instance().IdleCount(), idle + 1);
    // The same source is returned twice. The first return adds it to the idle sources; the second
    // must not, or one source would be listed twice and could be lent to two users at once.
    AudioManager::ReleaseAudioSource(*lent.back());
    EXPECT_TRUE(log_.has(engine::LogKind::Error, "Release a illegal AudioSource"));
    EXPECT_EQ(SoundPlayer::Instance().IdleCount(), idle + 1);
}

TEST_F(AudioManagerTest, VibrationFollowsTheStrengthTableAndTheSwitch) {
    std::vector<std::pair<int, int>> calls;
    game::VibratePlayer::SetNative([&](int a, int b) { calls.emplace_back(a, b); });
    // Each strength maps to the pair of numbers that the native callback receives. The last row
    // casts 9, which is none of the strengths above it, and expects the same pair as Medium.
    const std::pair<game::VibrateStrength, std::pair<int, int>> table[] = {
        {game::VibrateStrength::Heavy, {50, 150}},
        {game::VibrateStrength::Light, {50, 50}},
        {game::VibrateStrength::Medium, {50, 100}},
        {game::VibrateStrength::Rigid, {30, 100}},
        {game::VibrateStrength::Soft, {30, 50}},
        {static_cast<game::VibrateStrength>(9), {50, 100}}};
    for (const auto& [strength, expected] : table) {
        // Cleared for each row so that the size check proves exactly one native call per request.
        calls.clear();
        game::WaterHooks::Audio().Vibrate(strength);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0], expected) << static_cast<int>(strength);
    }
    vibrate_ = false;
    calls.clear();
    AudioManager::Vibrate(game::VibrateStrength::Heavy);
    EXPECT_TRUE(calls.empty());
}

TEST_F(AudioManagerTest, BackgroundMusicLoopsFadesAndStopsWithTheMusicSwitch) {
    BgMusicManager& music = BgMusicManager::Instance();
    music_ = false;
    music.TryPlayBgMusic();
    engine_.advance_seconds(0.5);
    // The loop counts as running even with music off. It just plays nothing, which is why the
    // source may be either absent or silent here.
    EXPECT_TRUE(music.IsLooping());
    EXPECT_TRUE(music.MusicSource() == nullptr || !music.MusicSource()->is_playing());

    music_ = true;
    music.OnMusicChanged(true);
    engine_.advance_seconds(0.15);
    ASSERT_NE(music.MusicSource(), nullptr);
    EXPECT_TRUE(music.MusicSource()->is_playing());
    // The fade-in is caught half way: below 0.5 after 0.15 s, and at full volume by 1.15 s.
    EXPECT_LT(music.MusicSource()->volume(), 0.5f);
    engine_.advance_seconds(1.0);
    EXPECT_NEAR(music.MusicSource()->volume(), 1.0f, 1e-3);
    // The clip ends and starts again from the beginning a moment later, fading in anew.
    engine_.advance_seconds(1.2);
    // By now 0.15 + 1.0 + 1.2 = 2.35 s have passed since music came on, longer than the 2.0 s
    // clip. A playing source that is below 0.9 again, after having reached 1.0, shows that a
    // second pass has begun.
    EXPECT_TRUE(music.MusicSource()->is_playing());
    EXPECT_LT(music.MusicSource()->volume(), 0.9f);

    music_ = false;
    music.OnMusicChanged(false);
    // The loop flag drops at once, but the source plays on for a while: it is still heard after
    // 0.5 s and has stopped by 1.1 s. Code that needs silence can't rely on IsLooping alone.
    EXPECT_FALSE(music.IsLooping());
    engine_.advance_seconds(0.5);
    EXPECT_TRUE(music.MusicSource()->is_playing());
    engine_.advance_seconds(0.6);
    EXPECT_FALSE(music.MusicSource()->is_playing());
}

}  // namespace
