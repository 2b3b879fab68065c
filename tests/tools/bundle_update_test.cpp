// The bundle system end to end against the stand-in content server: the
// package manifest offline, an update fetched, verified, applied and used after
// a restart, and every server fault leaving the good state in place.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "bundles/bundle_system.h"
#include "bundles/download_manager.h"
#include "bundles/download_task.h"
#include "bundles/qbundle_security.h"
#include "bundles/qbundle_settings.h"
#include "bundles/remote_manifest.h"
#include "bundles/res_manager.h"
#include "engine/bundle_file.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "framework/event_bus.h"
#include "framework/http_post.h"
#include "framework/package_identity.h"
#include "framework/save_tool.h"
#include "support/captured_log.h"
#include "support/frame_wait.h"
#include "support/game_services.h"
#include "support/server_services.h"
#include "support/temp_dir.h"
#include "tools/test_server/bundle_routes.h"

namespace {

namespace fs = std::filesystem;
using game::QBundleConfig;
using game::QBundleManifest;
using game::RemoteManifest;
using tools::BundleFault;
using tools::BundleRoute;

constexpr const char* kPack = "remote/levels/pack1";
// Not in the package: a copy of this bundle can only have come from the server.
constexpr const char* kExtra = "remote/levels/pack2";
// Both packs hold their text under this same asset name, so the bundle id and the text tell them
// apart.
constexpr const char* kLevels = "Assets/AssetBundles/Remote/levels/levels.txt";

// Different text gives different bundle bytes, which is how the tests tell the package, sv 2 and
// sv 3 copies of pack1 apart.
engine::Bytes BundleWith(const std::string& text) {
    engine::BundleWriter writer;
    writer.add_text(kLevels, text);
    return writer.file_bytes();
}

// Reads in binary so that comparisons are byte for byte. A file that can't be opened reads as an
// empty string.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const engine::Bytes& bytes) {
    fs::create_directories(path.parent_path());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement
    // and can be read straight after.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// The asset name is a parameter because the two package manifests hold the same JSON under
// different names.
engine::Bytes ManifestBundle(const char* assetName, const QBundleManifest& manifest) {
    engine::BundleWriter writer;
    writer.add_text(assetName, engine::dump_json(engine::Json(manifest)));
    return writer.file_bytes();
}

// Takes the keys from the same test configuration the game side is given, so signed posts from the
// client match what the server checks.
tools::GameServerKeys Keys() {
    const auto config = testing_support::TestServerConfig();
    return {config.app_key, config.sign_secret, config.post_key, std::string(game::kPackageName)};
}

// Each test gets its own folder, server and engine. The folder and the server outlive a Restart,
// so what one boot saved is there for the next boot to find.
class BundleUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::ResetServerServices();
        ASSERT_TRUE(server_.Start());
        // The server must be running first, because its base URL goes into the configuration here
        // and into the manifest that WritePackage builds.
        game::GameConfig::Set(testing_support::TestServerConfig(server_.base_url()));
        WritePackage();
        Boot(true);
    }

    void TearDown() override {
        ShutDown();
        server_.Stop();
        testing_support::ResetServerServices();
    }

    // The package: pack1 at v1 sv1, its manifests at ver 1 sver 1.
    void WritePackage() {
        const engine::Bytes pack = BundleWith("package levels");
        WriteFile(dir_ / "package/bundles" / (std::string(kPack) + ".u3d"), pack);
        // The digest is taken from the very bytes written above. The manifest is kept in a member
        // because tests copy it and raise its sver to make the next offer.
        packageManifest_ = {1,
                            1,
                            server_.host().BaseUrl(),
                            {QBundleConfig{kPack, 1, 1, game::QBundleSecurity::Md5Hex(pack), 1}}};
        WriteFile(dir_ / "package/bundles/remote/remotemanifest/manifest_android_pkg.u3d",
                  ManifestBundle("RemoteManifestPkg.json", packageManifest_));
        WriteFile(dir_ / "package/bundles/remote/remotemanifest/manifest_android.u3d",
                  ManifestBundle("RemoteManifest.json", packageManifest_));
    }

    // Settings, package and data paths are the same on every call, so a Boot after ShutDown acts
    // as a restart of the same installation. It advances no frames itself, which lets a test
    // publish its offer before running the first update cycle.
    void Boot(bool online) {
        engine_ = std::make_unique<engine::Engine>();
        game::SaveTool::Attach(std::make_unique<engine::StoredSettings>(dir_ / "settings.db"));
        game::InternetReachability().force(
            online ? engine::NetworkReachability::ReachableViaLocalAreaNetwork
                   : engine::NetworkReachability::NotReachable);
        game::BundleSystem::Start(dir_ / "package", dir_ / "data");
        // A short stall limit lets the client give up on a stalled transfer well inside the 20
        // seconds RunUntil allows.
        game::DownloadTimeouts::Stall() = std::chrono::seconds(1);
        game::QBundleSettings::Set(game::QBundleSettingsData{false},
                                   game::QBundleManifestInfo{1, 1, ""});
        // The callback reads canApply_ each time it is asked, so a test can change the answer
        // after booting.
        RemoteManifest::ModuleInit([this] { return canApply_; });
        // Raised last, after the settings, the bundle system and the manifest module are in place.
        game::EventManager::GetInstance().Invoke(game::GEventType::OnGameInited);
    }

    // Does nothing without an engine, so TearDown still works when SetUp stopped at its first
    // assertion. The services go down before the engine does.
    void ShutDown() {
        if (!engine_)
            return;
        testing_support::ShutDownGameServices();
        engine_.reset();
    }

    void Restart(bool online) {
        ShutDown();
        Boot(online);
    }

    // The limit is wall-clock time, not game time. The condition is checked before any frame runs,
    // so one that already holds returns true at once; running out of time returns false.
    bool RunUntil(const std::function<bool()>& done,
                  std::chrono::seconds limit = std::chrono::seconds(20)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            engine_->advance_frames(10);
            // Gives the server and its connections real time to work; frames alone would run
            // through game time much faster than answers can arrive.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Runs frames until the manifest module has ended an update cycle.
    bool RunCycle() {
        // Not updating is also true before a cycle has begun, so the time check is needed to tell
        // a finished cycle from one that never started. A missing module instance counts as not
        // finished.
        return RunUntil([] {
            auto* manifest = RemoteManifest::Instance();
            return manifest && manifest->lastUpdateTime() > -7201 && !manifest->updating();
        });
    }

    std::string Levels(const char* bundleId) {
        auto asset =
            game::ResManager::LoadAssetByName(bundleId, kLevels, game::BundleAssetType::Text);
        // The text is copied into a string before the bundle is released, so the result doesn't
        // depend on the loaded bundle.
        std::string text(asset.text());
        game::ResManager::ReleaseBundle(bundleId);
        return text;
    }

    // Offers manifest sver 2 with pack1 at sv 2 and a new pack2, and downloads both.
    void UpdateToSver2() {
        // Starts from the package manifest, so ver stays 1 and row 0 is pack1. The server
        // therefore offers 1.2 against the package's 1.1, with two rows instead of one.
        QBundleManifest next = packageManifest_;
        next.sver = 2;
        next.list[0] = server_.host().PublishBundle(kPack, 1, 2, BundleWith("new levels"));
        next.list.push_back(server_.host().PublishBundle(kExtra, 1, 1, BundleWith("extra levels")));
        server_.host().PublishManifest(next);
        ASSERT_TRUE(RunCycle()) << LogText() << RemoteManifest::Instance()->updating()
                                << RemoteManifest::Instance()->pendingManifest();
        ASSERT_TRUE(RemoteManifest::Instance()->lastUpdateSucceeded()) << LogText();
        ASSERT_EQ(RemoteManifest::SVer(), 2);
        // Counts success callbacks only, so a download that fails shows up as a timeout in the
        // wait below.
        int done = 0;
        for (const char* id : {kPack, kExtra})
            game::DownloadManager::Download(id, false, [&](const std::string&) { ++done; }, {});
        ASSERT_TRUE(RunUntil([&] { return done == 2; }));
    }

    // What was logged, for failure messages.
    std::string LogText() const {
        std::string text;
        for (const auto& post : server_.host().ProtocolPosts())
            text += "post: " + post.verdict + "\n";
        for (const auto& entry : log_.entries())
            text += entry.message + "\n";
        return text;
    }

    // Ids already begin with "remote/", so the folder appears twice: pack1 is at
    // data/remote/remote/levels/pack1.u3d.
    fs::path Persistent(const std::string& id) const {
        return dir_ / "data/remote" / (id + ".u3d");
    }

    // Declared first and so destroyed last, after the engine and the server.
    testing_support::TempDir dir_;
    testing_support::CapturedLog log_;
    // Mutable because LogText is const and still has to reach the server's host.
    mutable tools::BundleTestServer server_{Keys()};
    std::unique_ptr<engine::Engine> engine_;
    QBundleManifest packageManifest_;
    // The answer the manifest module gets when it asks whether it may apply an update.
    bool canApply_ = true;
};

TEST_F(BundleUpdateTest, ThePackageManifestServesOfflineWithNoServer) {
    game::GameConfig::Set(testing_support::TestServerConfig(""));
    // SetUp has already booted online. The request count at the end covers that boot too, so the
    // restart comes before any frames are advanced.
    Restart(false);
    ASSERT_TRUE(RemoteManifest::Inited());
    EXPECT_EQ(RemoteManifest::SVer(), 1);
    EXPECT_TRUE(RemoteManifest::TryGet(kPack)->isMarkedAsLocal);
    EXPECT_EQ(Levels(kPack), "package levels");
    engine_->advance_frames(3000);  // the cycle waits for a network that never comes
    EXPECT_EQ(RemoteManifest::SVer(), 1);
    EXPECT_EQ(Levels(kPack), "package levels");
    // Lets any request still in flight finish, so that it would show in the count below.
    ASSERT_TRUE(testing_support::RunFramesUntilWebIdle(*engine_));
    EXPECT_EQ(server_.host().Requests(BundleRoute::Protocol), 0);
}

TEST_F(BundleUpdateTest, ANewerManifestIsAppliedAndItsBundlesServeAfterARestart) {
    UpdateToSver2();
    const auto posts = server_.host().ProtocolPosts();
    ASSERT_FALSE(posts.empty());
    EXPECT_TRUE(posts[0].accepted) << posts[0].verdict;
    // The default of -1 makes a missing field fail the check instead of passing as a real value.
    EXPECT_EQ(engine::json_get(*posts[0].body, "vn", -1), 1);
    EXPECT_EQ(engine::json_get(*posts[0].body, "env", -1), 0);
    EXPECT_EQ(Levels(kPack), "new levels");
    EXPECT_EQ(Levels(kExtra), "extra levels");

    // Offline, sver 2 can only come from what the update saved; the package still says 1.
    Restart(false);
    EXPECT_EQ(RemoteManifest::SVer(), 2);
    EXPECT_EQ(RemoteManifest::UpdateProtocol().sver, 2);
    EXPECT_EQ(Levels(kPack), "new levels");  // from the data folder, offline
    EXPECT_EQ(Levels(kExtra), "extra levels");
    EXPECT_TRUE(game::DownloadManager::ExistBundleCurrent(kExtra));
}

TEST_F(BundleUpdateTest, AnEqualSubVersionEndsTheCycleWellWithoutADownload) {
    int completed = 0;
    RemoteManifest::OnRemoteMainifestUpdateComplete().Add(game::EventAction([&] { ++completed; }));
    // Offers exactly what the package holds, ver 1 sver 1, so the protocol is answered but there
    // is nothing newer to fetch.
    server_.host().PublishManifest(packageManifest_);
    ASSERT_TRUE(RunCycle());
    EXPECT_TRUE(RemoteManifest::Instance()->lastUpdateSucceeded());
    EXPECT_EQ(completed, 1);
    ASSERT_TRUE(testing_support::RunFramesUntilWebIdle(*engine_));
    EXPECT_EQ(server_.host().Requests(BundleRoute::Manifest), 0);
}

TEST_F(BundleUpdateTest, FourFailedPostsEndTheCycleAndTheNextComesAMinuteLater) {
    server_.host().PublishManifest(packageManifest_);
    server_.host().SetFault(BundleRoute::Protocol, BundleFault::ServerError);
    ASSERT_TRUE(RunCycle());
    EXPECT_FALSE(RemoteManifest::Instance()->lastUpdateSucceeded());
    // One cycle makes four attempts before it gives up.
    EXPECT_EQ(server_.host().Requests(BundleRoute::Protocol), 4);
    engine_->advance_frames(1, 50.0);  // 50 s of game time
    // These frames give a retry that came too early the chance to be sent; the count must still be
    // 4 after them.
    engine_->advance_frames(200);
    EXPECT_EQ(server_.host().Requests(BundleRoute::Protocol), 4);
    // Brings the game time since the failed cycle to over 65 seconds, past the minute, so the
    // fifth post is due.
    engine_->advance_frames(1, 15.0);
    ASSERT_TRUE(RunUntil([&] { return server_.host().Requests(BundleRoute::Protocol) == 5; }));
}

TEST_F(BundleUpdateTest, ADownloadedManifestWaitsForTheDownloadsAndAnEventToApply) {
    // Stays false for the whole test, so the finished download can't be applied at once and
    // remains pending until an event comes with the queue empty.
    canApply_ = false;
    QBundleManifest next = packageManifest_;
    next.sver = 2;
    next.list.push_back(server_.host().PublishBundle(kExtra, 1, 1, BundleWith("extra levels")));
    server_.host().PublishManifest(next);
    ASSERT_TRUE(RunUntil([] { return RemoteManifest::Instance()->pendingManifest(); }));
    EXPECT_EQ(RemoteManifest::SVer(), 1);
    // A queued download holds the manifest back; events meanwhile change nothing.
    game::InternetReachability().force(engine::NetworkReachability::NotReachable);
    // With the network forced off the download stays in the queue, which keeps the manager busy
    // while the click event is raised.
    game::DownloadManager::Download(kPack, false, {}, {});
    game::EventManager::GetInstance().Invoke(game::GEventType::OnUIClick);
    engine_->advance_frames(50);
    EXPECT_EQ(RemoteManifest::SVer(), 1);
    EXPECT_TRUE(RemoteManifest::Instance()->pendingManifest());
    game::InternetReachability().force(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    // Waits for an empty queue, not for a success; the download's outcome doesn't matter here.
    ASSERT_TRUE(RunUntil([] { return !game::DownloadManager::IsBusy(); }));
    game::EventManager::GetInstance().Invoke(game::GEventType::OnEnterHomePage);
    ASSERT_TRUE(RunCycle());
    EXPECT_EQ(RemoteManifest::SVer(), 2);
}

// One way for an update to go wrong: a fault on a route, a change to the manifest's content, or
// both. An empty content function leaves the manifest as it is.
struct FaultCase {
    const char* what;
    BundleRoute route;
    BundleFault fault;
    // Changes the offered manifest instead of (or besides) a transport fault.
    std::function<void(QBundleManifest&)> content;
};

TEST_F(BundleUpdateTest, EveryFaultLeavesTheGoodFilesAndRecordsInPlace) {
    const std::vector<FaultCase> cases = {
        {"protocol 404", BundleRoute::Protocol, BundleFault::NotFound, {}},
        {"protocol 500", BundleRoute::Protocol, BundleFault::ServerError, {}},
        {"protocol junk", BundleRoute::Protocol, BundleFault::Junk, {}},
        {"protocol truncated", BundleRoute::Protocol, BundleFault::Truncated, {}},
        {"manifest 404", BundleRoute::Manifest, BundleFault::NotFound, {}},
        {"manifest 500", BundleRoute::Manifest, BundleFault::ServerError, {}},
        {"manifest stalled", BundleRoute::Manifest, BundleFault::Stall, {}},
        {"manifest truncated", BundleRoute::Manifest, BundleFault::Truncated, {}},
        {"manifest wrong bytes", BundleRoute::Manifest, BundleFault::WrongBytes, {}},
        {"manifest junk", BundleRoute::Manifest, BundleFault::Junk, {}},
        {"fewer rows", BundleRoute::Manifest, BundleFault::None,
         [](QBundleManifest& m) { m.list.pop_back(); }},
        {"lower sver inside", BundleRoute::Manifest, BundleFault::None,
         [](QBundleManifest& m) { m.sver = 1; }},
        {"other ver inside", BundleRoute::Manifest, BundleFault::None,
         [](QBundleManifest& m) { m.ver = 2; }},
        {"unsafe bundle id", BundleRoute::Manifest, BundleFault::None,
         [](QBundleManifest& m) {
             // Joined to the data folder, this id climbs out of it:
             // data/remote/remote/../../../evil.u3d is evil.u3d in the test's own folder, which is
             // where the check below looks.
             m.list.push_back(QBundleConfig{"remote/../../../evil", 1, 1, "X", 1});
         }},
        {"duplicate bundle id", BundleRoute::Manifest, BundleFault::None,
         [](QBundleManifest& m) { m.list.push_back(m.list[0]); }},
    };
    // The good state has two rows, so the "fewer rows" case really drops one. All cases share this
    // state, so each must leave it intact for the next.
    UpdateToSver2();
    const std::string goodManifest = ReadFile(Persistent(game::ManifestPaths::ManifestBundleId));
    const std::string goodProtocol = game::SaveTool::GetString(RemoteManifest::ProtocolSaveKey);
    const std::string goodPack = ReadFile(Persistent(kPack));
    // Far longer than the client's one-second stall limit, so it is the client that ends a stalled
    // transfer.
    server_.host().SetStallLimit(std::chrono::milliseconds(20000));

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Restart(true);
        ASSERT_EQ(RemoteManifest::SVer(), 2);
        // Clears the previous case's fault before this case's cycle gets any frames.
        server_.host().ClearFaults();
        QBundleManifest offered = *RemoteManifest::manifest();
        offered.sver = 3;
        if (c.content)
            c.content(offered);
        // The protocol always offers ver 1 sver 3, whatever the bundle holds.
        auto protocol = server_.host().PublishManifest(offered);
        // Puts the mismatch between offer and content: in "lower sver inside" the protocol
        // promises 3 while the bundle holds 1. Offered as 1, it would not look newer than the
        // current 2.
        protocol.ver = 1;
        protocol.sver = 3;
        server_.host().OfferProtocol(protocol);
        server_.host().SetFault(c.route, c.fault);
        ASSERT_TRUE(RunCycle()) << LogText() << " manifest requests "
                                << server_.host().Requests(BundleRoute::Manifest) << " pending "
                                << RemoteManifest::Instance()->pendingManifest();
        EXPECT_FALSE(RemoteManifest::Instance()->lastUpdateSucceeded());
        EXPECT_EQ(RemoteManifest::SVer(), 2);
        EXPECT_EQ(game::SaveTool::GetString(RemoteManifest::ProtocolSaveKey), goodProtocol);
        EXPECT_EQ(ReadFile(Persistent(game::ManifestPaths::ManifestBundleId)), goodManifest);
        EXPECT_FALSE(fs::exists(RemoteManifest::PendingManifestPath()));
        EXPECT_FALSE(fs::exists(dir_ / "evil.u3d"));
        // Lets go of requests the server still holds, so they don't carry over into the next case.
        server_.host().ReleaseStalls();

        // The second restart is offline, so the manifest and pack1 must load from the files the
        // failed update left behind.
        Restart(false);
        EXPECT_EQ(RemoteManifest::SVer(), 2);
        EXPECT_EQ(Levels(kPack), "new levels");
        EXPECT_EQ(ReadFile(Persistent(kPack)), goodPack);
        EXPECT_TRUE(game::DownloadManager::ExistBundleCurrent(kPack));
    }
}

TEST_F(BundleUpdateTest, ABundleWithWrongBytesNeverReplacesTheGoodOne) {
    UpdateToSver2();
    const std::string good = ReadFile(Persistent(kPack));
    for (BundleFault fault : {BundleFault::WrongBytes, BundleFault::Truncated,
                              BundleFault::NotFound, BundleFault::ServerError, BundleFault::Junk}) {
        Restart(true);
        // sver 3 moves pack1 to sv 3; its file is served broken.
        QBundleManifest offered = *RemoteManifest::manifest();
        offered.sver = 3;
        offered.list[0] = server_.host().PublishBundle(kPack, 1, 3, BundleWith("newest levels"));
        server_.host().PublishManifest(offered);
        ASSERT_TRUE(RunCycle());
        ASSERT_EQ(RemoteManifest::SVer(), 3);
        // Set only after the sver 3 manifest is applied, so the fault hits the bundle download and
        // nothing before it.
        server_.host().SetFault(BundleRoute::Bundle, fault);
        bool failed = false;
        game::DownloadManager::Download(kPack, false, {},
                                        [&](const std::string&) { failed = true; });
        ASSERT_TRUE(RunUntil([&] { return failed; }));
        server_.host().ClearFaults();
        EXPECT_EQ(ReadFile(Persistent(kPack)), good);
        // Not the current version, so the package or the old download serves until a retry works.
        EXPECT_FALSE(game::DownloadManager::ExistBundleCurrent(kPack));
        EXPECT_EQ(Levels(kPack), "new levels");
        // Back to the good state for the next round.
        Restart(false);
        // The saved state is now at sver 3, and the sver 2 offer in UpdateToSver2 would be older
        // than that. The key is deleted while the settings are still attached; the files go after
        // the shutdown, when nothing is using them.
        game::SaveTool::DeleteKey(RemoteManifest::ProtocolSaveKey);
        ShutDown();
        fs::remove_all(dir_ / "data");
        fs::remove(dir_ / "settings.db");
        Boot(true);
        // Publishes the same "new levels" text again, so the copy read before the loop stays the
        // right one to compare with.
        UpdateToSver2();
    }
}

}  // namespace
