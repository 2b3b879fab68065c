#pragma once
// Sounds synthesised from a small JSON recipe, written as 16-bit mono WAV or OGG Vorbis bytes.
// Same recipe, same bytes (the OGG stream has a fixed serial number).
//
// Recipe:
//   {
//     "duration": 0.4,            seconds (0 < d <= 120)
//     "sample_rate": 44100,       44100 or 22050 (default 44100)
//     "gain": 0.8,                overall gain after mixing (default 1)
//     "layers": [                 1 to 256 layers, summed
//       {
//         "wave": "sine",         sine | square | triangle | saw | noise
//         "freq": 440,            Hz at the layer's start (0 < f <= half the sample rate);
//                                 noise: how often its value changes (default: every sample)
//         "freq_end": 880,        Hz at its end (default: freq); the sweep is exponential
//         "start": 0.0,           seconds into the sound (default 0)
//         "length": 0.3,          seconds (default: to the end of the sound)
//         "gain": 0.5,            (default 1)
//         "duty": 0.5,            square waves only (default 0.5)
//         "seed": 1,              noise only (default 1)
//         "adsr": [a, d, s, r],   attack, decay, release in seconds, sustain level 0..1
//                                 (default [0.005, 0, 1, 0.02]); release ends at the layer's end
//         "lowpass": 2000         one-pole low-pass cut-off in Hz (default: none)
//       }
//     ]
//   }
// The mix is clipped to -1..1 after the overall gain. Unknown keys and values out of range are
// refused, so a typo in a recipe fails the build instead of changing the sound.

#include "engine/bytes.h"
#include "engine/json.h"

#include <optional>
#include <string>
#include <vector>

namespace content {

enum class SoundFormat { Wav, Ogg };

// nullopt with `error` set on a recipe outside the format above.
std::optional<engine::Bytes> SynthesiseSound(const engine::Json& recipe, SoundFormat format,
                                             std::string* error);

// The mixed samples (-1..1) and their rate, for tests and for other encoders.
struct SynthSamples {
    int sample_rate = 44100;
    std::vector<float> samples;
};
std::optional<SynthSamples> SynthesiseSamples(const engine::Json& recipe, std::string* error);

}  // namespace content
