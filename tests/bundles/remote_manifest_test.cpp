/*
 * Checks which copy of the remote manifest is used at start, where bundle files are then looked
 * for, and how an offered update is applied. A downloaded copy is chosen only if a stored protocol
 * names its numbers. Otherwise the package copy serves, and a built-in text is the last resort.
 * ModuleInit makes this choice from what is on disk and in the saved settings, so tests prepare
 * both before calling it. The last two tests also send the game-started event, without which no
 * update check begins.
 */
#include <gtest/gtest.h>

#include "bundle_test_fixture.h"
#include "bundles/download_manager.h"
#include "bundles/qbundle_mono.h"
#include "bundles/qbundle_security.h"
#include "bundles/remote_manifest.h"
#include "bundles/res_manager.h"
#include "content_server.h"
#include "framework/game_config.h"
#include "framework/server_endpoints.h"
#include "support/server_services.h"

namespace bundles_test {
namespace {

using game::QBundleConfig;
using game::RemoteManifest;

class RemoteManifestTest : public BundleFixture {
protected:
    // Writes the package's own manifest and its copy of the current one with the same number and
    // rows, so nothing counts as newer until a test adds a downloaded copy.
    void WriteManifests(int pkgSver, std::vector<QBundleConfig> rows) {
        WriteFile(
            BundlesDir() / "remote/remotemanifest/manifest_android_pkg.u3d",
            BundleBytes({{"RemoteManifestPkg.json", ManifestText(1, pkgSver, "http://c/", rows)}}));
        WriteFile(
            BundlesDir() / "remote/remotemanifest/manifest_android.u3d",
            BundleBytes({{"RemoteManifest.json", ManifestText(1, pkgSver, "http://c/", rows)}}));
    }
    // Puts the file where a finished download would leave it. By itself it has no effect, since a
    // stored protocol has to name it.
    void WritePersistentManifest(int ver, int sver, std::vector<QBundleConfig> rows) {
        WriteFile(
            DataDir() / "remote/remote/remotemanifest/manifest_android.u3d",
            BundleBytes({{"RemoteManifest.json", ManifestText(ver, sver, "http://c/", rows)}}));
    }
    // Saves the record that an applied update leaves behind. Only the two numbers matter to these
    // tests.
    void StoreProtocol(int ver, int sver) {
        game::SaveTool::SetString(
            RemoteManifest::ProtocolSaveKey,
            engine::dump_json(engine::Json(game::ManifestUpdateProtocol{ver, sver, "u", "c"})));
    }
};

TEST_F(RemoteManifestTest, ThePackageCopyIsUsedWithoutAStoredProtocol) {
    WriteManifests(1, {QBundleConfig{"remote/a", 1, 1, "C", 3}});
    // Sub-version 5 is newer than the package's 1, but no protocol is stored for it, so the start
    // must pass it over.
    WritePersistentManifest(1, 5, {});
    RemoteManifest::ModuleInit({});
    ASSERT_TRUE(RemoteManifest::Inited());
    EXPECT_EQ(RemoteManifest::SVer(), 1);
    EXPECT_EQ(RemoteManifest::HttpUrl(), "http://c/");
    EXPECT_EQ(RemoteManifest::GetBundleSizeKB("remote/a"), 3);
    // An unlisted id has size 0 and is not an error.
    EXPECT_EQ(RemoteManifest::GetBundleSizeKB("remote/none"), 0);
    // The package manifest lists this bundle with the same numbers, so its row comes out marked as
    // local.
    EXPECT_TRUE(RemoteManifest::TryGet("remote/a")->isMarkedAsLocal);
}

TEST_F(RemoteManifestTest, AStoredProtocolChoosesTheCopy) {
    struct Case {
        const char* what;
        // The package is at version 1, sub-version 1. Stored 1.3 with a file at 1.3 is used.
        // Stored 2.3 is refused for its different version, but the protocol stays. If the file is
        // missing, or says 4 where 3 was stored, the package serves and the protocol is deleted so
        // the next start does not meet it again.
        int storedVer, storedSver, fileSver;
        bool writeFile;
        int expectedSver;
        bool protocolKept;
        const char* logged;
    } cases[] = {
        {"newer sub-version", 1, 3, 3, true, 3, true, nullptr},
        {"newer version", 2, 3, 3, true, 1, true,
         "fetal error in RemoteManifest pkg_ver:1  pst_ver:2"},
        {"file missing", 1, 3, 3, false, 1, false, "Error in RemoteManifest not exist url:"},
        {"file of an unfinished update", 1, 3, 4, true, 1, false, "is not the applied"},
        {"equal sub-version", 1, 1, 1, true, 1, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        // Removes the manifest file of the previous case. Otherwise the case with a missing file
        // would find one.
        fs::remove_all(DataDir());
        WriteManifests(1, {QBundleConfig{"remote/a", 1, 1, "C", 3}});
        if (c.writeFile)
            WritePersistentManifest(1, c.fileSver, {QBundleConfig{"remote/a", 1, 2, "C", 3}});
        StoreProtocol(c.storedVer, c.storedSver);
        RemoteManifest::ModuleInit({});
        EXPECT_EQ(RemoteManifest::SVer(), c.expectedSver);
        EXPECT_EQ(game::SaveTool::HasKey(RemoteManifest::ProtocolSaveKey), c.protocolKept);
        // A null entry only means that no particular message is required, not that the log must be
        // empty.
        if (c.logged) {
            EXPECT_TRUE(log_.has(engine::LogKind::Error, c.logged));
        }
    }
}

// Broken saved text must not stop the start. The package copy is used, and the key is removed so
// the same text is not parsed at every start.
TEST_F(RemoteManifestTest, AnUnreadableStoredProtocolIsDeleted) {
    WriteManifests(1, {});
    game::SaveTool::SetString(RemoteManifest::ProtocolSaveKey, "{broken");
    RemoteManifest::ModuleInit({});
    EXPECT_TRUE(RemoteManifest::Inited());
    EXPECT_FALSE(game::SaveTool::HasKey(RemoteManifest::ProtocolSaveKey));
}

TEST_F(RemoteManifestTest, ManifestsWithUnsafeOrRepeatedIdsAreNeverUsed) {
    // The first list has an id that would climb out of the download directory when turned into a
    // path. The second names one bundle twice, which would leave its row ambiguous.
    for (const auto& rows :
         {std::vector<QBundleConfig>{{"remote/../../x", 1, 1, "C", 1}},
          std::vector<QBundleConfig>{{"remote/a", 1, 1, "C", 1}, {"remote/a", 1, 1, "C", 1}}}) {
        Restart();
        WriteManifests(1, rows);
        RemoteManifest::ModuleInit({});
        // Both package files carry the bad rows and no built-in text was written, so there is
        // nothing to fall back on and the module stays uninitialised.
        EXPECT_FALSE(RemoteManifest::Inited());
        EXPECT_TRUE(log_.has(engine::LogKind::Error, "RemoteManifest refused"));
        EXPECT_TRUE(log_.has(engine::LogKind::Error, "fetal error in Load Package RemoteManifest"));
    }
}

TEST_F(RemoteManifestTest, WithoutAnyManifestTheBuiltInTextServes) {
    // Neither bundled manifest is written here, so the start logs its errors and then falls
    // through to this plain text in the resources.
    WriteFile(PackageDir() / "resources/Remote/RemoteManifest.json",
              engine::to_bytes(ManifestText(1, 1, "http://b/", {{"remote/a", 1, 1, "C", 1}})));
    RemoteManifest::ModuleInit({});
    EXPECT_TRUE(RemoteManifest::Inited());
    EXPECT_EQ(RemoteManifest::HttpUrl(), "http://b/");
    EXPECT_TRUE(
        log_.has(engine::LogKind::Error, "error in RemoteAssetsManifestLocal textasset is null"));
    EXPECT_TRUE(log_.has(engine::LogKind::Error,
                         "fetal error in RemoteAssetsManifestLocal textasset is null"));
}

TEST_F(RemoteManifestTest, RemoteBundlesResolveBetweenPackageAndDownload) {
    WriteManifests(1, {QBundleConfig{"remote/both", 2, 3, "C", 1}});
    RemoteManifest::ModuleInit({});
    auto* cache = game::DownloadManager::cache();
    const std::string package = game::ResManager::GetPackagePath("remote/both");
    const std::string persistent = game::ResManager::GetPersistentPath("remote/both");
    using Repo = game::RemoteBundleRepository;
    // Without a download record the package copy is taken, as the package lists this bundle.
    EXPECT_EQ(Repo::ResolvePath("remote/both"), package);  // no record
    struct Case {
        int v, sv;
        // Refers to the two path strings above and does not copy them, so they must outlive the
        // table.
        const std::string& expected;
    } cases[] = {
        {2, 4, persistent}, {2, 3, package}, {2, 2, package}, {1, 9, package}, {3, 0, package}};
    // The package row is 2.3. A record of 2.4 is newer within the same version and selects the
    // download, while 2.3 and 2.2 do not. Records 1.9 and 3.0 belong to another version, so the
    // package wins even over the higher number.
    for (const auto& c : cases) {
        cache->Record("remote/both", c.v, c.sv);
        EXPECT_EQ(Repo::ResolvePath("remote/both"), c.expected) << c.v << "," << c.sv;
    }
    EXPECT_TRUE(log_.has(engine::LogKind::Error,
                         "GetPath_PackageOrPersistent bundleId:remote/both local ver:2"));
    // This id is in no manifest, so only the download directory can hold it. The last 8
    // characters, both.u3d, are cut off to form the neighbouring file's path.
    EXPECT_EQ(Repo::ResolvePath("remote/only"),
              persistent.substr(0, persistent.size() - 8) + "only.u3d");
}

TEST_F(RemoteManifestTest, TheCheckWaitsForTheGameAndForItsInterval) {
    WriteManifests(1, {});
    RemoteManifest::ModuleInit({});
    auto* manifest = RemoteManifest::Instance();
    // Well beyond the 101 frames that suffice below, so it is the missing event and not the
    // interval that holds the check back.
    Frames(300);
    EXPECT_FALSE(manifest->updating());  // not before the game has started
    game::EventManager::GetInstance().Invoke(game::GEventType::OnGameInited);
    Frames(101);
    // No server is configured, so the first post fails and the cycle waits to retry.
    EXPECT_TRUE(manifest->updating());
}

// The stored protocol names the manifest made current; a manifest whose numbers
// differ from the protocol that offered it would be thrown away at the next start.
TEST_F(RemoteManifestTest, ADownloadedManifestIsAppliedOnlyWhenItIsTheOneOffered) {
    // The server always offers sub-version 3, and this is the number written inside the file. Both
    // 4 and 2 must be refused, so being newer than the offer does not help.
    struct Case {
        int sverInside;
        bool applied;
    } cases[] = {{3, true}, {4, false}, {2, false}};
    const std::vector<QBundleConfig> rows{QBundleConfig{"remote/a", 1, 1, "C", 3}};
    // Declared before the reset object and therefore destroyed after it: the configuration stops
    // pointing at the server before the server goes away.
    ContentServer server;
    // A destructor restores the configuration even when an ASSERT leaves the test early.
    struct ConfigReset {
        ~ConfigReset() { game::GameConfig::Reset(); }
    } configReset;
    game::GameConfig::Set(testing_support::TestServerConfig(server.Url("")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sverInside);
        // Data and settings are deleted between shutdown and boot, so each round starts without
        // anything the previous one saved.
        ShutDown();
        fs::remove_all(DataDir());
        fs::remove(dir_ / "settings.db");
        Boot();
        WriteManifests(1, rows);
        const auto bundle = BundleBytes(
            {{"RemoteManifest.json", ManifestText(1, c.sverInside, "http://c/", rows)}});
        server.Put("/manifest.u3d", engine::to_string(bundle));
        // The check code is computed from the very bundle being served. It therefore matches in
        // every round, and only the number inside decides whether the manifest is accepted.
        server.AnswerPost(std::string(game::ServerEndpoints::ManifestUpdate),
                          engine::dump_json(engine::Json(game::ManifestUpdateProtocol{
                              1, 3, server.Url("/manifest.u3d"), CheckCode(bundle)})));
        RemoteManifest::ModuleInit([] { return true; });
        auto* manifest = RemoteManifest::Instance();
        game::EventManager::GetInstance().Invoke(game::GEventType::OnGameInited);
        // The time stays negative until an update cycle has ended, whether it succeeded or not, so
        // the refused rounds get past this wait too.
        ASSERT_TRUE(RunUntil([&] { return manifest->lastUpdateTime() >= 0; }));
        EXPECT_EQ(manifest->lastUpdateSucceeded(), c.applied);
        EXPECT_EQ(RemoteManifest::SVer(), c.applied ? 3 : 1);
        // The protocol is stored only for an applied manifest. Saved after a refusal, it would
        // name a copy that was never put in place.
        EXPECT_EQ(game::SaveTool::HasKey(RemoteManifest::ProtocolSaveKey), c.applied);
        // The pending file must be gone in both outcomes: moved into place or discarded.
        EXPECT_FALSE(fs::exists(RemoteManifest::PendingManifestPath()));

        // Restarts without deleting anything, to show that the next start chooses the same copy
        // the running game had settled on.
        Restart();
        RemoteManifest::ModuleInit({});
        EXPECT_EQ(RemoteManifest::SVer(), c.applied ? 3 : 1);
    }
}

}  // namespace
}  // namespace bundles_test
