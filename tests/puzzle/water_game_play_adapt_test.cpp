// Where the layout puts the bottles: the grid of normal levels, the fixed
// arrangements, layout-file positions, deliver points and bags, and the scale
// that fits a board into its rectangle.

#include "puzzle/water_game_play_adapt.h"

#include <gtest/gtest.h>

#include <map>

#include "framework/ui_utils.h"
#include "puzzle/special_layout_config.h"
#include "puzzle_fixture.h"

namespace {

using engine::Vec2;
using game::GamePlayMode;
using game::WaterGamePlayAdapt;

constexpr float kSlot = 540 + 32;  // border height plus half the cap

// Border 150 wide and 540 high with a cap of 64, so one slot is 540 + 64 / 2 = 572 high. The
// expected positions below are worked out from this size.
game::BottleSize Standard() {
    game::BottleSize size;
    size.borderSize = {150, 540};
    size.capSize = {124, 64};
    return size;
}

// Feeds layout files from the texts map and resets the shared state of the layout code around the
// tests, since settings and a loaded layout would otherwise carry over.
class AdaptTest : public puzzle_test::PuzzleTest {
protected:
    void SetUp() override {
        PuzzleTest::SetUp();
        WaterGamePlayAdapt::ResetStatics();
        game::SpecialLayoutSources sources;
        sources.texts = [this](const std::string&,
                               const std::string& asset) -> std::optional<std::string> {
            // The lookup goes by asset name alone and ignores the first argument. A name that is
            // not in the map counts as a missing file.
            auto it = texts.find(asset);
            if (it == texts.end())
                return std::nullopt;
            return it->second;
        };
        sources.present = [](const std::string&) { return true; };
        sources.resInfoBundle = [] { return std::string("index"); };
        game::SpecialLayoutConfigManger::Reset(std::move(sources));
    }
    void TearDown() override {
        WaterGamePlayAdapt::ResetStatics();
        // The installed sources hold a lambda that captures this fixture, so they must be replaced
        // before it is destroyed.
        game::SpecialLayoutConfigManger::Reset();
        PuzzleTest::TearDown();
    }

    // Anchors of every bottle of a board of n bottles.
    std::vector<Vec2> Anchors(WaterGamePlayAdapt& adapt, GamePlayMode mode, int n) {
        std::vector<Vec2> out;
        for (int i = 0; i < n; ++i) {
            Vec2 pos;
            float gap = 0;
            adapt.GetTubeAnchorPos(mode, Standard(), i, n, pos, gap);
            out.push_back(pos);
        }
        return out;
    }

    // The parent rectangle is captured by value, so the returned object does not depend on the
    // argument's lifetime. Width and height describe the screen, parent the area the board has to
    // fit into.
    static WaterGamePlayAdapt Screen(float width, float height, Vec2 parent = {1080, 1400}) {
        return WaterGamePlayAdapt([parent] { return parent; }, width, height);
    }

    std::map<std::string, std::string> texts;
};

// The counts may be fractional because they measure space, not bottles: six bottles stand in two
// rows of three but take 3.5 columns. In the table the count goes from one row to two after 5
// bottles and from two to three after 16, the two limits passed in.
TEST(NormalGrid, RowsAndColumnsByBottleCount) {
    struct Case {
        int n;
        float rows, cols;
    } cases[] = {{3, 1, 3},        {5, 1, 5},        {6, 2, 3.5f},     {7, 2, 4.5f},
                 {8, 2.15f, 4.5f}, {9, 2.15f, 5.5f}, {10, 2.2f, 5.5f}, {11, 2.4f, 5.5f},
                 {12, 2.3f, 6.5f}, {13, 2.4f, 7.5f}, {14, 2.4f, 7.5f}, {15, 2.4f, 8.3f},
                 {16, 2.4f, 8.5f}, {17, 3, 6},       {18, 3.15f, 6}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(WaterGamePlayAdapt::GetNormalRowsCount(c.n, 5, 16), c.rows) << c.n;
        EXPECT_FLOAT_EQ(WaterGamePlayAdapt::GetNormalColsCount(c.n, 5, 16), c.cols) << c.n;
    }
}

// The design is 1080 x 1920. A taller screen keeps the width and gains height, so 1080 x 2340
// stays as it is. A wider one keeps the height: 1536 x 2048 has a ratio of 0.75, which gives 1920
// * 0.75 = 1440 across.
TEST(ReferenceResolution, StretchesTheDesignAlongTheLongerSide) {
    struct Case {
        float w, h;
        Vec2 canvas;
    } cases[] = {{1080, 1920, {1080, 1920}},
                 {720, 1280, {1080, 1920}},
                 {1080, 2340, {1080, 2340}},
                 {1080, 2400, {1080, 2400}},
                 {1536, 2048, {1440, 1920}}};
    for (const Case& c : cases) {
        const Vec2 r = game::UIUtils::GetReferenceResolution(c.w, c.h);
        EXPECT_NEAR(r.x, c.canvas.x, 0.5f) << c.w << "x" << c.h;
        EXPECT_NEAR(r.y, c.canvas.y, 0.5f) << c.w << "x" << c.h;
    }
}

TEST_F(AdaptTest, GridRowsHoldTheirBottlesCentredUnderTheWidest) {
    auto adapt = Screen(1080, 1920);
    // Bottles per row (distinct y, top first) for a board size.
    auto rows = [&](int n) {
        // The exact y value is the key, so bottles of one row must get an identical y, or the row
        // would split in two. The descending order puts the top row first.
        std::map<float, std::vector<float>, std::greater<>> byY;
        for (Vec2 p : Anchors(adapt, GamePlayMode::Normal, n))
            byY[p.y].push_back(p.x);
        std::vector<std::vector<float>> out;
        for (auto& [y, xs] : byY)
            out.push_back(xs);
        return out;
    };
    EXPECT_EQ(rows(5).size(), 1u);
    auto six = rows(6);
    ASSERT_EQ(six.size(), 2u);
    EXPECT_EQ(six[0].size(), 3u);
    EXPECT_EQ(six[1].size(), 3u);
    auto seven = rows(7);
    ASSERT_EQ(seven.size(), 2u);
    ASSERT_EQ(seven[0].size(), 4u);
    ASSERT_EQ(seven[1].size(), 3u);
    EXPECT_FLOAT_EQ(seven[1][0], (seven[0][0] + seven[0][1]) / 2);  // centred under the first
    EXPECT_FLOAT_EQ(seven[1][2], (seven[0][2] + seven[0][3]) / 2);
    auto seventeen = rows(17);
    ASSERT_EQ(seventeen.size(), 3u);
    EXPECT_EQ(seventeen[0].size(), 6u);
    EXPECT_EQ(seventeen[1].size(), 6u);
    EXPECT_EQ(seventeen[2].size(), 5u);
}

// The first bottle stands in the top row, so its y is the row offset in slots plus the shift. Six
// bottles on 1080 x 1920 give 0.535 * 572 + 35 = 341.02, and on 1536 x 2048 the shift becomes 2048
// / 1536 * 15 = 20.
TEST_F(AdaptTest, BaseShiftsOfTheGridByScreen) {
    struct Case {
        float w, h;
        int n;
        float rowOffset;  // of the first bottle, in slots
        float shift;
    } cases[] = {
        {1080, 1920, 5, 0, 52},      {1080, 1920, 6, 0.535f, 35}, {1080, 1920, 17, 0.98f, 50},
        {1536, 2048, 6, 0.535f, 20},  // wide: screen height / width * 15
        {1080, 2700, 6, 0.535f, 59},  // tall and narrow: lowered to 2520 first
        {1080, 2700, 5, 0, 0},        // taller than 2520: no top shift
    };
    for (const Case& c : cases) {
        // A new object for each case matters, because placing several rows on a tall screen lowers
        // the height it remembers.
        auto adapt = Screen(c.w, c.h);
        const Vec2 first = Anchors(adapt, GamePlayMode::Normal, c.n).front();
        EXPECT_NEAR(first.y, c.shift + c.rowOffset * kSlot, 0.01f)
            << c.w << "x" << c.h << " " << c.n;
    }
}

TEST_F(AdaptTest, TheLoweredScreenHeightStaysForLaterLevels) {
    auto adapt = Screen(1080, 2700);
    EXPECT_FLOAT_EQ(adapt.DesignScreenHeight(), 2700);
    // The positions are ignored here; the call matters for what it does to the remembered screen
    // height.
    Anchors(adapt, GamePlayMode::Normal, 5);
    EXPECT_FLOAT_EQ(adapt.DesignScreenHeight(), 2700);  // one row does not lower it
    Anchors(adapt, GamePlayMode::Normal, 8);
    EXPECT_FLOAT_EQ(adapt.DesignScreenHeight(), 2520);
}

// Six bottles need 2 * 572 = 1144 in height and 3.5 * 150 + 4.5 * 60 = 795 in width. In 1000 x
// 1000 the height decides with 920 / 1144, about 0.804. In 600 x 2000 the width decides with 600 /
// 795, about 0.755. In 1080 x 2000 both ratios exceed 1 and the scale is capped at 1.
TEST_F(AdaptTest, ScaleFitsTheTighterOfHeightAndWidth) {
    struct Case {
        Vec2 parent;
        float scale;
    } cases[] = {
        {{1000, 1000}, 920.0f / (2 * kSlot)},  // two rows need 1144 of 92 % of 1000
        {{600, 2000}, 600.0f / 795},           // 3.5 columns of 150 and 4.5 gaps of 60
        {{1080, 2000}, 1},
    };
    for (const Case& c : cases) {
        auto adapt = Screen(1080, 1920, c.parent);
        game::WaterGame game;
        game.Bottles.resize(6);
        game::BottleSize size = Standard();
        // Starts from a value that no case expects, so the capped result of 1 must have been
        // written by the call.
        size.SizeScale = 3;
        adapt.FitBottleScale(game, size);
        EXPECT_NEAR(size.SizeScale, c.scale, 1e-5f) << c.parent.x << "x" << c.parent.y;
    }
}

// For five slots the gap is (1080 - 750) / 6 = 55, which puts the first centre at -540 + 55 + 75 =
// -410 and the last at 410. Index 7 of Special_A is the third bottle of the second row, hence x =
// 0. Index 8 of Special_C is the third of its second row of six: -540 + 375 + 77.14 = -87.86.
TEST_F(AdaptTest, FixedArrangements) {
    auto adapt = Screen(1080, 1920);
    // Five slots of 150 in 1080: gaps of 55; six slots: gaps of 180 / 7.
    struct Case {
        GamePlayMode mode;
        int index;
        Vec2 pos;
    } cases[] = {
        {GamePlayMode::Special_A, 0, {-410, 30 + 0.5f * kSlot}},
        {GamePlayMode::Special_A, 7, {0, 30 - 0.5f * kSlot}},
        {GamePlayMode::Special_B, 8, {-410, 36 - 0.78f * kSlot}},
        {GamePlayMode::Special_C,
         8,
         {-540 + 150 * 2.5f + 180.0f / 7 * 3, -30 + (0.38f - 0.535f) * kSlot}},
        {GamePlayMode::Special_E, 4, {410, 40 + 0.49f * kSlot}},
    };
    for (const Case& c : cases) {
        Vec2 pos;
        float gap = 0;
        adapt.GetTubeAnchorPos(c.mode, Standard(), c.index, 10, pos, gap);
        EXPECT_NEAR(pos.x, c.pos.x, 0.01f) << static_cast<int>(c.mode) << "/" << c.index;
        EXPECT_NEAR(pos.y, c.pos.y, 0.01f) << static_cast<int>(c.mode) << "/" << c.index;
    }
}

TEST_F(AdaptTest, LayoutFilePositions) {
    // The gap comes from five whole columns, although colsCount is 5.3. For bottle 1 the column is
    // 1 plus the offset 0.5, so x is -540 + 150 * 2 + 55 * 2.5 = -102.5, and y is 40 + 0.55 * 572
    // = 354.6.
    texts["layout_24.txt"] = R"({"mode":24,"layoutInfo":{"rowsCount":2.2,"colsCount":5.3,
        "xOffset":0.5,"xPoses":[0,1],"yPoses":[0,0.55]},"modeConfig":{"pzID":120,"TargetIndex":0}})";
    texts["layout_25.txt"] = R"({"mode":25,"layoutInfo":{"rowsCount":3,"colsCount":5,
        "xPoses":[0,1],"yPoses":[1,1]},"modeConfig":{"pzID":121,"TargetIndex":0}})";
    auto adapt = Screen(1080, 1920);
    Vec2 pos;
    float gap = 0;
    adapt.GetTubeAnchorPos(GamePlayMode::Special_owl, Standard(), 1, 2, pos, gap);
    EXPECT_NEAR(pos.x, -540 + 150 * 2 + 55 * 2.5f, 0.01f);
    EXPECT_NEAR(pos.y, 40 + 0.55f * kSlot, 0.01f);
    EXPECT_NEAR(gap, 55, 0.01f);
    // Three rows on a tall screen stretch the slot of the special bottle only.
    auto tall = Screen(1080, 2340);
    // Both bottles have yPoses 1, so the stretch alone separates them. Bottle 0, named by
    // TargetIndex, lands at 12 + 572 * 1.1 = 641.2 and bottle 1 at 12 + 572 = 584.
    auto anchors = Anchors(tall, GamePlayMode::Special_tree, 2);
    EXPECT_NEAR(anchors[0].y, 12 + kSlot * 1.1f, 0.01f);
    EXPECT_NEAR(anchors[1].y, 12 + kSlot, 0.01f);
}

TEST_F(AdaptTest, ABrokenLayoutFallsBackToTheGrid) {
    // The file gives a position for one bottle while the board has three, so bottle 2 has no
    // entry. It must then land where a normal level puts it, and the failure must be logged.
    texts["layout_24.txt"] = R"({"mode":24,"layoutInfo":{"rowsCount":2,"colsCount":5,
        "xPoses":[0],"yPoses":[0]}})";
    auto adapt = Screen(1080, 1920);
    const auto anchors = Anchors(adapt, GamePlayMode::Special_owl, 3);
    auto grid = Screen(1080, 1920);
    const auto normal = Anchors(grid, GamePlayMode::Normal, 3);
    EXPECT_FLOAT_EQ(anchors[2].x, normal[2].x);
    EXPECT_FLOAT_EQ(anchors[2].y, normal[2].y);
    EXPECT_TRUE(log.has(engine::LogKind::Error, "GetTubeAnchorPos error for Special_owl"));
}

TEST_F(AdaptTest, ExtraScaleOfHighBottles) {
    // multiHighScale is indexed by high bottle. Bottle 0 takes 1.3, while bottle 1 lies past the
    // end of the list and falls back to extraScale 1.2.
    texts["layout_24.txt"] = R"({"mode":24,"layoutInfo":{"rowsCount":2,"colsCount":5,
        "extraScale":1.2,"multiHighScale":[1.3]}})";
    // With an extraScale of 1 the list is not applied, so bottle 0 stays at 1. Special_A has no
    // layout text here and gives 1 as well.
    texts["layout_25.txt"] = R"({"mode":25,"layoutInfo":{"extraScale":1,"multiHighScale":[1.3]}})";
    auto adapt = Screen(1080, 1920);
    EXPECT_FLOAT_EQ(adapt.GetExtraScale(GamePlayMode::Special_owl, 0), 1.3f);
    EXPECT_FLOAT_EQ(adapt.GetExtraScale(GamePlayMode::Special_owl, 1), 1.2f);
    EXPECT_FLOAT_EQ(adapt.GetExtraScale(GamePlayMode::Special_tree, 0), 1);
    EXPECT_FLOAT_EQ(adapt.GetExtraScale(GamePlayMode::Special_A, 0), 1);
    // After a reload every high bottle takes the mode's extra scale.
    WaterGamePlayAdapt::RefreshModeAdaptConfig(GamePlayMode::Special_owl);
    EXPECT_FLOAT_EQ(adapt.GetExtraScale(GamePlayMode::Special_owl, 0), 1.2f);

    game::BottleSize high = Standard();
    high.borderSize.y = 600;
    game::BottleSize standard = Standard();
    standard.SizeScale = 0.8f;
    // The taller bottle is shrunk to the height of the standard one: 540 / 600 * 0.8 = 0.72.
    EXPECT_FLOAT_EQ(WaterGamePlayAdapt::GetHeightMatchScale(high, standard), 0.72f);
}

TEST_F(AdaptTest, DeliverPointsAndBags) {
    game::DeliverConfigs configs;
    // The points are converted to grid cells. From x = -435 to 435 the columns run from 0 to 6,
    // which makes 145 per column, and y = 294.4 is one row up.
    configs.conf.push_back({1, 1, 1, {{-435, 0}, {435, 294.4f}}, {1, 0}});
    WaterGamePlayAdapt::SetDeliverConfigs(configs);
    const game::TubeLayout left = configs.conf[0].layout[0].ToTubeLayout();
    const game::TubeLayout right = configs.conf[0].layout[1].ToTubeLayout();
    EXPECT_FLOAT_EQ(left.column, 0);
    EXPECT_FLOAT_EQ(right.column, 6);
    EXPECT_NEAR(right.row, 1, 1e-5f);
    // The row count is the highest row plus one, here 1 + 1.
    EXPECT_NEAR(WaterGamePlayAdapt::GetDeliverRowsCount(GamePlayMode::Deliver_1), 2, 1e-5f);
    EXPECT_EQ(WaterGamePlayAdapt::GetDeliverBottleCount(GamePlayMode::Deliver_1), 2);
    // Checked before the Deliver_Base lookup, which is expected to log an error of its own.
    EXPECT_EQ(log.count(engine::LogKind::Error), 0);
    WaterGamePlayAdapt::GetDeliverConfig(GamePlayMode::Deliver_Base);
    EXPECT_TRUE(log.has(engine::LogKind::Error, "deliverconfig index error"));

    auto adapt = Screen(1080, 1920);
    Vec2 pos;
    float gap = 0;
    // Bottle 1 sits in column 6, so x is -540 + 975 + 26.25 = 461.25. Its y is 572 * (2.4125 -
    // 1.5) + 40 = 561.95.
    adapt.GetTubeAnchorPos(GamePlayMode::Deliver_1, Standard(), 1, 2, pos, gap);
    // Seven slots of 150 in 1080: gaps of 3.75; rows stretched by 0.965 on 1920.
    EXPECT_NEAR(pos.x, -540 + 150 * 6.5f + 3.75f * 7, 0.01f);
    EXPECT_NEAR(pos.y, kSlot * (2.5f * 0.965f - 1.5f) + 40, 0.05f);

    struct Bag {
        int index;
        Vec2 pos;
    } bags[] = {{0, {-266, 0}}, {1, {-80, 0}}, {2, {100, 0}}, {3, {286, 0}}, {4, {0, 0}}};
    for (const Bag& b : bags) {
        // The same pos is passed again and again. It still holds 286 from bag 3 when index 4 is
        // asked for, so the zero expected there must be written by the call and not left over.
        WaterGamePlayAdapt::GetBagPos(b.index, 2, pos);
        EXPECT_FLOAT_EQ(pos.x, b.pos.x) << b.index;
        EXPECT_FLOAT_EQ(pos.y, b.pos.y) << b.index;
    }
    EXPECT_TRUE(log.has(engine::LogKind::Error, "Unexpected bag index"));
}

// Pins the exact text, including the key order. The constructor takes the bottle count, then
// columns, then rows.
TEST(WaterAdaptInfo, SavedAsItsThreeFields) {
    engine::Json j = game::WaterAdaptInfo(12, 6.5f, 2.3f);
    EXPECT_EQ(engine::dump_json(j), R"({"Main_bottle_count":12,"Real_Col":6.5,"Real_Row":2.3})");
}

}  // namespace
