// The layout texts the level tools write, read by the game's readers, and the
// shipped layouts laid out by the game's layout rules on the supported screens,
// with the shipped bottle kinds' frames and caps.

#include <gtest/gtest.h>

#include <map>

#include "engine/bundle_file.h"
#include "framework/json_util.h"
#include "puzzle/special_layout_config.h"
#include "puzzle/water_game_play_adapt.h"
#include "support/captured_log.h"
#include "support/package_dir.h"
#include "tools/levels/board_frame.h"
#include "tools/levels/deliver_levels.h"
#include "tools/levels/level_files.h"
#include "tools/levels/mode_catalog.h"

namespace {

using game::GamePlayMode;
using game::SpecialLayoutConfigManger;

// The shipped layout and mask texts as the writers make them, served plainly.
class ShippedLayouts {
public:
    // Fills the text map first and then hands the game's static managers a source that reads from
    // it. While an instance lives, these statics belong to it, so tests create one at a time.
    ShippedLayouts() {
        for (const levelgen::ModeDesign& d : levelgen::ShippedModes()) {
            const std::string bundle = levelgen::LibraryBundleId(d.mode);
            texts_[{bundle, levelgen::LayoutFileName(d.mode)}] =
                levelgen::LayoutConfigText(d.layout);
            for (const auto& [id, mask] : d.masks)
                texts_[{bundle, levelgen::MaskLayoutFileName(id)}] = levelgen::MaskLayoutText(mask);
        }
        game::SpecialResInfo index;
        for (const levelgen::ModeDesign& d : levelgen::ShippedModes()) {
            index.modes.push_back(d.mode);
            index.pzIds.push_back(levelgen::PackPuzzleIds(levelgen::ModePuzzleIds(d)));
        }
        texts_[{"remote/pathlevel/specialshape", "res_info.txt"}] = levelgen::ResInfoText(index);
        game::SpecialLayoutSources sources;
        // Captures this, so the object must stay where it is and outlive the registration; the
        // destructor resets the managers before texts_ goes. An asset not in the map is answered
        // as absent.
        sources.texts = [this](const std::string& bundle,
                               const std::string& asset) -> std::optional<std::string> {
            auto it = texts_.find({bundle, asset});
            if (it == texts_.end())
                return std::nullopt;
            return it->second;
        };
        sources.present = [](const std::string&) { return true; };
        sources.resInfoBundle = [] { return std::string("remote/pathlevel/specialshape"); };
        SpecialLayoutConfigManger::Reset(std::move(sources));
        SpecialLayoutConfigManger::Init(1);
        game::WaterGamePlayAdapt::ResetStatics();
        // The deliver layouts take the same way as the others, written to text and read back. Text
        // that can't be read leaves an empty set.
        auto deliver = game::WaterGamePlayAdapt::ReadDeliverConfigs(
            levelgen::DeliverLayoutsText(levelgen::ShippedDeliverLayouts()));
        game::WaterGamePlayAdapt::SetDeliverConfigs(deliver.value_or(game::DeliverConfigs()));
    }
    // The source looks in texts_ at the time of each call, so a text replaced here is seen by
    // later reads. Call it before the layout in question is asked for.
    void Override(const std::string& bundle, const std::string& asset, std::string text) {
        texts_[{bundle, asset}] = std::move(text);
    }
    ~ShippedLayouts() {
        SpecialLayoutConfigManger::Reset();
        game::WaterGamePlayAdapt::ResetStatics();
    }

private:
    std::map<std::pair<std::string, std::string>, std::string> texts_;
};

// Compares field by field, so a new layout field needs its own line here to be covered.
TEST(LayoutTexts, EveryShippedLayoutReadsBackAsWritten) {
    ShippedLayouts shipped;
    for (const levelgen::ModeDesign& d : levelgen::ShippedModes()) {
        SCOPED_TRACE(d.name);
        const auto mode = static_cast<GamePlayMode>(d.mode);
        game::SpecialLayoutConfig read;
        ASSERT_TRUE(SpecialLayoutConfigManger::TryGetLayoutConfig(mode, read));
        EXPECT_EQ(read.mode, d.mode);
        const game::SpecialLayoutInfo& l = d.layout.layoutInfo;
        EXPECT_EQ(read.layoutInfo.rowsCount, l.rowsCount);
        EXPECT_EQ(read.layoutInfo.colsCount, l.colsCount);
        // Scales and positions are compared exactly and not within a tolerance, so the writer has
        // to print enough digits for the reader to get the same number back.
        EXPECT_EQ(read.layoutInfo.extraScale, l.extraScale);
        EXPECT_EQ(read.layoutInfo.xPoses, l.xPoses);
        EXPECT_EQ(read.layoutInfo.yPoses, l.yPoses);
        EXPECT_EQ(read.layoutInfo.multiHighScale, l.multiHighScale);
        const game::SpecialModeConfig& m = d.config();
        const game::SpecialModeConfig& g = read.modeConfig;
        EXPECT_EQ(g.HighCapacity, m.HighCapacity);
        EXPECT_EQ(g.HighBottleCount, m.HighBottleCount);
        EXPECT_EQ(g.HighBegin, m.HighBegin);
        EXPECT_EQ(g.TargetIndex, m.TargetIndex);
        EXPECT_EQ(g.BackOffset, m.BackOffset);
        EXPECT_EQ(g.pzID, m.pzID);
        EXPECT_EQ(g.LowCapacity, m.LowCapacity);
        EXPECT_EQ(g.LowCount, m.LowCount);
        EXPECT_EQ(g.ColorGroup, m.ColorGroup);
        EXPECT_EQ(g.isMultiHigh, m.isMultiHigh);
        EXPECT_EQ(g.multiHighTargetIndex, m.multiHighTargetIndex);
        EXPECT_EQ(g.multiHighPzId, m.multiHighPzId);
        EXPECT_EQ(g.multiHighBackOffset, m.multiHighBackOffset);
        EXPECT_EQ(g.SpecialBottleColorId(), m.SpecialBottleColorId());
        for (const auto& [id, mask] : d.masks) {
            auto bits = SpecialLayoutConfigManger::GetMaskLayout(mode, id);
            ASSERT_TRUE(bits) << id;
            EXPECT_EQ(bits->maskBits, mask.maskBits) << id;
        }
        // Every bottle kind of the mode is named by the resource index.
        for (int kind : levelgen::ModePuzzleIds(d))
            EXPECT_TRUE(SpecialLayoutConfigManger::IsSpecialResPuzzle(kind)) << kind;
        EXPECT_EQ(SpecialLayoutConfigManger::GetPuzzleIds(mode),
                  std::optional(levelgen::ModePuzzleIds(d)));
    }
}

TEST(LayoutTexts, DeliverLayoutsReadBackAsWritten) {
    const auto& written = levelgen::ShippedDeliverLayouts();
    auto read = game::WaterGamePlayAdapt::ReadDeliverConfigs(levelgen::DeliverLayoutsText(written));
    ASSERT_TRUE(read);
    // The sizes are asserted before the loops index both lists side by side.
    ASSERT_EQ(read->conf.size(), written.size());
    for (size_t k = 0; k < written.size(); ++k) {
        const game::DeliverLayoutConfig& g = read->conf[k];
        EXPECT_EQ(g.id, written[k].id);
        EXPECT_EQ(g.scale, written[k].scale);
        EXPECT_EQ(g.bigBottleScale, written[k].bigBottleScale);
        EXPECT_EQ(g.rearrangedBottleIndexList, written[k].rearrangedBottleIndexList);
        ASSERT_EQ(g.layout.size(), written[k].layout.size());
        for (size_t p = 0; p < g.layout.size(); ++p) {
            EXPECT_EQ(g.layout[p].x, written[k].layout[p].x);
            EXPECT_EQ(g.layout[p].y, written[k].layout[p].y);
        }
    }
}

// Board sizes each shipped play mode is played with.
struct BoardCase {
    GamePlayMode mode;
    int bottles;
};

// Gives one board for each bottle count from 5 to 20 in normal play, then one per shipped mode and
// one per deliver layout. New modes and layouts join by being in the shipped lists.
std::vector<BoardCase> ShippedBoards() {
    std::vector<BoardCase> boards;
    // Built-in levels: three to six colours and two empty bottles; the grid's
    // two- and three-row boards, where caps meet the row above, up to 20 bottles.
    for (int n = 5; n <= 20; ++n)
        boards.push_back({GamePlayMode::Normal, n});
    for (const levelgen::ModeDesign& d : levelgen::ShippedModes())
        boards.push_back({static_cast<GamePlayMode>(d.mode), levelgen::BoardCount(d.config())});
    const auto& deliver = levelgen::ShippedDeliverLayouts();
    // A deliver layout's play mode follows from its position: the first is 1101, the second 1102.
    // Reordering the list changes which mode uses which layout.
    for (size_t k = 0; k < deliver.size(); ++k)
        boards.push_back({static_cast<GamePlayMode>(1101 + static_cast<int>(k)),
                          static_cast<int>(deliver[k].layout.size())});
    return boards;
}

// The size records of the bottle kinds in the built package.
levelgen::KindSizes ShippedKindSizes() {
    // Held by shared pointer so that copies of the returned function share one cache and a bundle
    // is opened once per kind, though many screens and boards ask for it.
    auto cache = std::make_shared<std::map<int, game::BottleSize>>();
    return [cache](int kind) {
        auto it = cache->find(kind);
        if (it != cache->end())
            return it->second;
        game::BottleSize size;
        std::string error;
        const auto bundle = engine::Bundle::load_from_file(
            testing_support::PackageDir() / "bundles" /
                ("remote/pathbottle/pz" + std::to_string(kind) + ".u3d"),
            engine::kBundleFileHeaderSize, &error);
        // A bundle that did not load becomes an empty handle, so the failure is reported below
        // with the kind and the load error.
        const engine::AssetHandle text =
            bundle ? bundle->load_asset("bottle.json", engine::AssetType::Text)
                   : engine::AssetHandle();
        const auto read = game::JsonUtil::FromJson<game::BottleSize>(text.text());
        if (read)
            size = *read;
        else
            ADD_FAILURE() << "no size record of kind " << kind << " " << error;
        // A default size is cached after a failure too, so a missing record is reported once and
        // not again for each board.
        return cache->emplace(kind, size).first->second;
    };
}

TEST(BoardLayout, NoBottleOverlapsOrLeavesTheBoardOnAnySupportedScreen) {
    ShippedLayouts shipped;
    // Starts after the layouts are set up, so the error count at the end is about laying out the
    // boards.
    testing_support::CapturedLog log;
    const levelgen::KindSizes sizes = ShippedKindSizes();
    std::vector<std::string> problems;
    for (const levelgen::ScreenShape& screen : levelgen::SupportedScreens()) {
        for (const BoardCase& board : ShippedBoards()) {
            auto found = levelgen::BoardProblems(screen, board.mode, board.bottles, sizes);
            problems.insert(problems.end(), found.begin(), found.end());
        }
    }
    for (const std::string& p : problems)
        ADD_FAILURE() << p;
    // Every bottle had a place of its layout, none fell back to the grid.
    EXPECT_EQ(log.count(engine::LogKind::Error), 0);
}

// The check must see a bad layout: two bottles on one place, one off the board.
TEST(BoardLayout, OverlapsAndBottlesOffTheBoardAreFound) {
    const levelgen::ModeDesign& d = levelgen::ShippedModes().front();
    const auto mode = static_cast<GamePlayMode>(d.mode);
    const levelgen::ScreenShape& screen = levelgen::SupportedScreens().front();
    struct Case {
        const char* what;
        // Where the second bottle is moved to. The first case gives it the first bottle's place;
        // the second keeps its x and sets y to 3.
        float x1, y1;
    } cases[] = {{"overlap", d.layout.layoutInfo.xPoses[0], d.layout.layoutInfo.yPoses[0]},
                 {"leaves the board", d.layout.layoutInfo.xPoses[1], 3.0f}};
    for (const Case& c : cases) {
        game::SpecialLayoutConfig bad = d.layout;
        bad.layoutInfo.xPoses[1] = c.x1;
        bad.layoutInfo.yPoses[1] = c.y1;
        // Built anew in each pass, so the managers are reset and read the overridden text instead
        // of a layout kept from the pass before.
        ShippedLayouts shipped;
        shipped.Override(levelgen::LibraryBundleId(d.mode), levelgen::LayoutFileName(d.mode),
                         levelgen::LayoutConfigText(bad));
        const auto problems =
            levelgen::BoardProblems(screen, mode, levelgen::BoardCount(d.config()));
        ASSERT_FALSE(problems.empty()) << c.what;
        EXPECT_NE(problems.front().find(c.what), std::string::npos) << problems.front();
    }
}

// A cap is part of its bottle: the same frames in a three-row board overlap once
// the cap stands above its frame, as the first bottle art had it.
TEST(BoardLayout, ACapAboveItsFrameIsFoundOverTheRowAbove) {
    struct Case {
        const char* what;
        // The frame's top edge is 205 from its centre and the cap reaches 22 past its own. An
        // anchor of 183 ends at 205, level with the frame; 216 ends at 238, which is 33 above it.
        float capAnchorY;  // from the frame's centre; the frame is 410 high, the cap 44
        bool overlaps;
    } cases[] = {{"cap inside the frame", 183, false}, {"cap 33 units above the frame", 216, true}};
    for (const Case& c : cases) {
        game::BottleSize size;
        size.bottleID = game::GamePlayConst::DefaultPuzzleId;
        size.borderSize = {126, 410};
        size.capSize = {138, 44};
        size.capAnchorPos = {0, c.capAnchorY};
        // The size function ignores the kind, so all 17 bottles share this frame and cap, and the
        // anchor is the one thing that differs between the cases.
        const auto problems =
            levelgen::BoardProblems(levelgen::SupportedScreens().front(), GamePlayMode::Normal, 17,
                                    [&](int) { return size; });
        EXPECT_EQ(!problems.empty(), c.overlaps) << c.what;
        if (c.overlaps && !problems.empty()) {
            EXPECT_NE(problems.front().find("overlap"), std::string::npos) << problems.front();
        }
    }
}

// A special high bottle takes its own kind's width, drawn as high as its place asks.
TEST(BoardLayout, ASpecialKindTooWideForItsPlaceIsFound) {
    ShippedLayouts shipped;
    const levelgen::ModeDesign& d = levelgen::ShippedModes().front();
    const auto mode = static_cast<GamePlayMode>(d.mode);
    const levelgen::KindSizes real = ShippedKindSizes();
    // Wraps the real sizes and widens just the special kinds; the default bottles keep their
    // width, so a new problem must come from a special one.
    const levelgen::KindSizes wide = [&](int kind) {
        game::BottleSize size = real(kind);
        if (kind != game::GamePlayConst::DefaultPuzzleId)
            size.borderSize.x = size.borderSize.y;  // as wide as it is high
        return size;
    };
    const levelgen::ScreenShape& screen = levelgen::SupportedScreens().front();
    const int count = levelgen::BoardCount(d.config());
    // The real sizes must give no problem on this very board, or the second expectation would hold
    // for another reason.
    EXPECT_TRUE(levelgen::BoardProblems(screen, mode, count, real).empty());
    EXPECT_FALSE(levelgen::BoardProblems(screen, mode, count, wide).empty());
}

}  // namespace
