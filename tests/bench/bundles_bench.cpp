// Bundle loads and check codes as a player meets them: a 5 MB bundle loaded on
// the main thread and on a worker, and the check code of a 64 MB download set
// against the system's md5sum of the same file in the same run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>

#include "bundles/qbundle_security.h"
#include "engine/bundle_file.h"
#include "engine/main_queue.h"
#include "engine/thread_pool.h"
#include "support/temp_dir.h"

namespace {

// 50 assets of 100 KB of noise (textures and clips do not compress), behind the header.
const std::filesystem::path& FiveMegabyteBundle() {
    static testing_support::TempDir dir;
    static const std::filesystem::path file = [] {
        std::mt19937 random(7);
        engine::BundleWriter writer;
        for (int i = 0; i < 50; ++i) {
            engine::Bytes data(100 * 1024);
            for (auto& byte : data)
                byte = static_cast<std::uint8_t>(random());
            writer.add("Assets/AssetBundles/Remote/sprite/" + std::to_string(i) + ".png",
                       engine::AssetType::Texture, std::move(data));
        }
        const auto path = dir / "five.u3d";
        writer.write_file(path);
        return path;
    }();
    return file;
}

const std::filesystem::path& SixtyFourMegabyteFile() {
    static testing_support::TempDir dir;
    static const std::filesystem::path file = [] {
        const auto path = dir / "big.u3d";
        std::ofstream out(path, std::ios::binary);
        std::mt19937 random(11);
        std::vector<std::uint32_t> block(1 << 16);
        for (int i = 0; i < 256; ++i) {  // 256 x 256 KB
            for (auto& word : block)
                word = random();
            out.write(reinterpret_cast<const char*>(block.data()),
                      static_cast<std::streamsize>(block.size() * sizeof(block[0])));
        }
        return path;
    }();
    return file;
}

void BM_BundleLoadSync5MB(benchmark::State& state) {
    const auto& file = FiveMegabyteBundle();
    for (auto _ : state) {
        auto bundle = engine::Bundle::load_from_file(file, engine::kBundleFileHeaderSize);
        if (!bundle) {
            state.SkipWithError("load failed");
            break;
        }
        benchmark::DoNotOptimize(bundle->load_asset("Assets/AssetBundles/Remote/sprite/7.png",
                                                    engine::AssetType::Texture));
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(std::filesystem::file_size(file)));
}
BENCHMARK(BM_BundleLoadSync5MB)->Unit(benchmark::kMillisecond)->UseRealTime();

// From the request to the bundle in hand, the worker hop included.
void BM_BundleLoadAsync5MB(benchmark::State& state) {
    const auto& file = FiveMegabyteBundle();
    engine::MainThreadQueue queue;
    engine::ThreadPool pool(queue, 2);
    for (auto _ : state) {
        auto request = engine::BundleLoadRequest::start(pool, file, engine::kBundleFileHeaderSize);
        while (!request->is_done()) {
        }
        if (!request->take()) {
            state.SkipWithError("load failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(std::filesystem::file_size(file)));
}
BENCHMARK(BM_BundleLoadAsync5MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CheckCode64MB(benchmark::State& state) {
    const auto& file = SixtyFourMegabyteFile();
    for (auto _ : state)
        benchmark::DoNotOptimize(game::QBundleSecurity::FileMd5Hex(file));
    state.SetBytesProcessed(state.iterations() * (64LL << 20));
}
BENCHMARK(BM_CheckCode64MB)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: the system tool on the same (cached) file, process start included.
void BM_Md5sum64MB(benchmark::State& state) {
    const auto& file = SixtyFourMegabyteFile();
    const std::string command = "md5sum '" + file.string() + "' > /dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("md5sum failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * (64LL << 20));
}
BENCHMARK(BM_Md5sum64MB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
