// Save and load cost of the stored settings at a realistic size: 50 values of
// 2 KB (progress records, cached configuration).

#include <benchmark/benchmark.h>

#include <string>

#include "engine/settings.h"
#include "support/temp_dir.h"

namespace {

constexpr int kValues = 50;
constexpr std::size_t kValueSize = 2048;

std::string key(int i) {
    return "record" + std::to_string(i);
}

// Every value changes each round, so each save writes all 50 (the worst case of a save point).
void BM_SettingsSet50x2KBAndSave(benchmark::State& state) {
    testing_support::TempDir dir;
    engine::StoredSettings settings(dir / "settings.db");
    int round = 0;
    for (auto _ : state) {
        const std::string value(kValueSize, static_cast<char>('a' + ++round % 26));
        for (int i = 0; i < kValues; ++i)
            settings.set_string(key(i), value);
        if (!settings.save())
            state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(state.iterations() * kValues * static_cast<int64_t>(kValueSize));
}
// Real time: the save waits for the disk (fsync), which CPU time does not see.
BENCHMARK(BM_SettingsSet50x2KBAndSave)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SettingsOpenAndRead50x2KB(benchmark::State& state) {
    testing_support::TempDir dir;
    {
        engine::StoredSettings settings(dir / "settings.db");
        for (int i = 0; i < kValues; ++i)
            settings.set_string(key(i), std::string(kValueSize, 'v'));
        if (!settings.save())
            state.SkipWithError("save failed");
    }
    for (auto _ : state) {
        engine::StoredSettings settings(dir / "settings.db");
        std::size_t total = 0;
        for (int i = 0; i < kValues; ++i)
            total += settings.get_string(key(i)).size();
        if (total != kValues * kValueSize)
            state.SkipWithError("values missing");
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_SettingsOpenAndRead50x2KB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
