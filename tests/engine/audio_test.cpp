/*
 * Tests sound from raw file bytes to the samples a device puts out. WAV tones are generated in
 * memory, loaded as clips through the audio object, and played by source components on scene
 * objects. Most tests use SDL's dummy driver, chosen through an environment variable that must be
 * set before the audio object is constructed. Playback runs in real time, so tests poll with a
 * time limit instead of stepping frames. The last test records to a file through the disk driver
 * and measures pitch, length and loudness from the samples.
 */
#include "engine/audio.h"

#include "engine/animation_assets.h"

#include "engine/bytes.h"
#include "engine/engine.h"
#include "support/captured_log.h"
#include "support/temp_dir.h"
#include "tone_ogg.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// A mono 16-bit PCM WAV file of a sine tone.
engine::Bytes tone_wav(double seconds, double hertz, double amplitude, int rate = 22050) {
    // The fraction is dropped: 0.15 s at 22050 gives 3307.5, so 3307 frames are written.
    const int frames = static_cast<int>(seconds * rate);
    engine::Bytes out;
    // Appends the lowest bytes of value, lowest first, as WAV requires: put(300, 2) writes 0x2c
    // 0x01.
    auto put = [&](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    // Copies exactly four characters and leaves out the terminating zero, so text must have at
    // least four.
    auto tag = [&](const char* text) { out.insert(out.end(), text, text + 4); };
    tag("RIFF");
    // The RIFF size leaves out its own tag and size field: the 44 header bytes less 8, plus two
    // bytes per frame. Half a second has 11025 frames, so 36 + 22050 = 22086.
    put(36 + frames * 2, 4);
    tag("WAVE");
    tag("fmt ");
    // The size of the format fields that follow: 2 + 2 + 4 + 4 + 2 + 2 bytes.
    put(16, 4);
    put(1, 2);  // PCM
    put(1, 2);  // mono
    put(rate, 4);
    // Bytes per second, then bytes per frame, then bits per sample. One channel of 16 bits makes a
    // frame two bytes.
    put(rate * 2, 4);
    put(2, 2);
    put(16, 2);
    tag("data");
    put(frames * 2, 4);
    for (int i = 0; i < frames; ++i) {
        const double s = amplitude * std::sin(2 * M_PI * hertz * i / rate);
        // With an amplitude of at most 1 the value stays within 32767 either way and fits 16 bits.
        // Going through the signed type first keeps the bit pattern of negative samples: -1
        // becomes 0xffff.
        put(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(s * 32767))), 2);
    }
    return out;
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        // The old value is copied into a string, because the pointer from getenv may not survive
        // the setenv below.
        if (const char* old = std::getenv(name))
            old_ = old;
        setenv(name, value.c_str(), 1);
    }
    // A variable that was not set before is removed again, not left behind as an empty string.
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

// Calls done on the calling thread about every 5 ms, and at least once even with a limit of zero.
// Returns as soon as it holds, so a long limit costs time only when a test fails.
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class AudioPlayback : public ::testing::Test {
protected:
    // The order of these members matters. The driver must be chosen before audio opens its device,
    // and in reverse order audio closes before the engine goes and the variable is restored.
    ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};
    engine::Engine e;
    engine::Audio audio;
    engine::Object& root = e.scene().create("SoundPlayer");
};

TEST_F(AudioPlayback, ClipsDecodeFromWavAndOggBytesWithTheirLengths) {
    ASSERT_TRUE(audio.is_open());
    const auto wav = audio.load_clip(tone_wav(0.5, 440, 0.5), "tone.wav");
    ASSERT_TRUE(wav);
    EXPECT_NEAR(wav->length(), 0.5, 0.001);
    // The tone was written at 22050 frames per second, but the clip reports the device's rate:
    // loading converts the sound.
    EXPECT_EQ(wav->rate(), audio.format().frequency);
    EXPECT_EQ(wav->name(), "tone.wav");

    const auto ogg_bytes = engine::from_hex(audio_samples::kToneOggHex);
    ASSERT_TRUE(ogg_bytes);
    const auto ogg = audio.load_clip(*ogg_bytes, "tone.ogg");
    ASSERT_TRUE(ogg);
    EXPECT_NEAR(ogg->length(), 0.25, 0.001);
}

TEST_F(AudioPlayback, BytesThatAreNotSoundGiveNoClip) {
    testing_support::CapturedLog log;
    std::string error;
    EXPECT_FALSE(audio.load_clip(engine::to_bytes("RIFF but not really a wave"), "bad", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(audio.load_clip({}, "empty"));
    auto truncated = tone_wav(0.2, 440, 0.5);
    // The header before the samples is 44 bytes, and the format fields fill bytes 20 to 35, so
    // this cut falls in the middle of them.
    truncated.resize(30);
    EXPECT_FALSE(audio.load_clip(truncated, "cut"));
    // Shorter than its data chunk says: the decoder would allocate what the chunk claims.
    auto cut_in_data = tone_wav(0.2, 440, 0.5);
    // The whole file is 44 + 8820 = 8864 bytes. Half of it is 4432, which leaves 4388 of the 8820
    // sample bytes that the data chunk announces.
    cut_in_data.resize(cut_in_data.size() / 2);
    EXPECT_FALSE(audio.load_clip(cut_in_data, "cut in data"));
    EXPECT_TRUE(log.has(engine::LogKind::Error, "clip 'bad' not loaded"));
}

TEST_F(AudioPlayback, ASourcePlaysForTheClipsLengthInRealTime) {
    auto& source = root.add_component<engine::AudioSource>();
    source.set_clip(audio.load_clip(tone_wav(0.15, 440, 0.5), "short"));
    // Taken before play(), so the measured time includes starting the sound.
    const auto started = std::chrono::steady_clock::now();
    source.play();
    EXPECT_TRUE(source.is_playing());
    EXPECT_EQ(audio.playing_count(), 1);
    ASSERT_TRUE(wait_until([&] { return !source.is_playing(); }, std::chrono::seconds(3)));
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Mixed in buffers of about 23 ms, so it ends within a few buffers of its length.
    EXPECT_GT(took, 0.1);
    EXPECT_LT(took, 0.6);
}

TEST_F(AudioPlayback, ALoopingSourceKeepsPlayingAndSettingsChangeWhilePlaying) {
    auto& music = root.add_component<engine::AudioSource>();
    music.set_clip(audio.load_clip(tone_wav(0.05, 440, 0.5), "loop"));
    music.set_loop(true);
    music.play();
    // Twenty waits of 10 ms last at least four times the 0.05 s clip, so a source that did not
    // loop would have ended by the check below.
    for (int frame = 0; frame < 20; ++frame) {
        music.set_volume(frame / 20.0f);
        music.set_pitch(1 + frame / 20.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(music.is_playing());
    // Turning looping off lets the current play end.
    music.set_loop(false);
    EXPECT_TRUE(wait_until([&] { return !music.is_playing(); }, std::chrono::seconds(2)));
}

TEST_F(AudioPlayback, SettingsStayAcrossClipsAndStopEndsPlay) {
    auto& source = root.add_component<engine::AudioSource>();
    source.set_volume(0.3f);
    source.set_pitch(1.5f);
    source.set_clip(audio.load_clip(tone_wav(1.0, 440, 0.5), "long"));
    source.play();
    // Same length, different tone: the source must stop because its clip was replaced, not because
    // it ran out.
    source.set_clip(audio.load_clip(tone_wav(1.0, 220, 0.5), "other"));
    EXPECT_FALSE(source.is_playing());  // a new clip waits for play()
    EXPECT_FLOAT_EQ(source.volume(), 0.3f);
    EXPECT_FLOAT_EQ(source.pitch(), 1.5f);
    source.play();
    EXPECT_TRUE(source.is_playing());
    source.stop();
    EXPECT_FALSE(source.is_playing());
}

TEST_F(AudioPlayback, ASourceStopsWhenItsObjectGoesInactiveOrAway) {
    auto& source = root.add_component<engine::AudioSource>();
    source.set_clip(audio.load_clip(tone_wav(2.0, 440, 0.5), "long"));
    source.play();
    root.set_active(false);
    // Deactivating the object silences the source at once; no frame is advanced in between.
    EXPECT_FALSE(source.is_playing());
    source.play();  // refused while inactive
    EXPECT_FALSE(source.is_playing());
    root.set_active(true);
    source.play();
    EXPECT_EQ(audio.playing_count(), 1);
    root.destroy();
    // The count is checked after one frame has run, not straight after destroy().
    e.advance_frames(1);
    EXPECT_EQ(audio.playing_count(), 0);
}

TEST_F(AudioPlayback, ClipsRigsAndSoundsLoadFromABundle) {
    engine::BundleWriter writer;
    writer.add("tone.wav", engine::AssetType::AudioClip, tone_wav(0.3, 440, 0.5));
    writer.add_text("In.anim",
                    R"({"tracks": [{"property": "rotation", "keys": [{"t": 0.4, "v": 1}]}]})",
                    engine::AssetType::AnimationClip);
    writer.add_text("bag.rig", R"({"bones": [{"name": "root"}]})", engine::AssetType::SkeletalRig);
    writer.add_text("notes.txt", "hello");
    auto bundle = engine::Bundle::load_from_memory(writer.data());
    ASSERT_TRUE(bundle);
    // This loader needs the audio object as well as the handle, because clips are held at the
    // device's rate.
    auto sound = engine::load_audio_clip(
        audio, bundle->load_asset("tone.wav", engine::AssetType::AudioClip));
    ASSERT_TRUE(sound);
    EXPECT_NEAR(sound->length(), 0.3, 0.001);
    EXPECT_EQ(sound->name(), "tone.wav");
    auto clip = engine::load_animation_clip(
        bundle->load_asset("In.anim", engine::AssetType::AnimationClip));
    ASSERT_TRUE(clip);
    // The clip's length comes from its key at 0.4; the JSON gives no length of its own.
    EXPECT_FLOAT_EQ(clip->length(), 0.4f);
    EXPECT_TRUE(engine::load_rig(bundle->load_asset("bag.rig", engine::AssetType::SkeletalRig)));

    testing_support::CapturedLog log;
    EXPECT_FALSE(engine::load_rig(bundle->load_asset("notes.txt", engine::AssetType::Text)));
    EXPECT_FALSE(engine::load_animation_clip(engine::AssetHandle()));
    EXPECT_TRUE(log.has(engine::LogKind::Error, "'notes.txt' is a Text, not a skeletal rig"));
}

TEST(AudioDevice, AnUnknownDriverFallsBackToTheDummyDriver) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no_such_driver");
    // Must exist before audio, since the fallback warning is logged while the device opens.
    testing_support::CapturedLog log;
    engine::Audio audio;
    EXPECT_TRUE(audio.is_open());
    EXPECT_EQ(audio.format().driver, "dummy");
    EXPECT_TRUE(audio.load_clip(tone_wav(0.1, 440, 0.5), "tone"));
    EXPECT_TRUE(log.has(engine::LogKind::Warning, "playing silently"));
}

// Zero crossings per second of one channel, over the loud part of the output.
struct Heard {
    double seconds = 0;
    double hertz = 0;
    // A fraction of full scale, where 1 stands for a sample of 32768.
    double peak = 0;
};
// Makes two passes: the first finds the peak and the loud stretch, the second counts sign changes
// inside that stretch. Silence before and after the sound therefore does not affect the result.
Heard listen(const std::vector<std::int16_t>& stereo, int rate) {
    std::size_t first = 0, last = 0;
    bool any = false;
    double peak = 0;
    // Samples of the two channels alternate, so steps of two read the first channel only.
    for (std::size_t i = 0; i < stereo.size(); i += 2) {
        const double s = std::abs(stereo[i]) / 32768.0;
        peak = std::max(peak, s);
        if (s > 0.01) {
            if (!any)
                first = i;
            last = i;
            any = true;
        }
    }
    Heard heard;
    // With nothing loud there is no duration to divide by, so all fields stay zero.
    if (!any)
        return heard;
    int crossings = 0;
    for (std::size_t i = first + 2; i <= last; i += 2) {
        // Zero counts as positive, so a wave that touches zero on its way through is still counted
        // once.
        if ((stereo[i - 2] < 0) != (stereo[i] < 0))
            ++crossings;
    }
    // Two entries make one frame, so the index distance is halved before dividing by the rate.
    heard.seconds = static_cast<double>(last - first) / 2 / rate;
    // A full wave crosses zero twice: about 352 crossings in 0.2 s are 176 waves, or 880 Hz.
    heard.hertz = crossings / 2.0 / heard.seconds;
    heard.peak = peak;
    return heard;
}

TEST(AudioDevice, TheDiskDriverRecordsWhatPlaysAtItsPitchAndVolume) {
    testing_support::TempDir dir;
    const auto file = dir.path() / "out.raw";
    int rate = 0;
    {
        // The inner block ends before the file is read, so the device is closed and the
        // environment restored by then.
        ScopedEnv driver("SDL_AUDIODRIVER", "disk");
        ScopedEnv output("SDL_DISKAUDIOFILE", file.string());
        engine::Engine e;
        engine::Audio audio;
        // Stops here if the fallback to the dummy driver took over, since the recording below
        // would then be missing.
        ASSERT_EQ(audio.format().driver, "disk");
        rate = audio.format().frequency;
        auto& source = e.scene().create("source").add_component<engine::AudioSource>();
        source.set_clip(audio.load_clip(tone_wav(0.4, 440, 0.8), "tone"));
        source.set_pitch(2);
        source.set_volume(0.5f);
        source.play();
        ASSERT_TRUE(wait_until([&] { return !source.is_playing(); }, std::chrono::seconds(3)));
        // Gives the last mixed buffers time to be written. The silence this adds is ignored by
        // listen().
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> raw((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
    // The recording is read as 16-bit samples in the machine's own byte order.
    std::vector<std::int16_t> stereo(raw.size() / 2);
    std::memcpy(stereo.data(), raw.data(), stereo.size() * 2);
    const Heard heard = listen(stereo, rate);
    // Twice the speed: an octave up, for half the time; half the volume.
    EXPECT_NEAR(heard.hertz, 880, 15);
    EXPECT_NEAR(heard.seconds, 0.2, 0.01);
    // The tone's amplitude 0.8 times the volume 0.5.
    EXPECT_NEAR(heard.peak, 0.4, 0.02);
}

}  // namespace
