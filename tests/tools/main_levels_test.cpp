// Main levels started from the shipped package the way the game starts them:
// every level of the sequence builds from its library, and the first ones are
// won by the solver's moves played through the model.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

#include "bundles/bundle_system.h"
#include "bundles/download_manager.h"
#include "bundles/remote_manifest.h"
#include "engine/engine.h"
#include "engine/settings.h"
#include "framework/base_module.h"
#include "framework/save_tool.h"
#include "framework/text_encrypt_util.h"
#include "puzzle/level_config.h"
#include "puzzle/model_hooks.h"
#include "puzzle/puzzle_modules.h"
#include "puzzle/special_layout_config.h"
#include "puzzle/special_level_creator.h"
#include "puzzle/water_game_module.h"
#include "puzzle/water_game_play_adapt.h"
#include "puzzle/water_special_level_save_module.h"
#include "support/captured_log.h"
#include "support/game_services.h"
#include "support/package_dir.h"
#include "support/temp_dir.h"
#include "tools/levels/level_progress.h"
#include "tools/levels/level_solver.h"

namespace {

using game::GamePlayMode;

class Progress : public game::IUserProgress {
public:
    explicit Progress(int& level) : level_(level) {}
    int GetCurrentMainLevel() const override { return level_; }

private:
    int& level_;
};

// The game's services over the shipped package, offline, with the special-level
// module started as the module registry starts it.
class ShippedPackageTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine_ = std::make_unique<engine::Engine>();
        game::SaveTool::Attach(std::make_unique<engine::StoredSettings>(data_ / "settings.db"));
        const auto package = testing_support::PackageDir();
        game::BundleSystem::Start(package, data_.path());
        game::TextEncryptUtil::SetResourceReader(
            game::PackageResourceReader(package / "resources"));
        game::RemoteManifest::ModuleInit([] { return false; });
        game::ModelHooks::SetUserProgress(std::make_unique<Progress>(level));
        game::SpecialLayoutConfigManger::Reset();
        game::WaterGamePlayAdapt::ResetStatics();
        game::PuzzleModules::SpecialLevelSave().Setup();
    }
    void TearDown() override {
        game::WaterLevelsConfigManager::Reset();
        game::PuzzleModules::Reset();
        game::BaseModule::ResetDirtySet();
        game::SpecialLayoutConfigManger::Reset();
        game::WaterGamePlayAdapt::ResetStatics();
        game::ModelHooks::Reset();
        game::TextEncryptUtil::ResetResourceReader();
        testing_support::ShutDownGameServices();
        engine_.reset();
    }

    // Starts main level L as the game module does; null when it did not start.
    game::WaterGame* Start(int mainLevel) {
        level = mainLevel;
        game::PuzzleModules::WaterGame().StartMainLevel(game::GameStartEntrance::ColdStart,
                                                        "main_enter");
        return game::PuzzleModules::WaterGame().Game();
    }

    testing_support::TempDir data_;
    std::unique_ptr<engine::Engine> engine_;
    testing_support::CapturedLog log;
    int level = 1;
};

TEST_F(ShippedPackageTest, EveryMainLevelBuildsFromItsLibrary) {
    for (int l = 1; l <= 1000; ++l) {
        game::WaterGame* game = Start(l);
        ASSERT_TRUE(game) << l;
        ASSERT_TRUE(game->LevelData) << l;
        ASSERT_GE(game->Bottles.size(), 3u) << l;
        EXPECT_FALSE(game->IsWin) << l;
        EXPECT_TRUE(game::GamePlayConst::IsSpecialLayoutMode(game->PlayMode)) << l;
        EXPECT_EQ(game->LevelData->level_index, l);
    }
    // Nothing fell back: every library of the sequence is shipped, and so is
    // every bottle kind once the package carries the kinds.
    const bool kindsShipped =
        std::filesystem::exists(testing_support::PackageDir() / "bundles/remote/pathbottle");
    EXPECT_FALSE(log.has(engine::LogKind::Warning, "built-in level"));
    for (const engine::LogEntry& e : log.entries()) {
        const bool kindMissing = e.message.find("PzRes Not Ready") != std::string::npos ||
                                 e.message.find("remote/pathbottle/pz") != std::string::npos;
        const bool fallback = e.message.find("Not Ready") != std::string::npos;
        if ((e.kind == engine::LogKind::Error ||
             (e.kind == engine::LogKind::Warning && fallback)) &&
            (kindsShipped || !kindMissing)) {
            ADD_FAILURE() << e.message;
            break;
        }
    }
}

// Each play of a difficulty takes the next line of its library, whatever kind
// of board the line makes, and the libraries hold enough lines for the levels
// past the sequence's end that replay its circle.
TEST_F(ShippedPackageTest, AFreshPlayerNeverMeetsABoardTwice) {
    std::map<std::string, int> firstSeen;
    for (int l = 1; l <= 1200; ++l) {
        game::WaterGame* game = Start(l);
        ASSERT_TRUE(game) << l;
        const auto [seen, fresh] = firstSeen.emplace(levelgen::BoardColours(*game), l);
        EXPECT_TRUE(fresh) << "level " << l << " replays level " << seen->second;
    }
}

TEST_F(ShippedPackageTest, TheFirstLevelsAreWonWithTheSolversMoves) {
    for (int l = 1; l <= 30; ++l) {
        game::WaterGame* game = Start(l);
        ASSERT_TRUE(game) << l;
        const levelgen::SolveResult solved = levelgen::Solve(*game);
        ASSERT_EQ(solved.status, levelgen::SolveStatus::Solved) << l << " " << solved.error;
        std::vector<game::PackData> packs;
        for (const levelgen::Move& move : solved.moves)
            ASSERT_TRUE(game->TryPour(move.source, move.target, packs)) << l;
        EXPECT_TRUE(game->IsWin) << l;
    }
}

// A level whose mode's library is gone or whose bottle kind is still
// downloading is played from another shipped library.
TEST_F(ShippedPackageTest, MissingResourcesFallBackToAnotherLibrary) {
    game::WaterGame* first = Start(1);
    ASSERT_TRUE(first);
    const GamePlayMode mode = first->PlayMode;
    const std::string library = game::LibraryBundleId(static_cast<int>(mode));
    for (bool kindMissing : {false, true}) {
        game::SpecialLevelInputs inputs;
        inputs.libraryPresent = [&](const std::string& id) {
            return (kindMissing || id != library) && game::DownloadManager::ExistBundle(id, true);
        };
        inputs.bottleKindsReady = [&](GamePlayMode m) { return !kindMissing || m != mode; };
        game::WaterLevelsConfigManager::SetSpecialLevelSource(
            std::make_unique<game::WaterSpecialLevelDataCreator>(inputs));
        game::WaterLevelsConfigManager::SpecialLevelSource()->Init(1);
        game::WaterGame* game = Start(1);
        ASSERT_TRUE(game) << kindMissing;
        EXPECT_TRUE(game->LevelData) << kindMissing;
        EXPECT_TRUE(log.has(engine::LogKind::Warning,
                            kindMissing ? "PzRes Not Ready:" : "LevelRes Not Ready:"))
            << kindMissing;
        // Without its bottle kind the fallback may still pick the mode's other masks.
        if (!kindMissing) {
            EXPECT_NE(game->PlayMode, mode);
        }
    }
    EXPECT_FALSE(log.has(engine::LogKind::Warning, "built-in level"));
}

}  // namespace
