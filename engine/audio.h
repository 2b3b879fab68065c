#pragma once
// Sound: the audio device, decoded clips and the sources that play them.
//
// The device is opened through SDL2_mixer (16-bit stereo); when the configured driver
// cannot open, the dummy driver is used, so clips still decode and sources still play
// (silently) with their real timing. Sources are mixed by the engine itself on the audio
// thread: each one reads its clip at its own rate (pitch) with four-point interpolation and
// ramps volume changes over one buffer, so volume and pitch may change on any frame
// without clicks. The engine offers no fades or mutes: callers set the volume each frame.
//
// Main thread only, except the mixing, which the device runs on its own thread.

#include "engine/bytes.h"
#include "engine/component.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

// Decoded sound: interleaved stereo 16-bit samples at the device's rate.
class AudioClip {
public:
    AudioClip(std::string name, std::vector<std::int16_t> samples, int rate);

    const std::string& name() const { return name_; }
    // Seconds at normal pitch.
    double length() const { return rate_ > 0 ? static_cast<double>(frames()) / rate_ : 0; }
    std::size_t frames() const { return samples_.size() / 2; }
    int rate() const { return rate_; }
    const std::vector<std::int16_t>& samples() const { return samples_; }

private:
    std::string name_;
    std::vector<std::int16_t> samples_;
    int rate_;
};

struct AudioFormat {
    int frequency = 0;
    int channels = 0;
    // The SDL driver in use ("dummy" after a fallback).
    std::string driver;
};

class Audio {
public:
    // Opens the device; becomes the current audio (one at a time, throws otherwise). When
    // neither the configured driver nor the dummy driver opens, it is closed (logged):
    // clips then fail to load and sources stay silent.
    Audio();
    // Stops every source and closes the device.
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    static Audio& current();
    static bool has_current();
    static Audio* current_or_null();

    bool is_open() const { return open_; }
    // Tells this audio from an earlier one at the same address.
    std::uint64_t epoch() const { return epoch_; }
    const AudioFormat& format() const { return format_; }

    // Decodes WAV or OGG bytes (whatever the mixer reads) into a clip. Null, with `error`
    // set and logged, for bytes that are not sound (a WAV whose chunks claim more bytes
    // than it holds included) or when the device is closed.
    std::shared_ptr<const AudioClip> load_clip(ByteView bytes, std::string name,
                                               std::string* error = nullptr);

    // Sources now playing.
    int playing_count() const;

    // --- For AudioSource: voices are the mixer's side of a source.
    int take_voice();
    void release_voice(int voice);
    struct VoiceSettings {
        float volume = 1;
        float pitch = 1;
        bool loop = false;
    };
    void set_voice(int voice, const VoiceSettings& settings);
    // Starts `clip` from its start (null: stops).
    void start_voice(int voice, std::shared_ptr<const AudioClip> clip);
    void stop_voice(int voice);
    bool voice_playing(int voice) const;
    // Seconds into its clip.
    double voice_time(int voice) const;

private:
    struct Voice {
        std::shared_ptr<const AudioClip> clip;
        double position = 0;
        VoiceSettings settings;
        // Volume reached at the end of the last mix: the next mix ramps from it.
        float ramp_from = 1;
        bool playing = false;
        bool used = false;
    };

    static void mix_callback(void* self, std::uint8_t* stream, int length);
    void mix(std::int16_t* out, int frames);
    void mix_voice(Voice& voice, int frames);
    bool open_device();

    mutable std::mutex lock_;
    std::vector<Voice> voices_;
    std::vector<float> scratch_;
    AudioFormat format_;
    std::uint64_t epoch_ = 0;
    bool open_ = false;
    bool subsystem_ = false;
};

// Plays clips. Every source has its own volume, pitch and loop flag, kept across clips; a
// new source plays at volume 1, pitch 1, without looping. Stops when disabled or destroyed.
class AudioSource : public Component {
public:
    AudioSource() = default;
    // A copy has the settings and clip, and is not playing.
    AudioSource(const AudioSource& other);
    ~AudioSource() override;
    std::unique_ptr<Component> clone() const override;

    const std::shared_ptr<const AudioClip>& clip() const { return clip_; }
    // Stops what plays; the new clip starts with play().
    void set_clip(std::shared_ptr<const AudioClip> clip);

    float volume() const { return settings_.volume; }
    // Clamped to 0..1; takes effect at once, also while playing.
    void set_volume(float volume);
    float pitch() const { return settings_.pitch; }
    // Speed and pitch together, clamped to 0.05..3 (non-finite values are ignored). The
    // clip's length does not change; it takes 1/pitch as long to play.
    void set_pitch(float pitch);
    bool loop() const { return settings_.loop; }
    void set_loop(bool loop);

    // Plays the clip from its start (nothing without a clip, an open device, or while the
    // source is not active and enabled).
    void play();
    void stop();
    bool is_playing() const;
    // Seconds into the clip while it plays.
    double time() const;

protected:
    void on_disable() override { stop(); }

private:
    // The voice on the current audio, taken on first play.
    Audio* voice_owner() const;

    std::shared_ptr<const AudioClip> clip_;
    Audio::VoiceSettings settings_;
    Audio* audio_ = nullptr;
    std::uint64_t audio_epoch_ = 0;
    int voice_ = -1;
};

}  // namespace engine
