// The special-level module keeps the sequence bundle and the play modes'
// libraries downloaded, against a loopback content server.

#include <gtest/gtest.h>

#include "bundles/bundle_test_fixture.h"
#include "bundles/content_server.h"
#include "bundles/download_manager.h"
#include "bundles/remote_manifest.h"
#include "puzzle/level_config.h"
#include "puzzle/model_hooks.h"
#include "puzzle/water_game.h"
#include "puzzle/water_special_level_save_module.h"

namespace {

using bundles_test::BundleBytes;
using bundles_test::CheckCode;
using bundles_test::ContentServer;
using bundles_test::Serve;
using game::DownloadManager;
using game::GamePlayMode;
using game::WaterSpecialLevelSaveModule;

// Reports difficulty group 2, for which the first test expects specialshapeb to be fetched instead
// of specialshape.
class GroupTwo : public game::ILevelExperiment {
public:
    int GetLevelDifficultyGroup() override { return 2; }
};

// Runs the module against a loopback server and records what its callbacks do. Publish has to come
// before StartModule, because starting the module already sets off the sequence download, which
// needs the manifest and the served files.
class SpecialLevelDownloadsTest : public bundles_test::BundleFixture {
protected:
    void SetUp() override {
        BundleFixture::SetUp();
        // Win listeners are static, so one left by an earlier test would also react to the game
        // won here.
        game::WaterGame::ClearGameWinListeners();
    }
    void TearDown() override {
        // The module goes first, while the server and the counters that its callbacks write to
        // still exist.
        module_.reset();
        game::WaterGame::ClearGameWinListeners();
        game::ModelHooks::Reset();
        BundleFixture::TearDown();
    }
    // The manifest lists the sequence bundles and mode 481's library, served as given.
    void Publish(Serve sequence = Serve::Normal) {
        std::vector<game::QBundleConfig> rows;
        for (const std::string id :
             {"remote/pathlevel/specialshape", "remote/pathlevel/specialshapeb",
              "remote/pathlevellibrary/mode_481"}) {
            // The id doubles as the content, so the bundles differ in bytes and in check code.
            // That code goes into both the manifest row and the served file name, so the two have
            // to agree for a request to be found and counted.
            const auto bytes = BundleBytes({{"x.txt", id}});
            game::QBundleConfig row{id, 1, 1, CheckCode(bytes), 1};
            rows.push_back(row);
            const std::string path = "/online/V1/" + id + row.crc + ".u3d";
            paths_[id] = path;
            // The sequence argument applies to both specialshape ids. The mode library is served
            // normally in any case, so a failing sequence leaves it unaffected.
            server_.Put(path, engine::to_string(bytes),
                        id.find("specialshape") != std::string::npos ? sequence : Serve::Normal);
        }
        bundles_test::WriteFile(
            BundlesDir() / "remote/remotemanifest/manifest_android.u3d",
            BundleBytes(
                {{"RemoteManifest.json", bundles_test::ManifestText(1, 1, server_.Root(), rows)}}));
        game::RemoteManifest::ModuleInit({});
    }
    void StartModule() {
        module_ = std::make_unique<WaterSpecialLevelSaveModule>();
        game::SpecialLevelResources resources;
        resources.reloadResInfo = [this] { ++resReloads_; };
        resources.reloadModeLayout = [this](GamePlayMode mode) { layoutReloads_.push_back(mode); };
        resources.puzzleIds = [](GamePlayMode) { return std::vector<int>{0, 105, 106}; };
        resources.preparePuzzle = [this](int kind, bool high) {
            prepared_.emplace_back(kind, high);
        };
        // The resources are handed over before Setup, so that work started there already has its
        // callbacks.
        module_->SetResources(resources);
        module_->Setup();
    }
    int Requests(const std::string& id) { return server_.Requests(paths_[id]); }

    ContentServer server_;
    std::map<std::string, std::string> paths_;
    std::unique_ptr<WaterSpecialLevelSaveModule> module_;
    int resReloads_ = 0;
    std::vector<GamePlayMode> layoutReloads_;
    std::vector<std::pair<int, bool>> prepared_;
};

TEST_F(SpecialLevelDownloadsTest, TheSequenceBundleOfTheGroupIsFetchedAtStart) {
    // The group is installed before the module starts, since the start itself picks the bundle to
    // fetch.
    game::ModelHooks::SetLevelExperiment(std::make_unique<GroupTwo>());
    Publish();
    StartModule();
    ASSERT_TRUE(RunUntil(
        [] { return DownloadManager::ExistBundleCurrent("remote/pathlevel/specialshapeb"); }));
    ASSERT_TRUE(RunUntil([this] { return resReloads_ == 1; }));
    // Waiting for the web to go idle gives the zero count below its meaning: no request for the
    // other bundle is still on its way.
    ASSERT_TRUE(RunUntilWebIdle());
    EXPECT_EQ(Requests("remote/pathlevel/specialshape"), 0);
    EXPECT_FALSE(module_->IsRetryingLibraryBundle());
    module_->EnsureLibraryBundle();  // current already: nothing more
    // Forty frames give an unwanted second request time to reach the server before the count is
    // checked.
    Frames(40);
    EXPECT_EQ(Requests("remote/pathlevel/specialshapeb"), 1);
}

TEST_F(SpecialLevelDownloadsTest, AFailedSequenceDownloadIsRetriedAfterTheNextWin) {
    Publish(Serve::Status404);
    StartModule();
    ASSERT_TRUE(RunUntil([this] { return module_->IsRetryingLibraryBundle(); }));
    const int before = Requests("remote/pathlevel/specialshape");
    // The server recovers here, but a new attempt still needs a trigger, which is the win below.
    server_.SetMode(paths_["remote/pathlevel/specialshape"], Serve::Normal);

    // A won level raises the game-won event from inside its winning pour.
    game::WaterGame game;
    game.SetupMainLevel(game::GameStartEntrance::ColdStart, GamePlayMode::Normal, 5, "");
    ASSERT_TRUE(game.SetupLevel(
        game::WaterLevelData::Custom(1, 2, 1, 0, false, false, {"0,1", "1,0"}), true));
    std::vector<game::PackData> packs;
    // Units are listed bottom to top in bottles of height 2. From {0,1} {1,0} {} the pours give
    // {0} {1,0} {1}, then {0,0} {1} {1}, then {0,0} {} {1,1}, which wins.
    ASSERT_TRUE(game.TryPour(0, 2, packs));
    ASSERT_TRUE(game.TryPour(1, 0, packs));
    ASSERT_TRUE(game.TryPour(1, 2, packs));
    ASSERT_TRUE(game.IsWin);
    ASSERT_TRUE(
        RunUntil([this] { return !module_->IsRetryingLibraryBundle() && resReloads_ == 1; }));
    EXPECT_GT(Requests("remote/pathlevel/specialshape"), before);
}

TEST_F(SpecialLevelDownloadsTest, AModeIsDownloadedOnceThoughPreparedTwice) {
    Publish();
    StartModule();
    module_->PrepareMode(GamePlayMode::Special_piggy, true);
    // The second call arrives while the first download is still pending and must join it. It still
    // prepares the puzzles again, with its own low priority.
    module_->PrepareMode(GamePlayMode::Special_piggy, false);
    EXPECT_TRUE(module_->IsPending(GamePlayMode::Special_piggy));
    ASSERT_TRUE(RunUntil([this] { return !module_->IsPending(GamePlayMode::Special_piggy); }));
    EXPECT_EQ(Requests("remote/pathlevellibrary/mode_481"), 1);
    // One download means one layout reload, although two calls asked for the mode.
    EXPECT_EQ(layoutReloads_, std::vector<GamePlayMode>{GamePlayMode::Special_piggy});
    // Kind 0 is no bottle kind; the others are prepared with the caller's priority.
    EXPECT_EQ(prepared_, (std::vector<std::pair<int, bool>>{
                             {105, true}, {106, true}, {105, false}, {106, false}}));
    module_->PrepareMode(GamePlayMode::Special_piggy, true);  // present now
    EXPECT_FALSE(module_->IsPending(GamePlayMode::Special_piggy));
}

}  // namespace
