/*
 * Feeds JSON recipes to the sound synthesiser and measures what comes out, with no stored
 * recordings to compare against. Recipe parses the text. SynthesiseSamples then gives raw floats,
 * whose pitch and level CrossingRate and Rms reduce to one number each, while SynthesiseSound
 * gives encoded WAV or Ogg bytes for checks of header, repeatability and decoded length. Expected
 * values are worked out from the recipe, so a changed recipe needs its numbers changed too.
 */
#include "tools/content/sound_synth.h"

#include "engine/audio.h"
#include "engine/engine.h"
#include "support/captured_log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

// EXPECT and not ASSERT, because a fatal gtest assertion cannot stand in a function that returns a
// value. Text that does not parse fails the test, which then goes on with a default Json.
engine::Json Recipe(std::string_view text) {
    auto json = engine::parse_json(text);
    EXPECT_TRUE(json) << text;
    return json.value_or(engine::Json());
}

// Reads n bytes, lowest first, as WAV stores its numbers: 44 AC 00 00 gives 0x44 + 0xAC * 256 =
// 44100. n is at most 4, and the caller keeps at + n within b.
std::uint32_t Le(const engine::Bytes& b, std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v |= static_cast<std::uint32_t>(b[at + i]) << (8 * i);
    return v;
}

// Upward zero crossings per second in [from, to) seconds.
double CrossingRate(const content::SynthSamples& sound, double from, double to) {
    const auto a = static_cast<std::size_t>(from * sound.sample_rate);
    const auto b = static_cast<std::size_t>(to * sound.sample_rate);
    int crossings = 0;
    // Starts one past a because each step looks back at the sample before. A periodic wave rises
    // through zero once a cycle, so crossings over time is its frequency in Hz. The caller keeps
    // `to` within the sound's length.
    for (std::size_t i = a + 1; i < b; ++i) {
        if (sound.samples[i - 1] < 0 && sound.samples[i] >= 0)
            ++crossings;
    }
    return crossings / (to - from);
}

double Rms(const std::vector<float>& samples) {
    double sum = 0;
    for (float s : samples)
        sum += double(s) * s;
    // A full-level square gives 1, a full-level sine about 0.707. The division needs at least one
    // sample.
    return std::sqrt(sum / samples.size());
}

TEST(SoundSynth, WavHeaderAndLengthFollowTheRecipe) {
    for (int rate : {44100, 22050}) {
        const auto wav = content::SynthesiseSound(
            Recipe(R"({"duration": 0.25, "sample_rate": )" + std::to_string(rate) +
                   R"(, "layers": [{"wave": "sine", "freq": 440}]})"),
            content::SoundFormat::Wav, nullptr);
        ASSERT_TRUE(wav) << rate;
        // A quarter second rounds to the nearest whole sample.
        const auto frames = static_cast<std::uint32_t>(std::lround(rate * 0.25));
        // A 44-byte header and 2 bytes a frame: at 22050 Hz, 5512.5 samples round to 5513, so the
        // file has 11070 bytes. This is asserted first because the reads below use fixed offsets.
        ASSERT_EQ(wav->size(), 44 + frames * 2) << rate;
        EXPECT_EQ(std::string(wav->begin(), wav->begin() + 4), "RIFF");
        // The RIFF size leaves out its own tag and size field, 8 bytes, hence 36 and not 44.
        EXPECT_EQ(Le(*wav, 4, 4), 36 + frames * 2);
        EXPECT_EQ(std::string(wav->begin() + 8, wav->begin() + 16), "WAVEfmt ");
        EXPECT_EQ(Le(*wav, 20, 2), 1u);  // PCM
        EXPECT_EQ(Le(*wav, 22, 2), 1u);  // mono
        EXPECT_EQ(Le(*wav, 24, 4), static_cast<std::uint32_t>(rate));
        // Bytes per second: one channel of 2-byte samples.
        EXPECT_EQ(Le(*wav, 28, 4), static_cast<std::uint32_t>(rate * 2));
        EXPECT_EQ(Le(*wav, 34, 2), 16u);
        EXPECT_EQ(std::string(wav->begin() + 36, wav->begin() + 40), "data");
        EXPECT_EQ(Le(*wav, 40, 4), frames * 2);
    }
}

TEST(SoundSynth, EveryWaveRunsAtItsFrequencyAndSweepsReachTheirEnd) {
    // Noise is left out, having no single frequency. The flat envelope keeps the level up to the
    // end. A cycle that begins on sample 0 has no earlier sample to cross from, so the count may
    // fall one short of 300.
    for (const char* wave : {"sine", "square", "triangle", "saw"}) {
        const auto sound = content::SynthesiseSamples(
            Recipe(std::string(R"({"duration": 1, "layers": [{"wave": ")") + wave +
                   R"(", "freq": 300, "adsr": [0, 0, 1, 0]}]})"),
            nullptr);
        ASSERT_TRUE(sound) << wave;
        EXPECT_NEAR(CrossingRate(*sound, 0, 1), 300, 2) << wave;
    }
    const auto sweep = content::SynthesiseSamples(Recipe(R"({"duration": 2, "sample_rate": 22050,
                   "layers": [{"wave": "sine", "freq": 200, "freq_end": 800, "adsr": [0, 0, 1, 0]}]})"),
                                                  nullptr);
    ASSERT_TRUE(sweep);
    // Exponential: the middle of the sweep is at the geometric mean, 400 Hz.
    EXPECT_NEAR(CrossingRate(*sweep, 0, 0.1), 200 * std::pow(4, 0.025), 15);
    // The frequency at t is 200 * 4^(t/2), and each window is compared with the value at its
    // middle: about 207 Hz at 0.05 s and 773 Hz at 1.95 s. In a window of 0.1 s one crossing is
    // worth 10 Hz, so the tolerance of 15 allows for one miscounted.
    EXPECT_NEAR(CrossingRate(*sweep, 0.95, 1.05), 400, 15);
    EXPECT_NEAR(CrossingRate(*sweep, 1.9, 2), 800 * std::pow(4, -0.025), 15);
}

TEST(SoundSynth, EnvelopeLayersGainAndLowPassShapeTheSound) {
    const auto sound = content::SynthesiseSamples(Recipe(R"({"duration": 1, "gain": 0.5, "layers": [
            {"wave": "square", "freq": 100, "adsr": [0.1, 0.1, 0.5, 0.2], "length": 0.6},
            {"wave": "sine", "freq": 50, "start": 0.8, "length": 0.1, "adsr": [0, 0, 1, 0]}]})"),
                                                  nullptr);
    ASSERT_TRUE(sound);
    // A square wave has the same magnitude in both halves of its cycle, so a single absolute
    // sample reads the envelope. The 44100 relies on the default rate, as the recipe names none.
    const auto at = [&](double t) { return std::fabs(sound->samples[std::size_t(t * 44100)]); };
    EXPECT_NEAR(at(0.05), 0.25, 0.01);  // half way up the attack, times the gain
    EXPECT_NEAR(at(0.102), 0.5, 0.02);  // the peak
    EXPECT_NEAR(at(0.3), 0.25, 0.01);   // sustain
    // The 0.2 s release ends at the layer's length of 0.6, so it starts at 0.4 and is half done
    // here: sustain 0.5 * 0.5 * gain 0.5 = 0.125.
    EXPECT_NEAR(at(0.5), 0.125, 0.01);  // half way down the release
    EXPECT_EQ(at(0.7), 0);              // between the layers
    // 5 ms after its start at 0.8, a 50 Hz sine is a quarter cycle in, near its peak.
    EXPECT_GT(at(0.805), 0.05);         // the second layer
    EXPECT_EQ(at(0.95), 0);

    // Left open, so that the layer can be closed as it is or given a low-pass first; the two
    // sounds differ in nothing else.
    const std::string square = R"({"duration": 0.5, "layers": [{"wave": "square", "freq": 5000)";
    const auto raw = content::SynthesiseSamples(Recipe(square + "}]}"), nullptr);
    const auto soft =
        content::SynthesiseSamples(Recipe(square + R"(, "lowpass": 200}]})"), nullptr);
    ASSERT_TRUE(raw && soft);
    // The cutoff lies 25 times below the 5000 Hz fundamental, and a square's harmonics are higher
    // still, so little level may remain.
    EXPECT_LT(Rms(soft->samples), Rms(raw->samples) * 0.2);
    const auto loud = content::SynthesiseSamples(
        Recipe(R"({"duration": 0.1, "gain": 4, "layers": [{"wave": "square", "freq": 100}]})"),
        nullptr);
    ASSERT_TRUE(loud);
    for (float s : loud->samples)
        ASSERT_LE(std::fabs(s), 1.0f);
}

TEST(SoundSynth, TheSameRecipeGivesTheSameBytesAndNoiseFollowsItsSeed) {
    const std::string noise =
        R"({"duration": 0.3, "layers": [{"wave": "noise", "lowpass": 3000, "seed": )";
    // Ogg pages carry a stream serial number, so Ogg bytes repeat only if that number is not drawn
    // at random.
    for (auto format : {content::SoundFormat::Wav, content::SoundFormat::Ogg}) {
        const auto a = content::SynthesiseSound(Recipe(noise + "7}]}"), format, nullptr);
        const auto b = content::SynthesiseSound(Recipe(noise + "7}]}"), format, nullptr);
        const auto c = content::SynthesiseSound(Recipe(noise + "8}]}"), format, nullptr);
        ASSERT_TRUE(a && b && c);
        EXPECT_EQ(*a, *b);
        EXPECT_NE(*a, *c);
    }
}

TEST(SoundSynth, OggDecodesThroughTheEngineToTheRecipesLength) {
    // Has to come before Audio opens its device. The final 0 keeps a driver already chosen in the
    // environment; otherwise the dummy driver needs no sound hardware.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::Engine e;
    engine::Audio audio;
    ASSERT_TRUE(audio.is_open());
    for (
        const char* recipe :
        {R"({"duration": 0.75, "layers": [{"wave": "sine", "freq": 440}]})",
         R"({"duration": 1.3, "sample_rate": 22050, "layers": [{"wave": "triangle", "freq": 220}]})",
         R"({"duration": 0.02, "layers": [{"wave": "noise"}]})"}) {
        const engine::Json json = Recipe(recipe);
        std::string error;
        const auto ogg = content::SynthesiseSound(json, content::SoundFormat::Ogg, &error);
        ASSERT_TRUE(ogg) << error;
        EXPECT_EQ(std::string(ogg->begin(), ogg->begin() + 4), "OggS");
        const auto clip = audio.load_clip(*ogg, "x.ogg", &error);
        ASSERT_TRUE(clip) << error;
        // 2 ms is about 88 samples at 44100 Hz. The 0.02 s recipe is the hard one: at just 882
        // samples, padding at the end would soon show.
        EXPECT_NEAR(clip->length(), json["duration"].get<double>(), 0.002) << recipe;
    }
}

TEST(SoundSynth, RecipesOutsideTheFormatAreRefusedWithAReason) {
    // Apart from the bare array, each recipe breaks one rule, so its refusal can have one cause.
    // For instance, 30000 Hz is above half the default rate, start 2 and length 1.5 overrun the 1
    // s duration, and the unknown keys volume and tempo are refused, not ignored.
    const char* bad[] = {
        R"([])",
        R"({"layers": [{"wave": "sine", "freq": 440}]})",
        R"({"duration": 0, "layers": [{"wave": "sine", "freq": 440}]})",
        R"({"duration": 500, "layers": [{"wave": "sine", "freq": 440}]})",
        R"({"duration": 1, "sample_rate": 48000, "layers": [{"wave": "sine", "freq": 440}]})",
        R"({"duration": 1, "layers": []})",
        R"({"duration": 1, "layers": [{"wave": "pulse", "freq": 440}]})",
        R"({"duration": 1, "layers": [{"wave": "sine"}]})",
        R"({"duration": 1, "layers": [{"wave": "sine", "freq": 30000}]})",
        R"({"duration": 1, "layers": [{"wave": "sine", "freq": 440, "freq_end": -1}]})",
        R"({"duration": 1, "layers": [{"wave": "sine", "freq": 440, "adsr": [0, 0, 2, 0]}]})",
        R"({"duration": 1, "layers": [{"wave": "sine", "freq": 440, "adsr": [0, 0, 1]}]})",
        R"({"duration": 1, "layers": [{"wave": "sine", "freq": 440, "start": 2}]})",
        R"({"duration": 1, "layers": [{"wave": "sine", "freq": 440, "length": 1.5}]})",
        R"({"duration": 1, "layers": [{"wave": "sine", "freq": 440, "lowpass": 0}]})",
        R"({"duration": 1, "layers": [{"wave": "sine", "freq": 440, "volume": 1}]})",
        R"({"duration": 1, "layers": [{"wave": "sine", "freq": "440"}]})",
        R"({"duration": 1, "tempo": 120, "layers": [{"wave": "sine", "freq": 440}]})",
    };
    for (const char* recipe : bad) {
        std::string error;
        // Recipe itself expects the text to parse, so a refusal here is about the recipe's content
        // and not about broken JSON.
        EXPECT_FALSE(content::SynthesiseSound(Recipe(recipe), content::SoundFormat::Wav, &error))
            << recipe;
        EXPECT_FALSE(error.empty()) << recipe;
    }
}

}  // namespace
