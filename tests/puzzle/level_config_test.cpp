#include "puzzle/level_config.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bundles/bundle_test_fixture.h"
#include "engine/base64.h"
#include "engine/crypto.h"
#include "framework/base_module.h"
#include "framework/text_encrypt_util.h"
#include "level_text_fixture.h"
#include "puzzle/puzzle_modules.h"
#include "puzzle/water_game.h"
#include "puzzle/water_special_level_save_module.h"
#include "puzzle_fixture.h"

namespace {

using game::GamePlayMode;
using game::LevelSequence;
using game::SequenceLine;
using game::WaterLevelsConfigManager;
using puzzle_test::Encipher;
using puzzle_test::LevelFiles;
using puzzle_test::ListText;
using puzzle_test::UsePackageKeys;

// Gives a test four enciphered files of a hundred lines, which cover levels 1 to 400. A test that
// needs something else puts its own text under the same name before the sequence first reads it.
class LevelConfigTest : public puzzle_test::PuzzleTest {
protected:
    void SetUp() override {
        PuzzleTest::SetUp();
        UsePackageKeys();
        // Levels L of file s read "mode,rate,0" with mode = L so each entry is recognisable.
        for (int first : {1, 101, 201, 301}) {
            std::vector<std::string> lines;
            // For first = 101 the lines run from "101,80,0" to "200,80,0", so entry 0 of 101.txt
            // belongs to level 101.
            for (int l = first; l < first + 100; ++l)
                lines.push_back(std::to_string(l) + ",80,0");
            files.Put(bundle, game::SequenceFileName(first), ListText(lines));
        }
    }
    // These resets act on static state. A generator or a play count left by one test would
    // otherwise reach the next, and the exact counts expected below would depend on test order.
    void TearDown() override {
        game::TextEncryptUtil::ResetResourceReader();
        game::PuzzleModules::Reset();
        game::BaseModule::ResetDirtySet();
        WaterLevelsConfigManager::Reset();
        PuzzleTest::TearDown();
    }
    // Returns -1 for a missing line, which cannot be mistaken for a fixture entry because those
    // modes run from 1 to 400.
    int ModeOf(LevelSequence& sequence, int level) {
        auto line = sequence.GetSequenceLine(level);
        return line ? static_cast<int>(line->mode) : -1;
    }
    std::string bundle = std::string(game::kSequenceBundleId);
    LevelFiles files;
};

// The levels sit on both sides of a file boundary: 100 is entry 99 of 1.txt, 101 is entry 0 of
// 101.txt, and 400 is the last entry of 301.txt.
TEST_F(LevelConfigTest, LevelsFindTheirFileAndEntry) {
    LevelSequence sequence(files.Source(), [this] { return bundle; });
    sequence.Renew();  // no circle file: numbers are used as they are
    EXPECT_EQ(ModeOf(sequence, 1), 1);
    EXPECT_EQ(ModeOf(sequence, 100), 100);
    EXPECT_EQ(ModeOf(sequence, 101), 101);
    EXPECT_EQ(ModeOf(sequence, 400), 400);
    EXPECT_EQ(ModeOf(sequence, 401), -1);  // no file 401.txt
    EXPECT_TRUE(log.has(engine::LogKind::Error, "401.txt"));
    for (int level = 1; level <= 100; ++level)
        sequence.GetSequenceLine(level);
    // The count covers the whole test, including the lookups of levels 1 and 100 above, so 102
    // lookups share one read.
    EXPECT_EQ(files.reads["1.txt"], 1);  // cached
}

// The circle 201 to 300 is 100 levels long. A level past its end becomes 201 + (level - 301) %
// 100: 450 gives 201 + 149 % 100 = 250, and 1000 gives 201 + 99 = 300. Levels up to the end, such
// as 200 and 300, keep their number. Mapping comes before the file is chosen, so level 1000 finds
// a line although no file exists for it.
TEST_F(LevelConfigTest, LevelsPastTheCircleComeBackIntoIt) {
    files.Put(bundle, "circle_info.txt", R"({"startCircleLevel":201,"endCircleLevel":300})");
    LevelSequence sequence(files.Source(), [this] { return bundle; });
    sequence.Renew();
    for (auto [level, mapped] : std::vector<std::pair<int, int>>{
             {300, 300}, {301, 201}, {450, 250}, {401, 201}, {200, 200}, {1000, 300}}) {
        EXPECT_EQ(sequence.MapIntoCircle(level), mapped) << level;
        EXPECT_EQ(ModeOf(sequence, level), mapped) << level;
    }
}

TEST_F(LevelConfigTest, ACircleOfZerosOrBackwardsMapsNothing) {
    // The last one's length does not fit an int (the sanitizer build sees the overflow).
    for (const char* circle : {R"({"startCircleLevel":0,"endCircleLevel":0})",
                               R"({"startCircleLevel":300,"endCircleLevel":200})",
                               R"({"startCircleLevel":-2147483648,"endCircleLevel":2147483647})"}) {
        files.Put(bundle, "circle_info.txt", circle);
        // Level 350 lies past the end of the first two circles, so it would move if they were
        // accepted. A length of end - start + 1 would be 1 for the zeros, which would send it to
        // level 0, and -99 for the backwards one, an unusable divisor.
        LevelSequence sequence(files.Source(), [this] { return bundle; });
        sequence.Renew();
        EXPECT_EQ(sequence.MapIntoCircle(350), 350) << circle;
    }
}

TEST_F(LevelConfigTest, AGroupChangeRenewsTheCacheFromTheOtherBundle) {
    std::string current = bundle;
    files.Put("b", "1.txt", ListText({"7,80,0"}));
    // The callback captures by reference, so the assignment to current below changes the bundle it
    // reports. The sequence acts on that only at Renew, so a group change has to be followed by
    // Renew or levels keep coming from the old bundle.
    LevelSequence sequence(files.Source(), [&current] { return current; });
    sequence.Renew();
    EXPECT_EQ(ModeOf(sequence, 1), 1);
    current = "b";
    EXPECT_EQ(ModeOf(sequence, 1), 1);  // still the cached file
    sequence.Renew();
    EXPECT_EQ(ModeOf(sequence, 1), 7);
}

// Each level asks for entry 0 of its file, and the four files fail at different stages: too few
// fields in the line, an empty list, deciphered text that is not JSON, and text that was never
// enciphered. All must end in an empty result, not a default line.
TEST_F(LevelConfigTest, BadSequenceTextsGiveNoLineAndALog) {
    files.Put(bundle, "1.txt", ListText({"481,80"}));
    files.Put(bundle, "101.txt", ListText({}));
    files.Put(bundle, "201.txt", "not json");
    files.PutRaw(bundle, "301.txt", "not enciphered");
    LevelSequence sequence(files.Source(), [this] { return bundle; });
    sequence.Renew();
    for (int level : {1, 101, 201, 301})
        EXPECT_FALSE(sequence.GetSequenceLine(level)) << level;
    EXPECT_TRUE(log.has(engine::LogKind::Error, "Sequence line of level 1 is bad"));
    EXPECT_TRUE(log.has(engine::LogKind::Error, "has no entry 0"));
}

// The rate must lie above 0 and at most 100, fields may hold no spaces, and a fourth field is
// ignored.
TEST(LevelLines, SequenceLines) {
    struct Case {
        const char* text;
        std::optional<SequenceLine> line;
    };
    for (const Case& c : std::vector<Case>{
             {"481,80,0", SequenceLine{GamePlayMode::Special_piggy, 80, 0}},
             {"481,45,3", SequenceLine{GamePlayMode::Special_piggy, 45, 3}},
             {"481,100,0", SequenceLine{GamePlayMode::Special_piggy, 100, 0}},
             {"481,80,0,9", SequenceLine{GamePlayMode::Special_piggy, 80, 0}},
             {"481,80", std::nullopt},
             {"481,x,0", std::nullopt},
             {"481, 80,0", std::nullopt},
             {"481,0,0", std::nullopt},  // would share the key of rate 100
             {"481,105,0", std::nullopt},
             {"", std::nullopt},
         })
        EXPECT_EQ(game::ParseSequenceLine(c.text), c.line) << c.text;
}

// The number before the bar is required, and the last field is optional and falls back to 0. A
// trailing comma is refused because it announces a field that is empty, and "nan" is refused
// although float parsers commonly accept it.
TEST(LevelLines, LibraryLines) {
    using game::LibraryLine;
    struct Case {
        const char* text;
        std::optional<LibraryLine> line;
    };
    for (const Case& c : std::vector<Case>{
             {"12|481,987,0.8", LibraryLine{12, GamePlayMode::Special_piggy, 987, 0.8f, 0}},
             {"12|481,987,0.45,3", LibraryLine{12, GamePlayMode::Special_piggy, 987, 0.45f, 3}},
             {"12,481,987,0.8", std::nullopt},
             {"12|481,987", std::nullopt},
             {"x|481,987,0.8", std::nullopt},
             {"12|481,987,nan", std::nullopt},
             {"12|481,987,0.8,", std::nullopt},
         })
        EXPECT_EQ(game::ParseLibraryLine(c.text), c.line) << c.text;
}

TEST(LevelLines, KeysAndNames) {
    // The key shows its parts as digits: 348180 contains mode 481 and rate 80. Just the last two
    // digits of the rate enter it, so 145 and 45 share a key, and a rate of 0 would collide with
    // 100.
    EXPECT_EQ(game::LibraryKey(481, 80, 0), 348180);
    EXPECT_EQ(game::LibraryKey(481, 145, 2), game::LibraryKey(481, 45, 2));
    EXPECT_EQ(game::LibraryFileName(80, 0), "80.txt");
    EXPECT_EQ(game::LibraryFileName(80, 3), "80_3.txt");
    EXPECT_EQ(game::LibraryBundleId(481), "remote/pathlevellibrary/mode_481");
}

// Entries with the same key are summed, here 3 + 2 = 5, and an absent key counts as 0. An absent
// file is different: it gives no information object at all and logs the mode.
TEST_F(LevelConfigTest, LibraryInformationAddsUpRepeatedKeys) {
    files.Put(
        "remote/pathlevellibrary/mode_481", "lib_info.txt",
        R"({"typeInfo":[{"key":348180,"value":3},{"key":348145,"value":1},{"key":348180,"value":2}]})");
    auto info = game::ReadLibraryInfo(files.Source(), 481);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Count(348180), 5);
    EXPECT_EQ(info->Count(348145), 1);
    EXPECT_EQ(info->Count(348150), 0);
    EXPECT_FALSE(game::ReadLibraryInfo(files.Source(), 491));
    EXPECT_TRUE(log.has(engine::LogKind::Error, "Load Lib_info failed:Special_rabbit2_491"));
}

// Modes and pzIds are paired by position. A packed value holds one kind per byte, lowest byte
// first: 769 is 3 * 256 + 1 and unpacks to 1 and 3, while 105 fits one byte. Zero unpacks to
// nothing.
TEST_F(LevelConfigTest, TheResourceIndexUnpacksBottleKinds) {
    files.Put(bundle, "res_info.txt", R"({"modes":[481,491],"pzIds":[105,769]})");
    auto index = game::ReadResInfo(files.Source(), bundle);
    ASSERT_TRUE(index);
    EXPECT_EQ(index->GetPuzzleIds(481), std::vector<int>{105});
    EXPECT_EQ(index->GetPuzzleIds(491), (std::vector<int>{1, 3}));
    EXPECT_FALSE(index->GetPuzzleIds(501));
    EXPECT_EQ(index->pzSet, (std::set<int>{1, 3, 105}));
    EXPECT_TRUE(game::SpecialResInfo::Unpack(0).empty());
}

// Its lines come from the rate-80 file of mask layout 3, while the records it
// makes carry no mask id (as multi-high records do).
class FakeGenerator : public game::ISpecialLevelSource {
public:
    std::optional<game::SpecialLevel> CreateLevel(int level) override {
        // Levels above 5 get no record, which makes the manager fall back to its built-in levels.
        if (level > 5)
            return std::nullopt;
        auto record =
            game::WaterLevelData::Custom(level, 4, 1, 0, false, false, {"0,0,1,1", "1,1,0,0"});
        // Mode 481, rate 80 and no mask id would lead to key 348180, while the level is returned
        // with 3348180. The difference lets the play counts show which key was used.
        record.win_rate = 0.8f;
        return game::SpecialLevel{record, GamePlayMode::Special_piggy, 3348180};
    }
    bool IsResourceReady(GamePlayMode, int, int) override { return true; }
    void PrepareModes(int, int) override {}
};

TEST_F(LevelConfigTest, AMainLevelCountsItsPlayUnderTheKeyThatChoseIt) {
    WaterLevelsConfigManager::SetSpecialLevelSource(std::make_unique<FakeGenerator>());
    // The mode is an output as well: it starts as Normal and must come back as the generator's
    // mode.
    GamePlayMode mode = GamePlayMode::Normal;
    auto record = WaterLevelsConfigManager::GetMainLevel(4, mode);
    EXPECT_EQ(mode, GamePlayMode::Special_piggy);
    EXPECT_EQ(record.level_index, 4);
    EXPECT_EQ(game::PuzzleModules::SpecialLevelSave().GetPlayCount(3348180), 1);
    WaterLevelsConfigManager::GetMainLevel(5, mode);
    EXPECT_EQ(game::PuzzleModules::SpecialLevelSave().GetPlayCount(3348180), 2);
    // Not under the key the record alone suggests.
    EXPECT_EQ(game::PuzzleModules::SpecialLevelSave().GetPlayCount(348180), 0);
}

// Levels 1 to 5 come from the generator and later ones need the fallback. The generator's board
// has exactly the three bottles required below, two filled and one empty.
TEST_F(LevelConfigTest, EveryMainLevelExistsEvenWithoutData) {
    WaterLevelsConfigManager::SetSpecialLevelSource(std::make_unique<FakeGenerator>());
    for (int level = 1; level <= 1000; ++level) {
        GamePlayMode mode = GamePlayMode::Special_piggy;
        auto record = WaterLevelsConfigManager::GetMainLevel(level, mode);
        game::WaterGame game;
        game.SetupMainLevel(game::GameStartEntrance::ColdStart, mode, level, "main_enter");
        ASSERT_TRUE(game.SetupLevel(record, true)) << level;
        ASSERT_GE(game.Bottles.size(), 3u) << level;
        ASSERT_FALSE(game.IsWin) << level;
        EXPECT_EQ(record.level_index, level);
    }
    EXPECT_TRUE(log.has(engine::LogKind::Warning, "Level 6: no level data, built-in level"));
}

// Whether the board can be won by the model's own pours and undos (depth first,
// each board visited once).
bool Solvable(game::WaterGame& game, std::set<std::vector<std::vector<int>>>& seen, int depth = 0) {
    if (game.IsWin)
        return true;
    // The board is recorded before any pour, so returning to it by another route ends at once and
    // pours back and forth cannot loop. The depth test comes first, so a board cut off there is
    // not marked as seen. A false result means that no win was found within these bounds.
    if (depth > 200 || !seen.insert(puzzle_test::Units(game.Bottles)).second)
        return false;
    std::vector<game::PackData> packs;
    const int n = static_cast<int>(game.Bottles.size());
    for (int s = 0; s < n; ++s)
        for (int t = 0; t < n; ++t) {
            // A refused pour skips the Undo below, since there is nothing to take back. TryPour
            // needs packs as an argument, but the search never reads it.
            if (s == t || !game.TryPour(s, t, packs))
                continue;
            // A win returns without undoing, so the game is left on the won board; after a failed
            // branch Undo restores the board for the next pair.
            if (Solvable(game, seen, depth + 1))
                return true;
            game.Undo();
        }
    return false;
}

TEST_F(LevelConfigTest, BuiltInLevelsCanBeWonWithoutTheExtraBottle) {
    for (int level = 1; level <= 40; ++level) {
        game::WaterGame game;
        game.SetupMainLevel(game::GameStartEntrance::ColdStart, GamePlayMode::Normal, level, "");
        ASSERT_TRUE(game.SetupLevel(WaterLevelsConfigManager::BuiltInLevel(level), true));
        // The set must be new for each level. A board remembered from another level would be
        // dropped as already visited and could make a winnable level look lost.
        std::set<std::vector<std::vector<int>>> seen;
        EXPECT_TRUE(Solvable(game, seen)) << level;
    }
}

// The real path: a text asset of a bundle, deciphered with the package's key.
class LevelBundleTest : public bundles_test::BundleFixture {
protected:
    void SetUp() override {
        BundleFixture::SetUp();
        UsePackageKeys();
    }
    void TearDown() override {
        game::TextEncryptUtil::ResetResourceReader();
        BundleFixture::TearDown();
    }
};

TEST_F(LevelBundleTest, TextsAreReadFromBundlesThroughTheCipher) {
    // Both files hold the same list, but only 1.txt is enciphered. The reader must refuse
    // plain.txt, although its content would be a valid list if taken as it is.
    WritePackageBundle("local/levels", {{"1.txt", Encipher(ListText({"481,80,0"}))},
                                        {"plain.txt", ListText({"481,80,0"})}});
    auto source = game::BundleTextSource();
    auto file = game::ReadLevelsConfig(source, "local/levels", "1.txt");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->levels, std::vector<std::string>{"481,80,0"});
    EXPECT_FALSE(game::ReadLevelsConfig(source, "local/levels", "plain.txt"));
    EXPECT_FALSE(game::ReadLevelsConfig(source, "local/levels", "missing.txt"));
    EXPECT_TRUE(log_.has(engine::LogKind::Error, "Level text missing: local/levels/missing.txt"));
}

}  // namespace
