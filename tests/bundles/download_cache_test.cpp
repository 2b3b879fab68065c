/*
 * Checks how the download cache groups bundle ids into stores, compares versions and keeps its
 * records in the saved settings. The key "TestCacheKey" holds the list of store names, and that
 * key with a store name appended holds the store's lines, each as "id,v,sv". Tests of persistence
 * record, call Restart and then make a new cache, which reads the settings back. Tests of damaged
 * settings write them before MakeCache, because the cache reads them as it is set up.
 */
#include <gtest/gtest.h>

#include "bundle_test_fixture.h"
#include "bundles/download_cache.h"
#include "bundles/qbundle_mono.h"
#include "bundles/remote_manifest.h"
#include "framework/json_util.h"

namespace bundles_test {
namespace {

using game::DownloadCache;
using game::QBundleConfig;

// Long ids share a store named by their first two path parts, while short ones are their own
// store. An id and its store must fall in the same bucket, within 0 to kBucketCount - 1.
TEST(DownloadCacheNames, StoreNamesAndBucketsOfLongAndShortIds) {
    struct Case {
        const char* id;
        const char* store;
    } cases[] = {
        {"remote/pathlevellibrary/mode_1", "remote/pathlevellibrary"},
        {"remote/pathlevel/specialshape", "remote/pathlevel"},
        {"remote/single", "remote/single"},
        {"ab/cd/e", "ab/cd/e"},  // shorter than the prefix rule: its own store
        {"x", "x"},
        {"remote/", "remote/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DownloadCache::StoreNameOf(c.id), c.store) << c.id;
        EXPECT_EQ(DownloadCache::BucketOf(c.id), DownloadCache::BucketOf(c.store)) << c.id;
        EXPECT_GE(DownloadCache::BucketOf(c.id), 0);
        EXPECT_LT(DownloadCache::BucketOf(c.id), DownloadCache::kBucketCount);
    }
    game::DownloadCacheStore store;
    store.name = "remote/pathlevel";
    // A store holds its own name and ids below it, so a shared beginning is not enough: in
    // "remote/pathlevellibrary" the store's name is followed by a letter, not a slash.
    EXPECT_TRUE(store.CanHold("remote/pathlevel"));
    EXPECT_TRUE(store.CanHold("remote/pathlevel/a"));
    EXPECT_FALSE(store.CanHold("remote/pathlevellibrary/mode_1"));
}

class DownloadCacheTest : public BundleFixture {
protected:
    // Call once per engine start, after any settings or files the cache should find. The function
    // given to Init turns an id into its file path.
    DownloadCache& MakeCache() {
        auto& cache = game::QBundleMono::GetHostObject().add_component<DownloadCache>();
        cache.Init("TestCacheKey", [this](const std::string& id) { return Path(id).string(); });
        return cache;
    }
    // The id keeps its own "remote/" part, so "remote/lib/a" lies at remote/remote/lib/a.u3d in
    // the data folder.
    fs::path Path(const std::string& id) const { return DataDir() / "remote" / (id + ".u3d"); }
    void Touch(const std::string& id) { WriteFile(Path(id), engine::to_bytes("x")); }
    // Reads the saved text and not the cache's memory. Absent and unreadable texts both give an
    // empty list.
    std::vector<std::string> StoredLines(const std::string& store) {
        return game::JsonUtil::JsonToList(game::SaveTool::GetString("TestCacheKey" + store))
            .value_or(std::vector<std::string>{});
    }
};

TEST_F(DownloadCacheTest, ComparesVersionsWithAndWithoutTheSubVersion) {
    DownloadCache& cache = MakeCache();
    cache.Record("remote/a/b", 3, 1);
    struct Case {
        int v, sv;
        bool ignore, exists;
    } cases[] = {{3, 1, false, true},
                 {3, 2, false, false},
                 {3, 2, true, true},
                 {4, 1, false, false},
                 {4, 1, true, false}};
    for (const auto& c : cases) {
        QBundleConfig row{"remote/a/b", c.v, c.sv};
        EXPECT_EQ(cache.ExistBundle(row, c.ignore), c.exists)
            << c.v << "," << c.sv << "," << c.ignore;
    }
    game::DownloadCacheEntry entry;
    EXPECT_TRUE(cache.GetCacheEntry(QBundleConfig{"remote/a/b"}, entry));
    EXPECT_EQ(entry.v, 3);
    // The entry still holds v 3 from the lookup above, so this also checks that a failed lookup
    // clears it.
    EXPECT_FALSE(cache.GetCacheEntry(QBundleConfig{"remote/a/c"}, entry));
    EXPECT_EQ(entry.v, 0);
}

TEST_F(DownloadCacheTest, LinesAreRewrittenInPlaceAppendedAndRemovedConsistently) {
    DownloadCache& cache = MakeCache();
    for (const char* id : {"remote/lib/a", "remote/lib/b", "remote/lib/c"}) {
        Touch(id);
        cache.Record(id, 1, 1);
    }
    // A second record of an id replaces its line where it stands, so a stays first.
    cache.Record("remote/lib/a", 2, 5);
    EXPECT_EQ(
        StoredLines("remote/lib"),
        (std::vector<std::string>{"remote/lib/a,2,5", "remote/lib/b,1,1", "remote/lib/c,1,1"}));
    // Removing b moves c from index 2 to 1; with a stale index the next write would miss c's line.
    cache.Remove("remote/lib/b");
    cache.Record("remote/lib/c", 7, 7);  // the line after the removed one
    EXPECT_EQ(StoredLines("remote/lib"),
              (std::vector<std::string>{"remote/lib/a,2,5", "remote/lib/c,7,7"}));
    // Several records went into one store, yet its name is listed once.
    const auto names = game::JsonUtil::JsonToList(game::SaveTool::GetString("TestCacheKey"));
    EXPECT_EQ(*names, std::vector<std::string>{"remote/lib"});
}

TEST_F(DownloadCacheTest, ShortIdsAreStoredAndReadBack) {
    {
        // The block ends the use of this reference before Restart drops the engine the component
        // lives in.
        DownloadCache& cache = MakeCache();
        for (const char* id : {"a", "ab/c", "remote/x/y"}) {
            Touch(id);
            cache.Record(id, 1, 2);
        }
    }
    Restart();
    DownloadCache& cache = MakeCache();
    for (const char* id : {"a", "ab/c", "remote/x/y"})
        EXPECT_TRUE(cache.ExistBundle(QBundleConfig{id, 1, 2}, false)) << id;
}

TEST_F(DownloadCacheTest, ALineWhoseFileWentIsDroppedAtTheNextStart) {
    {
        DownloadCache& cache = MakeCache();
        Touch("remote/lib/kept");
        Touch("remote/lib/gone");
        cache.Record("remote/lib/kept", 1, 1);
        cache.Record("remote/lib/gone", 1, 1);
    }
    // The file goes while its record stays in the settings, so only the next start can notice the
    // mismatch.
    fs::remove(Path("remote/lib/gone"));
    Restart();
    DownloadCache& cache = MakeCache();
    EXPECT_TRUE(log_.has(engine::LogKind::Error, "DownloadCache File Not Found:remote/lib/gone"));
    EXPECT_FALSE(cache.ExistBundle(QBundleConfig{"remote/lib/gone", 1, 1}, false));
    EXPECT_TRUE(cache.ExistBundle(QBundleConfig{"remote/lib/kept", 1, 1}, false));
    // Flushed first because StoredLines looks at the saved text, which must have lost the line as
    // well.
    cache.FlushOnExit();
    EXPECT_EQ(StoredLines("remote/lib"), std::vector<std::string>{"remote/lib/kept,1,1"});
}

TEST_F(DownloadCacheTest, DamagedTextsCountAsAbsentAndNeverCrash) {
    // Three kinds of damage: a store that is not JSON, a line whose version is not a number and a
    // line without commas. The list itself is readable, so both stores are really tried.
    game::SaveTool::SetString("TestCacheKey", "{\"list\":[\"remote/lib\",\"remote/other\"]}");
    game::SaveTool::SetString("TestCacheKeyremote/lib", "not json");
    game::SaveTool::SetString("TestCacheKeyremote/other",
                              "{\"list\":[\"remote/other/a,x,1\",\"bad\"]}");
    DownloadCache& cache = MakeCache();
    EXPECT_FALSE(cache.ExistBundle(QBundleConfig{"remote/lib/a", 1, 1}, false));
    EXPECT_FALSE(cache.ExistBundle(QBundleConfig{"remote/other/a", 1, 1}, false));
    // A store with unreadable text must still take new records.
    Touch("remote/lib/a");
    cache.Record("remote/lib/a", 1, 1);
    EXPECT_TRUE(cache.ExistBundle(QBundleConfig{"remote/lib/a", 1, 1}, false));
}

// An empty name would make a store of the list's own key, and a repeated name two
// stores of one key: saving either wrote over good records.
TEST_F(DownloadCacheTest, ADamagedListOfStoresNeverCostsTheRecordsItNames) {
    game::SaveTool::SetString("TestCacheKey", "{\"list\":[\"remote/lib\",\"\",\"remote/lib\"]}");
    // No file is made for "gone", so loading drops its line and the Record below adds one. The
    // store has thus changed in two ways before it is written out.
    game::SaveTool::SetString("TestCacheKeyremote/lib",
                              "{\"list\":[\"remote/lib/a,1,1\",\"remote/lib/gone,1,1\"]}");
    Touch("remote/lib/a");
    Touch("remote/lib/c");
    {
        DownloadCache& cache = MakeCache();
        cache.Record("remote/lib/c", 1, 1);
        cache.FlushOnExit();
    }
    Restart();
    DownloadCache& cache = MakeCache();
    EXPECT_TRUE(cache.ExistBundle(QBundleConfig{"remote/lib/a", 1, 1}, false));
    EXPECT_TRUE(cache.ExistBundle(QBundleConfig{"remote/lib/c", 1, 1}, false));
    // The empty and repeated names have also left the list.
    EXPECT_EQ(cache.storeNames(), std::vector<std::string>{"remote/lib"});
}

TEST_F(DownloadCacheTest, APackageBundleWithoutARecordCountsWhenItsVersionMatches) {
    WriteFile(BundlesDir() / "remote/remotemanifest/manifest_android_pkg.u3d",
              BundleBytes({{"RemoteManifestPkg.json",
                            ManifestText(1, 1, "", {QBundleConfig{"remote/p", 2, 3, "C", 1}})}}));
    // Comes after the write above, so the package manifest is there to be read.
    game::RemoteManifest::ModuleInit({});
    DownloadCache& cache = MakeCache();
    QBundleConfig row{"remote/p", 2, 3, "C", 1};
    // Nothing is recorded in this test, so the match at 2,3 can come only from the package
    // manifest. Sub-version 4 then fails unless sub-versions are ignored.
    row.isMarkedAsLocal = true;
    EXPECT_TRUE(cache.ExistBundle(row, false));
    row.sv = 4;
    EXPECT_FALSE(cache.ExistBundle(row, false));
    EXPECT_TRUE(cache.ExistBundle(row, true));
}

}  // namespace
}  // namespace bundles_test
