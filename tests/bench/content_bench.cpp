// The content build as a developer waits for it: the whole package made from the
// shipped sources and level data with an empty cache, a rebuild after one
// source changed, and a rebuild with nothing changed.

#include <benchmark/benchmark.h>

#include <fstream>

#include "support/package_dir.h"
#include "support/temp_dir.h"
#include "tools/content/content_build.h"

namespace {

namespace fs = std::filesystem;

content::BuildOptions Options(const testing_support::TempDir& out) {
    content::BuildOptions options;
    options.content = testing_support::ContentSourceDir();
    options.levels = testing_support::LevelDataDir();
    options.package = out / "package";
    options.remote = out / "remote";
    options.toolId = "bench";
    return options;
}

void Build(benchmark::State& state, const content::BuildOptions& options) {
    std::string error;
    content::BuildReport report;
    if (!content::BuildContent(options, &report, &error))
        state.SkipWithError(error.c_str());
    state.counters["packed"] = report.packed;
}

void BM_ContentBuildFromScratch(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        testing_support::TempDir out;
        state.ResumeTiming();
        Build(state, Options(out));
    }
}
BENCHMARK(BM_ContentBuildFromScratch)->Unit(benchmark::kMillisecond)->Iterations(3);

// One level file changed: its library bundle and the manifests are made again.
void BM_ContentRebuildAfterOneChange(benchmark::State& state) {
    testing_support::TempDir out;
    testing_support::TempDir levels;
    fs::copy(testing_support::LevelDataDir(), levels.path(), fs::copy_options::recursive);
    content::BuildOptions options = Options(out);
    options.levels = levels.path();
    Build(state, options);
    const fs::path changed = levels / "remote/pathlevellibrary/mode_481/lib_info.txt";
    for (auto _ : state) {
        state.PauseTiming();
        std::ofstream(changed, std::ios::app) << " ";
        state.ResumeTiming();
        Build(state, options);
    }
}
BENCHMARK(BM_ContentRebuildAfterOneChange)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ContentRebuildNothingChanged(benchmark::State& state) {
    testing_support::TempDir out;
    const content::BuildOptions options = Options(out);
    Build(state, options);
    for (auto _ : state)
        Build(state, options);
}
BENCHMARK(BM_ContentRebuildNothingChanged)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
