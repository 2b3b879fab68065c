/*
 * Checks how ResManager turns a bundle id or an AssetAddress into loaded assets, using small
 * bundle files written to temporary package and data folders. An id picks the local or the remote
 * repository, the repository hands out one shared loader per id, and the loader brings in its
 * dependencies, counts their dependents and frees them on release. The fixture tests write the
 * files and the dependency manifest first, then load, then look at loader state and at the
 * captured log. Asynchronous loads make progress as frames run, so those tests pump frames until a
 * callback has fired.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "bundle_test_fixture.h"
#include "bundles/address_local.h"
#include "bundles/bundle_id.h"
#include "bundles/bundle_platform.h"
#include "bundles/download_manager.h"
#include "bundles/remote_manifest.h"
#include "bundles/res_manager.h"
#include "engine/atlas_asset.h"
#include "support/worker_hold.h"

namespace bundles_test {
namespace {

using game::AssetAddress;
using game::BundleAssetType;
using game::ResManager;

// Two addresses with equal text are still different map keys, because the map compares pointers.
// Code that keys by address must therefore keep using the same AssetAddress object, not a copy of
// it.
TEST(AssetAddress, KeysByIdentityNotByText) {
    AssetAddress first("local/a", "Assets/x.json");
    AssetAddress second("local/a", "Assets/x.json");
    std::map<const AssetAddress*, int> byAddress{{&first, 1}};
    EXPECT_TRUE(byAddress.contains(&first));
    EXPECT_FALSE(byAddress.contains(&second));
}

// The test is a lower-case 'l' in first place, not the whole "local/" prefix: "lonely" counts as
// local, "Local/x" does not, and an empty id, having no first character, goes to the remote side.
TEST(AssetAddress, FirstCharacterAloneChoosesTheRepository) {
    struct Case {
        const char* id;
        bool local;
    } cases[] = {{"local/sound_ui", true},
                 {"lonely", true},
                 {"Local/x", false},
                 {"remote/pathlevel", false},
                 {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(ResManager::IsLocalBundle(c.id), c.local) << c.id;
    // The one-letter rule is enough for the built-in addresses only while each of them really
    // lives under "local/" and under the local asset folder.
    for (const AssetAddress* address : game::AddressLocal::All()) {
        EXPECT_TRUE(address->bundleId.starts_with("local/")) << address->bundleId;
        EXPECT_TRUE(address->assetName.starts_with("Assets/AssetBundles/Local/"));
    }
    // An exact count, so adding or dropping a built-in address fails here until the number is
    // changed along with it.
    EXPECT_EQ(game::AddressLocal::All().size(), 93u);
}

// Ids become file paths, so each segment between slashes must be non-empty, must not be "." or
// "..", and must keep to plain characters. Dots inside a name, as in "x.y-z_1", are fine.
// Backslash, colon, space and newline are refused.
TEST(BundleId, OnlyPlainRelativeSegmentsAreSafe) {
    for (const char* good : {"local/sound_ui", "remote/pathlevellibrary/mode_1", "a", "x.y-z_1"})
        EXPECT_TRUE(game::IsSafeBundleId(good)) << good;
    for (const char* bad : {"", "/etc/passwd", "../x", "remote/../../x", "remote/./x", "a\\b",
                            "a//b", "a/", "C:x", "remote/x y", "..", "a\nb"})
        EXPECT_FALSE(game::IsSafeBundleId(bad)) << bad;
    EXPECT_TRUE(game::IsPathInside("/tmp/data/remote/x.u3d", "/tmp/data/remote"));
    // This path begins with the right folder as text, but the ".." leads to /tmp/data/x.u3d. A
    // plain prefix comparison would accept it, so the path has to be resolved first.
    EXPECT_FALSE(game::IsPathInside("/tmp/data/remote/../x.u3d", "/tmp/data/remote"));
    EXPECT_FALSE(game::IsPathInside("/tmp/package/x.u3d", "/tmp/data/remote"));
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class ResManagerTest : public BundleFixture {};

TEST_F(ResManagerTest, TwoAddressesOfOneLocalBundleShareOneLoader) {
    // Both languages go into one bundle file under different asset names, so the second load can
    // be served by the loader that the first one made.
    WritePackageBundle("local/localization",
                       {{game::AddressLocal::LangEn.assetName, "{\"en\":1}"},
                        {game::AddressLocal::LangAr.assetName, "{\"ar\":1}"}});
    WriteDependencyManifest({});
    EXPECT_EQ(ResManager::LoadAsset(game::AddressLocal::LangEn, BundleAssetType::Text).text(),
              "{\"en\":1}");
    EXPECT_EQ(ResManager::LoadAsset(game::AddressLocal::LangAr, BundleAssetType::Text).text(),
              "{\"ar\":1}");
    auto loader = ResManager::Local().FindLoader("local/localization");
    ASSERT_TRUE(loader);
    // Asking again for a known id returns the same pointer, not a second loader over the same
    // file.
    EXPECT_EQ(ResManager::Local().GetOrCreateLoader("local/localization", false), loader);
    // The bundle is loaded but holds no German entry: a missing asset gives an empty result while
    // the bundle itself stays usable.
    EXPECT_FALSE(ResManager::LoadAsset(game::AddressLocal::LangDe, BundleAssetType::Text));
}

TEST_F(ResManagerTest, DependenciesLoadFirstAndUnloadLast) {
    WritePackageBundle("local/page", {{"page", "P"}});
    WritePackageBundle("local/mat", {{"mat", "M"}});
    // Manifest entries are file names with the ".u3d" ending, whereas loaders are looked up by the
    // bare id. Leaving the ending off here would not match the form the other tests write.
    WriteDependencyManifest({{"local/page.u3d", {"local/mat.u3d"}}, {"local/mat.u3d", {}}});
    ASSERT_TRUE(ResManager::LoadAssetByName("local/page", "page", BundleAssetType::Text));
    auto page = ResManager::Local().FindLoader("local/page");
    auto mat = ResManager::Local().FindLoader("local/mat");
    ASSERT_TRUE(page && mat);
    ASSERT_EQ(page->dependencies().size(), 1u);
    EXPECT_TRUE(mat->IsLoaded());
    EXPECT_TRUE(mat->manualRelease());  // dependencies are always released by hand

    // At this point page holds one count on mat. A release by hand is refused with a warning while
    // the count is above zero, since unloading now would pull mat out from under page.
    ResManager::ReleaseBundle("local/mat");  // the page still counts on it
    EXPECT_TRUE(mat->IsLoaded());
    EXPECT_TRUE(log_.has(engine::LogKind::Warning, "ReleaseManually when referencesCount > 0"));

    // Unloading page gives back its count, taking mat from 1 to 0. Reaching zero does not unload
    // mat, because it is marked for manual release; it needs the second ReleaseBundle below.
    ResManager::ReleaseBundle("local/page");
    EXPECT_FALSE(page->IsLoaded());
    EXPECT_TRUE(mat->IsLoaded());
    EXPECT_EQ(mat->ReferencesCount(), 0);
    ResManager::ReleaseBundle("local/mat");
    EXPECT_FALSE(mat->IsLoaded());

    // Over frames: the dependent's asset arrives only once its dependency is in.
    bool matLoadedFirst = false, called = false;
    // Both bundles are unloaded again here, so this load has to fetch them anew. The state of mat
    // is read inside the callback because page asks for no manual release and may be gone right
    // after it.
    ResManager::LoadAssetAsync(AssetAddress("local/page", "page"), BundleAssetType::Text, false,
                               [&](game::BundleAsset asset) {
                                   matLoadedFirst = mat->IsLoaded() && asset.valid();
                                   called = true;
                               });
    ASSERT_TRUE(RunUntil([&] { return called; }));
    EXPECT_TRUE(matLoadedFirst);
}

// Loads and releases of one dependent must come in balanced pairs on the shared count. Here b
// holds 1; each round a raises it to 2 and lowers it back to 1. If a reload of a did not count
// again while its release still subtracted, the count held for b would be lost.
TEST_F(ResManagerTest, ADependentLoadedTwiceDoesNotUseUpTheCountOfAnother) {
    WritePackageBundle("local/a", {{"a", "A"}});
    WritePackageBundle("local/b", {{"b", "B"}});
    WritePackageBundle("local/shared", {{"s", "S"}});
    WriteDependencyManifest(
        {{"local/a.u3d", {"local/shared.u3d"}}, {"local/b.u3d", {"local/shared.u3d"}}});
    // Created before the loads so the test can watch the count from the start, and with manual
    // release on, so the count falling does not by itself unload the bundle.
    auto shared = ResManager::Local().GetOrCreateLoader("local/shared", true);
    ResManager::LoadAssetByName("local/b", "b", BundleAssetType::Text);
    for (int i = 0; i < 3; ++i) {
        ResManager::LoadAssetByName("local/a", "a", BundleAssetType::Text);
        ResManager::ReleaseBundle("local/a");
    }
    EXPECT_EQ(shared->ReferencesCount(), 1);  // b alone
    // Refused, as b still counts on it. Once b is released below, the same call goes through.
    ResManager::ReleaseBundle("local/shared");
    EXPECT_TRUE(shared->IsLoaded());
    ResManager::ReleaseBundle("local/b");
    ResManager::ReleaseBundle("local/shared");
    EXPECT_FALSE(shared->IsLoaded());
}

// With a needing b and b needing a, the link that closes the circle is dropped: b ends with no
// dependencies, the error is logged, and a still loads its own asset. Following the link would
// recurse without end or leave two bundles holding each other.
TEST_F(ResManagerTest, ADependencyCycleIsRefusedWithALog) {
    WritePackageBundle("local/a", {{"a", "A"}});
    WritePackageBundle("local/b", {{"b", "B"}});
    WriteDependencyManifest({{"local/a.u3d", {"local/b.u3d"}}, {"local/b.u3d", {"local/a.u3d"}}});
    EXPECT_EQ(ResManager::LoadAssetByName("local/a", "a", BundleAssetType::Text).text(), "A");
    EXPECT_TRUE(log_.has(engine::LogKind::Error, "dependency cycle"));
    EXPECT_TRUE(ResManager::Local().FindLoader("local/b")->dependencies().empty());
}

// Pads the number to five digits so that text order equals number order: link 42 becomes
// "local/c00042". With 20000 links the highest number is 19999, which still fits; a sixth digit
// would break the ordering that the chain test relies on.
std::string ChainId(int link) {
    char id[32];
    std::snprintf(id, sizeof id, "local/c%05d", link);
    return id;
}

// A hostile package manifest: each bundle depends on the next, far deeper than the call
// stack. Named in ascending order, the repository frees the first loader last, which once
// freed the whole chain through nested destructors.
TEST_F(ResManagerTest, ADependencyChainDeeperThanTheStackLoadsReleasesAndGoes) {
    constexpr int kLinks = 20000;
    std::map<std::string, std::vector<std::string>> graph;
    for (int i = 0; i < kLinks; ++i) {
        WritePackageBundle(ChainId(i), {{"a", std::to_string(i)}});
        // Makes the entry even for the last link, which depends on nothing, so each bundle in the
        // chain is listed in the manifest.
        graph[ChainId(i) + ".u3d"] = {};
        if (i + 1 < kLinks)
            graph[ChainId(i) + ".u3d"].push_back(ChainId(i + 1) + ".u3d");
    }
    WriteDependencyManifest(graph);

    EXPECT_EQ(ResManager::LoadAssetByName(ChainId(0), "a", BundleAssetType::Text).text(), "0");
    // The far end being loaded with a count of 1 shows that the load of link 0 walked the whole
    // chain and that one dependent, link 19998, holds the end.
    auto last = ResManager::Local().FindLoader(ChainId(kLinks - 1));
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->IsLoaded());
    EXPECT_EQ(last->ReferencesCount(), 1);
    // Front to back is the order that works: releasing link 0 takes link 1 from 1 to 0, so the
    // next call may unload it. Going backwards, each link but the first would still be counted on
    // and refused.
    for (int i = 0; i < kLinks; ++i)
        ResManager::ReleaseBundle(ChainId(i));
    EXPECT_FALSE(last->IsLoaded());
    EXPECT_EQ(last->ReferencesCount(), 0);

    bool called = false, lastLoaded = false;
    // The second pass takes the asynchronous route over the same chain, which has to cope with the
    // depth on its own; with 20000 files to read it gets a longer time limit.
    ResManager::LoadAssetAsync(AssetAddress(ChainId(0), "a"), BundleAssetType::Text, true,
                               [&](game::BundleAsset asset) {
                                   lastLoaded = asset.valid() && last->IsLoaded();
                                   called = true;
                               });
    ASSERT_TRUE(RunUntil([&] { return called; }, std::chrono::seconds(60)));
    EXPECT_TRUE(lastLoaded);
    // The test's own pointer is dropped first, so that Reset tears down the chain with nothing
    // here holding its end.
    last.reset();
    ResManager::Reset();
    // A very long chain must not be mistaken for a circle.
    EXPECT_FALSE(log_.has(engine::LogKind::Error, "dependency cycle"));
}

// Levels of two missing bundles, each depending on both of the next level: a load meets
// the deepest bundles by 2^levels paths, and once tried each again on every path (at 30
// levels that never ended).
TEST_F(ResManagerTest, ASharedDependencyIsTriedOncePerLoad) {
    // No bundle file is written, so each load fails. Ten levels of two bundles plus the top make
    // 21 bundles, while each bundle on level 9 can be reached by 2^9 = 512 paths.
    constexpr int kLevels = 10;
    auto id = [](int level, char side) { return "local/d" + std::to_string(level) + side; };
    std::map<std::string, std::vector<std::string>> graph;
    graph["local/top.u3d"] = {id(0, 'a') + ".u3d", id(0, 'b') + ".u3d"};
    for (int level = 0; level < kLevels; ++level)
        for (char side : {'a', 'b'}) {
            // Indexing creates the entry, so the two bundles of the last level get an empty list
            // and still appear in the graph, which the loading check further down walks.
            auto& list = graph[id(level, side) + ".u3d"];
            if (level + 1 < kLevels)
                list = {id(level + 1, 'a') + ".u3d", id(level + 1, 'b') + ".u3d"};
        }
    WriteDependencyManifest(graph);
    // Counts the failure lines of the synchronous path. A bundle that was tried again on another
    // path would add a further line and push the total past 21.
    const auto tries = [&] {
        int count = 0;
        for (const auto& entry : log_.entries())
            count += entry.message.find("LoadBundleSync fail times") != std::string::npos;
        return count;
    };

    EXPECT_FALSE(ResManager::LoadAssetByName("local/top", "x", BundleAssetType::Text));
    EXPECT_EQ(tries(), 2 * kLevels + 1);

    bool called = false;
    ResManager::LoadAssetAsync(AssetAddress("local/top", "x"), BundleAssetType::Text, true,
                               [&](game::BundleAsset) { called = true; });
    // A dependent that fails ends without waiting for its dependencies.
    const auto loading = [&] {
        // Cutting four characters turns "local/top.u3d" into "local/top". The lookup can be
        // dereferenced because the synchronous load above has already made a loader for each
        // bundle in the graph.
        for (const auto& [file, list] : graph)
            if (ResManager::Local().FindLoader(file.substr(0, file.size() - 4))->IsLoading())
                return true;
        return false;
    };
    // Waiting for the callback alone would count too early: the top can report failure while
    // bundles below it are still trying.
    ASSERT_TRUE(RunUntil([&] { return called && !loading(); }));
    // The asynchronous path logs a different text, so the 21 lines left by the synchronous load do
    // not mix into this count.
    int asyncTries = 0;
    for (const auto& entry : log_.entries())
        asyncTries += entry.message.find("LoadBundleAsyncCor fail times") != std::string::npos;
    EXPECT_EQ(asyncTries, 2 * kLevels + 1);
}

TEST_F(ResManagerTest, SyncAndAsyncLoadsOfOneBundleShareOneLoaderAndOneRead) {
    WritePackageBundle("local/x", {{"x", "X"}, {"y", "Y"}});
    WriteDependencyManifest({});
    std::string asyncText;
    int calls = 0;
    // A fast worker could finish the read before the routine first looks at it.
    testing_support::WorkerHold hold(game::BundlePlatform::Workers());
    // Asks for no manual release, so without the synchronous load below the bundle would be
    // unloaded after its callback.
    ResManager::LoadAssetAsync(AssetAddress("local/x", "x"), BundleAssetType::Text, false,
                               [&](game::BundleAsset asset) {
                                   asyncText = std::string(asset.text());
                                   ++calls;
                               });
    auto loader = ResManager::Local().FindLoader("local/x");
    ASSERT_TRUE(loader && loader->IsLoading());
    hold.release();
    // The synchronous load finishes the running one instead of opening the file again.
    EXPECT_EQ(ResManager::LoadAssetByName("local/x", "y", BundleAssetType::Text).text(), "Y");
    EXPECT_EQ(ResManager::Local().FindLoader("local/x"), loader);
    EXPECT_TRUE(loader->IsLoaded());
    ASSERT_TRUE(RunUntil([&] { return calls == 1; }));
    EXPECT_EQ(asyncText, "X");
    // The synchronous load made the bundle a manual-release one: it stays.
    EXPECT_TRUE(loader->manualRelease());
    EXPECT_TRUE(loader->IsLoaded());
    // A few more frames show that the load finished from outside does not call back a second time
    // when its routine resumes.
    Frames(3);
    EXPECT_EQ(calls, 1);
}

TEST_F(ResManagerTest, AnAsyncLoadWithoutManualReleaseUnloadsRightAfterTheCallback) {
    WritePackageBundle("local/x", {{"x", "X"}});
    WriteDependencyManifest({});
    // Lives outside the callback on purpose, to show that a handle does not keep its bundle
    // loaded.
    game::BundleAsset kept;
    bool called = false;
    ResManager::LoadAssetAsync(AssetAddress("local/x", "x"), BundleAssetType::Text, false,
                               [&](game::BundleAsset asset) {
                                   EXPECT_EQ(asset.text(), "X");  // usable inside the callback
                                   kept = asset;
                                   called = true;
                               });
    ASSERT_TRUE(RunUntil([&] { return called; }));
    EXPECT_FALSE(kept.valid());  // unloaded with its objects, the handle went empty
    EXPECT_FALSE(ResManager::Local().FindLoader("local/x")->IsLoaded());
}

// The same three requests, false then true then false, end differently. A local loader keeps the
// flag once any request has set it; a remote loader takes the value of the latest request.
TEST_F(ResManagerTest, ManualReleaseStaysOnLocallyAndIsReplacedRemotely) {
    WriteDependencyManifest({});
    auto local = ResManager::Local().GetOrCreateLoader("local/x", false);
    ResManager::Local().GetOrCreateLoader("local/x", true);
    ResManager::Local().GetOrCreateLoader("local/x", false);
    EXPECT_TRUE(local->manualRelease());
    auto remote = ResManager::Remote().GetOrCreateLoader("remote/x", false);
    ResManager::Remote().GetOrCreateLoader("remote/x", true);
    ResManager::Remote().GetOrCreateLoader("remote/x", false);
    EXPECT_FALSE(remote->manualRelease());
}

TEST_F(ResManagerTest, ReleasingUnknownBundles) {
    ResManager::ReleaseBundle("local/never");
    EXPECT_TRUE(log_.has(engine::LogKind::Error,
                         "release a local bunlde:local/never which was never loaded before:"));
    // Taken after the local error, so the comparison shows that releasing an unknown remote bundle
    // adds no error at all.
    const int errors = log_.count(engine::LogKind::Error);
    ResManager::ReleaseBundle("remote/never");
    EXPECT_EQ(log_.count(engine::LogKind::Error), errors);
}

// An unsafe id is stopped before a path is built or a loader is registered: the path comes back
// empty, the asset empty, and a later lookup finds nothing.
TEST_F(ResManagerTest, UnsafeIdsGetNoPathAndNoLoader) {
    EXPECT_EQ(ResManager::GetPersistentPath("../../etc/passwd"), "");
    EXPECT_FALSE(ResManager::LoadAssetByName("remote/../../x", "x", BundleAssetType::Text));
    EXPECT_FALSE(ResManager::Remote().FindLoader("remote/../../x"));
    EXPECT_TRUE(log_.has(engine::LogKind::Error, "refused unsafe bundle id"));
}

TEST_F(ResManagerTest, FailedLoadsCountFourTriesAndNeverDeleteAPackageFile) {
    // Damaged files: one in the package, one downloaded.
    WriteFile(BundlesDir() / "remote/broken.u3d", engine::to_bytes("not a bundle at all"));
    // The folder name appears twice because the download area is itself called "remote" and the
    // bundle id, "remote/gone", is appended whole.
    WriteFile(DataDir() / "remote/remote/gone.u3d", engine::to_bytes("not a bundle at all"));
    game::RemoteManifest::ModuleInit({});
    // A package file is read by path here, as the manifest module reads its own.
    auto [asset, loader] = ResManager::LoadAssetFromPath(
        "remote/broken", (BundlesDir() / "remote/broken.u3d").string(), "x", BundleAssetType::Text);
    EXPECT_FALSE(asset);
    EXPECT_TRUE(
        log_.has(engine::LogKind::Error, "LoadBundleSync fail times:4 bundleId:remote/broken"));
    // Failing four times does not remove the package file. The downloaded one below is deleted,
    // which leaves room for a fresh download.
    EXPECT_TRUE(fs::exists(BundlesDir() / "remote/broken.u3d"));

    EXPECT_FALSE(ResManager::LoadAssetByName("remote/gone", "x", BundleAssetType::Text));
    // The bundle is in neither manifest, yet the file on disk is still tried and then removed
    // after it fails.
    EXPECT_TRUE(
        log_.has(engine::LogKind::Error, "error bundleId:remote/gone Both Manifest dont contains"));
    EXPECT_FALSE(fs::exists(DataDir() / "remote/remote/gone.u3d"));  // a downloaded file goes
}

TEST_F(ResManagerTest, BundleUrlFollowsTheManifestAndTheServerFlag) {
    WriteFile(BundlesDir() / "remote/remotemanifest/manifest_android.u3d",
              BundleBytes({{"RemoteManifest.json", ManifestText(1, 1, "http://cdn/", {})}}));
    game::RemoteManifest::ModuleInit({});
    // The 3 of the row becomes the "V3" folder, and "ABC" is joined straight to the id ahead of
    // ".u3d". The 2 and the 10 do not show up in the address.
    game::QBundleConfig row{"remote/x", 3, 2, "ABC", 10};
    EXPECT_EQ(ResManager::GetBundleUrl("remote/x", row), "http://cdn/online/V3/remote/xABC.u3d");
    // Only the settings change, not the manifest or the row, and the next call already swaps
    // "online" for "test". The address is thus worked out on each call, not stored.
    game::QBundleSettings::Set(game::QBundleSettingsData{true}, game::QBundleManifestInfo{});
    EXPECT_EQ(ResManager::GetBundleUrl("remote/x", row), "http://cdn/test/V3/remote/xABC.u3d");
}

TEST_F(ResManagerTest, SpritesComeByNameFromTexturesAndAtlasesAndGoWithTheBundle) {
    std::vector<engine::SpriteSource> sources;
    sources.push_back({"border.png", engine::Bitmap(6, 4, {255, 0, 0, 255}), {0, 1}, {1, 2, 1, 2}});
    sources.push_back({"cap.png", engine::Bitmap(3, 3, {0, 255, 0, 255})});
    engine::BundleWriter writer;
    // The atlas is stored as one asset named "bottle", so "border.png" and "cap.png" are not
    // entries of the bundle; they are found by looking inside the atlas. "bg.png" is an entry
    // itself and becomes a sprite over its whole texture.
    writer.add("bottle", BundleAssetType::SpriteAtlas,
               engine::encode_atlas_asset(*engine::Atlas::pack(std::move(sources))));
    writer.add("bg.png", BundleAssetType::Texture,
               engine::Bitmap(2, 2, {0, 0, 255, 255}).encode_png());
    WriteFile(BundlesDir() / "local/bottle.u3d", writer.file_bytes());
    WriteDependencyManifest({});

    auto border = ResManager::LoadSpriteByName("local/bottle", "border.png");
    auto cap = ResManager::LoadSpriteByName("local/bottle", "cap.png");
    const auto bg = ResManager::LoadSpriteByName("local/bottle", "bg.png");
    ASSERT_TRUE(border && cap && bg);
    EXPECT_EQ(border->rect.width, 6);
    EXPECT_EQ(border->border, (engine::Vec4{1, 2, 1, 2}));
    EXPECT_EQ(bg->texture->pixels().at(1, 1), (engine::Color32{0, 0, 255, 255}));
    // One decoded texture per atlas, shared by its sprites and by later lookups.
    EXPECT_EQ(border->texture, cap->texture);
    // A second lookup must return the very same texture; decoding again would give an equal
    // picture at another address and waste memory.
    EXPECT_EQ(ResManager::LoadSpriteByName("local/bottle", "cap.png")->texture, cap->texture);
    EXPECT_FALSE(ResManager::LoadSpriteByName("local/bottle", "missing.png"));
    EXPECT_FALSE(ResManager::LoadSpriteByName("local/none", "border.png"));

    // The decoded textures go with the bundle; sprites handed out keep theirs.
    const std::weak_ptr<engine::Texture> decoded = border->texture;
    // After the two resets this copy is the one sprite in the test still holding the atlas
    // texture; bg stands on a texture of its own.
    std::optional<engine::Sprite> kept = border;
    border.reset();
    cap.reset();
    ResManager::ReleaseBundle("local/bottle");
    EXPECT_FALSE(ResManager::Local().FindLoader("local/bottle")->IsLoaded());
    ASSERT_FALSE(decoded.expired());
    // Loading again after the release decodes a new texture, so the new sprite does not share with
    // the one kept from before.
    const auto reloaded = ResManager::LoadSpriteByName("local/bottle", "border.png");
    ASSERT_TRUE(reloaded);
    EXPECT_NE(reloaded->texture, kept->texture);
    // With the kept sprite gone the old texture expires at once, which shows that neither the
    // released bundle nor the reloaded one held on to it.
    kept.reset();
    EXPECT_TRUE(decoded.expired());
}

}  // namespace
}  // namespace bundles_test
