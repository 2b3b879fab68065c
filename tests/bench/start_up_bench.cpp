// Start-up and memory as a player meets them, measured on the game executable itself with
// the default (multi-threaded) software GL driver.
//   BM_StartToFirstFrame: paired launches of `game --offscreen --frames 1` and of a bare SDL
//     program opening the same offscreen OpenGL ES 3 context that clears and swaps once
//     (bench/bare). Medians in ms from launch: game_ms, bare_ms and their ratio, and the
//     game's split: libraries (launch to main), window (and context), gl_device, services,
//     launch_screen (its load), first_frame.
//   BM_PlayPagePeakMemory/N: peak resident memory of `game --offscreen --frames N` (MiB).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

constexpr int kPairs = 20;

testing_support::ChildOptions as_launched() {
    testing_support::ChildOptions options;
    options.unset = {"LP_NUM_THREADS"};
    options.limit = std::chrono::seconds(600);
    return options;
}

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// The game's start-up log line, in ms from launch; false when the run did not show a frame.
bool game_start(std::map<std::string, std::vector<double>>& figures) {
    testing_support::TempDir dir;
    const auto run = testing_support::run_child(
        GAME_EXECUTABLE, {"--offscreen", "--frames", "1", "--data-dir", (dir / "data").string()},
        as_launched());
    const auto at = run.output.find("first frame drawn");
    if (run.exit_code != 0 || at == std::string::npos)
        return false;
    double total = 0, window = 0, device = 0, services = 0, page = 0, frame = 0, started = 0;
    if (std::sscanf(run.output.c_str() + at,
                    "first frame drawn %lf ms after start (window %lf, GL device %lf, services "
                    "%lf, launch screen %lf, first frame %lf; started at %lf",
                    &total, &window, &device, &services, &page, &frame, &started) != 7)
        return false;
    figures["game_ms"].push_back(started + total - run.spawned_ms);
    figures["libraries"].push_back(started - run.spawned_ms);
    figures["window"].push_back(window);
    figures["gl_device"].push_back(device);
    figures["services"].push_back(services);
    figures["launch_screen"].push_back(page);
    figures["first_frame"].push_back(frame);
    return true;
}

bool bare_start(std::map<std::string, std::vector<double>>& figures) {
    const auto run = testing_support::run_child(BARE_GL_START, {}, as_launched());
    double started = 0, context = 0, frame = 0;
    const auto at = run.output.find("started");
    if (run.exit_code != 0 || at == std::string::npos ||
        std::sscanf(run.output.c_str() + at, "started %lf context %lf frame %lf", &started,
                    &context, &frame) != 3)
        return false;
    figures["bare_ms"].push_back(frame - run.spawned_ms);
    figures["bare_libraries"].push_back(started - run.spawned_ms);
    figures["bare_context"].push_back(context - started);
    return true;
}

void BM_StartToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        std::map<std::string, std::vector<double>> figures;
        for (int i = 0; i < kPairs; ++i) {
            // Alternating which goes first, so neither always meets a warmer cache.
            const bool ok = i % 2 ? bare_start(figures) && game_start(figures)
                                  : game_start(figures) && bare_start(figures);
            if (!ok) {
                state.SkipWithError("a launch showed no frame");
                return;
            }
        }
        state.SetIterationTime(median(figures["game_ms"]) / 1000);
        for (const auto& [name, values] : figures)
            state.counters[name] = median(values);
        state.counters["ratio"] = median(figures["game_ms"]) / median(figures["bare_ms"]);
    }
}
BENCHMARK(BM_StartToFirstFrame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PlayPagePeakMemory(benchmark::State& state) {
    const std::string frames = std::to_string(state.range(0));
    for (auto _ : state) {
        testing_support::TempDir dir;
        const auto run = testing_support::run_child(
            GAME_EXECUTABLE,
            {"--offscreen", "--frames", frames, "--data-dir", (dir / "data").string()},
            as_launched());
        if (run.exit_code != 0) {
            state.SkipWithError("the game did not run its frames");
            return;
        }
        state.counters["peak_rss_mib"] = static_cast<double>(run.peak_rss_kib) / 1024.0;
    }
}
BENCHMARK(BM_PlayPagePeakMemory)->Arg(300)->Arg(3000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
