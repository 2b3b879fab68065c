/*
 * Opens the sound device, decodes clips to the device's format and mixes the playing voices into
 * its output. A source on the main thread holds just the index of a voice and changes it through
 * methods that take the lock; the device's thread runs the mix under the same lock, moves each
 * playing voice forward and marks it stopped when its clip ends. Voices therefore carry all state
 * shared between the two threads. A source may outlive the device it played on, because it checks
 * the audio's address and epoch before using its index.
 */
#include "engine/audio.h"

#include "engine/log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace engine {
namespace {

// Set by the constructor and reset by the destructor, so it is non-null just while an audio lives.
Audio* g_current = nullptr;
// Raised before use, so the first audio gets 1 and the 0 in a source that has not played matches
// none.
std::uint64_t g_epochs = 0;

constexpr int kFrequency = 44100;
// At 44100 Hz, 1024 frames last about 23 ms, which is also how long a volume change takes to ramp.
constexpr int kBufferFrames = 1024;
// Above zero, so a voice's position moves forward with each frame and mix_voice needs no case for
// standing still or running backwards.
constexpr float kMinPitch = 0.05f;
constexpr float kMaxPitch = 3.0f;

// Catmull-Rom through four neighbouring samples, `t` of the way from p1 to p2.
float interpolate(float p0, float p1, float p2, float p3, float t) {
    // Passes through the samples themselves: t = 0 gives p1 and t = 1 gives p2. For 0, 0, 1, 1 and
    // t = 0.5 the result is 0.5.
    return p1 + 0.5f * t *
                    (p2 - p0 + t * (2 * p0 - 5 * p1 + 4 * p2 - p3 + t * (3 * (p1 - p2) + p3 - p0)));
}

std::string mixer_error() {
    const char* text = Mix_GetError();
    return text && *text ? text : "unknown error";
}

// A WAV file with a chunk that claims more bytes than the file holds is damaged; the
// decoder would first allocate whatever the chunk claims (up to 4 GB for a few bytes).
bool wav_claims_past_its_end(ByteView bytes) {
    // Data without the WAV markers is not judged here; OGG and the rest go on to the mixer.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return false;
    std::size_t at = 12;
    // `at` is capped at the size below, so this subtraction cannot wrap.
    while (bytes.size() - at >= 8) {
        const std::uint8_t* size = bytes.data() + at + 4;
        const std::size_t length = std::size_t{size[0]} | std::size_t{size[1]} << 8 |
                                   std::size_t{size[2]} << 16 | std::size_t{size[3]} << 24;
        // A chunk at offset 12 of a 50-byte file has 50 - 12 - 8 = 30 bytes left for its data, so
        // a claim of 31 is refused.
        if (length > bytes.size() - at - 8)
            return true;
        // Chunks are padded to an even length; a missing last pad byte is harmless.
        at = std::min(bytes.size(), at + 8 + length + (length & 1));
    }
    return false;
}

}  // namespace

AudioClip::AudioClip(std::string name, std::vector<std::int16_t> samples, int rate)
    : name_(std::move(name)), samples_(std::move(samples)), rate_(rate) {
    // A last sample without its partner is dropped, so that the vector holds exactly two samples
    // for each frame counted by frames().
    if (samples_.size() % 2)
        samples_.pop_back();
}

// --- Audio

Audio::Audio() {
    // Thrown before g_current is touched. The destructor does not run for an object whose
    // constructor throws, so the live audio stays registered.
    if (g_current)
        throw std::logic_error("Another audio device is live; destroy it first");
    g_current = this;
    epoch_ = ++g_epochs;
    // A failed opening still leaves a current audio, merely a closed one: load_clip and play()
    // test for that.
    open_ = open_device();
    if (!open_)
        return;
    if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0)
        log_warning("Audio: OGG decoding is not available: " + mixer_error());
    // Room for four buffers of stereo samples, so that the audio thread need not allocate for
    // requests up to that size.
    scratch_.resize(2 * kBufferFrames * 4);
    // Comes last, because the audio thread may call mix() as soon as this is set, and mixing uses
    // scratch_ and format_.
    Mix_SetPostMix(&Audio::mix_callback, this);
}

Audio::~Audio() {
    if (open_) {
        // The callback is unhooked before anything is torn down, so the audio thread no longer
        // enters mix() while the members go away.
        Mix_SetPostMix(nullptr, nullptr);
        Mix_CloseAudio();
        Mix_Quit();
    }
    // Tested apart from open_, since the subsystem can be running although no device opened on it.
    if (subsystem_)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_current = nullptr;
}

bool Audio::open_device() {
    auto try_open = [this] {
        // The final 0 allows no change of format: SDL converts for the hardware if needed, and
        // mix() can rely on 16-bit stereo.
        if (Mix_OpenAudioDevice(kFrequency, AUDIO_S16SYS, 2, kBufferFrames, nullptr, 0) != 0)
            return false;
        int frequency = 0, channels = 0;
        Uint16 format = 0;
        Mix_QuerySpec(&frequency, &format, &channels);
        const char* driver = SDL_GetCurrentAudioDriver();
        format_ = {frequency, channels, driver ? driver : ""};
        return true;
    };
    subsystem_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (subsystem_ && try_open())
        return true;
    // Asked for before the subsystem is shut down, while the driver still has a name. It is null
    // when no driver started.
    const char* wanted = SDL_GetCurrentAudioDriver();
    log_warning(std::string("Audio: the ") + (wanted ? wanted : "configured") +
                " audio driver did not open (" + SDL_GetError() + "); playing silently");
    // SDL picks its driver when the subsystem starts, so it has to stop before the hint below can
    // have an effect.
    if (subsystem_)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // The hint outranks the environment for this start only.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    subsystem_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (subsystem_ && try_open())
        return true;
    log_error(std::string("Audio: no audio driver opens: ") + SDL_GetError());
    return false;
}

Audio& Audio::current() {
    if (!g_current)
        throw std::logic_error("No audio device is live");
    return *g_current;
}

bool Audio::has_current() {
    return g_current != nullptr;
}

Audio* Audio::current_or_null() {
    return g_current;
}

std::shared_ptr<const AudioClip> Audio::load_clip(ByteView bytes, std::string name,
                                                  std::string* error) {
    // Reads `name` by reference, so the name may be moved away only after the last possible
    // failure.
    auto fail = [&](const std::string& why) -> std::shared_ptr<const AudioClip> {
        const std::string message = "Audio: clip '" + name + "' not loaded: " + why;
        log_error(message);
        if (error)
            *error = why;
        return nullptr;
    };
    if (!open_)
        return fail("the audio device is closed");
    // SDL takes the length as an int, so anything longer than INT_MAX could not be passed on.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX))
        return fail("no sound data");
    if (wav_claims_past_its_end(bytes))
        return fail("a WAV chunk runs past the end of the data");
    // The stream borrows the caller's bytes without copying them; it is closed before this method
    // returns.
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!stream)
        return fail(SDL_GetError());
    // Closed here: the mixer leaves the stream open on some of its failures.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(stream, 0);
    SDL_RWclose(stream);
    if (!chunk)
        return fail(mixer_error());
    // The mixer converted it to the device's format: 16-bit stereo at the device rate.
    std::vector<std::int16_t> samples(chunk->alen / sizeof(std::int16_t));
    // A sound of no samples leaves the vector without storage to copy into.
    if (!samples.empty())
        std::memcpy(samples.data(), chunk->abuf, samples.size() * sizeof(std::int16_t));
    // The samples are a copy by now, so the clip does not depend on the mixer's chunk.
    Mix_FreeChunk(chunk);
    return std::make_shared<const AudioClip>(std::move(name), std::move(samples),
                                             format_.frequency);
}

int Audio::playing_count() const {
    std::lock_guard guard(lock_);
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(),
                                          [](const Voice& v) { return v.used && v.playing; }));
}

// The index is the handle a source keeps, so slots are reused but not erased: erasing one would
// shift the others under their owners. Growing the vector may move the voices, which the lock
// hides from the mixer.
int Audio::take_voice() {
    std::lock_guard guard(lock_);
    for (std::size_t i = 0; i < voices_.size(); ++i) {
        if (!voices_[i].used) {
            voices_[i] = Voice{};
            voices_[i].used = true;
            return static_cast<int>(i);
        }
    }
    voices_.push_back(Voice{});
    voices_.back().used = true;
    return static_cast<int>(voices_.size() - 1);
}

void Audio::release_voice(int voice) {
    // Declared before the guard, so it is destroyed after the lock is released: if this was the
    // clip's last owner, freeing its samples does not hold up the audio thread.
    std::shared_ptr<const AudioClip> dropped;
    std::lock_guard guard(lock_);
    if (voice < 0 || voice >= static_cast<int>(voices_.size()))
        return;
    dropped = std::move(voices_[voice].clip);
    voices_[voice] = Voice{};
}

void Audio::set_voice(int voice, const VoiceSettings& settings) {
    std::lock_guard guard(lock_);
    if (voice >= 0 && voice < static_cast<int>(voices_.size()))
        voices_[voice].settings = settings;
}

void Audio::start_voice(int voice, std::shared_ptr<const AudioClip> clip) {
    std::lock_guard guard(lock_);
    if (voice < 0 || voice >= static_cast<int>(voices_.size()))
        return;
    Voice& v = voices_[voice];
    // The old clip ends up in the parameter, which outlives the guard, so it too is let go outside
    // the lock.
    std::swap(v.clip, clip);
    v.position = 0;
    // The new clip starts at its set volume at once instead of ramping from the previous one's.
    // This needs the settings in place first, hence the order of calls in play().
    v.ramp_from = v.settings.volume;
    v.playing = v.clip != nullptr;
}

void Audio::stop_voice(int voice) {
    std::lock_guard guard(lock_);
    if (voice >= 0 && voice < static_cast<int>(voices_.size()))
        voices_[voice].playing = false;
}

bool Audio::voice_playing(int voice) const {
    std::lock_guard guard(lock_);
    return voice >= 0 && voice < static_cast<int>(voices_.size()) && voices_[voice].playing;
}

double Audio::voice_time(int voice) const {
    std::lock_guard guard(lock_);
    if (voice < 0 || voice >= static_cast<int>(voices_.size()))
        return 0;
    const Voice& v = voices_[voice];
    // The position counts the clip's frames, so 22050 at a rate of 44100 is 0.5 seconds. It is
    // stored once per mix and so advances in steps of a buffer.
    return v.playing && v.clip && v.clip->rate() > 0 ? v.position / v.clip->rate() : 0;
}

void Audio::mix_callback(void* self, std::uint8_t* stream, int length) {
    // The length comes in bytes and a stereo frame takes four: 4096 bytes are 1024 frames.
    static_cast<Audio*>(self)->mix(reinterpret_cast<std::int16_t*>(stream),
                                   length / static_cast<int>(2 * sizeof(std::int16_t)));
}

void Audio::mix(std::int16_t* out, int frames) {
    if (frames <= 0)
        return;
    std::lock_guard guard(lock_);
    // Sized at opening for the device's buffers; a larger request grows it once.
    if (scratch_.size() < static_cast<std::size_t>(2 * frames))
        scratch_.resize(2 * frames);
    // Voices add into this buffer, so the last mix has to be wiped first.
    std::fill(scratch_.begin(), scratch_.begin() + 2 * frames, 0.0f);
    for (Voice& voice : voices_) {
        if (voice.used && voice.playing)
            mix_voice(voice, frames);
    }
    for (int i = 0; i < 2 * frames; ++i) {
        // `out` already holds what SDL_mixer produced; the voices are added to it.
        const float mixed = out[i] + scratch_[i] * 32767.0f;
        // Without the clamp, loud sums would not fit: two voices at 0.8 over silence give 1.6 *
        // 32767, about 52427, which becomes 32767.
        out[i] = static_cast<std::int16_t>(std::clamp(mixed, -32768.0f, 32767.0f));
    }
}

// Runs with lock_ held by mix() and adds to scratch_, which mix() has sized and cleared.
void Audio::mix_voice(Voice& voice, int frames) {
    const AudioClip* clip = voice.clip.get();
    const std::size_t count = clip ? clip->frames() : 0;
    // Also keeps the remainders below from dividing by zero.
    if (count == 0) {
        voice.playing = false;
        return;
    }
    const std::int16_t* samples = clip->samples().data();
    const long n = static_cast<long>(count);
    const bool loop = voice.settings.loop;
    // Outside the clip a looping voice wraps, a single play is silent.
    auto at = [&](long frame, int channel) -> float {
        if (frame < 0 || frame >= n) {
            if (!loop)
                return 0.0f;
            // The remainder of a negative number is negative in C++, hence the second step: with
            // 100 frames, -1 becomes 99 and 101 becomes 1.
            frame = ((frame % n) + n) % n;
        }
        return samples[2 * frame + channel] * (1.0f / 32768.0f);
    };
    // Clip frames per output frame: pitch 0.5 at equal rates gives 0.5, so each clip frame spans
    // two output frames.
    const double step =
        static_cast<double>(voice.settings.pitch) * clip->rate() / std::max(format_.frequency, 1);
    const float from = voice.ramp_from;
    const float to = voice.settings.volume;
    double position = voice.position;
    float* mixed = scratch_.data();
    for (int i = 0; i < frames; ++i) {
        if (position >= static_cast<double>(n)) {
            if (!loop) {
                voice.playing = false;
                break;
            }
            // Keeps the fraction, so the loop has no jump in timing: with 100 frames, 100.5 goes
            // on at 0.5.
            position = std::fmod(position, static_cast<double>(n));
        }
        // Positions are not negative, so the cast rounds down: 10.25 gives frame 10 and t 0.25.
        const long k = static_cast<long>(position);
        const float t = static_cast<float>(position - k);
        // Counting from i + 1 makes the last frame land on the target volume, where the next
        // buffer's ramp begins.
        const float volume = from + (to - from) * (static_cast<float>(i + 1) / frames);
        for (int c = 0; c < 2; ++c) {
            const float s =
                t == 0.0f ? at(k, c)
                          : interpolate(at(k - 1, c), at(k, c), at(k + 1, c), at(k + 2, c), t);
            mixed[2 * i + c] += s * volume;
        }
        position += step;
    }
    voice.position = position;
    voice.ramp_from = to;
}

// --- AudioSource

AudioSource::AudioSource(const AudioSource& other)
    : Component(other), clip_(other.clip_), settings_(other.settings_) {}

AudioSource::~AudioSource() {
    if (Audio* audio = voice_owner())
        audio->release_voice(voice_);
}

std::unique_ptr<Component> AudioSource::clone() const {
    return std::make_unique<AudioSource>(*this);
}

// An index means something only to the audio that handed it out. The address alone does not settle
// that, as a later audio may occupy the same one, so the epoch is compared too; on a mismatch
// play() takes a new voice.
Audio* AudioSource::voice_owner() const {
    Audio* audio = Audio::current_or_null();
    if (voice_ < 0 || !audio || audio != audio_ || audio->epoch() != audio_epoch_)
        return nullptr;
    return audio;
}

void AudioSource::set_clip(std::shared_ptr<const AudioClip> clip) {
    stop();
    clip_ = std::move(clip);
}

void AudioSource::set_volume(float volume) {
    // std::clamp would pass NaN through into the mix. Infinities are clamped like other values.
    if (std::isnan(volume))
        return;
    settings_.volume = std::clamp(volume, 0.0f, 1.0f);
    if (Audio* audio = voice_owner())
        audio->set_voice(voice_, settings_);
}

void AudioSource::set_pitch(float pitch) {
    if (!std::isfinite(pitch))
        return;
    settings_.pitch = std::clamp(pitch, kMinPitch, kMaxPitch);
    if (Audio* audio = voice_owner())
        audio->set_voice(voice_, settings_);
}

void AudioSource::set_loop(bool loop) {
    settings_.loop = loop;
    // Without a voice the setting just stays in settings_, and play() hands it over.
    if (Audio* audio = voice_owner())
        audio->set_voice(voice_, settings_);
}

void AudioSource::play() {
    if (!clip_ || !is_active_and_enabled())
        return;
    Audio* audio = voice_owner();
    if (!audio) {
        audio = Audio::current_or_null();
        if (!audio || !audio->is_open())
            return;
        // Recorded together with the voice, since voice_owner() needs all three to recognise it.
        // The voice is then kept over stops and replays until the source is destroyed.
        audio_ = audio;
        audio_epoch_ = audio->epoch();
        voice_ = audio->take_voice();
    }
    audio->set_voice(voice_, settings_);
    audio->start_voice(voice_, clip_);
}

void AudioSource::stop() {
    if (Audio* audio = voice_owner())
        audio->stop_voice(voice_);
}

bool AudioSource::is_playing() const {
    Audio* audio = voice_owner();
    // Turns false without a call to stop() once the mixer reaches the end of a clip that does not
    // loop.
    return audio && audio->voice_playing(voice_);
}

double AudioSource::time() const {
    Audio* audio = voice_owner();
    return audio ? audio->voice_time(voice_) : 0;
}

}  // namespace engine
