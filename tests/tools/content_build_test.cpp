// The content build against the game's own readers: a small content tree and
// level folder built into a package, read back through the resource manager,
// the manifests, the cipher and the level readers; incremental rebuilds; bad
// sources refused; damaged packages caught by the check; the shipped package.

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "bundles/bundle_system.h"
#include "bundles/download_manager.h"
#include "bundles/qbundle_security.h"
#include "bundles/qbundle_settings.h"
#include "bundles/remote_manifest.h"
#include "bundles/res_manager.h"
#include "engine/bundle_file.h"
#include "engine/engine.h"
#include "engine/json.h"
#include "engine/settings.h"
#include "framework/save_tool.h"
#include "framework/text_encrypt_util.h"
#include "puzzle/level_config.h"
#include "puzzle/special_level_creator.h"
#include "support/captured_log.h"
#include "support/game_services.h"
#include "support/package_dir.h"
#include "support/temp_dir.h"
#include "tools/content/content_build.h"
#include "tools/content/content_check.h"
#include "tools/content/content_files.h"
#include "tools/content/data_cipher_writer.h"
#include "tools/levels/level_files.h"
#include "tools/test_server/bundle_routes.h"
#include "tools/test_server/remote_folder.h"

namespace {

namespace fs = std::filesystem;

// The key is 32 characters and the IV 16, lengths the build accepts; the refusal test further down
// shows that a 5-character key is turned away with an error naming 16, 24 or 32.
constexpr const char* kKey = "0123456789abcdefghijklmnopqrstuv";
constexpr const char* kIv = "ivivivivivivivi1";
constexpr const char* kLibraryText = "{\"levels\":[\"secret library\"]}";
// Asset names are full paths, unlike the bundle ids. Tests must ask the resource manager for
// exactly these strings, because WriteSources puts them into the bundle.json rows.
constexpr const char* kConfigName = "Assets/AssetBundles/Local/config/A.json";
constexpr const char* kPageName = "Assets/AssetBundles/Local/prefab/Page.prefab";

// Creates missing parent folders and replaces a file that is already there, so tests use it both
// to lay down sources and to damage them. Binary mode keeps the bytes as given, which matters
// where check codes and whole files are compared.
void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A file that gives no text reads as an empty string, so a comparison with non-empty expected text
// fails in the test instead of throwing.
std::string Read(const fs::path& file) {
    return content::ReadFileText(file).value_or("");
}

// A content tree with a package bundle, one depending on it, a remote bundle
// with an enciphered text, and a level folder of one mode.
void WriteSources(const fs::path& root) {
    // The manifest test expects these values back through the game's readers: version 3,
    // sub-version 7, the content URL and the test server flag. Change them together with it, and
    // with the damage case that writes version 4.
    Write(root / "content/content_settings.json",
          std::string("{\"data_text_key\":\"") + kKey + "\",\"data_text_iv\":\"" + kIv +
              "\",\"manifest_version\":3,\"manifest_sub_version\":7,"
              "\"content_url\":\"http://127.0.0.1:9/\",\"test_server\":true}");
    // A bundle's id is its folder below content/bundles: local/config_a here becomes
    // bundles/local/config_a.u3d in the package.
    const fs::path bundles = root / "content/bundles";
    Write(bundles / "local/config_a/a.json", "{\"a\":1}");
    Write(bundles / "local/config_a/bundle.json",
          std::string("{\"assets\":[{\"name\":\"") + kConfigName +
              "\",\"type\":\"Text\",\"source\":\"a.json\"}]}");
    Write(bundles / "local/page/page.json", "{\"name\":\"Page\"}");
    // The dependency is written as a bare bundle id, while the built dependency manifest names the
    // same bundle with its .u3d suffix.
    Write(bundles / "local/page/bundle.json",
          std::string("{\"assets\":[{\"name\":\"") + kPageName +
              "\",\"type\":\"Template\",\"source\":\"page.json\"}],\"deps\":[\"local/config_a\"]}");
    Write(bundles / "remote/extra/data/lib.txt", kLibraryText);
    Write(bundles / "remote/extra/data/plain.json", "{\"plain\":true}");
    // Two texts in one bundle, one with the encipher flag and one without, so a test can tell that
    // the flag works per asset and not per bundle.
    Write(bundles / "remote/extra/data/bundle.json",
          "{\"assets\":[{\"name\":\"lib.txt\",\"type\":\"Text\",\"source\":\"lib.txt\","
          "\"encipher\":true},{\"name\":\"plain.json\",\"type\":\"Text\",\"source\":"
          "\"plain.json\"}]}");

    const fs::path levels = root / "levels";
    const fs::path sequence = levels / "remote/pathlevel/specialshape";
    // Three lines, and a circle from 2 to 3 that stays inside them. The circle test relies on this
    // length when it writes an end of 4.
    Write(sequence / "1.txt", levelgen::LevelListText({"481,80,0", "481,80,0", "481,80,0"}));
    Write(sequence / "circle_info.txt", levelgen::CircleInfoText({2, 3}));
    Write(sequence / "res_info.txt", levelgen::ResInfoText({{481}, {104}}));
    const fs::path library = levels / "remote/pathlevellibrary/mode_481";
    // The 2 stored under the key for 481, 80, 0 in lib_info.txt is the number of lines in 80.txt.
    // Adding a line to one means changing the other.
    Write(library / "80.txt", levelgen::LevelListText({"7|481,4242,0.8", "8|481,4343,0.79"}));
    Write(library / "lib_info.txt",
          levelgen::LibraryInfoText({game::Pair{levelgen::LibraryKey(481, 80, 0), 2}}));
    // Puzzle id 104 must agree with the one res_info.txt lists for mode 481 above.
    game::SpecialLayoutConfig layout;
    layout.mode = 481;
    layout.modeConfig.BackOffset = 2;
    layout.modeConfig.pzID = 104;
    Write(library / "layout_481.txt", levelgen::LayoutConfigText(layout));
}

// Sources and both output folders lie under one root, so a temporary folder per test keeps builds
// apart. The tool id is fixed because a different one makes the build pack everything again, which
// the rebuild test provokes on purpose.
content::BuildOptions Options(const fs::path& root) {
    content::BuildOptions options;
    options.content = root / "content";
    options.levels = root / "levels";
    options.package = root / "package";
    options.remote = root / "remote";
    options.toolId = "test";
    options.threads = 2;
    return options;
}

// The game's bundle system over a package, as the game starts it.
class GameReaders {
public:
    // Sets up process-wide services, so one instance should live at a time. The resource reader
    // must be in place before anything is deciphered, since the key and IV are fetched through it
    // from the package's resources folder.
    explicit GameReaders(const fs::path& package) {
        engine_ = std::make_unique<engine::Engine>();
        game::SaveTool::Attach(std::make_unique<engine::StoredSettings>(data_ / "settings.db"));
        game::BundleSystem::Start(package, data_.path());
        game::TextEncryptUtil::SetResourceReader(
            game::PackageResourceReader(package / "resources"));
        game::RemoteManifest::ModuleInit([] { return false; });
    }
    // The body runs before the members are destroyed: the services shut down first, then the
    // engine goes, and the temporary folder with settings.db is removed last because data_ is
    // declared before engine_.
    ~GameReaders() {
        game::TextEncryptUtil::ResetResourceReader();
        testing_support::ShutDownGameServices();
        engine_.reset();
    }

private:
    testing_support::TempDir data_;
    std::unique_ptr<engine::Engine> engine_;
};

// GoogleTest makes a new fixture for each test, so every test starts from a freshly built package
// in its own folder and may damage sources or output without touching its neighbours.
class ContentBuildTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteSources(dir_.path());
        std::string error;
        // A fatal failure in SetUp keeps the test body from running, so the tests can take the
        // package as built.
        ASSERT_TRUE(content::BuildContent(Options(dir_.path()), &report_, &error)) << error;
    }
    fs::path Package() const { return dir_ / "package"; }

    testing_support::TempDir dir_;
    testing_support::CapturedLog log_;
    content::BuildReport report_;
};

TEST_F(ContentBuildTest, BundleFilesCarryTheHeaderAndTheDependencyManifestDoesNot) {
    const auto file = content::ReadFileBytes(Package() / "bundles/local/config_a.u3d");
    ASSERT_TRUE(file);
    // Strictly greater, so a file holding nothing but the header fails before its first four bytes
    // are looked at.
    ASSERT_GT(file->size(), engine::kBundleFileHeaderSize);
    EXPECT_EQ(engine::to_string(engine::ByteView(file->data(), 4)), "CSBH");
    std::string error;
    EXPECT_TRUE(engine::Bundle::load_from_file(Package() / "bundles/local/config_a.u3d",
                                               engine::kBundleFileHeaderSize, &error))
        << error;
    // The offset 0 is the point here: the dependency manifest is read from its first byte, while
    // the bundle above needs the header skipped.
    auto manifest =
        engine::Bundle::load_from_file(Package() / "bundles/QBundleManifest", 0, &error);
    ASSERT_TRUE(manifest) << error;
    auto graph = engine::BundleDependencies::parse(
        manifest->load_asset("QBundleManifest", engine::AssetType::DependencyManifest).text());
    ASSERT_TRUE(graph);
    EXPECT_EQ(graph->direct_dependencies("local/page.u3d"),
              std::vector<std::string>{"local/config_a.u3d"});
    EXPECT_TRUE(graph->direct_dependencies("local/config_a.u3d").empty());
    // Remote bundles are manifest rows, not package bundles.
    EXPECT_TRUE(graph->direct_dependencies("remote/extra/data.u3d").empty());
    // An empty dependency list can't tell a bundle without dependencies from one that is not
    // listed. The count of two settles it: page and config_a are in the graph, and the three
    // remote bundles are not.
    EXPECT_EQ(graph->bundles().size(), 2u);
}

TEST_F(ContentBuildTest, PackageBundlesLoadThroughTheResourceManagerWithTheirDependencies) {
    GameReaders readers(Package());
    auto page =
        game::ResManager::LoadAssetByName("local/page", kPageName, game::BundleAssetType::Template);
    ASSERT_TRUE(page);
    EXPECT_EQ(page.text(), "{\"name\":\"Page\"}");
    // Looked up before config_a is loaded by name below, so the loader found here has to come from
    // loading the page. After the direct load this check would prove nothing.
    auto dependency = game::ResManager::Local().FindLoader("local/config_a");
    ASSERT_TRUE(dependency);
    auto config = game::ResManager::LoadAssetByName("local/config_a", kConfigName,
                                                    game::BundleAssetType::Text);
    EXPECT_EQ(config.text(), "{\"a\":1}");
}

TEST_F(ContentBuildTest, ManifestsListEveryRemoteBundleWithItsCheckCodeAndAreReadyOffline) {
    GameReaders readers(Package());
    ASSERT_TRUE(game::RemoteManifest::Inited());
    EXPECT_EQ(game::QBundleSettings::Version(), 3);
    EXPECT_EQ(game::QBundleSettings::Sub_Version(), 7);
    EXPECT_EQ(game::RemoteManifest::Ver(), 3);
    EXPECT_EQ(game::RemoteManifest::SVer(), 7);
    EXPECT_EQ(game::RemoteManifest::HttpUrl(), "http://127.0.0.1:9/");
    EXPECT_TRUE(game::QBundleSettings::IsTestServer());
    // One id comes from the content tree and two from the level folder, so this also shows that
    // level folders become remote bundles of their own.
    const std::set<std::string> expected = {"remote/extra/data", "remote/pathlevel/specialshape",
                                            "remote/pathlevellibrary/mode_481"};
    std::set<std::string> listed;
    for (const game::QBundleConfig& row : game::RemoteManifest::manifest()->list) {
        listed.insert(row.bid);
        const std::string path = game::ResManager::GetPackagePath(row.bid);
        // The row's crc field holds the MD5 hex text of the whole file. A file that can't be
        // hashed counts as an empty code and fails the comparison.
        EXPECT_EQ(game::QBundleSecurity::FileMd5Hex(path).value_or(""), row.crc) << row.bid;
        // The row gives the size in KiB, rounded up: 1 byte gives 1, 1024 bytes give 1 and 1025
        // bytes give 2.
        EXPECT_EQ(row.size, static_cast<int>((fs::file_size(path) + 1023) / 1024)) << row.bid;
        // The row from the package's own manifest must carry the same version pair as the remote
        // one, and the bundle must then count as current with no download. The assertion stops
        // before a null row is read.
        const game::QBundleConfig* pkg = game::RemoteManifestLocal::TryGet(row.bid);
        ASSERT_TRUE(pkg) << row.bid;
        EXPECT_EQ(pkg->v, row.v);
        EXPECT_EQ(pkg->sv, row.sv);
        EXPECT_TRUE(game::DownloadManager::ExistBundleCurrent(row.bid)) << row.bid;
        EXPECT_EQ(game::RemoteBundleRepository::ResolvePath(row.bid), path) << row.bid;
        // The remote folder holds the same file for the content server.
        EXPECT_EQ(content::ReadFileBytes(dir_ / "remote" / (row.bid + ".u3d")),
                  content::ReadFileBytes(path));
    }
    // The loop above would pass on an empty manifest, so the collected ids are compared with the
    // full expected set.
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(Read(dir_ / "remote/RemoteManifest.json"),
              Read(Package() / "resources/Remote/RemoteManifestPkg.json"));
}

TEST_F(ContentBuildTest, EnciphersOnlyTheMarkedTextsWithTheMaskedKeyMaterial) {
    GameReaders readers(Package());
    // The key resources hold neither key nor IV in plain form.
    EXPECT_EQ(Read(Package() / "resources/Encrypt/Key.txt").find(kKey), std::string::npos);
    // The getters give back the plain key and IV from the masked resources, which shows that the
    // build's masking and the game's unmasking match.
    EXPECT_EQ(game::TextEncryptUtil::GetKeyText(), kKey);
    EXPECT_EQ(game::TextEncryptUtil::GetIvText(), kIv);
    auto secret = game::ResManager::LoadAssetByName("remote/extra/data", "lib.txt",
                                                    game::BundleAssetType::Text);
    ASSERT_TRUE(secret);
    const std::string stored(secret.text());
    // Two checks are needed: the stored text must differ from the source, and it must decipher
    // back to it. The first alone would accept garbage, the second alone says nothing about what
    // is stored.
    EXPECT_NE(stored, kLibraryText);
    EXPECT_EQ(game::TextEncryptUtil::DecryptText(stored), kLibraryText);
    auto plain = game::ResManager::LoadAssetByName("remote/extra/data", "plain.json",
                                                   game::BundleAssetType::Text);
    EXPECT_EQ(plain.text(), "{\"plain\":true}");
}

TEST_F(ContentBuildTest, LevelTextsReadBackThroughTheGamesLevelReaders) {
    GameReaders readers(Package());
    game::LevelSequence sequence(game::BundleTextSource(),
                                 [] { return std::string(game::kSequenceBundleId); });
    // Renew is called before the circle and the lines are read, as the sequence has to take in its
    // texts first.
    sequence.Renew();
    EXPECT_EQ(sequence.Circle().startCircleLevel, 2);
    EXPECT_EQ(sequence.Circle().endCircleLevel, 3);
    auto line = sequence.GetSequenceLine(1);
    ASSERT_TRUE(line);
    // The line "481,80,0" comes back as mode 481, which is Special_piggy, then 80 and 0.
    EXPECT_EQ(*line, (game::SequenceLine{game::GamePlayMode::Special_piggy, 80, 0}));
    EXPECT_TRUE(sequence.GetSequenceLine(9));  // past the end: back into the circle

    auto index = game::ReadResInfo(game::BundleTextSource(), std::string(game::kSequenceBundleId));
    ASSERT_TRUE(index);
    index->BuildMaps();
    EXPECT_EQ(index->GetPuzzleIds(481), std::vector<int>{104});

    game::SpecialLevelInputs inputs;
    inputs.texts = game::BundleTextSource();
    // The creator learns of a library through this callback, which asks the download manager, so
    // the remote bundle inside the package has to count as present.
    inputs.libraryPresent = [](const std::string& id) {
        return game::DownloadManager::ExistBundle(id, true);
    };
    game::WaterSpecialLevelDataCreator creator(inputs);
    EXPECT_TRUE(creator.IsLibraryReady(game::GamePlayMode::Special_piggy, 80, 0));
    // The library holds an entry for 80 but none for 75, so the answer has to come from the
    // library's contents and not just from the bundle being there.
    EXPECT_FALSE(creator.IsLibraryReady(game::GamePlayMode::Special_piggy, 75, 0));
    auto file = game::ReadLevelsConfig(game::BundleTextSource(), game::LibraryBundleId(481),
                                       game::LibraryFileName(80, 0));
    ASSERT_TRUE(file);
    ASSERT_EQ(file->levels.size(), 2u);
    // The text "8|481,4343,0.79" has no fourth value after the bar, so the last field of the
    // parsed line is 0.
    EXPECT_EQ(game::ParseLibraryLine(file->levels[1]),
              (game::LibraryLine{8, game::GamePlayMode::Special_piggy, 4343, 0.79f, 0}));
}

TEST_F(ContentBuildTest, TheCheckPassesAndCatchesDamagedPackages) {
    // The undamaged package must pass first; otherwise the damage cases below could find problems
    // that were there all along. Streaming front() is fine on an empty list because GoogleTest
    // evaluates the message only when the expectation fails.
    const auto clean = content::CheckPackage(Package(), dir_ / "check");
    EXPECT_TRUE(clean.problems.empty()) << clean.problems.front();
    // Five is the two local bundles plus the three remote ones of WriteSources; the bundles that
    // carry the remote manifest are not in this count.
    EXPECT_EQ(clean.bundles, 5);

    // Each case damages a copy of the package in one way and names a piece of text that some
    // reported problem must contain.
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> damage;
        const char* expected;
    } cases[] = {
        {"remote bundle changed after the manifest",
         [](const fs::path& p) {
             auto bytes = *content::ReadFileBytes(p / "bundles/remote/extra/data.u3d");
             // Flipping the lowest bit of the last byte leaves the size and the header as they
             // were, so the size in the manifest row still fits and the check code is what gives
             // the change away.
             bytes.back() ^= 1;
             std::ofstream(p / "bundles/remote/extra/data.u3d", std::ios::binary)
                 .write(reinterpret_cast<const char*>(bytes.data()),
                        static_cast<std::streamsize>(bytes.size()));
         },
         "check code"},
        {"key resource missing",
         [](const fs::path& p) { fs::remove(p / "resources/Encrypt/Key.txt"); }, "Encrypt/Key"},
        {"settings of another version",
         [](const fs::path& p) {
             // Only the version differs, 4 against the 3 the manifests were built with; the
             // sub-version stays 7.
             Write(p / "resources/QBundleSettings_Android.json",
                   "{\"version\":4,\"sub_version\":7}");
         },
         "ver/sver"},
        {"package bundle missing from the dependency manifest",
         [](const fs::path& p) {
             // The stray file is a byte-for-byte good bundle, so its sole defect is that the
             // dependency manifest has no entry for its name.
             fs::copy_file(p / "bundles/local/page.u3d", p / "bundles/local/stray.u3d");
         },
         "missing from QBundleManifest"},
        {"library file gone",
         [](const fs::path& p) { fs::remove(p / "bundles/remote/pathlevellibrary/mode_481.u3d"); },
         "mode_481"},
    };
    for (const Case& c : cases) {
        testing_support::TempDir copy;
        // A fresh copy per case keeps the damage from adding up, so each expected message belongs
        // to its own case.
        fs::copy(Package(), copy.path(), fs::copy_options::recursive);
        c.damage(copy.path());
        const auto report = content::CheckPackage(copy.path(), copy / "check");
        bool found = false;
        // Searches the whole list, because one kind of damage may lead to several problems and
        // their order is not part of what is tested.
        for (const std::string& p : report.problems)
            found = found || p.find(c.expected) != std::string::npos;
        EXPECT_TRUE(found) << c.what;
    }
}

// The sequence is checked as far as the game plays it; a circle that is none, or
// that ends past the sequence, must not leave its lines unchecked.
TEST(ContentCheck, RefusesASequenceCircleTheSequenceDoesNotHold) {
    // Against three sequence lines: {0, 0} is no circle, {3, 2} ends before it starts, {2, 4} ends
    // one line too far, and the last ends so far out that walking to it line by line would be
    // hopeless.
    const levelgen::CircleInfo circles[] = {{0, 0}, {3, 2}, {2, 4}, {1, 2'000'000'000}};
    for (const levelgen::CircleInfo& circle : circles) {
        testing_support::TempDir dir;
        WriteSources(dir.path());
        Write(dir / "levels/remote/pathlevel/specialshape/circle_info.txt",
              levelgen::CircleInfoText(circle));
        std::string error;
        // The build itself accepts these circles; refusing them is the package check's job, so a
        // failure here would be a change in where the rule is kept.
        ASSERT_TRUE(content::BuildContent(Options(dir.path()), nullptr, &error)) << error;
        const auto report = content::CheckPackage(dir / "package", dir / "check");
        bool found = false;
        for (const std::string& p : report.problems)
            found = found || p.find("circle") != std::string::npos;
        EXPECT_TRUE(found) << circle.startCircleLevel << "-" << circle.endCircleLevel;
        // Bounds the report: a circle ending at two thousand million must not yield a problem for
        // each absent line.
        EXPECT_LT(report.problems.size(), 10u);
    }
}

TEST_F(ContentBuildTest, RebuildsOnlyWhatAChangedSourceFeeds) {
    content::BuildReport again;
    std::string error;
    ASSERT_TRUE(content::BuildContent(Options(dir_.path()), &again, &error)) << error;
    // Nothing changed since SetUp, so no bundle is packed and no file is written. The cases below
    // depend on this starting point.
    EXPECT_EQ(again.packed, 0);
    EXPECT_TRUE(again.written.empty());

    // A remote bundle's row carries its check code, so changing one bundle rewrites these five
    // files as well. Paths are relative to the output folder they belong to: RemoteManifest.json
    // lies in the remote folder, the others in the package.
    const std::vector<std::string> manifests = {
        "RemoteManifest.json",
        "bundles/remote/remotemanifest/manifest_android.u3d",
        "bundles/remote/remotemanifest/manifest_android_pkg.u3d",
        "resources/Remote/RemoteManifest.json",
        "resources/Remote/RemoteManifestPkg.json",
    };
    struct Case {
        const char* source;
        std::vector<std::string> written;
    } cases[] = {
        {"content/bundles/local/config_a/a.json", {"bundles/local/config_a.u3d"}},
        {"content/bundles/remote/extra/data/lib.txt",
         {"bundles/remote/extra/data.u3d", "remote/extra/data.u3d"}},
        {"levels/remote/pathlevellibrary/mode_481/80.txt",
         {"bundles/remote/pathlevellibrary/mode_481.u3d", "remote/pathlevellibrary/mode_481.u3d"}},
    };
    for (const Case& c : cases) {
        // One added space changes the source bytes while the JSON stays valid. The cases build on
        // each other, each compared with the build just before it, so a case sees its own change
        // alone.
        Write(dir_ / c.source, Read(dir_ / c.source) + " ");
        content::BuildReport report;
        ASSERT_TRUE(content::BuildContent(Options(dir_.path()), &report, &error)) << error;
        std::vector<std::string> expected = c.written;
        // Two written files mark a remote bundle, which goes to both the package and the remote
        // folder and so changes the manifests. A local bundle has one file and leaves them alone.
        if (c.written.size() > 1)
            expected.insert(expected.end(), manifests.begin(), manifests.end());
        // The report is compared in sorted order, so the merged expectation has to be sorted too.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(report.written, expected) << c.source;
        EXPECT_EQ(report.packed, 1) << c.source;
    }

    // A new tool build packs everything again, to the same bytes.
    content::BuildOptions rebuilt = Options(dir_.path());
    rebuilt.toolId = "another build";
    content::BuildReport report;
    ASSERT_TRUE(content::BuildContent(rebuilt, &report, &error)) << error;
    // Packing and writing are counted apart: the new tool id makes every bundle be packed again,
    // but equal bytes leave the files on disk untouched.
    EXPECT_EQ(report.packed, report.bundles);
    EXPECT_TRUE(report.written.empty());

    // A bundle whose sources are gone leaves the package and the remote folder.
    fs::remove_all(dir_ / "content/bundles/remote/extra");
    ASSERT_TRUE(content::BuildContent(Options(dir_.path()), &report, &error)) << error;
    // The report names the package file alone, though the copy in the remote folder has to go as
    // well, as the last check shows.
    EXPECT_EQ(report.removed, std::vector<std::string>{"bundles/remote/extra/data.u3d"});
    EXPECT_FALSE(fs::exists(Package() / "bundles/remote/extra/data.u3d"));
    EXPECT_FALSE(fs::exists(dir_ / "remote/remote/extra/data.u3d"));
}

// The cache names the files a previous build wrote; a damaged one must not reach
// past the bundles it could have written.
TEST_F(ContentBuildTest, ADamagedCacheRemovesNothingButOldBundles) {
    // One file lies beside the package folder and one inside it but outside bundles. Both are
    // places that the cache entries below point at.
    Write(dir_ / "outside.txt", "keep");
    Write(dir_ / "package/resources/kept.txt", "keep");
    const std::string outside = (dir_ / "outside.txt").string();
    // The relative names resolve against the package folder: "bundles/../../outside.txt" climbs
    // out to the first file and "bundles/../resources/kept.txt" lands on the second. A test on the
    // "bundles/" prefix alone would let both through.
    const char* names[] = {"x",
                           "",
                           "../outside.txt",
                           "bundles/../../outside.txt",
                           "bundles/../resources/kept.txt",
                           "bundles/remote/../../../outside.txt"};
    for (const char* name : names) {
        engine::Json files = engine::Json::object();
        files[name] = {{"key", "k"}, {"size", 1}};
        // An absolute name is a case of its own, since joining a folder with an absolute
        // std::filesystem path drops the folder.
        files[outside] = {{"key", "k"}, {"size", 1}};
        Write(dir_ / "content_cache.json",
              engine::dump_json(engine::Json{{"format", 1}, {"files", files}}, 1));
        content::BuildReport report;
        std::string error;
        // A bad cache must not stop the build either: it succeeds, reports nothing removed and
        // leaves both files with their text.
        EXPECT_TRUE(content::BuildContent(Options(dir_.path()), &report, &error))
            << name << ": " << error;
        EXPECT_TRUE(report.removed.empty()) << name;
        EXPECT_EQ(Read(dir_ / "outside.txt"), "keep") << name;
        EXPECT_EQ(Read(dir_ / "package/resources/kept.txt"), "keep") << name;
    }
}

TEST_F(ContentBuildTest, TheTestServerHostsTheRemoteFolderUnderTheBundleUrls) {
    tools::BundleTestServer server({"key", "secret", "post", "com.example"});
    ASSERT_TRUE(server.Start());
    std::string error;
    // The return value is the number of bundles hosted, here the three remote ones, or -1 on
    // refusal with the reason in error.
    ASSERT_EQ(tools::HostRemoteFolder(server.host(), dir_ / "remote", &error), 3) << error;
    auto manifest = game::ParseManifestText(Read(dir_ / "remote/RemoteManifest.json"));
    ASSERT_TRUE(manifest);
    httplib::Client client(server.base_url());
    for (const game::QBundleConfig& row : manifest->list) {
        // The check code is joined straight onto the bundle id: for version 3, id a/b and code c
        // the path is /test/V3/a/bc.u3d. Both URL prefixes must serve the same bytes.
        for (const char* scheme : {"/test/V", "/online/V"}) {
            auto answer =
                client.Get(scheme + std::to_string(row.v) + "/" + row.bid + row.crc + ".u3d");
            // The client's result is empty when the request itself fails, so it is asserted before
            // the status and body are read.
            ASSERT_TRUE(answer) << row.bid;
            EXPECT_EQ(answer->status, 200) << row.bid;
            EXPECT_EQ(answer->body, Read(dir_ / "remote" / (row.bid + ".u3d"))) << row.bid;
        }
    }
    // A file that is not the one its row describes is refused.
    Write(dir_ / "remote/remote/extra/data.u3d", "other bytes");
    EXPECT_EQ(tools::HostRemoteFolder(server.host(), dir_ / "remote", &error), -1);
    EXPECT_NE(error.find("remote/extra/data.u3d"), std::string::npos) << error;
    server.Stop();
}

TEST(ContentBuild, TheSameSourcesGiveTheSameBytes) {
    // Two roots with different paths, so a path or a time that leaked into the output would show
    // up as a difference.
    testing_support::TempDir a, b;
    WriteSources(a.path());
    WriteSources(b.path());
    std::string error;
    ASSERT_TRUE(content::BuildContent(Options(a.path()), nullptr, &error)) << error;
    ASSERT_TRUE(content::BuildContent(Options(b.path()), nullptr, &error)) << error;
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(a / "package")) {
        if (!entry.is_regular_file() || entry.path().filename() == ".content_cache.json")
            continue;
        const fs::path relative = fs::relative(entry.path(), a / "package");
        EXPECT_EQ(content::ReadFileBytes(entry.path()),
                  content::ReadFileBytes(b / "package" / relative))
            << relative;
        ++files;
    }
    // Guards the loop: a package with hardly any files would otherwise pass without comparing
    // anything of use.
    EXPECT_GT(files, 10);
}

TEST(ContentBuild, RefusesSourcesTheGameCouldNotUse) {
    // Each change starts from good sources and breaks one rule; expected is the part of the error
    // text that shows the right rule was hit.
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> change;
        const char* expected;
    } cases[] = {
        {"dependency cycle",
         [](const fs::path& c) {
             // page already depends on config_a, so this one added dependency closes the loop.
             Write(c / "bundles/local/config_a/bundle.json",
                   "{\"assets\":[],\"deps\":[\"local/page\"]}");
         },
         "cycle"},
        {"dependency on a remote bundle",
         [](const fs::path& c) {
             Write(c / "bundles/local/page/bundle.json",
                   "{\"assets\":[],\"deps\":[\"remote/extra/data\"]}");
         },
         "not a package bundle"},
        {"remote bundle with dependencies",
         [](const fs::path& c) {
             Write(c / "bundles/remote/extra/data/bundle.json",
                   "{\"assets\":[],\"deps\":[\"local/page\"]}");
         },
         "cannot have dependencies"},
        {"missing source",
         [](const fs::path& c) { fs::remove(c / "bundles/local/config_a/a.json"); },
         "no source file"},
        {"asset named twice",
         [](const fs::path& c) {
             Write(c / "bundles/local/config_a/bundle.json",
                   "{\"assets\":[{\"name\":\"x\",\"type\":\"Text\",\"source\":\"a.json\"},"
                   "{\"name\":\"x\",\"type\":\"Text\",\"source\":\"a.json\"}]}");
         },
         "named twice"},
        {"source outside the folder",
         [](const fs::path& c) {
             // The file named does exist in the neighbouring bundle's folder, so the refusal has
             // to come from where it lies and not from a missing source.
             Write(c / "bundles/local/config_a/bundle.json",
                   "{\"assets\":[{\"name\":\"x\",\"type\":\"Text\",\"source\":\"../page/"
                   "page.json\"}]}");
         },
         "inside the folder"},
        {"key of a wrong length",
         [](const fs::path& c) {
             // The IV keeps its proper length of 16, which leaves the 5-character key as the thing
             // to refuse.
             Write(c / "content_settings.json",
                   "{\"data_text_key\":\"short\",\"data_text_iv\":\"ivivivivivivivi1\","
                   "\"manifest_version\":1,\"manifest_sub_version\":1,\"content_url\":\"http://h/"
                   "\"}");
         },
         "16, 24 or 32"},
        {"bundle outside local/ and remote/",
         [](const fs::path& c) { Write(c / "bundles/other/x/bundle.json", "{\"assets\":[]}"); },
         "neither"},
    };
    for (const Case& c : cases) {
        testing_support::TempDir dir;
        WriteSources(dir.path());
        c.change(dir / "content");
        std::string error;
        EXPECT_FALSE(content::BuildContent(Options(dir.path()), nullptr, &error)) << c.what;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
        // Error texts must not quote the key, whatever the reason for the refusal. A failed build
        // must also leave no remote manifest in the package.
        EXPECT_EQ(error.find(kKey), std::string::npos) << c.what;
        EXPECT_FALSE(fs::exists(dir / "package/resources/Remote/RemoteManifest.json")) << c.what;
    }
}

TEST(DataCipherWriter, EveryKeyLengthDeciphersInTheGame) {
    const std::string mask = content::PackageMask();
    // The three keys are 16, 24 and 32 characters long, with one 16-character IV for all of them.
    for (const std::string key :
         {"k123456789abcdef", "k123456789abcdefghijklmn", "k123456789abcdefghijklmnopqrstuv"}) {
        const std::string iv = "0000111122223333";
        std::map<std::string, std::string> resources = {
            {"Encrypt/Key", content::MaskText(key, mask)},
            {"Encrypt/IV", content::MaskText(iv, mask)}};
        // The reader holds resources by reference, so it is good for this pass of the loop; the
        // next pass replaces it and the reset after the loop drops the last one.
        game::TextEncryptUtil::SetResourceReader(
            [&](std::string_view path) -> std::optional<std::string> {
                auto it = resources.find(std::string(path));
                return it == resources.end() ? std::nullopt : std::optional(it->second);
            });
        // The escaped bytes are a two-byte UTF-8 letter, so the round trip is also tried on text
        // outside ASCII.
        const std::string plain = "{\"levels\":[\"1|481,5,0.8\"]} \xC3\xA9";
        auto cipher = content::EncipherDataText(plain, key, iv);
        ASSERT_TRUE(cipher) << key.size();
        EXPECT_EQ(game::TextEncryptUtil::DecryptText(*cipher), plain) << key.size();
        // Equal input must give equal cipher text; otherwise an unchanged source would produce a
        // different bundle and a new check code at the next packing.
        EXPECT_EQ(content::EncipherDataText(plain, key, iv), cipher) << "not deterministic";
    }
    game::TextEncryptUtil::ResetResourceReader();
    // A key or IV of the wrong length gives an empty result. Both are passed as arguments, so no
    // resource reader is needed here.
    EXPECT_FALSE(content::EncipherDataText("x", "short", "0000111122223333"));
    EXPECT_FALSE(content::EncipherDataText("x", "k123456789abcdef", "short"));
}

// The package the build made for the game: every file it holds reads back.
TEST(ShippedPackage, PassesTheGamesReadersAndIsReadyOffline) {
    testing_support::CapturedLog log;
    testing_support::TempDir scratch;
    // Works in a temporary folder, so the check's own data stays out of the shipped package.
    const auto report = content::CheckPackage(testing_support::PackageDir(), scratch / "data");
    for (const std::string& problem : report.problems)
        ADD_FAILURE() << problem;
    // An empty problem list could also mean that little was read, so the count of level texts has
    // to be large.
    EXPECT_GT(report.levelTexts, 1000);
    EXPECT_TRUE(fs::exists(testing_support::RemoteDir() / "RemoteManifest.json"));
}

}  // namespace
