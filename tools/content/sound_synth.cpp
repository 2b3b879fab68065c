/*
 * Checks a whole recipe first, then mixes it, then encodes it, so nothing is rendered from a
 * recipe that is refused. ReadRecipe and ReadLayer turn the JSON into plain structs whose values
 * are already in range, and the mixing code relies on that instead of checking again. MixLayer
 * adds one layer after another into a shared float buffer; the overall gain and the clipping come
 * once the layers are summed. Both encoders take that finished buffer. Failures travel up as
 * nullopt with a message in the caller's error string.
 */
#include "tools/content/sound_synth.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <set>

namespace content {
namespace {

// At 44100 Hz this bounds a sound to 5,292,000 samples, or 10,584,000 bytes of 16-bit data, far
// inside the 32-bit size fields of a WAV file. It also caps the adsr times.
constexpr double kMaxDuration = 120;
constexpr std::size_t kMaxLayers = 256;
// Any fixed value: the stream serial is part of every page, so it must not vary.
constexpr int kOggSerial = 0x5eed;

// Returns nullopt so that a function returning any optional type can set the message and leave in
// one statement. The error pointer may be null when the caller does not want the text.
std::nullopt_t Fail(std::string* error, std::string message) {
    if (error)
        *error = std::move(message);
    return std::nullopt;
}

enum class Wave { Sine, Square, Triangle, Saw, Noise };

// One layer after checking. Times are in seconds, and start plus length stays within the recipe's
// duration. The two frequencies are either both 0 or both above 0, which the sweep in MixLayer
// depends on.
struct Layer {
    Wave wave = Wave::Sine;
    // Zero is accepted only for noise and means a new random value on every sample.
    double freq = 0;
    double freq_end = 0;
    double start = 0;
    double length = 0;
    double gain = 1;
    double duty = 0.5;
    std::uint32_t seed = 1;
    // These stay in force when the recipe has no "adsr". The short ramps soften the start and end,
    // where a sudden jump would be heard as a click.
    double attack = 0.005, decay = 0, sustain = 1, release = 0.02;
    double lowpass = 0;
};

struct Recipe {
    double duration = 0;
    int sample_rate = 44100;
    double gain = 1;
    std::vector<Layer> layers;
};

// Stops at the first unknown key, so a recipe with several typos reports them one at a time.
bool CheckKeys(const engine::Json& object, std::initializer_list<const char*> allowed,
               const std::string& where, std::string* error) {
    for (const auto& [key, value] : object.items()) {
        if (std::none_of(allowed.begin(), allowed.end(), [&](const char* a) { return key == a; })) {
            Fail(error, where + ": \"" + key + "\" is not a recipe setting");
            return false;
        }
    }
    return true;
}

// A finite number in [low, high], or the fallback when missing.
std::optional<double> Number(const engine::Json& object, const char* key, double fallback,
                             double low, double high, const std::string& where,
                             std::string* error) {
    auto it = object.find(key);
    // The fallback skips the range test, and callers rely on that: a missing "lowpass" gives 0
    // although the lowest accepted value is 1.
    if (it == object.end())
        return fallback;
    if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < low ||
        it->get<double>() > high)
        return Fail(error, where + ": \"" + key + "\" must be a number from " +
                               std::to_string(low) + " to " + std::to_string(high));
    return it->get<double>();
}

// Needs recipe.duration and recipe.sample_rate to be final, because they set the limits for start,
// length and the frequencies. The index counts from 0 and serves only the messages.
std::optional<Layer> ReadLayer(const engine::Json& json, const Recipe& recipe, std::size_t index,
                               std::string* error) {
    const std::string where = "layer " + std::to_string(index);
    if (!json.is_object())
        return Fail(error, where + " is not an object");
    if (!CheckKeys(json,
                   {"wave", "freq", "freq_end", "start", "length", "gain", "duty", "seed", "adsr",
                    "lowpass"},
                   where, error))
        return std::nullopt;
    Layer layer;
    const std::string wave = engine::json_get<std::string>(json, "wave", "");
    static const std::pair<const char*, Wave> kWaves[] = {{"sine", Wave::Sine},
                                                          {"square", Wave::Square},
                                                          {"triangle", Wave::Triangle},
                                                          {"saw", Wave::Saw},
                                                          {"noise", Wave::Noise}};
    auto found = std::find_if(std::begin(kWaves), std::end(kWaves),
                              [&](const auto& w) { return wave == w.first; });
    if (found == std::end(kWaves))
        return Fail(error, where + ": \"wave\" must be sine, square, triangle, saw or noise");
    layer.wave = found->second;
    const double nyquist = recipe.sample_rate / 2.0;
    const bool noise = layer.wave == Wave::Noise;
    if (!noise && !json.contains("freq"))
        return Fail(error, where + ": \"freq\" is needed");
    // A pitched wave needs at least 0.001 Hz, while noise may give 0. The upper limit of half the
    // sample rate means the phase in MixLayer moves by at most half a cycle per sample.
    auto freq = Number(json, "freq", 0, noise ? 0 : 1e-3, nyquist, where, error);
    if (!freq)
        return std::nullopt;
    layer.freq = *freq;
    // An exponential sweep can neither leave nor reach zero. With freq above 0 the end must be
    // above 0 too; with freq at 0 the range shrinks to 0 alone.
    auto freq_end = Number(json, "freq_end", layer.freq, layer.freq > 0 ? 1e-3 : 0,
                           layer.freq > 0 ? nyquist : 0, where, error);
    auto start = Number(json, "start", 0, 0, recipe.duration, where, error);
    if (!freq_end || !start)
        return std::nullopt;
    layer.freq_end = *freq_end;
    layer.start = *start;
    // Both the default and the upper limit are the time left after start, which is why start is
    // checked first. In a 0.4 s sound, a layer starting at 0.1 may last at most 0.3.
    auto length = Number(json, "length", recipe.duration - layer.start, 0,
                         recipe.duration - layer.start, where, error);
    auto gain = Number(json, "gain", 1, 0, 16, where, error);
    auto duty = Number(json, "duty", 0.5, 0.01, 0.99, where, error);
    // The range is that of the 32-bit seed. The cast below drops a fraction, so 2.9 gives the same
    // noise as 2, and 0 the same as 1.
    auto seed = Number(json, "seed", 1, 0, 4294967295.0, where, error);
    auto lowpass = Number(json, "lowpass", 0, 1, nyquist, where, error);
    if (!length || !gain || !duty || !seed || !lowpass)
        return std::nullopt;
    layer.length = *length;
    layer.gain = *gain;
    layer.duty = *duty;
    // Zero would stall the generator.
    layer.seed = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(*seed));
    layer.lowpass = json.contains("lowpass") ? *lowpass : 0;
    if (auto adsr = json.find("adsr"); adsr != json.end()) {
        // Each time is checked on its own, so attack plus decay may outlast the layer. Envelope
        // copes with that: the release still fades whatever level has been reached.
        const std::vector<double> n = engine::json_numbers(*adsr);
        if (!adsr->is_array() || n.size() != 4 || n[0] < 0 || n[1] < 0 || n[3] < 0 || n[2] < 0 ||
            n[2] > 1 || n[0] > kMaxDuration || n[1] > kMaxDuration || n[3] > kMaxDuration)
            return Fail(error, where + ": \"adsr\" is [attack, decay, sustain 0..1, release]");
        layer.attack = n[0];
        layer.decay = n[1];
        layer.sustain = n[2];
        layer.release = n[3];
    }
    return layer;
}

std::optional<Recipe> ReadRecipe(const engine::Json& json, std::string* error) {
    if (!json.is_object())
        return Fail(error, "a sound recipe is a JSON object");
    if (!CheckKeys(json, {"duration", "sample_rate", "gain", "layers"}, "recipe", error))
        return std::nullopt;
    Recipe recipe;
    auto duration = Number(json, "duration", 0, 0, kMaxDuration, "recipe", error);
    auto gain = Number(json, "gain", 1, 0, 16, "recipe", error);
    if (!duration || !gain)
        return std::nullopt;
    // The range above includes 0, and a missing duration also comes back as 0, so both cases end
    // here.
    if (!(*duration > 0))
        return Fail(error, "recipe: \"duration\" must be above 0");
    recipe.duration = *duration;
    recipe.gain = *gain;
    // The fallback 0 is not an accepted rate, so it cannot pass the check below; only a missing
    // key is turned into 44100.
    recipe.sample_rate = engine::json_get<int>(json, "sample_rate", 0);
    if (!json.contains("sample_rate"))
        recipe.sample_rate = 44100;
    if (recipe.sample_rate != 44100 && recipe.sample_rate != 22050)
        return Fail(error, "recipe: \"sample_rate\" must be 44100 or 22050");
    auto layers = json.find("layers");
    if (layers == json.end() || !layers->is_array() || layers->empty() ||
        layers->size() > kMaxLayers)
        return Fail(error,
                    "recipe: \"layers\" must list 1 to " + std::to_string(kMaxLayers) + " layers");
    // Runs after duration and sample rate are stored, since ReadLayer takes its limits from them.
    // One bad layer refuses the whole recipe.
    for (std::size_t i = 0; i < layers->size(); ++i) {
        auto layer = ReadLayer((*layers)[i], recipe, i, error);
        if (!layer)
            return std::nullopt;
        recipe.layers.push_back(*layer);
    }
    return recipe;
}

// Gain of a layer at t seconds after its start. With attack 0.1, decay 0.1 and sustain 0.5, t =
// 0.15 is halfway through the decay and gives 0.75.
double Envelope(const Layer& layer, double t) {
    double level;
    // A zero attack or decay makes its own condition false, so neither division can be by zero.
    if (t < layer.attack)
        level = t / layer.attack;
    else if (t < layer.attack + layer.decay)
        level = 1 - (1 - layer.sustain) * (t - layer.attack) / layer.decay;
    else
        level = layer.sustain;
    // The release is measured back from the layer's end and multiplies the level, so it may
    // overlap attack or decay. With length 0.3 and release 0.02, t = 0.29 halves the level.
    const double left = layer.length - t;
    if (layer.release > 0 && left < layer.release)
        level *= std::max(0.0, left / layer.release);
    return level;
}

// Adds to what is already in the buffer and never clips, so the sum may pass 1 until
// SynthesiseSamples applies the overall gain.
void MixLayer(const Layer& layer, int rate, std::vector<float>& out) {
    const auto first = static_cast<std::size_t>(std::llround(layer.start * rate));
    const auto count = static_cast<std::size_t>(std::llround(layer.length * rate));
    // Weight of the newest sample in the one-pole filter. A 2000 Hz cut-off at 44100 gives about
    // 0.25; without a filter it is 1, which passes the wave through unchanged.
    const double alpha =
        layer.lowpass > 0 ? 1 - std::exp(-2 * std::numbers::pi * layer.lowpass / rate) : 1;
    const double ratio = layer.freq > 0 ? layer.freq_end / layer.freq : 1;
    std::uint32_t state = layer.seed;
    // A 32-bit xorshift generator. It never reaches 0 from a non-zero seed, and dividing by half
    // the largest value maps its output to -1..1.
    auto next_noise = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 2147483647.5 - 1;
    };
    double phase = 0;
    double noise = next_noise();
    double filtered = 0;
    // Start and length are rounded to samples separately, so their sum can land past the end of
    // the buffer; the second condition stops there.
    for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double u = layer.length > 0 ? t / layer.length : 0;
        double value = 0;
        switch (layer.wave) {
            case Wave::Sine:
                value = std::sin(2 * std::numbers::pi * phase);
                break;
            case Wave::Square:
                value = phase < layer.duty ? 1 : -1;
                break;
            // Starts at 1, falls to -1 at half a cycle and climbs back.
            case Wave::Triangle:
                value = 4 * std::fabs(phase - 0.5) - 1;
                break;
            case Wave::Saw:
                value = 2 * phase - 1;
                break;
            case Wave::Noise:
                value = noise;
                break;
        }
        // The filter runs before gain and envelope, so the release still brings the layer down to
        // silence at its end.
        filtered += alpha * (value - filtered);
        out[first + i] += static_cast<float>(filtered * layer.gain * Envelope(layer, t));
        // Exponential sweep: equal musical steps per second.
        const double freq = ratio == 1 ? layer.freq : layer.freq * std::pow(ratio, u);
        // Phase is accumulated rather than computed from t, so a changing frequency bends the wave
        // without jumps. A sweep from 440 to 880 Hz passes about 622 Hz at its midpoint.
        phase += freq / rate;
        // Must be read before the next line removes the whole cycle.
        const bool wrapped = phase >= 1;
        phase -= std::floor(phase);
        // Noise holds its value for one cycle: at 100 Hz and a rate of 44100 it changes about
        // every 441 samples.
        if (layer.wave == Wave::Noise && (layer.freq <= 0 || wrapped))
            noise = next_noise();
    }
}

// Writes the lowest byte first, whatever the byte order of the machine.
void PutLe(engine::Bytes& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Scaling by 32767 keeps both ends symmetric: 1 becomes 32767 and -1 becomes -32767.
std::int16_t ToPcm(float s) {
    return static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
}

engine::Bytes EncodeWav(const SynthSamples& sound) {
    const auto data_size = static_cast<std::uint32_t>(sound.samples.size() * 2);
    engine::Bytes out;
    out.reserve(44 + data_size);
    auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    tag("RIFF");
    // The RIFF size leaves out the first 8 bytes of the file, so it is the 44-byte header less 8,
    // plus the samples.
    PutLe(out, 36 + data_size, 4);
    tag("WAVE");
    tag("fmt ");
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);  // PCM
    PutLe(out, 1, 2);  // mono
    PutLe(out, static_cast<std::uint32_t>(sound.sample_rate), 4);
    // Bytes per second, then bytes per sample and bits per sample: 88200, 2 and 16 at 44100 Hz.
    PutLe(out, static_cast<std::uint32_t>(sound.sample_rate * 2), 4);
    PutLe(out, 2, 2);
    PutLe(out, 16, 2);
    tag("data");
    PutLe(out, data_size, 4);
    for (float s : sound.samples)
        PutLe(out, static_cast<std::uint16_t>(ToPcm(s)), 2);
    return out;
}

// Owns the libvorbis and libogg state, so every return from EncodeOgg releases it.
struct VorbisState {
    vorbis_info info{};
    vorbis_comment comment{};
    vorbis_dsp_state dsp{};
    vorbis_block block{};
    ogg_stream_state stream{};
    // Set once dsp, block and stream are initialised; the destructor leaves them alone before
    // that, as when the encoder refuses its settings.
    bool dsp_ready = false;

    VorbisState() {
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    // Clears in reverse order of set-up. The info goes last because the dsp state refers to it.
    ~VorbisState() {
        if (dsp_ready) {
            ogg_stream_clear(&stream);
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
        }
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
    // The library structs point at one another, so a copy would refer to the original and free its
    // memory twice.
    VorbisState(const VorbisState&) = delete;
    VorbisState& operator=(const VorbisState&) = delete;
};

void AppendPage(engine::Bytes& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

std::optional<engine::Bytes> EncodeOgg(const SynthSamples& sound, std::string* error) {
    VorbisState v;
    if (vorbis_encode_init_vbr(&v.info, 1, sound.sample_rate, 0.5f) != 0)
        return Fail(error, "the Vorbis encoder refused the settings");
    // No encoder name or date in the comments: same sound, same bytes.
    vorbis_analysis_init(&v.dsp, &v.info);
    vorbis_block_init(&v.dsp, &v.block);
    ogg_stream_init(&v.stream, kOggSerial);
    v.dsp_ready = true;

    engine::Bytes out;
    ogg_packet header, header_comment, header_code;
    vorbis_analysis_headerout(&v.dsp, &v.comment, &header, &header_comment, &header_code);
    ogg_stream_packetin(&v.stream, &header);
    ogg_stream_packetin(&v.stream, &header_comment);
    ogg_stream_packetin(&v.stream, &header_code);
    ogg_page page;
    // Flushing closes the page after the three headers, because Vorbis audio must begin on a fresh
    // page.
    while (ogg_stream_flush(&v.stream, &page) != 0)
        AppendPage(out, page);

    constexpr std::size_t kChunk = 1024;
    std::size_t at = 0;
    bool end_of_stream = false;
    while (!end_of_stream) {
        // Once all samples are handed over, n becomes 0, and a write of 0 tells the encoder that
        // the sound has ended.
        const std::size_t n = std::min(kChunk, sound.samples.size() - at);
        if (n == 0) {
            vorbis_analysis_wrote(&v.dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&v.dsp, static_cast<int>(n));
            for (std::size_t i = 0; i < n; ++i)
                buffer[0][i] = std::clamp(sound.samples[at + i], -1.0f, 1.0f);
            vorbis_analysis_wrote(&v.dsp, static_cast<int>(n));
            at += n;
        }
        // The encoder works in blocks of its own size, so one chunk may yield no block or several.
        // The packets must be drained before more samples are fed.
        while (vorbis_analysis_blockout(&v.dsp, &v.block) == 1) {
            vorbis_analysis(&v.block, nullptr);
            vorbis_bitrate_addblock(&v.block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&v.dsp, &packet) == 1) {
                ogg_stream_packetin(&v.stream, &packet);
                // Gives a page only when enough data has gathered, or when the last packet marks
                // the end of the stream.
                while (ogg_stream_pageout(&v.stream, &page) != 0) {
                    AppendPage(out, page);
                    if (ogg_page_eos(&page))
                        end_of_stream = true;
                }
            }
        }
        if (n == 0 && !end_of_stream) {
            // Everything is written; what is left in the stream is the last page.
            while (ogg_stream_flush(&v.stream, &page) != 0)
                AppendPage(out, page);
            end_of_stream = true;
        }
    }
    return out;
}

}  // namespace

std::optional<SynthSamples> SynthesiseSamples(const engine::Json& json, std::string* error) {
    const auto recipe = ReadRecipe(json, error);
    if (!recipe)
        return std::nullopt;
    SynthSamples sound;
    sound.sample_rate = recipe->sample_rate;
    // A very short sound still gets one sample: 0.00001 s at 44100 Hz rounds to 0 and is raised to
    // 1.
    const auto count = std::max<std::size_t>(
        1, static_cast<std::size_t>(std::llround(recipe->duration * recipe->sample_rate)));
    sound.samples.assign(count, 0.0f);
    for (const Layer& layer : recipe->layers)
        MixLayer(layer, recipe->sample_rate, sound.samples);
    // Clipping comes after the gain, so loud layers can be brought back into range: two peaks of
    // 0.8 sum to 1.6, and a gain of 0.5 makes that 0.8 with nothing cut.
    for (float& s : sound.samples)
        s = std::clamp(static_cast<float>(s * recipe->gain), -1.0f, 1.0f);
    return sound;
}

std::optional<engine::Bytes> SynthesiseSound(const engine::Json& recipe, SoundFormat format,
                                             std::string* error) {
    auto sound = SynthesiseSamples(recipe, error);
    if (!sound)
        return std::nullopt;
    if (format == SoundFormat::Wav)
        return EncodeWav(*sound);
    return EncodeOgg(*sound, error);
}

}  // namespace content
