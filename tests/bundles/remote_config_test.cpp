/*
 * Checks how config texts are loaded at start and replaced after a manifest update. Prepare puts
 * old bundles in the package and newer ones on the server, then registers three addresses. Init
 * loads the old texts, and invoking the manifest's completion event starts a pass that downloads
 * newer bundles, reloads their texts and announces the addresses that changed. The event is only
 * acted on once all texts are loaded, so Init must have finished first. A pass must also end, even
 * after a failure, for later updates to be heard.
 */
#include <gtest/gtest.h>

#include "bundle_test_fixture.h"
#include "bundles/remote_config.h"
#include "bundles/remote_manifest.h"
#include "content_server.h"

namespace bundles_test {
namespace {

using game::AssetAddress;
using game::QBundleConfig;
using game::RemoteConfigManager;

// Texts are keyed by the address of these objects, so tests must pass these very ones. Two of them
// share a bundle, which lets one reload succeed while the other fails.
const AssetAddress kA1("remote/config_a", "Assets/Remote/config/A1.json");
const AssetAddress kA2("remote/config_a", "Assets/Remote/config/A2.json");
const AssetAddress kB("remote/config_b", "Assets/Remote/config/B.json");

class RemoteConfigTest : public BundleFixture {
protected:
    // The package holds both config bundles at sv 1; the current manifest lists
    // `served` at sv 2 on the server (and the rest at sv 1).
    void Prepare(const std::map<std::string, Assets>& served) {
        std::vector<QBundleConfig> package, current;
        const std::map<std::string, Assets> shipped = {
            {"remote/config_a", {{kA1.assetName, "a1 old"}, {kA2.assetName, "a2 old"}}},
            {"remote/config_b", {{kB.assetName, "b old"}}}};
        for (const auto& [id, assets] : shipped) {
            const auto bytes = BundleBytes(assets);
            WriteFile(BundlesDir() / (id + ".u3d"), bytes);
            package.push_back({id, 1, 1, CheckCode(bytes), 1});
            // The current manifest starts as a copy of the package's rows. With nothing served the
            // rows stay identical, and an update has nothing to fetch.
            current.push_back(package.back());
        }
        for (auto& row : current) {
            auto it = served.find(row.bid);
            if (it == served.end())
                continue;
            const auto bytes = BundleBytes(it->second);
            // Sub-version 2 against the package's 1 makes the bundle newer. The check code must be
            // replaced before the Put, because it is part of the path. The version stays 1, hence
            // the fixed V1.
            row.sv = 2;
            row.crc = CheckCode(bytes);
            server_.Put("/online/V1/" + row.bid + row.crc + ".u3d", engine::to_string(bytes));
        }
        // The package's own manifest describes what is shipped, and the one written after it
        // describes what is wanted. The difference between the two rows is what triggers a
        // download.
        WriteFile(BundlesDir() / "remote/remotemanifest/manifest_android_pkg.u3d",
                  BundleBytes({{"RemoteManifestPkg.json", ManifestText(1, 1, "", package)}}));
        WriteFile(
            BundlesDir() / "remote/remotemanifest/manifest_android.u3d",
            BundleBytes({{"RemoteManifest.json", ManifestText(1, 2, server_.Root(), current)}}));
        game::RemoteManifest::ModuleInit({});
        // Assigned and not appended, so addresses do not pile up from test to test. The list holds
        // plain pointers, which is fine for objects at namespace scope.
        game::RemoteConfigList::Addresses() = {&kA1, &kA2, &kB};
    }

    ContentServer server_;
};

// An empty address list has nothing to wait for, so even the frame-by-frame Init is complete on
// return. The update event must not open a pass that no download would ever close.
TEST_F(RemoteConfigTest, WithNothingRegisteredItIsReadyAtOnce) {
    game::RemoteManifest::ModuleInit({});
    RemoteConfigManager::Init(false);
    EXPECT_TRUE(RemoteConfigManager::Inited());
    game::RemoteManifest::OnRemoteMainifestUpdateComplete().Invoke();
    EXPECT_FALSE(RemoteConfigManager::Instance()->updating());
}

TEST_F(RemoteConfigTest, LoadsEveryTextOnceAndKeysThemByTheirAddressObject) {
    Prepare({});
    // With true, all texts are loaded inside the call, so they can be read without pumping a
    // frame.
    RemoteConfigManager::Init(true);
    EXPECT_TRUE(RemoteConfigManager::Inited());
    EXPECT_EQ(RemoteConfigManager::GetConfigData(kA2), "a2 old");
    EXPECT_EQ(RemoteConfigManager::GetConfigData(kB), "b old");
    // Equal in bundle and asset name but a different object, so the lookup finds nothing.
    const AssetAddress copy(kB.bundleId, kB.assetName);
    EXPECT_FALSE(RemoteConfigManager::GetConfigData(copy));
}

TEST_F(RemoteConfigTest, AnUpdateBeforeTheTextsAreLoadedIsIgnored) {
    Prepare({});
    RemoteConfigManager::Init(false);  // one address per frame
    EXPECT_FALSE(RemoteConfigManager::Inited());
    // Arrives while no text is loaded yet. It is logged and dropped, and loading goes on
    // undisturbed.
    game::RemoteManifest::OnRemoteMainifestUpdateComplete().Invoke();
    EXPECT_TRUE(log_.has(engine::LogKind::Error, "TryUpdateRemoteConfigs Before Init"));
    // Three registered addresses at one per frame need three frames.
    Frames(3);
    EXPECT_TRUE(RemoteConfigManager::Inited());
}

TEST_F(RemoteConfigTest, NewerBundlesAreFetchedAndAnnouncedOnceAllTextsArrived) {
    Prepare({{"remote/config_a", {{kA1.assetName, "a1 new"}, {kA2.assetName, "a2 new"}}},
             {"remote/config_b", {{kB.assetName, "b new"}}}});
    RemoteConfigManager::Init(true);
    std::vector<game::AddressSet> announced;
    RemoteConfigManager::AddUpdateCompleteHandler(
        [&](const game::AddressSet& set) { announced.push_back(set); });
    game::RemoteManifest::OnRemoteMainifestUpdateComplete().Invoke();
    ASSERT_TRUE(RunUntil([&] { return !announced.empty(); }));
    // A few more frames would bring out a second announcement, for instance one per bundle.
    Frames(5);
    ASSERT_EQ(announced.size(), 1u);
    // The set holds pointers, so this also shows that the original address objects are announced.
    // All three come together although they belong to two bundles.
    EXPECT_EQ(announced[0], (game::AddressSet{&kA1, &kA2, &kB}));
    EXPECT_EQ(RemoteConfigManager::GetConfigData(kA1), "a1 new");
    EXPECT_EQ(RemoteConfigManager::GetConfigData(kB), "b new");
    EXPECT_FALSE(RemoteConfigManager::Instance()->updating());
    // Already present in the current version: a second update fetches nothing.
    const int before = server_.TotalRequests();
    game::RemoteManifest::OnRemoteMainifestUpdateComplete().Invoke();
    // Long enough for the download queue to be pumped, so an unwanted fetch would show up in the
    // count.
    Frames(80);
    EXPECT_EQ(server_.TotalRequests(), before);
}

TEST_F(RemoteConfigTest, AReloadThatFailsEndsThePassAndKeepsTheOldText) {
    // The new bundle lacks A2, so its reload finds no text.
    Prepare({{"remote/config_a", {{kA1.assetName, "a1 new"}}}});
    RemoteConfigManager::Init(true);
    std::vector<game::AddressSet> announced;
    RemoteConfigManager::AddUpdateCompleteHandler(
        [&](const game::AddressSet& set) { announced.push_back(set); });
    game::RemoteManifest::OnRemoteMainifestUpdateComplete().Invoke();
    ASSERT_TRUE(RunUntil([&] { return !announced.empty(); }));
    // A1 arrived, A2 failed and the bundle of B never changed, so only A1 is announced.
    EXPECT_EQ(announced[0], game::AddressSet{&kA1});
    // A failed reload leaves the earlier text in place and does not blank it.
    EXPECT_EQ(RemoteConfigManager::GetConfigData(kA2), "a2 old");
    EXPECT_TRUE(log_.has(engine::LogKind::Error, "RemoteConfig OnLoadSuccess_Update Fail:"));
    EXPECT_FALSE(RemoteConfigManager::Instance()->updating());  // later updates are heard
    // The failed bundle lost its record, so the next update fetches it again.
    const int before = server_.TotalRequests();
    game::RemoteManifest::OnRemoteMainifestUpdateComplete().Invoke();
    // Only a new request is awaited here. The server still holds the bundle without A2, so its
    // reload would fail again.
    ASSERT_TRUE(RunUntil([&] { return server_.TotalRequests() > before; }));
}

}  // namespace
}  // namespace bundles_test
