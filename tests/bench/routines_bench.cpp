// Frame cost of many live routines and timers: what a busy screen (toasts, effects,
// delayed UI calls) adds to every frame.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/engine.h"

namespace {

constexpr int kCount = 10000;
constexpr int kHosts = 100;

std::vector<engine::Object*> make_hosts(engine::Engine& e) {
    std::vector<engine::Object*> hosts;
    for (int i = 0; i < kHosts; ++i)
        hosts.push_back(&e.scene().create("host"));
    return hosts;
}

engine::Routine every_frame(long& resumes) {
    for (;;) {
        co_await engine::next_frame();
        ++resumes;
    }
}

engine::Routine waits_long() {
    co_await engine::wait_seconds(1e9);
}

// Every routine resumes each frame: the cost of 10,000 resumptions.
void BM_10kRoutinesResumingEachFrame(benchmark::State& state) {
    engine::Engine e;
    auto hosts = make_hosts(e);
    long resumes = 0;
    for (int i = 0; i < kCount; ++i)
        hosts[i % kHosts]->start_routine(every_frame(resumes));
    for (auto _ : state)
        e.run_frame(1.0 / 60);
    benchmark::DoNotOptimize(resumes);
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_10kRoutinesResumingEachFrame);

// Every routine is still waiting: the cost of checking 10,000 waits.
void BM_10kRoutinesWaitingOneFrame(benchmark::State& state) {
    engine::Engine e;
    auto hosts = make_hosts(e);
    for (int i = 0; i < kCount; ++i)
        hosts[i % kHosts]->start_routine(waits_long());
    for (auto _ : state)
        e.run_frame(1.0 / 60);
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_10kRoutinesWaitingOneFrame);

// Timers not yet due: the cost of checking 10,000 timers.
void BM_10kTimersWaitingOneFrame(benchmark::State& state) {
    engine::Engine e;
    auto hosts = make_hosts(e);
    for (int i = 0; i < kCount; ++i) {
        e.timers().after_seconds(*hosts[i % kHosts], 1e9, [] {});
    }
    for (auto _ : state)
        e.run_frame(1.0 / 60);
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_10kTimersWaitingOneFrame);

// Repeating timers firing every frame: the cost of 10,000 callbacks.
void BM_10kTimersFiringEachFrame(benchmark::State& state) {
    engine::Engine e;
    auto hosts = make_hosts(e);
    long fired = 0;
    for (int i = 0; i < kCount; ++i) {
        e.timers().after_frames(
            *hosts[i % kHosts], 1, [&fired] { ++fired; }, engine::TimerMode::Repeat);
    }
    for (auto _ : state)
        e.run_frame(1.0 / 60);
    benchmark::DoNotOptimize(fired);
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_10kTimersFiringEachFrame);

// An empty frame, to read the figures above against.
void BM_EmptyFrame(benchmark::State& state) {
    engine::Engine e;
    for (auto _ : state)
        e.run_frame(1.0 / 60);
}
BENCHMARK(BM_EmptyFrame);

}  // namespace
