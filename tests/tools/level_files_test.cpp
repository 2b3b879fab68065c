// The level texts: each writer read back by its reader, and the exact texts
// the game's readers are written against.

#include <gtest/gtest.h>

#include <set>

#include "puzzle/level_config.h"
#include "tools/levels/difficulty.h"
#include "tools/levels/level_files.h"
#include "tools/levels/mode_catalog.h"

namespace {

using namespace levelgen;

// Pins the text formats shared by the level tool and the game, and the rules that tie names, keys
// and win rates to them. Writers are first held to literal strings, then the catalog's layouts and
// masks are written, read and written again, so a change on one side alone shows up. Damaged texts
// must give an empty result rather than a partly filled record. The last test turns to the catalog
// itself and checks that each design agrees with its own board count and capacities.
TEST(LevelFiles, ExactTextsOfLines) {
    EXPECT_EQ(SequenceLineText({481, 80, 0}), "481,80,0");
    EXPECT_EQ(LibraryLineText({12, 481, 987, 0.8f, 0}), "12|481,987,0.8");
    EXPECT_EQ(LibraryLineText({12, 481, 987, 0.45f, 3}), "12|481,987,0.45,3");
    EXPECT_EQ(ParseLibraryLine("12|481,987,0.45,3"), (LibraryLine{12, 481, 987, 0.45f, 3}));
    EXPECT_EQ(ParseLibraryLine("12|481,987,0.8"), (LibraryLine{12, 481, 987, 0.8f, 0}));
    EXPECT_EQ(ParseSequenceLine("482,45,2"), (SequenceLine{482, 45, 2}));
    for (const char* bad :
         {"", "12", "12|481,987", "x|481,987,0.8", "12|481,987,0.8x", "12|481,987,0.8,"}) {
        EXPECT_FALSE(ParseLibraryLine(bad)) << bad;
    }
    EXPECT_FALSE(ParseSequenceLine("481,80"));
    EXPECT_EQ(LevelListText({"481,80,0", "482,75,1"}), R"({"levels":["481,80,0","482,75,1"]})");
    EXPECT_EQ(CircleInfoText({201, 1000}), R"({"startCircleLevel":201,"endCircleLevel":1000})");
    EXPECT_EQ(LibraryInfoText({{348180, 24}}), R"({"typeInfo":[{"key":348180,"value":24}]})");
    EXPECT_EQ(MaskLayoutText({{0, 1, 3}}), R"({"maskBits":[0,1,3]})");
}

TEST(LevelFiles, NamesAndKeys) {
    // The last two digits of the key hold the rate class, here 80. That is why the next line
    // expects 145 and 45 to meet in one key: only the class modulo 100 counts there.
    EXPECT_EQ(LibraryKey(481, 80, 0), 348180);
    EXPECT_EQ(LibraryKey(481, 145, 2), LibraryKey(481, 45, 2));
    // Mask 0 stands for no mask and adds nothing to the name, while mask 3 adds "_3". Library
    // lines follow the same habit, leaving out a last field of 0.
    EXPECT_EQ(LibraryFileName(80, 0), "80.txt");
    EXPECT_EQ(LibraryFileName(45, 3), "45_3.txt");
    EXPECT_EQ(LibraryBundleId(481), "remote/pathlevellibrary/mode_481");
    EXPECT_EQ(LayoutFileName(481), "layout_481.txt");
    EXPECT_EQ(MaskLayoutFileName(3), "mask_layout_3.txt");
    EXPECT_EQ(SequenceFileName(101), "101.txt");
    // Packed by the tool, unpacked by the game.
    using game::SpecialResInfo;
    // Ids are packed one per byte with the first in the lowest byte: 769 is 3 * 256 + 1 and gives
    // {1, 3}, while 263 is 1 * 256 + 7 and gives {7, 1}. A packed 0 holds no ids at all.
    EXPECT_EQ(SpecialResInfo::Unpack(769), (std::vector<int>{1, 3}));
    EXPECT_EQ(SpecialResInfo::Unpack(263), (std::vector<int>{7, 1}));
    EXPECT_EQ(SpecialResInfo::Unpack(5), (std::vector<int>{5}));
    EXPECT_TRUE(SpecialResInfo::Unpack(0).empty());
    EXPECT_EQ(SpecialResInfo::Unpack(PackPuzzleIds({120, 104, 3})),
              (std::vector<int>{120, 104, 3}));
    EXPECT_EQ(PackPuzzleIds({121}), 121);
}

TEST(LevelFiles, WinRateClassesAndWrittenRates) {
    struct Case {
        float rate;
        int rateClass;
    };
    // The game looks a level's library up by the class the tool filed it under.
    for (const Case c : {Case{0.43f, 45},
                         {0.425f, 45},
                         {0.42f, 40},
                         {0.8f, 80},
                         {0.97f, 95},
                         {0.975f, 100},
                         {0.01f, 0},
                         {0.024f, 0},
                         {0.025f, 5},
                         {0.0f, 0},
                         {1.0f, 100}}) {
        // A class is the nearest multiple of five percent, with the midpoint going up: 0.425
        // belongs to 45 but 0.42 to 40, and 0.025 to 5 but 0.024 to 0. Both implementations must
        // agree at these edges, or the game would look in another file.
        EXPECT_EQ(WinRateClass(c.rate), c.rateClass) << c.rate;
        EXPECT_EQ(game::WaterLevelsConfigManager::GetWinRateClass(c.rate), c.rateClass) << c.rate;
    }
    // A measured rate near the edge of its class is written inside it, and the
    // written text reads back into the same class.
    for (double measured = 0.0; measured <= 1.0; measured += 0.0025) {
        const int rateClass = WinRateClass(static_cast<float>(measured));
        // The class is fixed from the measured rate first and handed over with it, so rounding for
        // the text cannot move a line into a neighbouring class.
        const float written = WrittenWinRate(measured, rateClass);
        const auto line = ParseLibraryLine(LibraryLineText({1, 481, 1, written, 0}));
        ASSERT_TRUE(line);
        EXPECT_EQ(WinRateClass(line->winRate), rateClass) << measured;
    }
}

// The layout, mask and index texts are the game's records: read by the game's
// reader and written again, every shipped text comes back byte for byte.
TEST(LevelFiles, EveryShippedLayoutReadsBackEqual) {
    for (const ModeDesign& d : ShippedModes()) {
        const std::string text = LayoutConfigText(d.layout);
        const auto layout = ReadLayoutConfig(text);
        ASSERT_TRUE(layout) << d.name;
        EXPECT_EQ(LayoutConfigText(*layout), text) << d.name;
        // Comparing two written texts would not reveal a field the writer leaves out, so the
        // parsed config is also held against the design it came from.
        EXPECT_EQ(BoardCount(layout->modeConfig), BoardCount(d.config())) << d.name;
        for (const auto& [id, mask] : d.masks) {
            const auto read = ReadMaskLayout(MaskLayoutText(mask));
            ASSERT_TRUE(read) << d.name << " mask " << id;
            EXPECT_EQ(read->maskBits, mask.maskBits) << d.name << " mask " << id;
        }
    }
    // The two lists run in parallel: the second packed value belongs to the second mode, so 482
    // must give back {121, 104}, in that order.
    const auto index = ReadResInfo(ResInfoText({{481, 482}, {120, PackPuzzleIds({121, 104})}}));
    ASSERT_TRUE(index);
    EXPECT_EQ(index->modes, (std::vector<int>{481, 482}));
    EXPECT_EQ(index->GetPuzzleIds(482), (std::vector<int>{121, 104}));
    EXPECT_EQ(ReadCircleInfo(CircleInfoText({201, 1000})), (CircleInfo{201, 1000}));
    EXPECT_EQ(ReadLevelList(LevelListText({"a", "b"})), (std::vector<std::string>{"a", "b"}));
}

TEST(LevelFiles, LibraryInformationAddsUpRepeatedKeys) {
    // The repeated key stands on both sides of another one, so the sum 3 + 4 = 7 cannot come from
    // merging neighbours only, and a reader keeping the first or last value would fail.
    const auto dic = ReadLibraryInfo(LibraryInfoText({{348180, 3}, {348175, 2}, {348180, 4}}));
    ASSERT_TRUE(dic);
    EXPECT_EQ(dic->at(348180), 7);
    EXPECT_EQ(dic->at(348175), 2);
}

TEST(LevelFiles, DamagedTextsAreRefusedNotGuessed) {
    // The cases go from no text, through broken JSON and a wrong top-level type, to the right key
    // holding a number where a list is needed.
    for (const char* bad : {"", "not json", "[1,2]", R"({"levels":3})"})
        EXPECT_FALSE(ReadLevelList(bad)) << bad;
    for (const char* bad : {"{", "[]", R"({"mode":481,"layoutInfo":[]})", R"({"modeConfig":7})"})
        EXPECT_FALSE(ReadLayoutConfig(bad)) << bad;
    EXPECT_FALSE(ReadResInfo("[]"));
    EXPECT_FALSE(ReadMaskLayout("3"));
    EXPECT_FALSE(ReadCircleInfo("7"));
}

TEST(ModeCatalog, FamiliesLayoutsAndTheLastFallback) {
    const auto& modes = ShippedModes();
    std::set<int> families;
    for (const ModeDesign& d : modes) {
        families.insert(d.family);
        const game::SpecialModeConfig& c = d.config();
        // This one count governs positions and mask bits alike, so a bottle added to a design
        // needs an entry in each of those lists.
        const int places = BoardCount(c);
        // A position for every board index, the extra bottle included.
        EXPECT_EQ(static_cast<int>(d.layout.layoutInfo.xPoses.size()), places) << d.name;
        EXPECT_EQ(static_cast<int>(d.layout.layoutInfo.yPoses.size()), places) << d.name;
        // The high bottles hold exactly the units of their colours.
        if (c.isMultiHigh) {
            // Entry k of the capacities belongs to entry k of the target colours. For instance, a
            // ColorGroup value of 2 with a LowCapacity of 4 requires a high bottle of exactly 8.
            for (size_t k = 0; k < c.multiHighTargetColors.size(); ++k)
                EXPECT_EQ(c.multiHighCapacity[k],
                          c.ColorGroup[c.multiHighTargetColors[k]] * c.LowCapacity);
        } else {
            EXPECT_EQ(c.HighCapacity, c.ColorGroup[c.SpecialBottleColorId()] * c.LowCapacity);
        }
        for (const auto& [id, mask] : d.masks) {
            // Numbering starts at 1 because 0 already means a board without a mask.
            EXPECT_GE(id, 1);
            EXPECT_LE(id, 8);
            EXPECT_EQ(static_cast<int>(mask.maskBits.size()), places);
        }
    }
    EXPECT_GE(families.size(), 12u);
    ASSERT_TRUE(FindMode(481));
    EXPECT_EQ(FindMode(481)->name, "Special_piggy");
    EXPECT_FALSE(FindMode(18));
}

}  // namespace
