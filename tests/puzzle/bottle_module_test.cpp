// The bottle kinds module against a loopback content server: a kind still
// downloading is served by the standard kind and fetched once, its own look
// replaces the stand-in once it arrives, records fall back to id 1, and the
// saved choice is kept.

#include <gtest/gtest.h>

#include "bundles/bundle_test_fixture.h"
#include "bundles/content_server.h"
#include "bundles/download_manager.h"
#include "bundles/download_task.h"
#include "bundles/remote_manifest.h"
#include "engine/bitmap.h"
#include "puzzle/bottle_module.h"
#include "puzzle/special_layout_config.h"

namespace {

using bundles_test::BundleBytes;
using bundles_test::CheckCode;
using bundles_test::ContentServer;
using bundles_test::Serve;
using game::BottleConfigManager;
using game::BottleModule;
using game::DownloadManager;

constexpr const char* kConfigName = "Assets/AssetBundles/Local/config/BottleConfig.json";

// The tests tell pictures apart by their width alone, so a plain opaque white is enough.
engine::Bytes Png(int width, int height) {
    return engine::Bitmap(width, height, {255, 255, 255, 255}).encode_png();
}

// A kind's bundle: its sprites as textures of a width of its own, its size and shape.
engine::Bytes KindBundle(int kind, int width) {
    // One width goes into the textures, the border size and the shape, so a single number in a
    // result shows which kind's bundle answered.
    engine::BundleWriter writer;
    // There is no shuimian.png among these names. The surface test depends on that gap, since it
    // expects a local bundle to supply the picture.
    for (const char* name :
         {"border.png", "pingkou_hou.png", "mask.png", "pinggai.png", "quanquan_hou.png",
          "quanquan_qian.png", "pinggai2.png", "pingdi.png", "pinggai_0.png", "shuimian1.png"})
        writer.add(name, engine::AssetType::Texture, Png(width, 8));
    writer.add_text("bottle.json", R"({"bottleID":)" + std::to_string(kind) +
                                       R"(,"borderSize":{"x":)" + std::to_string(width) +
                                       R"(,"y":8},"pivot":{"x":0.8,"y":1},"waterRate":1})");
    // The text is the width followed by eight pairs of 0 and the width, so width 10 gives
    // 10,0,10,0,10 and so on. Eight matches the height of the textures.
    std::string shape = std::to_string(width);
    for (int r = 0; r < 8; ++r)
        shape += ",0," + std::to_string(width);
    writer.add_text("shape.txt", shape);
    return writer.file_bytes();
}

// Holds what a module test needs: configuration records, a published manifest, a loopback server
// and the module itself. WriteConfig, where a test needs records, and Publish come before Start,
// so that the module finds the records and the downloaded standard kind when it is set up.
class BottleModuleTest : public bundles_test::BundleFixture {
protected:
    // The configuration managers keep static state, so they are cleared before each test and again
    // afterwards; otherwise the records of one test could answer in the next.
    void SetUp() override {
        BundleFixture::SetUp();
        BottleConfigManager::Reset();
        game::SpecialLayoutConfigManger::Reset();
    }
    void TearDown() override {
        // The module goes first, while the managers and the base fixture it works with are still
        // in place.
        module_.reset();
        BottleConfigManager::Reset();
        game::SpecialLayoutConfigManger::Reset();
        BundleFixture::TearDown();
    }

    void WriteConfig(const std::string& list) {
        // The argument is pasted between the brackets of the list, so several records are passed
        // as one comma-separated string.
        WritePackageBundle("local/config_bottleconfig_json",
                           {{kConfigName, R"({"list":[)" + list + "]}"}});
    }
    // A thumbnail the manifest lists, served as `mode`; a wrong check code when asked.
    struct Thumb {
        int kind;
        Serve mode;
        bool wrongCode;
    };
    // The manifest lists kinds 104 and 120 and the thumbnails; 104 is downloaded before
    // the module starts.
    void Publish(Serve kind120 = Serve::Normal, const std::vector<Thumb>& thumbs = {}) {
        std::vector<game::QBundleConfig> rows;
        for (const Thumb& thumb : thumbs) {
            const std::string id = "remote/pathbottlethumb/pz" + std::to_string(thumb.kind);
            const engine::Bytes bytes = BundleBytes({{"thumb.txt", id}});
            game::QBundleConfig row{id, 1, 1,
                                    thumb.wrongCode ? std::string(32, 'A') : CheckCode(bytes), 1};
            rows.push_back(row);
            // The address is built from the code in the row, even a wrong one. The request
            // therefore finds its file, and the mismatch shows only when the bytes are checked;
            // with the real code in the address this case would become a plain 404.
            server_.Put("/online/V1/" + id + row.crc + ".u3d", engine::to_string(bytes),
                        thumb.mode);
        }
        for (const auto& [kind, width] : std::vector<std::pair<int, int>>{{104, 10}, {120, 30}}) {
            const std::string id = "remote/pathbottle/pz" + std::to_string(kind);
            const engine::Bytes bytes = KindBundle(kind, width);
            game::QBundleConfig row{id, 1, 1, CheckCode(bytes), 1};
            rows.push_back(row);
            // Kept so that a test can ask the server how often this bundle was requested.
            paths_[kind] = "/online/V1/" + id + row.crc + ".u3d";
            server_.Put(paths_[kind], engine::to_string(bytes),
                        kind == 120 ? kind120 : Serve::Normal);
        }
        // The order matters: the manifest file, which names this server as the source, then
        // ModuleInit, then the download of a bundle listed in it.
        bundles_test::WriteFile(
            BundlesDir() / "remote/remotemanifest/manifest_android.u3d",
            BundleBytes(
                {{"RemoteManifest.json", bundles_test::ManifestText(1, 1, server_.Root(), rows)}}));
        game::RemoteManifest::ModuleInit({});
        DownloadManager::Download("remote/pathbottle/pz104", true, {}, {});
        // A fatal assertion returns from the enclosing function, which must therefore be void.
        ASSERT_TRUE(RunUntil(
            [] { return DownloadManager::ExistBundleCurrent("remote/pathbottle/pz104"); }));
    }
    // The reference stays valid until module_ is reset or Start is called again.
    BottleModule& Start() {
        module_ = std::make_unique<BottleModule>();
        module_->Setup();
        return *module_;
    }
    // A missing sprite reads as -1, so a failed check prints a number instead of dereferencing
    // null.
    static float Width(const game::BottleSprite& sprite) {
        return sprite ? sprite->rect.width : -1.0f;
    }
    int LogLines(std::string_view text) const {
        int n = 0;
        for (const auto& entry : log_.entries())
            n += entry.message.find(text) != std::string::npos ? 1 : 0;
        return n;
    }

    ContentServer server_;
    std::map<int, std::string> paths_;
    // Declared after server_, so it would also be destroyed before it.
    std::unique_ptr<BottleModule> module_;
};

TEST_F(BottleModuleTest, AKindStillDownloadingIsServedByTheStandardKindAndFetchedOnce) {
    WriteConfig(R"({"id":1,"cap_id":2})");
    Publish(Serve::Hold);
    BottleModule& module = Start();

    const game::BottleKindSprites set = module.GetSpriteSet(120);
    // Width 10 belongs to the bundle of kind 104; that of kind 120 would give 30.
    EXPECT_EQ(Width(set.border), 10);
    EXPECT_EQ(Width(set.circleFront), 10);
    EXPECT_EQ(module.GetBottleSize(120).bottleID, 104);
    EXPECT_EQ(module.GetBottleShape(120).Width(), 10);
    EXPECT_EQ(Width(module.GetExtraSprite(120)), 10);
    // Only the sprite set says that it stands in.
    EXPECT_EQ(LogLines("PZ Not Downloaded But Still Load:120"), 1);
    EXPECT_TRUE(module.IsPending(120));

    module.GetSpriteSet(120);
    // The request leaves through the web poll, later on a loaded machine; no second follows.
    ASSERT_TRUE(RunUntil([this] { return server_.Requests(paths_[120]) > 0; }));
    // These extra frames give a second request time to show up. Without them a count of 1 would
    // prove only that the first had left.
    Frames(80);
    EXPECT_EQ(server_.Requests(paths_[120]), 1);
}

TEST_F(BottleModuleTest, TheStandInIsDroppedOnceTheKindArrives) {
    WriteConfig(R"({"id":1,"cap_id":2})");
    Publish();
    BottleModule& module = Start();
    EXPECT_EQ(module.GetBottleSize(120).bottleID, 104);
    EXPECT_EQ(module.GetBottleShape(120).Width(), 10);
    ASSERT_TRUE(RunUntil([&] { return !module.IsPending(120); }));

    // The kind's own size, shape and sprites from now on; the standard kind's stay its own.
    EXPECT_EQ(module.GetBottleSize(120).bottleID, 120);
    EXPECT_EQ(module.GetBottleShape(120).Width(), 30);
    EXPECT_EQ(Width(module.GetSpriteSet(120).border), 30);
    EXPECT_EQ(module.GetBottleSize(104).bottleID, 104);
    EXPECT_EQ(module.GetBottleShape(104).Width(), 10);
    // The sprite set of 120 was first asked for after its arrival, so nothing had to stand in for
    // it.
    EXPECT_EQ(LogLines("PZ Not Downloaded But Still Load:120"), 0);
}

TEST_F(BottleModuleTest, SurfaceSpritesOfANormalModeComeFromTheStandardKindOrTheLocalOne) {
    WriteConfig(R"({"id":1,"cap_id":2})");
    {
        engine::BundleWriter writer;
        // Width 136 occurs in no kind bundle, so it can come only from this local one.
        writer.add("shuimian.png", engine::AssetType::Texture, Png(136, 20));
        ASSERT_TRUE(writer.write_file(BundlesDir() / "local/sprite_shuimian.u3d"));
    }
    Publish(Serve::Hold);
    BottleModule& module = Start();
    // The kind bundles carry no surface: the local one stands in; no kind "0" is asked for.
    EXPECT_EQ(Width(module.GetSurfaceSprite(game::GamePlayMode::Normal, 3)), 136);
    EXPECT_EQ(Width(module.GetStandardSurfaceSprite()), 136);
    EXPECT_EQ(Width(module.GetStandardReflectionSprite()), 10);
    // Nothing stands in for the reflection of a normal mode, although the standard kind has one of
    // width 10.
    EXPECT_FALSE(module.GetReflectionSprite(game::GamePlayMode::Normal, 3));
    EXPECT_FALSE(module.IsPending(0));
    EXPECT_EQ(LogLines("pz0"), 0);
}

TEST_F(BottleModuleTest, RecordsFallBackToIdOneAndCapIdsOutsideTheEffectsGiveOne) {
    WriteConfig(R"({"id":1,"cap_id":3,"effect_id":1,"cap_center_x":0.5,"cap_center_y":-0.25},)"
                R"({"id":104,"cap_id":2,"effect_id":3,"pixel_acc_in":3.4,"pixel_acc_out":9.5},)"
                R"({"id":104,"cap_id":4},)"
                R"({"id":105,"cap_id":7,"effect_id":2},)"
                R"({"id":"bad"})");
    game::SpecialLayoutSources sources;
    // Whatever text is asked for, the answer makes kind 120 special. The source has to be
    // installed by Reset before ReloadResInfo can use it.
    sources.texts = [](const std::string&, const std::string&) -> std::optional<std::string> {
        return R"({"modes":[481],"pzIds":[120]})";
    };
    game::SpecialLayoutConfigManger::Reset(sources);
    game::SpecialLayoutConfigManger::ReloadResInfo();
    Publish(Serve::Hold);
    BottleModule& module = Start();

    // Both records of id 104 are counted: 1, 104, 104 and 105 make four. Positions start at 0, so
    // position 1 is the first 104.
    EXPECT_EQ(BottleConfigManager::Count(), 4);  // the record without an id is skipped
    EXPECT_EQ(BottleConfigManager::IdAt(1), 104);
    EXPECT_TRUE(BottleConfigManager::Contains(105));
    EXPECT_FALSE(BottleConfigManager::Contains(106));

    struct Case {
        int kind;
        int capEffect;
        int effect;
        int effectKind;
    };
    for (const Case& c : std::vector<Case>{
             {104, 2, 3, 2},  // the first record of an id wins
             {105, 1, 2, 2},  // cap id 7 has no effect
             {999, 3, 1, 1},  // no record: that of id 1
             {120, 4, 4, 1},  // a special kind, whatever its record
         }) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(module.GetCapEffectId(c.kind), c.capEffect);
        EXPECT_EQ(module.GetEffectId(c.kind), c.effect);
        EXPECT_EQ(module.GetEffectKind(c.kind), c.effectKind);
    }
    EXPECT_EQ(LogLines("GetCapEffectId Error capId:7"), 1);
    // Kind 999 has no record, so the cap centre also comes from the record of id 1.
    EXPECT_FLOAT_EQ(module.GetCapCenter(999).y, -0.25f);
    EXPECT_FLOAT_EQ(module.GetPixelAccIn(104), 3.4f);
    EXPECT_FLOAT_EQ(module.GetPixelAccOut(104), 9.5f);
    EXPECT_TRUE(BottleModule::IsSpecialPuzzle(120));
    // Being listed does not follow from having a record: 3 has none, while 104 has two.
    EXPECT_TRUE(module.IsListedKind(3));
    EXPECT_FALSE(module.IsListedKind(104));
}

TEST_F(BottleModuleTest, AConfigurationWithoutTheFallbackRecordStillAnswers) {
    WriteConfig(R"({"id":104,"cap_id":1})");
    Publish(Serve::Hold);
    BottleModule& module = Start();
    // The id alone could also mean the configured record. The cap effect below settles it: that
    // record has cap_id 1, yet the answer is 2.
    EXPECT_EQ(BottleConfigManager::GetItem(77, 1).id, 104);  // the built-in default
    EXPECT_EQ(module.GetCapEffectId(77), 2);
    // The two lookups of 77 above each log the message once.
    EXPECT_EQ(LogLines("BottleConfig has neither 77 nor 1"), 2);
}

TEST_F(BottleModuleTest, TheStandardBottleIsTheChoiceAndUnlockedIdsAreKept) {
    WriteConfig(R"({"id":1,"cap_id":2})");
    // The save has to exist before Start. Its curId of 120 gives way to 104, while the owned 101
    // is kept and 104 is added to it.
    game::SaveTool::SetString(BottleModule::kSaveKey, R"({"curId":120,"owned":"101"})");
    Publish(Serve::Hold);
    BottleModule& module = Start();
    EXPECT_EQ(module.GetCurrentId(), 104);
    // This id is in no saved list and still counts as unlocked.
    EXPECT_TRUE(module.IsUnlocked(555));
    module.SaveNow();
    EXPECT_EQ(game::SaveTool::GetString(BottleModule::kSaveKey),
              R"({"curId":104,"owned":"101,104"})");
}

// However a thumbnail download ends, its caller hears once whether the thumbnail is there.
TEST_F(BottleModuleTest, EveryEndOfAThumbnailDownloadCallsBackOnce) {
    // Shortens the wait after which a silent download is given up, so the stalled case ends soon.
    game::DownloadTimeouts::Stall() = std::chrono::seconds(2);
    // The cases run in order against one module. The second 130 relies on the first having
    // downloaded it, and 135 is deliberately absent from the list given to Publish.
    struct Case {
        const char* what;
        int kind;
        bool downloaded;
    } cases[] = {
        {"served", 130, true},
        {"not found", 131, false},
        {"cut off", 132, false},
        {"wrong check code", 133, false},
        {"not in the manifest", 135, false},
        {"already there", 130, true},
        {"stalled", 134, false},
    };
    Publish(Serve::Normal, {{130, Serve::Normal, false},
                            {131, Serve::Status404, false},
                            {132, Serve::Truncated, false},
                            {133, Serve::Normal, true},
                            {134, Serve::Hold, false}});
    BottleModule& module = Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<bool> calls;
        module.DownloadThumb(c.kind, [&calls](bool downloaded) { calls.push_back(downloaded); });
        ASSERT_TRUE(RunUntil([&calls] { return !calls.empty(); }));
        // Pumping goes on after the first call so that a repeated one would be recorded too.
        // Comparing with a one-element vector then checks the answer and the number of calls
        // together.
        Frames(2 * game::DownloadMgr::kPumpInterval);
        EXPECT_EQ(calls, std::vector<bool>{c.downloaded});
        EXPECT_EQ(module.IsThumbDownloaded(c.kind), c.downloaded);
    }
    server_.Release();
    // Before the download scheduler is there, too.
    DownloadManager::Reset();
    std::vector<bool> calls;
    // No frame runs before the check, so the callback has to come from within DownloadThumb
    // itself. It reports false although this thumbnail was downloaded earlier in the test.
    module.DownloadThumb(130, [&calls](bool downloaded) { calls.push_back(downloaded); });
    EXPECT_EQ(calls, std::vector<bool>{false});
}

// A module gone before its thumbnail arrives calls nothing: its callers are gone too.
TEST_F(BottleModuleTest, AThumbnailArrivingAfterTheModuleIsGoneCallsNothing) {
    Publish(Serve::Normal, {{130, Serve::Trickle, false}});
    bool called = false;
    Start().DownloadThumb(130, [&called](bool) { called = true; });
    // The module is destroyed right after the request, with no frame in between. The download
    // itself carries on without it, so the test waits for the bundle to land and then runs two
    // more frames, in which a late callback would show.
    module_.reset();
    ASSERT_TRUE(RunUntil(
        [] { return DownloadManager::ExistBundleCurrent("remote/pathbottlethumb/pz130"); }));
    Frames(2);
    EXPECT_FALSE(called);
}

TEST(BagSaveDataTest, RestoreRebuildsTheUnlockedSet) {
    testing_support::CapturedLog log;
    // The id given to Restore is in the set even when the saved text is empty or does not name it.
    const std::vector<std::pair<std::string, std::set<int>>> cases = {
        {"101,104", {101, 104}},
        {"", {104}},
        {"7,x,,9", {7, 9, 104}},  // pieces that are not ids are skipped
    };
    for (const auto& [owned, expected] : cases) {
        game::BagSaveData save;
        save.owned = owned;
        save.Restore(104);
        EXPECT_EQ(save.unlockedIdSet, expected) << owned;
    }
    game::BagSaveData save;
    save.Restore(104);
    EXPECT_TRUE(save.Unlock(3));
    EXPECT_FALSE(save.Unlock(3));
    EXPECT_EQ(save.GetUnlockedCount(), 2);
    save.Pack();
    // The ids come out in numeric order, as the set keeps them; sorted as text, 104 would come
    // before 3.
    EXPECT_EQ(save.owned, "3,104");
}

}  // namespace
