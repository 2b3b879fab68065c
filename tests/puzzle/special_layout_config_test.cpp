// The special-layout keeper: the resource index, layout files and mask layouts
// read through the cipher from the modes' bundles, and the look-ups of the
// game-mode constants built on them.

#include "puzzle/special_layout_config.h"

#include <gtest/gtest.h>

#include <set>

#include "framework/json_util.h"
#include "level_text_fixture.h"
#include "puzzle/game_modes.h"
#include "puzzle/level_config.h"
#include "puzzle/water_game.h"
#include "puzzle_fixture.h"

namespace {

using game::GamePlayConst;
using game::GamePlayMode;
using game::SpecialLayoutConfigManger;

const std::string kIndexBundle = "remote/pathlevel/specialshape";
// Mode numbers name the bundles: Special_owl is 24 and Special_piggy 481.
const std::string kOwl = "remote/pathlevellibrary/mode_24";
const std::string kPiggy = "remote/pathlevellibrary/mode_481";

constexpr const char* kOwlLayout = R"({"mode":24,
  "layoutInfo":{"rowsCount":2.2,"colsCount":5.3,"extraScale":1.1,"xOffset":0.5,"yOffset":0,
                "xPoses":[0,1,2,3],"yPoses":[0,0.55,0.55,-0.55]},
  "modeConfig":{"HighCapacity":8,"HighBottleCount":1,"HighBegin":2,"TargetIndex":0,
                "BackOffset":3.5,"pzID":120,"LowCapacity":4,"LowCount":3,"ColorGroup":[1,2,3],
                "SpecifyColor":{"r":1,"g":0,"b":0,"a":1},"SpecifyLightColor":{"r":1,"g":0.5,"b":0.5,"a":1}}})";

// Several high bottles: the multiHigh lists run in parallel, so entry 1 of each describes the same
// bottle, at board index 1 with kind 122 and back offset 5.
constexpr const char* kPiggyLayout = R"({"mode":481,
  "layoutInfo":{"rowsCount":3.2,"colsCount":7.3,"xPoses":[0,6,1],"yPoses":[0,0,1]},
  "modeConfig":{"isMultiHigh":true,"LowCapacity":4,"multiHighTargetIndex":[0,1],
                "multiHighPzId":[121,122],"multiHighBackOffset":[4,5]}})";

// Runs the static layout keeper on files held by the fixture. A test changes the files or the set
// of present bundles, queries the keeper or GamePlayConst, and checks answers, log and read
// counts.
class SpecialLayoutConfigTest : public puzzle_test::PuzzleTest {
protected:
    // The files are stored and the sources handed over before Init, because the tests query the
    // index straight away, with no reload of their own.
    void SetUp() override {
        PuzzleTest::SetUp();
        puzzle_test::UsePackageKeys();
        // 24 (owl) uses kind 120; 481 (piggy) kinds 121 and 122 packed: 121 + 122 * 256.
        files.Put(kIndexBundle, "res_info.txt",
                  R"({"modes":[24,481],"pzIds":[120,)" + std::to_string(121 + 122 * 256) + "]}");
        files.Put(kOwl, "layout_24.txt", kOwlLayout);
        files.Put(kOwl, "mask_layout_2.txt", R"({"maskBits":[0,1,3,1]})");
        files.Put(kPiggy, "layout_481.txt", kPiggyLayout);
        present = {kOwl, kPiggy};
        game::SpecialLayoutSources sources;
        sources.texts = files.Source();
        // Presence comes from its own set and not from the files, so a test can take a bundle
        // away, even after Init, while its texts stay in place.
        sources.present = [this](const std::string& id) {
            ++presenceChecks;
            return present.contains(id);
        };
        sources.resInfoBundle = [] { return kIndexBundle; };
        SpecialLayoutConfigManger::Reset(std::move(sources));
        SpecialLayoutConfigManger::Init(2);
    }
    // The keeper is static and its sources capture this fixture, so they must be dropped here;
    // otherwise a later query would run on a destroyed object.
    void TearDown() override {
        SpecialLayoutConfigManger::Reset();
        game::TextEncryptUtil::ResetResourceReader();
        PuzzleTest::TearDown();
    }

    puzzle_test::LevelFiles files;
    std::set<std::string> present;
    int presenceChecks = 0;
};

TEST_F(SpecialLayoutConfigTest, TheIndexNamesEachModesBottleKinds) {
    EXPECT_EQ(SpecialLayoutConfigManger::LibraryVariant(), 2);
    EXPECT_EQ(SpecialLayoutConfigManger::GetPuzzleIds(GamePlayMode::Special_owl),
              std::optional(std::vector<int>{120}));
    // The packed number 31353 is taken apart low byte first: 31353 % 256 is 121 and 31353 / 256 is
    // 122.
    EXPECT_EQ(SpecialLayoutConfigManger::GetPuzzleIds(GamePlayMode::Special_piggy),
              std::optional(std::vector<int>{121, 122}));
    for (int kind : {120, 121, 122})
        EXPECT_TRUE(SpecialLayoutConfigManger::IsSpecialResPuzzle(kind)) << kind;
    EXPECT_FALSE(SpecialLayoutConfigManger::IsSpecialResPuzzle(104));
    // A mode absent from the index gives an empty optional, not an empty list, and logs an error
    // with its name and number.
    EXPECT_FALSE(SpecialLayoutConfigManger::GetPuzzleIds(GamePlayMode::Special_grape));
    EXPECT_TRUE(log.has(engine::LogKind::Error, "Res Not Has Key:Special_grape_19"));
}

// A failed read leaves the old index in use, so 120 stays known. A good one replaces the whole
// index instead of adding to it, so 130 is in and 120 is gone.
TEST_F(SpecialLayoutConfigTest, AnUnreadableIndexKeepsTheOneLoaded) {
    files.PutRaw(kIndexBundle, "res_info.txt", "not enciphered");
    SpecialLayoutConfigManger::ReloadResInfo();
    EXPECT_TRUE(SpecialLayoutConfigManger::IsSpecialResPuzzle(120));
    files.Put(kIndexBundle, "res_info.txt", R"({"modes":[24],"pzIds":[130]})");
    SpecialLayoutConfigManger::ReloadResInfo();
    EXPECT_TRUE(SpecialLayoutConfigManger::IsSpecialResPuzzle(130));
    EXPECT_FALSE(SpecialLayoutConfigManger::IsSpecialResPuzzle(120));
}

// Layout and mode configuration come from one file. The first request loads both, so the second is
// answered from memory and the read count stays at 1.
TEST_F(SpecialLayoutConfigTest, ALayoutIsReadOnceFromItsModesBundle) {
    game::SpecialLayoutInfo info;
    ASSERT_TRUE(SpecialLayoutConfigManger::TryGetLayoutInfo(GamePlayMode::Special_owl, info));
    EXPECT_FLOAT_EQ(info.rowsCount, 2.2f);
    EXPECT_FLOAT_EQ(info.colsCount, 5.3f);
    EXPECT_FLOAT_EQ(info.extraScale, 1.1f);
    EXPECT_FLOAT_EQ(info.xOffset, 0.5f);
    EXPECT_EQ(info.yPoses, (std::vector<float>{0, 0.55f, 0.55f, -0.55f}));
    game::SpecialModeConfig config;
    ASSERT_TRUE(SpecialLayoutConfigManger::TryGetModeConfig(GamePlayMode::Special_owl, config));
    EXPECT_EQ(config.pzID, 120);
    EXPECT_EQ(config.SpecialBottleColorId(), 1);  // 8 = ColorGroup[1] * 4
    EXPECT_TRUE(config.HasSpecifyColors());
    EXPECT_EQ(files.reads["layout_24.txt"], 1);
}

TEST_F(SpecialLayoutConfigTest, AModeWithoutItsBundleAnswersFalseAndReadsNothing) {
    // Clearing the set after Init still has an effect because Init does not load layouts: they are
    // read on the first request, and only if the bundle is present.
    present.clear();
    game::SpecialLayoutConfig config;
    EXPECT_FALSE(SpecialLayoutConfigManger::TryGetLayoutConfig(GamePlayMode::Special_owl, config));
    EXPECT_EQ(files.reads["layout_24.txt"], 0);
    EXPECT_EQ(GamePlayConst::GetPuzzleShapeId(GamePlayMode::Special_owl, 0), 104);
}

TEST_F(SpecialLayoutConfigTest, BadOrMissingLayoutsAreLoggedAndAnswerFalse) {
    // Two ways to fail: the owl's text is valid JSON but a list instead of an object, while
    // Special_pumpkin, 18, has its bundle present but no layout file.
    files.Put(kOwl, "layout_24.txt", "[1,2]");
    present.insert("remote/pathlevellibrary/mode_18");
    for (GamePlayMode mode : {GamePlayMode::Special_owl, GamePlayMode::Special_pumpkin}) {
        game::SpecialLayoutConfig config;
        EXPECT_FALSE(SpecialLayoutConfigManger::TryGetLayoutConfig(mode, config));
    }
    EXPECT_TRUE(log.has(engine::LogKind::Error, "Mode LayoutConfig Load Fail:Special_owl"));
    EXPECT_TRUE(log.has(engine::LogKind::Error, "Mode LayoutConfig Load Fail:Special_pumpkin"));
    // A new copy of the file is read on the next reload.
    files.Put(kOwl, "layout_24.txt", kOwlLayout);
    EXPECT_TRUE(SpecialLayoutConfigManger::LoadLayoutConfig(GamePlayMode::Special_owl));
}

TEST_F(SpecialLayoutConfigTest, MaskLayouts) {
    // Id 0 means no mask layout, so an empty result is normal. Id 5 asks for a file that is not
    // there, which is logged as an error.
    EXPECT_FALSE(SpecialLayoutConfigManger::GetMaskLayout(GamePlayMode::Special_owl, 0));
    auto mask = SpecialLayoutConfigManger::GetMaskLayout(GamePlayMode::Special_owl, 2);
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->maskBits, (std::vector<int>{0, 1, 3, 1}));
    EXPECT_FALSE(SpecialLayoutConfigManger::GetMaskLayout(GamePlayMode::Special_owl, 5));
    EXPECT_TRUE(log.has(engine::LogKind::Error, "Mode No Such MaskLayout:Special_owl(24)Id:5"));
}

TEST_F(SpecialLayoutConfigTest, KindsAndBackOffsetsByBoardIndex) {
    struct Case {
        GamePlayMode mode;
        int index;
        int kind;
        int highIndex;
        float backOffset;
    } cases[] = {
        {GamePlayMode::Special_owl, 0, 120, -1, 3.5f},   // the target bottle
        {GamePlayMode::Special_owl, 1, 104, -1, 2.0f},   // a lower bottle
        {GamePlayMode::Special_piggy, 0, 121, 0, 4.0f},  // high bottles by their number
        {GamePlayMode::Special_piggy, 1, 122, 1, 5.0f},
        {GamePlayMode::Special_piggy, 2, 104, -1, 2.0f},
        {GamePlayMode::Special_A, 0, 104, -1, 0.0f},  // no special layout mode
    };
    for (const Case& c : cases) {
        // Starts at 7, which no case expects, so the check fails if the call leaves it untouched.
        // The owl's single high bottle gets -1 too: only the multi-high mode numbers its bottles.
        int highIndex = 7;
        EXPECT_EQ(GamePlayConst::GetPuzzleShapeId(c.mode, c.index, highIndex), c.kind)
            << static_cast<int>(c.mode) << "/" << c.index;
        EXPECT_EQ(highIndex, c.highIndex) << static_cast<int>(c.mode) << "/" << c.index;
        EXPECT_FLOAT_EQ(GamePlayConst::GetBackOffset(c.mode, c.index), c.backOffset)
            << static_cast<int>(c.mode) << "/" << c.index;
    }
}

// Two caches lie between the file and the answer: the keeper's layout and the configuration held
// by GamePlayConst. LoadLayoutConfig must renew the first before RefreshSpecialModeConfig renews
// the second, or the refresh would find the old layout again.
TEST_F(SpecialLayoutConfigTest, TheModeConfigurationIsCachedUntilRefreshed) {
    ASSERT_TRUE(GamePlayConst::GetSpecialModeConfig(GamePlayMode::Special_owl));
    files.Put(kOwl, "layout_24.txt", R"({"mode":24,"modeConfig":{"pzID":125,"TargetIndex":0}})");
    EXPECT_EQ(GamePlayConst::GetPuzzleShapeId(GamePlayMode::Special_owl, 0), 120);
    ASSERT_TRUE(SpecialLayoutConfigManger::LoadLayoutConfig(GamePlayMode::Special_owl));
    GamePlayConst::RefreshSpecialModeConfig(GamePlayMode::Special_owl);
    EXPECT_EQ(GamePlayConst::GetPuzzleShapeId(GamePlayMode::Special_owl, 0), 125);
}

TEST_F(SpecialLayoutConfigTest, AModeTestLevelIsBuiltStraightFromTheModesConfiguration) {
    // Owl: one high bottle of 8 at board index 0 holding 2 units of colour 1.
    const game::WaterLevelData owl =
        game::WaterLevelsConfigManager::GetModeTestLevel(GamePlayMode::Special_owl, 2);
    // Id and seed share one value, the mode number plus 2778: 2802 for the owl. The piggy level
    // below gets id 3259 in the same way.
    EXPECT_EQ(owl.level_id, 24 + 2778);
    EXPECT_EQ(owl.randSeed, 24 + 2778);
    // This is not the requested mask id: the calls below with 3 and 0 also give a level_index of
    // 2.
    EXPECT_EQ(owl.level_index, 2);
    EXPECT_FLOAT_EQ(owl.win_rate, 1.0f);
    EXPECT_TRUE(owl.isHighImmovableGame && owl.isSpecialShapeGame);
    EXPECT_FALSE(owl.isMultiSpecialShapeGame);
    EXPECT_EQ(owl.bottle_capacity, 8);
    EXPECT_EQ(owl.high_begin, 2);
    EXPECT_EQ(owl.empty_bottle_count, 3);
    EXPECT_EQ(owl.specialSkippedColor, 1);
    EXPECT_EQ(owl.maskBits, (std::vector<int>{0, 1, 3, 1}));  // the layout's bits ...
    EXPECT_EQ(owl.maskLayoutId, 0);                           // ... but no layout id
    ASSERT_EQ(owl.total_colors.size(), 24u);  // 4 units per bottles' worth of 1 + 2 + 3
    EXPECT_EQ(owl.total_colors[0], 1);
    EXPECT_EQ(owl.total_colors[1], 1);
    // Without a mask layout nothing is hidden.
    EXPECT_TRUE(game::WaterLevelsConfigManager::GetModeTestLevel(GamePlayMode::Special_owl, 0)
                    .maskBits.empty());

    // A multi-high mode never hides layers in its test level.
    files.Put(kPiggy, "layout_481.txt", R"({"mode":481,"modeConfig":{"isMultiHigh":true,
        "LowCapacity":4,"LowCount":4,"ColorGroup":[2,1,1],"multiHighTargetIndex":[0],
        "multiHighTargetColors":[0],"multiHighCapacity":[8],"multiHighBegin":[4]}})");
    ASSERT_TRUE(SpecialLayoutConfigManger::LoadLayoutConfig(GamePlayMode::Special_piggy));
    GamePlayConst::RefreshSpecialModeConfig(GamePlayMode::Special_piggy);
    const game::WaterLevelData piggy =
        game::WaterLevelsConfigManager::GetModeTestLevel(GamePlayMode::Special_piggy, 3);
    EXPECT_EQ(piggy.level_id, 481 + 2778);
    EXPECT_TRUE(piggy.isMultiSpecialShapeGame);
    EXPECT_EQ(piggy.mask_count, 0);
    EXPECT_EQ(piggy.multy_high_begin, std::vector<int>{4});
    EXPECT_EQ(piggy.level_index, 2);
    game::WaterGame game;
    EXPECT_TRUE(game.SetupLevel(piggy, true));

    // A mode without configuration still gives a level to play.
    const game::WaterLevelData none =
        game::WaterLevelsConfigManager::GetModeTestLevel(GamePlayMode::Special_pumpkin, 0);
    EXPECT_EQ(none.level_index, 2);
    EXPECT_TRUE(log.has(engine::LogKind::Warning, "Mode test level Special_pumpkin"));
}

// The colour is the index of the first group whose size times the low capacity equals the high
// capacity: 2 * 4 = 8 finds index 1, and 3 * 4 = 12 finds index 0 although index 2 matches too. No
// match and zero capacities both give 0, the same answer as a match at the first group.
TEST(SpecialModeConfig, ColourOfTheHighBottle) {
    struct Case {
        int high, low;
        std::vector<int> groups;
        int colour;
    } cases[] = {{8, 4, {1, 2, 3}, 1}, {12, 4, {3, 1, 3}, 0}, {8, 4, {1, 1}, 0}, {0, 0, {}, 0}};
    for (const Case& c : cases) {
        game::SpecialModeConfig config;
        config.HighCapacity = c.high;
        config.LowCapacity = c.low;
        config.ColorGroup = c.groups;
        EXPECT_EQ(config.SpecialBottleColorId(), c.colour) << c.high;
    }
}

// The level tools write these files through the same records: every field, in
// declaration order, and what is read back writes the same text again.
TEST(SpecialLayoutRecords, WrittenFieldByFieldAndReadBackTheSame) {
    game::SpecialLayoutConfig layout;
    layout.mode = 591;
    // The values go in by position, from rowsCount to multiHighScale, so reordering the members of
    // the record would change what this line sets.
    layout.layoutInfo = {2.2f, 7.3f, 1.5f, 0.5f, -1, {0, 1.5f}, {0.55f, 0}, {1, 1.25f}};
    game::SpecialModeConfig& m = layout.modeConfig;
    m.HighCapacity = 8;
    m.HighBottleCount = 2;
    m.HighBegin = 3;
    m.TargetIndex = 1;
    m.BackOffset = 2.5f;
    m.pzID = 126;
    m.SpecifyColor = {1, 0.5f, 0, 1};
    m.SpecifyLightColor = {1, 1, 0.5f, 1};
    m.LowCapacity = 4;
    m.LowCount = 12;
    m.ColorGroup = {2, 2, 1};
    m.isMultiHigh = true;
    m.multiHighTargetColors = {0, 1};
    m.multiHighCapacity = {8, 8};
    m.multiHighBegin = {3, 3};
    m.multiHighTargetIndex = {0, 5};
    m.multiHighBackOffset = {2, 2};
    m.multiHighPzId = {126, 127};
    const std::string text = game::JsonUtil::ToJson(layout);
    // The text is compared whole, so a renamed, missing or moved field fails. Float members carry
    // a decimal point even for whole numbers, as in -1.0, while multiHighBackOffset comes out as
    // [2,2], like the integer lists.
    EXPECT_EQ(
        text,
        R"({"mode":591,"layoutInfo":{"rowsCount":2.2,"colsCount":7.3,"extraScale":1.5,)"
        R"("xOffset":0.5,"yOffset":-1.0,"xPoses":[0.0,1.5],"yPoses":[0.55,0.0],)"
        R"("multiHighScale":[1.0,1.25]},"modeConfig":{"HighCapacity":8,"HighBottleCount":2,)"
        R"("HighBegin":3,"TargetIndex":1,"BackOffset":2.5,"pzID":126,)"
        R"("SpecifyColor":{"r":1.0,"g":0.5,"b":0.0,"a":1.0},)"
        R"("SpecifyLightColor":{"r":1.0,"g":1.0,"b":0.5,"a":1.0},"LowCapacity":4,"LowCount":12,)"
        R"("ColorGroup":[2,2,1],"isMultiHigh":true,"multiHighTargetColors":[0,1],)"
        R"("multiHighCapacity":[8,8],"multiHighBegin":[3,3],"multiHighTargetIndex":[0,5],)"
        R"("multiHighBackOffset":[2,2],"multiHighPzId":[126,127]}})");
    const auto read = game::JsonUtil::FromJson<game::SpecialLayoutConfig>(text);
    ASSERT_TRUE(read);
    // Comparing the text written again checks the reading side: a field that was written but not
    // read back would lose the value set above.
    EXPECT_EQ(game::JsonUtil::ToJson(*read), text);

    const std::string mask = game::JsonUtil::ToJson(game::MaskLayout{{0, 1, 3}});
    EXPECT_EQ(mask, R"({"maskBits":[0,1,3]})");
    EXPECT_EQ(game::JsonUtil::FromJson<game::MaskLayout>(mask)->maskBits,
              (std::vector<int>{0, 1, 3}));
    game::SpecialResInfo index;
    index.modes = {24, 481};
    index.pzIds = {120, 121 + 122 * 256};
    const std::string indexText = game::JsonUtil::ToJson(index);
    EXPECT_EQ(indexText, R"({"modes":[24,481],"pzIds":[120,31353]})");
    EXPECT_EQ(game::JsonUtil::FromJson<game::SpecialResInfo>(indexText)->GetPuzzleIds(481),
              (std::vector<int>{121, 122}));
}

}  // namespace
