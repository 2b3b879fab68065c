/*
 * Runs the static download manager against a test content server and judges it by request counts,
 * files on disk, task states and log lines. A test first publishes bundles, which puts their bytes
 * on the server and a manifest listing them in the package, then requests them by id. Nothing is
 * waited for in real time by hand: RunUntil and Frames drive the frames in which queued tasks
 * start, transfer and call back. Publishing has to come before any request or served-path lookup,
 * because both need the bundle's manifest row. A server mode has to be set before the request it
 * should affect.
 */
#include <gtest/gtest.h>

#include "bundle_test_fixture.h"
#include "bundles/download_manager.h"
#include "bundles/remote_manifest.h"
#include "bundles/res_manager.h"
#include "content_server.h"

namespace bundles_test {
namespace {

using game::DownloadManager;
using game::DownloadState;

// sizeKB goes into the manifest row as given and is not measured from bytes. A bundle of a few
// bytes can therefore be listed as 5000 KB to send it down the file route.
struct Published {
    std::string id;
    engine::Bytes bytes;
    int sizeKB = 1;
    std::string crc;  // empty: the bytes' own check code
};

class DownloadTest : public BundleFixture {
protected:
    // Writes the package's copy of the current manifest listing `rows` and puts each
    // bundle on the server at its URL; then starts the manifest module.
    void Publish(const std::vector<Published>& bundles, bool start = true) {
        std::vector<game::QBundleConfig> rows;
        for (const auto& bundle : bundles) {
            // Version and sub-version are both 1, so a cache record of 1 and 0 counts as out of
            // date against any row made here.
            game::QBundleConfig row{bundle.id, 1, 1,
                                    bundle.crc.empty() ? CheckCode(bundle.bytes) : bundle.crc,
                                    bundle.sizeKB};
            rows.push_back(row);
            // The path contains the row's check code, even a deliberately wrong one. The server
            // therefore still finds the bundle, and the mismatch only shows once the received
            // bytes are checked.
            server_.Put(PathOf(row), engine::to_string(bundle.bytes));
        }
        // The manifest is itself a bundle holding one text asset. The server's root goes into it
        // as the base address for downloads.
        WriteFile(BundlesDir() / "remote/remotemanifest/manifest_android.u3d",
                  BundleBytes({{"RemoteManifest.json", ManifestText(1, 1, server_.Root(), rows)}}));
        // ModuleInit reads the manifest, so it has to follow the write above.
        if (start)
            game::RemoteManifest::ModuleInit({});
    }
    // Must give the same path the manager requests: version 1, id remote/a and code C give
    // /online/V1/remote/aC.u3d. The sub-version is not part of it.
    std::string PathOf(const game::QBundleConfig& row) const {
        return "/online/V" + std::to_string(row.v) + "/" + row.bid + row.crc + ".u3d";
    }
    // The lookup result is dereferenced unchecked, so the id must be listed and the manifest
    // module started.
    std::string ServedPath(const std::string& id) const {
        return PathOf(*game::RemoteManifest::TryGet(id));
    }
    // The id keeps its own remote/ prefix, so remote/a ends up at remote/remote/a.u3d under the
    // data directory.
    fs::path Persistent(const std::string& id) const {
        return DataDir() / "remote" / (id + ".u3d");
    }
    // A missing file reads as an empty string, because the stream fails to open and the iterator
    // is at its end at once.
    std::string ReadPersistent(const std::string& id) const {
        std::ifstream in(Persistent(id), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Going offline lets a test queue tasks and inspect them at leisure, since none of them starts
    // until the network is back.
    void SetReachable(bool reachable) {
        game::InternetReachability().force(
            reachable ? engine::NetworkReachability::ReachableViaLocalAreaNetwork
                      : engine::NetworkReachability::NotReachable);
    }
    // Callers dereference the result directly, so use it only for ids that were requested and
    // accepted.
    std::shared_ptr<game::DownloadTask> Task(const std::string& id) {
        return DownloadManager::mgr()->FindTask(id);
    }

    // Each test gets its own fixture object and so its own server, which is why request counts can
    // be compared with exact numbers.
    ContentServer server_;
};

TEST_F(DownloadTest, TwoRequestsShareOneTaskAndBothHearSuccess) {
    const auto bytes = BundleBytes({{"a", "A"}});
    Publish({{"remote/a", bytes}});
    int successes = 0;
    DownloadManager::Download("remote/a", false, [&](const std::string&) { ++successes; }, {});
    // No frame runs between the two calls, so this one meets the first request's task before it
    // has finished and joins it.
    DownloadManager::Download("remote/a", false, [&](const std::string&) { ++successes; }, {});
    ASSERT_TRUE(RunUntil([&] { return successes == 2; }));
    EXPECT_EQ(server_.Requests(ServedPath("remote/a")), 1);
    EXPECT_EQ(ReadPersistent("remote/a"), engine::to_string(bytes));
    EXPECT_TRUE(DownloadManager::ExistBundleCurrent("remote/a"));
    // The transfer goes through a neighbouring file with this suffix. The spelling has to match
    // the manager's, or the check would pass whatever was left behind.
    EXPECT_FALSE(fs::exists(Persistent("remote/a").string() + ".tmep"));

    // Already there in this process: answered before the call returns.
    std::vector<float> progress;
    bool again = false;
    // The third request finds the task succeeded and its file in place, so it reports progress 1.0
    // once and calls back inside the call, with no frame pumped.
    DownloadManager::Download(
        "remote/a", false, [&](const std::string&) { again = true; }, {},
        [&](const std::string&, float p) { progress.push_back(p); });
    EXPECT_TRUE(again);
    EXPECT_EQ(progress, std::vector<float>{1.0f});
    EXPECT_EQ(server_.Requests(ServedPath("remote/a")), 1);
}

// A task in the success state is not proof enough: the manager also has to notice that the file is
// gone and fetch it again.
TEST_F(DownloadTest, ASucceededTaskWhoseFileWentIsFetchedAgain) {
    Publish({{"remote/a", BundleBytes({{"a", "A"}})}});
    bool done = false;
    DownloadManager::Download("remote/a", false, [&](const std::string&) { done = true; }, {});
    ASSERT_TRUE(RunUntil([&] { return done; }));
    fs::remove(Persistent("remote/a"));
    // Both callbacks write the same flag, so it is cleared before the second request. Otherwise
    // the check after it would see the first success.
    done = false;
    DownloadManager::Download("remote/a", false, [&](const std::string&) { done = true; }, {});
    EXPECT_FALSE(done);  // not answered from the stale task
    ASSERT_TRUE(RunUntil([&] { return done; }));
    EXPECT_EQ(server_.Requests(ServedPath("remote/a")), 2);
    EXPECT_TRUE(fs::exists(Persistent("remote/a")));
}

TEST_F(DownloadTest, AHighPriorityRequestMovesAQueuedTaskToTheFront) {
    Publish({{"remote/x", BundleBytes({{"x", "X"}})}, {"remote/y", BundleBytes({{"y", "Y"}})}});
    // Offline, both tasks stay queued, so the queue counts below cannot change through a download
    // starting.
    SetReachable(false);
    DownloadManager::Download("remote/x", false, {}, {});
    DownloadManager::Download("remote/y", false, {}, {});
    auto* mgr = DownloadManager::mgr();
    EXPECT_EQ(mgr->normalQueue().Count(), 2);
    // The repeated request moves the existing task and does not add a second one: the normal queue
    // drops from 2 to 1 while the priority queue rises to 1.
    DownloadManager::Download("remote/y", true, {}, {});
    EXPECT_EQ(mgr->normalQueue().Count(), 1);
    ASSERT_EQ(mgr->priorityQueue().Count(), 1);
    EXPECT_EQ(mgr->priorityQueue().First()->task->bundleId(), "remote/y");
    EXPECT_TRUE(Task("remote/y")->IsHighPriority());

    // Nothing starts while the network is away, however many pumps pass.
    Frames(100);
    // Waiting for the web layer to go idle as well rules out a request that was begun but not yet
    // counted by the server.
    ASSERT_TRUE(RunUntilWebIdle());
    EXPECT_EQ(server_.TotalRequests(), 0);
    // Queued tasks count as busy even while nothing can be transferred.
    EXPECT_TRUE(DownloadManager::IsBusy());
    SetReachable(true);
    ASSERT_TRUE(RunUntil([&] { return Task("remote/y")->GetState() == DownloadState::Success; }));
    EXPECT_NE(Task("remote/x")->GetState(), DownloadState::Success);  // high priority went first
    ASSERT_TRUE(RunUntil([&] { return Task("remote/x")->GetState() == DownloadState::Success; }));
    // Busy is waited for and not asserted at once, so the test does not depend on it clearing in
    // the same frame as the last task's state.
    ASSERT_TRUE(RunUntil([&] { return !DownloadManager::IsBusy(); }));
}

TEST_F(DownloadTest, OneTaskAtATimeAndPriorityFirst) {
    Publish(
        {{"remote/slow", BundleBytes({{"s", "S"}})}, {"remote/next", BundleBytes({{"n", "N"}})}});
    // Hold keeps the answer back until Release, so this transfer stays in progress for as long as
    // the checks need it.
    server_.SetMode(ServedPath("remote/slow"), Serve::Hold);
    bool slowDone = false, nextDone = false;
    DownloadManager::Download("remote/slow", true, [&](const std::string&) { slowDone = true; },
                              {});
    DownloadManager::Download("remote/next", false, [&](const std::string&) { nextDone = true; },
                              {});
    // Waits until the request has reached the server, so the checks below run in the middle of the
    // transfer.
    ASSERT_TRUE(RunUntil([&] { return server_.Requests(ServedPath("remote/slow")) == 1; }));
    Frames(70);  // two pumps
    EXPECT_TRUE(DownloadManager::CheckIsDownloading("remote/slow"));
    EXPECT_FALSE(DownloadManager::CheckIsDownloading("remote/next"));  // queued, not started
    EXPECT_EQ(server_.Requests(ServedPath("remote/next")), 0);
    // Letting the held answer go finishes the first task, and that in turn frees the single slot
    // for the queued one.
    server_.Release();
    ASSERT_TRUE(RunUntil([&] { return slowDone && nextDone; }));
}

// The failed task must leave the way clear for others, yet stay usable: a later request for the
// same id starts it again and reports to the new callback.
TEST_F(DownloadTest, AFailedPriorityTaskDoesNotBlockTheNormalQueue) {
    Publish(
        {{"remote/bad", BundleBytes({{"b", "B"}})}, {"remote/good", BundleBytes({{"g", "G"}})}});
    server_.SetMode(ServedPath("remote/bad"), Serve::Status404);
    bool failed = false, good = false;
    DownloadManager::Download("remote/bad", true, {}, [&](const std::string&) { failed = true; });
    ASSERT_TRUE(RunUntil([&] { return failed; }));
    EXPECT_TRUE(log_.has(engine::LogKind::Error, "Download Fail responseCode:404"));
    EXPECT_FALSE(DownloadManager::IsBusy());  // a failed task waits for a new request
    DownloadManager::Download("remote/good", false, [&](const std::string&) { good = true; }, {});
    ASSERT_TRUE(RunUntil([&] { return good; }));
    // A new request for the failed one tries again.
    server_.SetMode(ServedPath("remote/bad"), Serve::Normal);
    bool retried = false;
    DownloadManager::Download("remote/bad", true, [&](const std::string&) { retried = true; }, {});
    ASSERT_TRUE(RunUntil([&] { return retried; }));
}

// The three bundles share the same bytes, so only the listed size can make the difference. 1024 KB
// is still downloaded in memory and 1025 KB goes to a file, while DownloadInMemory overrides a
// listed size of 5000.
TEST_F(DownloadTest, TheRowSizeInKilobytesChoosesMemoryOrFile) {
    const auto bytes = BundleBytes({{"a", "A"}});
    Publish({{"remote/k1024", bytes, 1024},
             {"remote/k1025", bytes, 1025},
             {"remote/forced", bytes, 5000}});
    // Offline, the tasks stay queued and their kind can be read without any transfer taking place.
    SetReachable(false);
    DownloadManager::Download("remote/k1024", false, {}, {});
    DownloadManager::Download("remote/k1025", false, {}, {});
    DownloadManager::DownloadInMemory("remote/forced", false, {}, {});
    EXPECT_TRUE(Task("remote/k1024")->IsMemoryTask());
    EXPECT_FALSE(Task("remote/k1025")->IsMemoryTask());
    EXPECT_TRUE(Task("remote/forced")->IsMemoryTask());
}

// Refusal is silent for the caller: not even the failure callback runs, so the log is the only
// sign. An empty id is refused with a message of its own.
TEST_F(DownloadTest, AnUnlistedBundleIsRefusedWithoutCallbacks) {
    Publish({});
    bool called = false;
    DownloadManager::Download(
        "remote/none", true, [&](const std::string&) { called = true; },
        [&](const std::string&) { called = true; });
    DownloadManager::Download("", true, [&](const std::string&) { called = true; }, {});
    // Gives a callback that was merely delayed the chance to show up before its absence is
    // asserted.
    Frames(40);
    EXPECT_FALSE(called);
    EXPECT_TRUE(log_.has(engine::LogKind::Error, "download illegal bundle:remote/none"));
    EXPECT_TRUE(log_.has(engine::LogKind::Error, "bundleId is IsNullOrEmpty in Download"));
}

// Every way a download can go wrong leaves the file and record that were there.
TEST_F(DownloadTest, AFailedDownloadLeavesTheOldFileAndItsRecord) {
    const std::string old = "old bundle bytes";
    const auto fresh = BundleBytes({{"a", "new"}});
    // Each kind of failure runs twice, with size 1 for the memory route and 5000 for the file
    // route, because the two write their data differently and both have to protect the old file.
    struct Case {
        const char* what;
        int sizeKB;
        Serve mode;
        bool wrongCode;
        game::BundleDownloadResult expected;
    } cases[] = {
        {"memory, wrong code", 1, Serve::Normal, true,
         game::BundleDownloadResult::Fail_CheckCodeError},
        {"file, wrong code", 5000, Serve::Normal, true,
         game::BundleDownloadResult::Fail_CheckCodeError},
        {"memory, 404", 1, Serve::Status404, false, game::BundleDownloadResult::Fail_Download},
        {"file, 404", 5000, Serve::Status404, false, game::BundleDownloadResult::Fail_Download},
        {"memory, truncated", 1, Serve::Truncated, false,
         game::BundleDownloadResult::Fail_Download},
        {"file, truncated", 5000, Serve::Truncated, false,
         game::BundleDownloadResult::Fail_Download},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Restarting first lets Publish start the manifest module anew, so every case reads the
        // row with its own size and check code.
        Restart();
        WriteFile(Persistent("remote/a"), engine::to_bytes(old));
        // Thirty-two letters A stand in the row as a code the bytes do not have. The empty string
        // makes Publish compute the real code, so those cases fail only through the server mode.
        Publish({{"remote/a", fresh, c.sizeKB, c.wrongCode ? std::string(32, 'A') : ""}});
        server_.SetMode(ServedPath("remote/a"), c.mode);
        // Sub-version 0 is one behind the row's 1, so the old file is not taken as current and a
        // download really starts.
        DownloadManager::cache()->Record("remote/a", 1, 0);
        bool failed = false;
        DownloadManager::Download("remote/a", false, {},
                                  [&](const std::string&) { failed = true; });
        ASSERT_TRUE(RunUntil([&] { return failed; }));
        // The warning names the result, which separates a wrong check code from a failed transfer.
        // The callback alone cannot tell them apart.
        EXPECT_TRUE(log_.has(engine::LogKind::Warning,
                             std::string("download fail [") +
                                 std::string(game::BundleDownloadResultName(c.expected))));
        EXPECT_EQ(ReadPersistent("remote/a"), old);
        EXPECT_FALSE(fs::exists(Persistent("remote/a").string() + ".tmep"));
        game::DownloadCacheEntry entry;
        EXPECT_TRUE(
            DownloadManager::GetCacheEntry(*game::RemoteManifest::TryGet("remote/a"), entry));
        // Still 0 after the failure. A 1 here would declare the old file current, and the new one
        // would never be fetched.
        EXPECT_EQ(entry.sv, 0);
    }
}

TEST_F(DownloadTest, ALargeMemoryDownloadIsWrittenOnAWorker) {
    // 200 KB of plain bytes, not a real bundle. That is enough, since the download compares the
    // check code and does not open the content.
    engine::Bytes big(200 * 1024, 7);
    Publish({{"remote/big", big}});
    bool done = false;
    DownloadManager::DownloadInMemory("remote/big", false, [&](const std::string&) { done = true; },
                                      {});
    ASSERT_TRUE(RunUntil([&] { return done; }));
    // The full size has to be on disk by the time the success callback has run, even though the
    // writing happens on another thread.
    EXPECT_EQ(fs::file_size(Persistent("remote/big")), big.size());
}

TEST_F(DownloadTest, AStalledTransferFailsAndASlowOneThatKeepsSendingSucceeds) {
    // Shortened so the stalled case fails after about two seconds. The limit concerns time without
    // new data, not the length of the whole transfer, which is what the slow bundle shows.
    game::DownloadTimeouts::Stall() = std::chrono::seconds(2);
    const auto bytes = BundleBytes({{"a", std::string(200, 'x')}});
    Publish({{"remote/stalled", bytes}, {"remote/slow", bytes, 5000}});
    server_.SetMode(ServedPath("remote/stalled"), Serve::Hold);
    server_.SetMode(ServedPath("remote/slow"), Serve::Trickle);
    bool failed = false, slow = false, slowFailed = false;
    DownloadManager::Download("remote/stalled", true, {},
                              [&](const std::string&) { failed = true; });
    ASSERT_TRUE(RunUntil([&] { return failed; }));
    // Code 0 means that no HTTP status ever arrived, as opposed to the 404 of a server that did
    // answer.
    EXPECT_TRUE(log_.has(engine::LogKind::Error, "Download timeout responseCode:0"));
    // Ends the held answer before the next transfer begins.
    server_.Release();
    std::vector<float> progress;
    DownloadManager::Download(
        "remote/slow", false, [&](const std::string&) { slow = true; },
        [&](const std::string&) { slowFailed = true; },
        [&](const std::string&, float p) { progress.push_back(p); });
    // Waiting for either outcome lets a wrong failure end the test at once and not after the full
    // twenty seconds.
    ASSERT_TRUE(RunUntil([&] { return slow || slowFailed; }, std::chrono::seconds(20)));
    EXPECT_TRUE(slow);
    // Checks every report except the first and the last: with four entries, numbers 1 and 2. Only
    // the final report may reach 1.0. Writing i + 1 < size avoids the unsigned wrap that size - 1
    // would give for an empty list.
    for (std::size_t i = 1; i + 1 < progress.size(); ++i)
        EXPECT_LE(progress[i], 0.999f);
    EXPECT_EQ(progress.back(), 1.0f);
}

// While the transfer runs, the loader is marked for reload but keeps serving the old text. The
// mark has to survive loads made in that time, or the new file would never be read.
TEST_F(DownloadTest, ALoadedBundleReloadsOnlyAfterItsDownloadHasFinished) {
    const auto fresh = BundleBytes({{"t", "new"}});
    WriteFile(Persistent("remote/a"), BundleBytes({{"t", "old"}}));
    Publish({{"remote/a", fresh}});
    // The record is one sub-version behind the row, so the old file can be loaded and the request
    // below still has something to fetch.
    DownloadManager::cache()->Record("remote/a", 1, 0);
    using game::ResManager;
    EXPECT_EQ(ResManager::LoadAssetByName("remote/a", "t", game::BundleAssetType::Text).text(),
              "old");

    server_.SetMode(ServedPath("remote/a"), Serve::Hold);
    bool done = false;
    DownloadManager::Download("remote/a", false, [&](const std::string&) { done = true; }, {});
    ASSERT_TRUE(RunUntil([] { return DownloadManager::CheckIsDownloading("remote/a"); }));
    // The loader exists because the text was loaded above.
    auto loader = ResManager::Remote().FindLoader("remote/a");
    EXPECT_TRUE(loader->ReloadPending());
    EXPECT_EQ(ResManager::LoadAssetByName("remote/a", "t", game::BundleAssetType::Text).text(),
              "old");
    EXPECT_TRUE(loader->ReloadPending());  // still wanted once the new file is in

    server_.Release();
    ASSERT_TRUE(RunUntil([&] { return done; }));
    // This load performs the pending reload, which is why the mark is checked only afterwards.
    EXPECT_EQ(ResManager::LoadAssetByName("remote/a", "t", game::BundleAssetType::Text).text(),
              "new");
    EXPECT_FALSE(loader->ReloadPending());
    // Replacing a bundle that is already loaded is logged as an error even though the reload
    // succeeds.
    EXPECT_TRUE(
        log_.has(engine::LogKind::Error, "serious error!! assetbunlde reload after downloaded"));
}

// The download waits behind another one; the bundle is loaded before it is asked
// for or only while it waits. Either way the load after it arrives reads the new file.
TEST_F(DownloadTest, ABundleLoadedWhileItsDownloadWaitsReadsTheNewFileOnceItArrives) {
    using game::ResManager;
    // Loads afresh on each call, so each use shows which file the bundle is being read from at
    // that moment.
    auto text = [] {
        return std::string(
            ResManager::LoadAssetByName("remote/a", "t", game::BundleAssetType::Text).text());
    };
    for (bool loadedBeforeTheRequest : {true, false}) {
        SCOPED_TRACE(loadedBeforeTheRequest ? "loaded before the request" : "loaded after it");
        Restart();
        WriteFile(Persistent("remote/a"), BundleBytes({{"t", "old"}}));
        Publish({{"remote/first", BundleBytes({{"f", "F"}})},
                 {"remote/a", BundleBytes({{"t", "new"}})}});
        DownloadManager::cache()->Record("remote/a", 1, 0);
        // Holding the first bundle's answer occupies the one download slot and keeps remote/a
        // waiting in the queue.
        server_.SetMode(ServedPath("remote/first"), Serve::Hold);
        if (loadedBeforeTheRequest) {
            EXPECT_EQ(text(), "old");
        }
        // High priority makes sure this one starts first and remote/a is the one that waits.
        DownloadManager::Download("remote/first", true, {}, {});
        bool done = false;
        DownloadManager::Download("remote/a", false, [&](const std::string&) { done = true; }, {});
        ASSERT_TRUE(RunUntil([] { return DownloadManager::CheckIsDownloading("remote/first"); }));
        EXPECT_FALSE(DownloadManager::CheckIsDownloading("remote/a"));
        // In the second round this is the first load of the bundle, made while its download is
        // queued. It opens the old file and still has to be replaced later.
        EXPECT_EQ(text(), "old");  // the new file is not there yet

        server_.Release();
        ASSERT_TRUE(RunUntil([&] { return done; }));
        EXPECT_EQ(text(), "new");
        // The server outlives Restart and is shared by both rounds, so the mode is put back here.
        server_.SetMode(ServedPath("remote/first"), Serve::Normal);
    }
}

}  // namespace
}  // namespace bundles_test
