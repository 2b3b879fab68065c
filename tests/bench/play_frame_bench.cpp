// Frame cost of core play: a shipped main level with 14 bottles (and its closed extra
// bottle) shown by the play controller and its bottle views, with two pours in flight and their
// effects (streams, rising effects, wobbling surfaces). Only frames in which both streams run are
// timed; between the pours the level restarts untimed. Per frame: draw calls, CPU time of update
// plus render submission, and the process's resident memory. The deliver benchmarks time a
// deliver board with four bags while its collect animation runs.
//   null:  the null device, so the time is the game's and the engine's own work.
//   gles3: the offscreen OpenGL ES device. The iteration time is the whole frame handed to
//          the driver; in_driver_us is the part spent inside the device's submission (the
//          software renderer's vertex, binning and raster work), and cpu_us is the frame
//          without it. rss_driver_mb is what opening the driver added.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "engine/engine.h"
#include "engine/graphics.h"
#include "engine/log.h"
#include "engine/null_device.h"
#include "engine/screen.h"
#include "engine/window.h"
#include "support/deliver_collect.h"
#include "support/pouring_board.h"
#include "support/resident_memory.h"
#include "support/timed_device.h"

namespace {

using Clock = std::chrono::steady_clock;
using testing_support::TimedDevice;
constexpr double kFrame = 1.0 / 60.0;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

using PlayBoard = testing_support::PouringBoard;

struct FrameFigures {
    double frames = 0;
    double draw_calls = 0;
    int max_draw_calls = 0;
    double pieces = 0;
    double vertices = 0;
    double in_driver = 0;
    double total = 0;

    void add(const engine::FrameStats& stats, double seconds, double driver) {
        ++frames;
        draw_calls += stats.draw_calls;
        max_draw_calls = std::max(max_draw_calls, stats.draw_calls);
        pieces += stats.pieces;
        vertices += stats.vertices;
        total += seconds;
        in_driver += driver;
    }
    void report(benchmark::State& state, const PlayBoard& board) const {
        const double n = std::max(frames, 1.0);
        state.counters["bottles"] = board.bottles();
        state.counters["views"] = board.views();
        state.counters["level"] = board.level();
        state.counters["draw_calls"] = draw_calls / n;
        state.counters["max_draw_calls"] = max_draw_calls;
        state.counters["pieces"] = pieces / n;
        state.counters["vertices"] = vertices / n;
        state.counters["in_driver_us"] = in_driver / n * 1e6;
        state.counters["cpu_us"] = (total - in_driver) / n * 1e6;
        state.counters["rss_mb"] = testing_support::resident_mib();
    }
};

// What a benchmark times on a board: `afterFrame` runs after each timed frame, untimed.
using FrameRun = void (*)(benchmark::State& state, PlayBoard& board, TimedDevice* timer,
                          const std::function<void()>& afterFrame);

// One timed frame per iteration; `setUp` (untimed) makes the board ready for the next one,
// or says why it cannot.
void TimeFrames(benchmark::State& state, PlayBoard& board, TimedDevice* timer,
                const std::function<void()>& afterFrame,
                const std::function<const char*()>& setUp) {
    FrameFigures figures;
    for (auto _ : state) {
        if (const char* error = setUp()) {
            state.SkipWithError(error);
            return;
        }
        const double driverBefore = timer ? timer->seconds : 0;
        const auto start = Clock::now();
        board.engine().run_frame(kFrame);
        const double seconds = seconds_since(start);
        state.SetIterationTime(seconds);
        figures.add(board.graphics().stats(), seconds, (timer ? timer->seconds : 0) - driverBefore);
        if (afterFrame)
            afterFrame();
    }
    figures.report(state, board);
}

// Always with both streams running.
void RunPouringFrames(benchmark::State& state, PlayBoard& board, TimedDevice* timer,
                      const std::function<void()>& afterFrame) {
    if (!board.ready()) {
        state.SkipWithError("no 14-bottle level with two pours");
        return;
    }
    TimeFrames(state, board, timer, afterFrame, [&]() -> const char* {
        while (board.ActiveStreams() < 2) {
            if (!board.StartPours())
                return "the pours did not start";
        }
        return nullptr;
    });
}

// A deliver board with four bags while the collect animation flies bottles into them; the
// level is set up again, untimed, whenever it settles.
void RunCollectFrames(benchmark::State& state, PlayBoard& board, TimedDevice* timer,
                      const std::function<void()>& afterFrame) {
    TimeFrames(state, board, timer, afterFrame, [&]() -> const char* {
        if (!testing_support::Collecting(board) && !testing_support::StartDeliverCollect(board))
            return "the collect animation did not start";
        return nullptr;
    });
    state.counters["bags"] = static_cast<double>(board.play().bagList.size());
}

void OnNullDevice(benchmark::State& state, FrameRun run) {
    if (engine::Engine::has_current()) {
        state.SkipWithError("another benchmark keeps an engine alive");
        return;
    }
    engine::set_log_echo(false);
    engine::reset_screen();
    engine::screen().set_size(1080, 1920);
    {
        PlayBoard board(std::make_unique<engine::NullDevice>(), {});
        run(state, board, nullptr, {});
    }
    engine::reset_screen();
}

void OnOffscreenGles(benchmark::State& state, FrameRun run) {
    if (engine::Engine::has_current()) {
        state.SkipWithError("another benchmark keeps an engine alive");
        return;
    }
    // The software renderer rasterises on the calling thread, inside the device's
    // submission, instead of on worker threads that would compete with the frame timed.
    // Only for this window: the other benchmarks keep the driver's default.
    engine::set_log_echo(false);
    const bool ownThreadSetting = !std::getenv("LP_NUM_THREADS");
    if (ownThreadSetting)
        setenv("LP_NUM_THREADS", "0", 1);
    engine::WindowOptions options;
    options.mode = engine::WindowMode::Offscreen;
    options.width = 540;
    options.height = 960;
    const double withoutWindow = testing_support::resident_mib();
    auto window = engine::Window::open(options);
    auto device = window ? window->create_device() : nullptr;
    if (ownThreadSetting)
        unsetenv("LP_NUM_THREADS");
    if (!device) {
        state.SkipWithError("no OpenGL ES here");
        return;
    }
    // The GL driver's own share (the software renderer brings a compiler with it); the
    // first run's figure, before the driver had anything to keep.
    static const double driver = testing_support::resident_mib() - withoutWindow;
    state.counters["rss_driver_mb"] = driver;
    {
        auto timed = std::make_unique<TimedDevice>(std::move(device));
        TimedDevice* timer = timed.get();
        PlayBoard board(std::move(timed), [&] { window->refresh_screen(); });
        // Shown outside the measured time.
        run(state, board, timer, [&] { window->present(); });
    }
    engine::reset_screen();
}

void BM_PlayFrame_NullDevice(benchmark::State& state) {
    OnNullDevice(state, RunPouringFrames);
}
BENCHMARK(BM_PlayFrame_NullDevice)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_PlayFrame_OffscreenGles(benchmark::State& state) {
    OnOffscreenGles(state, RunPouringFrames);
}
BENCHMARK(BM_PlayFrame_OffscreenGles)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_DeliverCollectFrame_NullDevice(benchmark::State& state) {
    OnNullDevice(state, RunCollectFrames);
}
BENCHMARK(BM_DeliverCollectFrame_NullDevice)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_DeliverCollectFrame_OffscreenGles(benchmark::State& state) {
    OnOffscreenGles(state, RunCollectFrames);
}
BENCHMARK(BM_DeliverCollectFrame_OffscreenGles)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
