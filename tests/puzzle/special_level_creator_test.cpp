/*
 * Drives the special-level creator through WaterLevelsConfigManager, from a level number to a
 * finished record. The level picks a line of a sequence file, whose mode, rate and mask id pick a
 * library file, and the play count of that difficulty picks the line in it. Install hands a
 * creator over the fixture's files to the static manager and must run before a level is asked for.
 * If something is missing, other masks or modes are tried, and a built-in level comes last.
 */
#include "puzzle/special_level_creator.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <set>

#include "framework/base_module.h"
#include "level_text_fixture.h"
#include "puzzle/puzzle_modules.h"
#include "puzzle/water_game.h"
#include "puzzle/water_special_level_save_module.h"
#include "puzzle_fixture.h"

namespace {

using game::GamePlayMode;
using game::WaterLevelsConfigManager;
using game::WaterSpecialLevelDataCreator;
using puzzle_test::ListText;

const std::string kSequence = "remote/pathlevel/specialshape";
const std::string kPiggy = "remote/pathlevellibrary/mode_481";

// Reads the fixture's group number by reference, so a test can switch groups after the hooks have
// taken ownership of this object.
class Group : public game::ILevelExperiment {
public:
    explicit Group(int& group) : group_(group) {}
    int GetLevelDifficultyGroup() override { return group_; }

private:
    int& group_;
};

class SpecialLevelCreatorTest : public puzzle_test::PuzzleTest {
protected:
    void SetUp() override {
        PuzzleTest::SetUp();
        puzzle_test::UsePackageKeys();
        game::ModelHooks::SetLevelExperiment(std::make_unique<Group>(group));
        // Line n serves level n as mode, rate and mask id: level 3 is 481,80,3.
        files.Put(kSequence, "1.txt", ListText({"481,80,0", "481,80,0", "481,80,3", "491,45,0"}));
        // Each key stands for one library file and its value for the number of puzzles in it:
        // 348180 is 80.txt with 3, and 3348180 is 80_3.txt with 1.
        files.Put(kPiggy, "lib_info.txt",
                  R"({"typeInfo":[{"key":348180,"value":3},{"key":3348180,"value":1}]})");
        // A line is id|mode,seed,win rate with an optional mask id: 12|481,102,0.78 becomes level
        // 12 with seed 102 and win rate 0.78.
        files.Put(kPiggy, "80.txt",
                  ListText({"11|481,101,0.8", "12|481,102,0.78", "13|481,103,0.81"}));
        files.Put(kPiggy, "80_3.txt", ListText({"21|481,201,0.8,3"}));
        present = {kPiggy};
    }
    // The manager owns a creator whose inputs capture this fixture, so it must let go of it here.
    // Play counts are cleared too, or the next test would start on a later line.
    void TearDown() override {
        WaterLevelsConfigManager::Reset();
        game::PuzzleModules::Reset();
        game::BaseModule::ResetDirtySet();
        game::TextEncryptUtil::ResetResourceReader();
        PuzzleTest::TearDown();
    }
    // The creator over the fixture files, registered as the level source.
    WaterSpecialLevelDataCreator& Install() {
        game::SpecialLevelInputs inputs;
        inputs.texts = files.Source();
        inputs.modeConfig = [this](GamePlayMode mode) -> std::optional<game::SpecialModeConfig> {
            if (!configured.contains(mode))
                return std::nullopt;
            game::SpecialModeConfig config;
            config.HighCapacity = 8;
            config.HighBottleCount = 1;
            config.HighBegin = 4;
            config.LowCapacity = 4;
            config.LowCount = 2;
            config.ColorGroup = {2, 1, 1};
            if (multiHigh) {
                config.isMultiHigh = true;
                config.multiHighBegin = {4};
                config.multiHighCapacity = {8};
                config.multiHighTargetColors = {0};
                config.multiHighTargetIndex = {0};
            }
            return config;
        };
        // Returns the requested id as the bits, so a test can see from the level which mask was
        // asked for.
        inputs.maskBits = [](GamePlayMode, int id) {
            return std::optional<std::vector<int>>(std::vector<int>{id, id});
        };
        inputs.bottleKindsReady = [this](GamePlayMode mode) {
            return !missingKinds.contains(mode);
        };
        inputs.libraryPresent = [this](const std::string& id) { return present.contains(id); };
        // Replays the queued draws and then gives the low bound, which keeps the fallback tests
        // repeatable. A queued value must lie in [low, high).
        inputs.random = [this](int low, int high) {
            if (randoms.empty())
                return low;
            const int value = randoms.front();
            randoms.pop_front();
            EXPECT_TRUE(value >= low && value < high);
            return value;
        };
        auto creator = std::make_unique<WaterSpecialLevelDataCreator>(inputs);
        auto& ref = *creator;
        WaterLevelsConfigManager::SetSpecialLevelSource(std::move(creator));
        return ref;
    }
    // mode is an output as well: it comes back as the mode of the level really given, which may be
    // a fallback.
    game::WaterLevelData Level(int level, GamePlayMode& mode) {
        return WaterLevelsConfigManager::GetMainLevel(level, mode);
    }

    int group = 1;
    puzzle_test::LevelFiles files;
    std::set<std::string> present;
    std::set<GamePlayMode> missingKinds;
    std::set<GamePlayMode> configured = {GamePlayMode::Special_piggy};
    bool multiHigh = false;
    std::deque<int> randoms;
};

// The play count belongs to the difficulty and not to the level number: levels 1 and 2 share key
// 348180, so level 2 gets the second puzzle.
TEST_F(SpecialLevelCreatorTest, EachPlayOfADifficultyTakesTheNextPuzzle) {
    Install();
    GamePlayMode mode = GamePlayMode::Normal;
    EXPECT_EQ(Level(1, mode).level_id, 11);
    EXPECT_EQ(mode, GamePlayMode::Special_piggy);
    auto second = Level(2, mode);
    EXPECT_EQ(second.level_id, 12);
    EXPECT_EQ(second.randSeed, 102);
    EXPECT_FLOAT_EQ(second.win_rate, 0.78f);
    EXPECT_EQ(second.level_index, 2);
    EXPECT_EQ(game::PuzzleModules::SpecialLevelSave().GetPlayCount(348180), 2);
    // The third play wraps around the three puzzles once counts pass them.
    game::PuzzleModules::SpecialLevelSave().AddPlayCount(348180, 2);
    // The count is now 2 + 2 = 4, and 4 % 3 = 1 points to the second of the three lines, id 12.
    EXPECT_EQ(Level(1, mode).level_id, 12);
}

// Multi-high records carry no mask id and a fallback line comes from another
// file than the sequence names: either way the next level of the difficulty
// still takes the next line.
TEST_F(SpecialLevelCreatorTest, TheNextLevelOfADifficultyTakesTheNextLine) {
    struct Case {
        const char* name;
        bool multiHigh;
        bool kindsMissing;
        std::vector<std::string> sequence;
    };
    const std::vector<Case> cases = {
        {"multi-high with a mask id", true, false, {"481,80,3", "481,80,3", "481,80,3"}},
        {"fallback to another mask", false, true, {"481,80,0", "481,80,0", "481,80,0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case runs the fixture's set-up and clean-up itself; without this the second case
        // would go on from a play count of 3.
        SetUp();
        files.Put(kSequence, "1.txt", ListText(c.sequence));
        // Only mask 3 is listed, so a fallback cannot settle on another mask of this rate.
        files.Put(kPiggy, "lib_info.txt", R"({"typeInfo":[{"key":3348180,"value":3}]})");
        files.Put(kPiggy, "80_3.txt",
                  ListText({"21|481,201,0.8,3", "22|481,202,0.8,3", "23|481,203,0.8,3"}));
        multiHigh = c.multiHigh;
        if (c.kindsMissing)
            missingKinds = {GamePlayMode::Special_piggy};
        Install();
        randoms = {3, 3, 3};  // each fallback draws mask 3 at once
        std::vector<int> ids;
        for (int level = 1; level <= 3; ++level) {
            GamePlayMode mode = GamePlayMode::Normal;
            ids.push_back(Level(level, mode).level_id);
        }
        EXPECT_EQ(ids, (std::vector<int>{21, 22, 23}));
        // Plays are counted under the file really read, mask 3, even where the sequence names mask
        // 0. Otherwise this count would stay at 0 and puzzle 21 would come three times.
        EXPECT_EQ(game::PuzzleModules::SpecialLevelSave().GetPlayCount(3348180), 3);
        TearDown();
    }
}

TEST(SpecialLevelCreatorNames, BundlesFilesAndKeysOfALibrary) {
    EXPECT_EQ(WaterSpecialLevelDataCreator::GetLibraryBundleId(481),
              "remote/pathlevellibrary/mode_481");
    EXPECT_EQ(WaterSpecialLevelDataCreator::GetLibraryFileName(80, 0), "80.txt");
    EXPECT_EQ(WaterSpecialLevelDataCreator::GetLibraryFileName(80, 3), "80_3.txt");
    // 300000 + 481 * 100 + 80 = 348180; mask 3 adds 3000000, as in the keys of lib_info.txt above.
    EXPECT_EQ(WaterSpecialLevelDataCreator::LibraryKey(481, 80, 0), 348180);
    // The hundreds of the rate do not enter the key, so 145 and 45 share one.
    EXPECT_EQ(WaterSpecialLevelDataCreator::LibraryKey(481, 145, 2),
              WaterSpecialLevelDataCreator::LibraryKey(481, 45, 2));
}

TEST_F(SpecialLevelCreatorTest, AMaskIdPicksItsOwnFileAndHidesItsLayers) {
    Install();
    GamePlayMode mode = GamePlayMode::Normal;
    auto level = Level(3, mode);
    EXPECT_EQ(level.level_id, 21);
    EXPECT_EQ(level.maskLayoutId, 3);
    EXPECT_EQ(level.maskBits, (std::vector<int>{3, 3}));
}

TEST_F(SpecialLevelCreatorTest, AMissingBottleKindFallsBackToOtherMasksOfTheSameMode) {
    missingKinds = {GamePlayMode::Special_piggy};
    Install();
    randoms = {5, 3};  // mask 5 has no puzzles, mask 3 has one
    GamePlayMode mode = GamePlayMode::Normal;
    EXPECT_EQ(Level(1, mode).level_id, 21);
    EXPECT_TRUE(log.has(engine::LogKind::Warning, "PzRes Not Ready:Special_piggy"));
    EXPECT_TRUE(log.has(engine::LogKind::Warning, "1 Res Not Ready:Special_piggy Rate:80"));
}

TEST_F(SpecialLevelCreatorTest, AMissingLibraryFallsBackToOtherModesThenToTheLastFallback) {
    Install();
    GamePlayMode mode = GamePlayMode::Normal;
    // Level 4 is rabbit at 45, whose library is not downloaded; every random try
    // lands on mask 0 of the first fallback mode (piggy), which has no 45 puzzles.
    auto level = Level(4, mode);
    EXPECT_EQ(mode, GamePlayMode::Special_piggy);
    EXPECT_EQ(level.level_id, 11);  // 80.txt of piggy, the last fallback
    EXPECT_TRUE(log.has(engine::LogKind::Warning, "LevelRes Not Ready:Special_rabbit2 WinRate:45"));
}

TEST_F(SpecialLevelCreatorTest, DataWithoutALevelGivesABuiltInLevel) {
    struct Case {
        const char* name;
        std::function<void()> damage;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"missing sequence file", [this] { files.Remove(kSequence, "1.txt"); }, "1.txt"},
        {"library file with no lines", [this] { files.Put(kPiggy, "80.txt", ListText({})); },
         "has no lines"},
        {"mode without configuration", [this] { configured.clear(); },
         "No special configuration of Special_piggy"},
        {"missing last fallback",
         [this] {
             // The library is marked absent so that the search runs down to the last fallback,
             // whose file is then missing as well.
             present.clear();
             files.Remove(kPiggy, "80.txt");
         },
         "80.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.damage();
        Install();
        // A separate log for each case, so a message from an earlier case cannot pass for this
        // one.
        testing_support::CapturedLog caseLog;
        // Starts as a special mode, so finding Normal afterwards proves that the call wrote it.
        GamePlayMode mode = GamePlayMode::Special_piggy;
        auto record = Level(1, mode);
        EXPECT_EQ(mode, GamePlayMode::Normal);
        EXPECT_TRUE(
            caseLog.has(engine::LogKind::Warning, "Level 1: no level data, built-in level"));
        EXPECT_TRUE(caseLog.has(engine::LogKind::Error, c.logged));
        game::WaterGame game;
        game.SetupMainLevel(game::GameStartEntrance::ColdStart, mode, 1, "main_enter");
        EXPECT_TRUE(game.SetupLevel(record, false));
        TearDown();
    }
}

// Two levels of one group share a single read of each file. A new group number makes the creator
// drop what it holds and read the other bundle, where level 1 names mask 3 and gives puzzle 21.
TEST_F(SpecialLevelCreatorTest, AGroupChangeReloadsTheCircleAndEmptiesTheCache) {
    files.Put("remote/pathlevel/specialshapeb", "1.txt", ListText({"481,80,3"}));
    Install();
    GamePlayMode mode = GamePlayMode::Normal;
    Level(1, mode);
    Level(2, mode);
    EXPECT_EQ(files.reads["circle_info.txt"], 1);
    EXPECT_EQ(files.reads["1.txt"], 1);
    group = 2;  // the second sequence bundle
    EXPECT_EQ(Level(1, mode).level_id, 21);
    EXPECT_EQ(files.reads["circle_info.txt"], 2);
    EXPECT_EQ(files.reads["1.txt"], 2);
}

TEST_F(SpecialLevelCreatorTest, PreparingTenLevelsPutsTheNearestThreeFirst) {
    std::vector<std::string> lines;
    for (int l = 0; l < 20; ++l)
        lines.push_back(std::to_string(100 + l) + ",80,0");
    // Twenty lines, each with a mode of its own: level n has mode 100 + n - 1, so a prepared kind
    // tells which level asked for it.
    files.Put(kSequence, "1.txt", ListText(lines));
    std::vector<std::pair<int, bool>> prepared;
    game::SpecialLevelResources resources;
    resources.puzzleIds = [](GamePlayMode mode) {
        return std::vector<int>{static_cast<int>(mode)};
    };
    resources.preparePuzzle = [&](int kind, bool high) { prepared.emplace_back(kind, high); };
    game::PuzzleModules::SpecialLevelSave().SetResources(resources);
    Install();
    WaterLevelsConfigManager::PrepareLevels(5, 10);
    std::vector<std::pair<int, bool>> expected;
    // Levels 5 to 14 are prepared from the farthest to the nearest, and only 5, 6 and 7 carry the
    // high flag: the list runs from (113, false) to (104, true).
    for (int level = 14; level >= 5; --level)
        expected.emplace_back(100 + level - 1, level < 8);
    EXPECT_EQ(prepared, expected);
}

}  // namespace
