/*
 * Checks the sound-effect player and the music player against a fake asset loader that hands out
 * silent clips of known length. The fixture starts an engine and its audio, registers the fake and
 * keeps a pointer to it, so a test can read which clips were loaded and which bundles released.
 * Tests then call the players, step the engine by set frame times and look at the audio sources.
 * The sound tests follow sources through the idle pool; the music tests follow volume, current
 * track and bundle release.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/engine.h"
#include "framework/audio_assets.h"
#include "framework/music_player.h"
#include "framework/sound_player.h"
#include "support/captured_log.h"

namespace {

using game::AudioAddress;
using game::MusicPlayer;
using game::SoundPlayer;

// Silent clips of a given length, by asset name; records what the players ask for.
class FakeAssets : public game::AudioAssets {
public:
    std::map<std::string, double> lengths;
    std::vector<std::string> loads;
    std::vector<std::string> released;

    std::shared_ptr<const engine::AudioClip> LoadClip(const AudioAddress& address) override {
        // Recorded before the lookup, so failed loads count too and a test can see whether a
        // player asks again after a failure.
        loads.push_back(address.assetName);
        auto found = lengths.find(address.assetName);
        // A name without a length stands for an asset that cannot be loaded; missing_ takes this
        // path.
        if (found == lengths.end())
            return nullptr;
        // The clip uses the output's own rate, so its length in seconds is the value in the map.
        // At 48000 Hz, "pop" (0.5 s) gets 24000 frames and, with two samples per frame, 48000 zero
        // samples.
        const int rate = engine::Audio::current().format().frequency;
        const auto frames = static_cast<size_t>(found->second * rate);
        return std::make_shared<engine::AudioClip>(address.assetName,
                                                   std::vector<std::int16_t>(frames * 2), rate);
    }
    void UnloadClip(const AudioAddress&) override {}
    void ReleaseBundle(const std::string& bundleId) override { released.push_back(bundleId); }
};

// Keeps component order, so the source added first comes first; the pool test uses that to tell
// the older source from the newer.
std::vector<engine::AudioSource*> Sources(const engine::Object& object) {
    std::vector<engine::AudioSource*> found;
    for (std::size_t i = 0; i < object.component_count(); ++i)
        if (auto* source = dynamic_cast<engine::AudioSource*>(&object.component(i)))
            found.push_back(source);
    return found;
}

class SoundPlayersTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto assets = std::make_unique<FakeAssets>();
        // The raw pointer is taken before the move, as the registration owns the fake from then
        // on.
        assets_ = assets.get();
        assets_->lengths = {{"pop", 0.5}, {"pour", 1.0}, {"theme", 30}, {"calm", 40}};
        game::AudioAssets::Register(std::move(assets));
    }
    void TearDown() override { game::AudioAssets::Register(nullptr); }

    // Needs a music source, which does not exist until a track has been played; calling this
    // earlier would dereference null.
    float Volume() { return MusicPlayer::Instance().MusicSource()->volume(); }

    engine::Engine engine_;
    engine::Audio audio_;
    FakeAssets* assets_ = nullptr;
    // Addresses are members because the players tell them apart by object, not by content, and
    // CurAddress() hands back a pointer to the one played. They must stay alive and in place for
    // the whole test.
    AudioAddress pop_{"sfx", "pop"};
    AudioAddress pour_{"sfx", "pour"};
    AudioAddress missing_{"sfx", "nothing"};
    AudioAddress theme_{"music_a", "theme"};
    AudioAddress calm_{"music_b", "calm"};
    // Same bundle as theme_ but another asset, for a change of track without a change of bundle.
    AudioAddress theme_same_bundle_{"music_a", "pour"};
};

TEST_F(SoundPlayersTest, OverlappingPlaysUseTwoSourcesThatReturnOldestFirstAfterRealTime) {
    SoundPlayer& player = SoundPlayer::Instance();
    player.Play(pop_);
    engine_.advance_frames(1, 0.1);
    player.Play(pop_);
    // The first clip is 0.1 s into its 0.5 s, so its source cannot be reused and the second play
    // has to add another.
    ASSERT_EQ(player.IdleCount(), 0);
    EXPECT_EQ(Sources(player.object()).size(), 2u);

    // Real time counts even while the game is paused.
    engine_.time().set_time_scale(0);
    engine_.advance_frames(4, 0.1);  // 0.5 s after the first play
    EXPECT_EQ(player.IdleCount(), 1);
    engine_.advance_frames(1, 0.1);
    // Each source comes back five frames of 0.1 s after its own play. This must be an ASSERT,
    // since the lines below index the idle list.
    ASSERT_EQ(player.IdleCount(), 2);
    auto sources = Sources(player.object());
    EXPECT_EQ(player.IdleAt(0), sources[0]);
    EXPECT_EQ(player.IdleAt(1), sources[1]);
    // Both plays passed the same address, so the second took the clip already loaded.
    EXPECT_EQ(assets_->loads, std::vector<std::string>{"pop"});

    // Recycled, not recreated.
    player.Play(pour_);
    EXPECT_EQ(Sources(player.object()).size(), 2u);
    // The pool is taken from the front: sources[0], idle longest, now plays, which moves
    // sources[1] up to index 0.
    EXPECT_EQ(player.IdleAt(0), sources[1]);
}

TEST_F(SoundPlayersTest, CallersSourceStaysOutOfThePool) {
    auto& own = engine_.scene().create("button").add_component<engine::AudioSource>();
    own.set_volume(0.3f);
    SoundPlayer::Instance().Play(pop_, &own);
    EXPECT_EQ(own.clip()->name(), "pop");
    EXPECT_FLOAT_EQ(own.volume(), 0.3f);
    // Twice the length of the clip, so a source wrongly handed to the pool would have arrived
    // there by now.
    engine_.advance_seconds(1, 0.1);
    EXPECT_EQ(SoundPlayer::Instance().IdleCount(), 0);
    EXPECT_TRUE(Sources(SoundPlayer::Instance().object()).empty());
}

TEST_F(SoundPlayersTest, MissingClipLogsEveryTimeAndLoadsOnce) {
    testing_support::CapturedLog log;
    SoundPlayer::Instance().Play(missing_);
    SoundPlayer::Instance().Play(missing_);
    // The failed result is remembered as well: the second play logs again without asking the
    // loader again.
    EXPECT_EQ(log.count(engine::LogKind::Error), 2);
    EXPECT_TRUE(log.has(engine::LogKind::Error, "SoundPlayer: nothing clip is null"));
    EXPECT_EQ(assets_->loads, std::vector<std::string>{"nothing"});

    // A clip passed directly has no address, so the message cannot name an asset.
    SoundPlayer::Instance().Play(std::shared_ptr<const engine::AudioClip>());
    EXPECT_TRUE(log.has(engine::LogKind::Error, "SoundPlayer: clip is null"));
}

TEST_F(SoundPlayersTest, AddressesAreKeyedByIdentity) {
    // Equal in content to pop_ but a different object. Of the four plays, the first of each
    // address loads and the other two are served from memory, giving two loads of the same asset.
    AudioAddress twin{"sfx", "pop"};
    SoundPlayer::Instance().Play(pop_);
    SoundPlayer::Instance().Play(twin);
    SoundPlayer::Instance().Play(pop_);
    SoundPlayer::Instance().Play(twin);
    EXPECT_EQ(assets_->loads, (std::vector<std::string>{"pop", "pop"}));
}

TEST_F(SoundPlayersTest, BundleOfThePreviousTrackIsReleasedOnlyWhenTheBundleChanges) {
    MusicPlayer& music = MusicPlayer::Instance();
    // Play answers the length of the clip in seconds, here the 30 given in SetUp.
    EXPECT_FLOAT_EQ(music.Play(theme_, true), 30);
    EXPECT_FLOAT_EQ(music.Play(theme_same_bundle_, true), 1);
    EXPECT_TRUE(assets_->released.empty());
    // The bundle goes from music_a to music_b, so the one left behind is released, once.
    music.Play(calm_, false);
    EXPECT_EQ(assets_->released, std::vector<std::string>{"music_a"});
    EXPECT_FALSE(music.MusicSource()->loop());
    EXPECT_FLOAT_EQ(Volume(), 1);
}

TEST_F(SoundPlayersTest, MissingTrackAnswers120AndTheCurrentTrackGoesOn) {
    testing_support::CapturedLog log;
    MusicPlayer& music = MusicPlayer::Instance();
    music.Play(theme_, true);
    EXPECT_FLOAT_EQ(music.Play(missing_, true), 120);
    EXPECT_TRUE(log.has(engine::LogKind::Error, "PlayMusic: cant find nothing clip"));
    EXPECT_EQ(music.CurAddress(), &theme_);
    EXPECT_EQ(music.MusicSource()->clip()->name(), "theme");
    EXPECT_TRUE(music.MusicSource()->is_playing());
    // missing_ names the bundle "sfx", not "music_a", yet nothing is released: the old track is
    // given up only after the new clip has loaded.
    EXPECT_TRUE(assets_->released.empty());
}

// The fades start before the first frame, whose delta is 0, so each frame of
// 0.25 s moves them by exactly one step.
TEST_F(SoundPlayersTest, FadeInIsLinearOnGameTimeAndFreezesWhilePaused) {
    MusicPlayer& music = MusicPlayer::Instance();
    music.PlayFadeIn(theme_, true, 1);
    EXPECT_FLOAT_EQ(Volume(), 0);
    const std::vector<float> expected = {0.25f, 0.5f};
    for (float volume : expected) {
        engine_.advance_frames(1, 0.25);
        EXPECT_FLOAT_EQ(Volume(), volume);
    }
    engine_.time().set_time_scale(0);
    // 1.25 s of real time, longer than the whole fade, would finish it if it ran on real time.
    engine_.advance_frames(5, 0.25);
    EXPECT_FLOAT_EQ(Volume(), 0.5f);
    engine_.time().set_time_scale(1);
    // One frame more than the remaining two steps, which shows that the volume stops at 1.
    engine_.advance_frames(3, 0.25);
    EXPECT_FLOAT_EQ(Volume(), 1);
    EXPECT_FALSE(music.IsFading());
}

TEST_F(SoundPlayersTest, FadeOutFollowsTheCube) {
    MusicPlayer& music = MusicPlayer::Instance();
    music.Play(theme_, true);
    music.Stop(2);
    // The volume is the cube of the share of time left: (1 / 2)^3 = 0.125 here and (0.5 / 2)^3 =
    // 0.015625 below.
    engine_.advance_frames(4, 0.25);  // 1 s left of 2
    EXPECT_NEAR(Volume(), 0.125, 1e-6);
    engine_.advance_frames(2, 0.25);  // 0.5 s left
    EXPECT_NEAR(Volume(), 0.015625, 1e-6);
    engine_.advance_frames(3, 0.25);
    EXPECT_FLOAT_EQ(Volume(), 0);
    EXPECT_FALSE(music.MusicSource()->is_playing());
    // Stopping ends playback but keeps the track as current and its bundle loaded.
    EXPECT_EQ(music.CurAddress(), &theme_);
    EXPECT_TRUE(assets_->released.empty());
}

TEST_F(SoundPlayersTest, FadeOutDuringFadeInStartsFromTheVolumeReached) {
    MusicPlayer& music = MusicPlayer::Instance();
    music.PlayFadeIn(theme_, true, 1);
    engine_.advance_frames(2, 0.25);  // 0.5
    music.Stop(1);                    // first step at once: 0.5 * 0.75^3
    EXPECT_NEAR(Volume(), 0.5 * 0.421875, 1e-6);
    engine_.advance_frames(1, 0.25);
    // The cube scales the volume at the moment of the stop, not full volume. With half the time
    // left that is 0.5 * 0.5^3 = 0.0625.
    EXPECT_NEAR(Volume(), 0.5 * 0.125, 1e-6);
}

TEST_F(SoundPlayersTest, InstantFadesAndStopWithNothingPlaying) {
    MusicPlayer& music = MusicPlayer::Instance();
    music.Stop(1);  // no source yet
    EXPECT_EQ(music.MusicSource(), nullptr);
    // Short enough to finish inside the call, so full volume is reached without a frame.
    music.PlayFadeIn(theme_, true, 0.001f);
    EXPECT_FLOAT_EQ(Volume(), 1);
    music.Stop(0);
    EXPECT_FALSE(music.MusicSource()->is_playing());
    EXPECT_FLOAT_EQ(Volume(), 0);
    // The source exists but is silent, so there is nothing to fade and no fade is started.
    music.Stop(1);
    EXPECT_FALSE(music.IsFading());
}

TEST_F(SoundPlayersTest, PlayDuringFadeOutCancelsItAtFullVolume) {
    MusicPlayer& music = MusicPlayer::Instance();
    music.Play(theme_, true);
    music.Stop(2);
    engine_.advance_frames(2, 0.25);
    music.Play(calm_, true);
    // Had the old fade gone on, 0.5 s of its 2 s would be left now and the volume would be
    // 0.015625.
    engine_.advance_frames(4, 0.25);
    EXPECT_FLOAT_EQ(Volume(), 1);
    EXPECT_TRUE(music.MusicSource()->is_playing());
    EXPECT_EQ(music.MusicSource()->clip()->name(), "calm");
}

TEST_F(SoundPlayersTest, PlayersSurviveSceneLoadsAndAreMadeOnce) {
    SoundPlayer* sound = &SoundPlayer::Instance();
    MusicPlayer* music = &MusicPlayer::Instance();
    // Pointers taken before the load are compared with those after it, so a player made anew would
    // be noticed.
    engine_.scene().load_scene();
    engine_.advance_frames(1);
    EXPECT_EQ(&SoundPlayer::Instance(), sound);
    EXPECT_EQ(&MusicPlayer::Instance(), music);
    EXPECT_EQ(SoundPlayer::Root().name(), "SoundPlayer");
    EXPECT_EQ(MusicPlayer::Root().name(), "MusicPlayer");
}

}  // namespace
