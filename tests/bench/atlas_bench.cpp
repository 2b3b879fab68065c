// The content build's sprite work as a build machine feels it: 50 SVG sprites of bottle and
// icon sizes rendered and packed into one atlas asset, and a sound recipe synthesised.

#include <benchmark/benchmark.h>

#include "support/temp_dir.h"
#include "tools/content/atlas_build.h"
#include "tools/content/sound_synth.h"

#include <fstream>

namespace {

// Returns paths to files inside the caller's directory, so that directory must outlive every use
// of the list.
std::vector<std::filesystem::path> FiftySprites(const testing_support::TempDir& dir) {
    std::vector<std::filesystem::path> svgs;
    for (int i = 0; i < 50; ++i) {
        // Widths fall in 24 to 203 and heights in 24 to 283. For i = 5, 185 % 180 and 265 % 260
        // both leave 5, giving 29 x 29. As 37 shares no factor with 180, all fifty widths differ.
        const int w = 24 + (i * 37) % 180;
        const int h = 24 + (i * 53) % 260;
        const auto file = dir / ("sprite" + std::to_string(i) + ".svg");
        // The stream is local to the loop body, so each file is flushed and closed before the next
        // begins and before the atlas build reads it.
        std::ofstream out(file);
        out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << w << "\" height=\"" << h
            << "\"><defs><linearGradient id=\"g\" x2=\"0\" y2=\"1\"><stop offset=\"0\" "
               "stop-color=\"#6cf\"/><stop offset=\"1\" "
               "stop-color=\"#036\"/></linearGradient></defs>"
            << "<rect x=\"2\" y=\"2\" width=\"" << w - 4 << "\" height=\"" << h - 4
            << "\" rx=\"8\" fill=\"url(#g)\" stroke=\"#fff\" stroke-width=\"3\"/>"
            << "<circle cx=\"" << w / 2 << "\" cy=\"" << h / 3 << "\" r=\"" << std::min(w, h) / 5
            << "\" fill=\"#fff\" fill-opacity=\"0.6\"/></svg>";
        svgs.push_back(file);
    }
    return svgs;
}

void BM_AtlasOfFiftySprites(benchmark::State& state) {
    testing_support::TempDir dir;
    // The SVGs are written before the loop, so only the atlas build is timed.
    const auto svgs = FiftySprites(dir);
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto atlas = content::BuildSpriteAtlas(svgs, {}, nullptr);
        if (!atlas) {
            // Returning here leaves the loop before the empty result is dereferenced.
            state.SkipWithError("the atlas did not build");
            return;
        }
        // Overwritten on every pass: the counter shows the size of the last atlas, not a sum.
        bytes = atlas->size();
    }
    state.counters["asset_kb"] = static_cast<double>(bytes) / 1024;
}
BENCHMARK(BM_AtlasOfFiftySprites)->Unit(benchmark::kMillisecond);

void BM_SoundRecipe(benchmark::State& state) {
    // Parsed once outside the loop, so JSON reading is not part of the synthesis time.
    const auto recipe = engine::parse_json(R"({"duration": 1.5, "layers": [
        {"wave": "sine", "freq": 660, "freq_end": 330, "adsr": [0.01, 0.2, 0.4, 0.3]},
        {"wave": "noise", "lowpass": 2500, "gain": 0.3, "length": 0.2},
        {"wave": "triangle", "freq": 220, "gain": 0.5, "start": 0.3}]})");
    // Argument 0 measures Wav and 1 measures Ogg; the registration below runs both.
    const auto format = state.range(0) ? content::SoundFormat::Ogg : content::SoundFormat::Wav;
    for (auto _ : state)
        benchmark::DoNotOptimize(content::SynthesiseSound(*recipe, format, nullptr));
}
BENCHMARK(BM_SoundRecipe)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
