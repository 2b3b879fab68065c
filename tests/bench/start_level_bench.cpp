// Starting a main level from the shipped package: cold (no bundle loaded, no
// level text cached, as after launch) and warm (the same bundles again).

#include <benchmark/benchmark.h>

#include <memory>

#include "bundles/bundle_system.h"
#include "bundles/remote_manifest.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "framework/save_tool.h"
#include "framework/text_encrypt_util.h"
#include "puzzle/level_config.h"
#include "puzzle/model_hooks.h"
#include "puzzle/puzzle_modules.h"
#include "puzzle/special_layout_config.h"
#include "puzzle/water_game_module.h"
#include "puzzle/water_game_play_adapt.h"
#include "puzzle/water_special_level_save_module.h"
#include "support/package_dir.h"
#include "support/temp_dir.h"

namespace {

// Times the main-level start path of the real game modules against the shipped package, with a
// temporary directory for stored data. ShippedGame wires up process-wide services, so one instance
// at a time may live, and its destructor resets them for whatever runs next. Each start first puts
// the wanted level into Progress, which the model hooks own, and then asks the water game module
// to start.
class Progress : public game::IUserProgress {
public:
    int GetCurrentMainLevel() const override { return level; }
    int level = 40;
};

class ShippedGame {
public:
    ShippedGame() {
        engine::set_log_echo(false);
        engine_ = std::make_unique<engine::Engine>();
        game::SaveTool::Attach(std::make_unique<engine::StoredSettings>(data_ / "settings.db"));
        game::TextEncryptUtil::SetResourceReader(
            game::PackageResourceReader(testing_support::PackageDir() / "resources"));
        auto progress = std::make_unique<Progress>();
        // Taken before the move, since ownership passes to ModelHooks; the pointer stays usable
        // because Boot leaves ModelHooks alone.
        progress_ = progress.get();
        game::ModelHooks::SetUserProgress(std::move(progress));
        Boot();
    }
    // The engine goes with it, so the benchmarks after these can make their own.
    ~ShippedGame() {
        game::PuzzleModules::Reset();
        game::WaterLevelsConfigManager::Reset();
        game::SpecialLayoutConfigManger::Reset();
        game::WaterGamePlayAdapt::ResetStatics();
        game::BundleSystem::Reset();
        game::ModelHooks::Reset();
        game::TextEncryptUtil::ResetResourceReader();
        game::SaveTool::Detach();
    }
    ShippedGame(const ShippedGame&) = delete;
    ShippedGame& operator=(const ShippedGame&) = delete;
    // Everything loaded or cached is dropped and the services start again.
    void Boot() {
        // The settings store, resource reader and progress hook are kept, so only the constructor
        // sets them up.
        game::WaterLevelsConfigManager::Reset();
        game::PuzzleModules::Reset();
        game::SpecialLayoutConfigManger::Reset();
        game::WaterGamePlayAdapt::ResetStatics();
        game::BundleSystem::Reset();
        game::BundleSystem::Start(testing_support::PackageDir(), data_.path());
        game::RemoteManifest::ModuleInit([] { return false; });
        game::PuzzleModules::SpecialLevelSave().Setup();
    }
    void Start(int level) {
        // StartMainLevel is given no level number, so the progress hook must hold it before the
        // call.
        progress_->level = level;
        game::PuzzleModules::WaterGame().StartMainLevel(game::GameStartEntrance::ColdStart,
                                                        "main_enter");
    }

private:
    // Declared first and so destroyed last, after the engine.
    testing_support::TempDir data_;
    std::unique_ptr<engine::Engine> engine_;
    Progress* progress_ = nullptr;
};

void BM_StartMainLevelCold(benchmark::State& state) {
    ShippedGame g;
    int level = 1;
    for (auto _ : state) {
        state.PauseTiming();
        g.Boot();
        state.ResumeTiming();
        g.Start(level);
        // Gives 1, 38, 75 and so on up to 334, then 71; no level repeats within the 50 iterations.
        level = level % 300 + 37;
    }
}
// The count is fixed because the library would otherwise choose it from timed work alone, and the
// untimed Boot in each round could make the run very long.
BENCHMARK(BM_StartMainLevelCold)->Unit(benchmark::kMicrosecond)->Iterations(50);

void BM_StartMainLevelWarm(benchmark::State& state) {
    ShippedGame g;
    // This untimed start does the first loading, so the loop measures repeats only.
    g.Start(40);
    for (auto _ : state)
        g.Start(40);
}
BENCHMARK(BM_StartMainLevelWarm)->Unit(benchmark::kMicrosecond);

}  // namespace
