// Bottle shapes and sizes: the shape text, equal-volume layers, the surface
// pieces of an upright bottle, the surface line of a tilted one, and the
// surface height of a layer at a tilt.

#include <gtest/gtest.h>

#include <cmath>

#include "framework/json_util.h"
#include "puzzle/bottle_shape.h"
#include "support/captured_log.h"

namespace {

using game::BottleShape;
using game::BottleSize;

// A shape of `rows` equal rows (start, width) in a W-wide image.
std::string Straight(int w, int rows, int start, int width) {
    std::string text = std::to_string(w);
    for (int r = 0; r < rows; ++r)
        text += "," + std::to_string(start) + "," + std::to_string(width);
    return text;
}

// A size whose full water line is the top of the image (pivot at the top, no bottom).
BottleSize FullSize(float height) {
    BottleSize size;
    size.borderSize = {100, height};
    size.pivot = {0.8f, 1.0f};
    size.waterRate = 1.0f;
    return size;
}

TEST(BottleShapeTest, TheShapeTextGivesWidthRowsAndRegions) {
    const BottleShape plain("10,3,4,2,6");
    EXPECT_EQ(plain.Width(), 10);
    EXPECT_EQ(plain.Height(), 2);
    EXPECT_EQ(plain.Rows(), (std::vector<game::ShapeRow>{{3, 4}, {2, 6}}));
    EXPECT_TRUE(plain.Regions().empty());

    const BottleShape pieces("100,0,100,10,80|1_10_30_50_40|0_0_20_30_70");
    ASSERT_EQ(pieces.Regions().size(), 2u);
    EXPECT_EQ(pieces.Regions().at(1), (std::vector<game::RegionInfo>{{10, 30}, {50, 40}}));
    EXPECT_EQ(pieces.Regions().at(0), (std::vector<game::RegionInfo>{{0, 20}, {30, 70}}));

    // An empty text is an empty shape, and its queries answer without reading rows.
    const BottleShape empty("");
    EXPECT_EQ(empty.Width(), 0);
    EXPECT_EQ(empty.Height(), 0);
    EXPECT_EQ(empty.GetTopMarginRow(), 0);
}

TEST(BottleShapeTest, LayersSplitTheVolumeEqually) {
    struct Case {
        const char* what;
        std::string shape;
        int n;
        std::vector<float> expected;
    };
    const std::vector<Case> cases = {
        {"straight", Straight(100, 100, 10, 80), 4, {0.25f, 0.5f, 0.75f, 1.0f}},
        // Two wide rows hold as much as the four narrow rows above them.
        {"wide bottom", "100,0,20,0,20,0,10,0,10,0,10,0,10", 2, {2.0f / 6, 1.0f}},
        // No inside at all: the rows split evenly, the first layers one row more.
        {"no inside", Straight(100, 10, 0, 0), 4, {0.3f, 0.6f, 0.8f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BottleShape shape(c.shape);
        const std::vector<float> heights =
            shape.GetHeightsForSize(c.n, FullSize(static_cast<float>(shape.Height())));
        ASSERT_EQ(heights.size(), c.expected.size());
        for (size_t k = 0; k < heights.size(); ++k)
            EXPECT_NEAR(heights[k], c.expected[k], 1e-6) << k;
    }
}

TEST(BottleShapeTest, TheFullLineLimitsTheRowsThatHoldWater) {
    // Half of the 100 rows hold water: the layers split those rows, not the bottle.
    const BottleShape tall(Straight(100, 100, 0, 10));
    BottleSize half = FullSize(100);
    half.waterRate = 0.5f;
    const std::vector<float> heights = tall.GetHeightsForSize(2, half);
    EXPECT_EQ(heights, (std::vector<float>{0.5f, 1.0f}));

    // No water rows: n zeros.
    BottleSize dry = FullSize(100);
    dry.waterRate = 0;
    EXPECT_EQ(tall.GetHeightsForSize(3, dry), (std::vector<float>{0, 0, 0}));

    testing_support::CapturedLog log;
    EXPECT_TRUE(tall.GetHeightsForSize(0, half).empty());
    EXPECT_TRUE(log.has(engine::LogKind::Error, "waterCount must be > 0"));
}

TEST(BottleShapeTest, SurfacePiecesOfAnUprightBottle) {
    // Row index 1 has pieces 30 and 50 wide; row index 0 is one piece.
    const BottleShape shape("100,5,90,10,80,10,80|1_10_30_50_50");
    BottleSize size = FullSize(3);
    const auto regions = shape.GetWaterRegions(size, {0.8f, 1}, 1.0f, 0.7f);
    // Only the 50 wide piece makes a surface; the 30 wide one is too narrow.
    ASSERT_EQ(regions.centres.size(), 1u);
    EXPECT_FLOAT_EQ(regions.centres[0], (25.0f + 50 - 50) / 100);
    EXPECT_FLOAT_EQ(regions.widths[0], 0.5f);
    EXPECT_EQ(regions.heights, regions.widths);

    // A level at or below the bottom uses the first row.
    const auto bottom = shape.GetWaterRegions(size, {0.8f, 1}, 1.0f, 0.0f);
    ASSERT_EQ(bottom.widths.size(), 1u);
    EXPECT_FLOAT_EQ(bottom.widths[0], 0.9f);
    EXPECT_FLOAT_EQ(bottom.centres[0], 0.0f);
    // A level above the top row uses the highest row under the top.
    const auto above = shape.GetWaterRegions(size, {0.8f, 1}, 1.0f, 5.0f);
    ASSERT_EQ(above.widths.size(), 1u);
    EXPECT_FLOAT_EQ(above.widths[0], 0.8f);
}

TEST(BottleShapeTest, SurfaceLineOfAStraightBottle) {
    // 100 wide, every row from column 20 to 79: inside x runs over (-30, 30].
    const BottleShape shape(Straight(100, 100, 20, 60));
    const BottleSize size = FullSize(100);
    const engine::Vec2 pivot{0.8f, 1.0f};

    const game::WaterSurface upright = shape.CalcWaterSurface(size, pivot, 0, 1, 0.5f, false);
    EXPECT_NEAR(upright.anchorX, 0.0f, 1e-6);
    EXPECT_NEAR(upright.length, 0.58f, 1e-6);  // ends at x -29 and 29
    EXPECT_NEAR(upright.widthFraction, 0.6f, 1e-6);

    // With the pivot's end the right end moves to the mouth corner (30, 100).
    const game::WaterSurface pinned = shape.CalcWaterSurface(size, pivot, 0, 1, 0.5f, true);
    EXPECT_NEAR(pinned.length, std::hypot(59.0f, 50.0f) / 100, 1e-5);

    // A steep tilt still finds both ends inside the bottle.
    const game::WaterSurface steep = shape.CalcWaterSurface(size, pivot, 70, 1, 0.3f, false);
    EXPECT_GT(steep.length, 0);
    EXPECT_LE(steep.length, std::hypot(0.6f, 1.0f));
    EXPECT_GE(steep.widthFraction, 0);
    EXPECT_LE(steep.widthFraction, 1);

    // No rows under the top: both ends are (0, 1).
    const game::WaterSurface none = shape.CalcWaterSurface(size, pivot, 70, 0, 0.3f, false);
    EXPECT_FLOAT_EQ(none.length, 0);
}

TEST(BottleShapeTest, TopMarginRowIsEightBelowTheHighestInsideRow) {
    EXPECT_EQ(BottleShape("10,0,5,0,5,0,5,0,0").GetTopMarginRow(), 2 - 8);
    EXPECT_EQ(BottleShape("10,0,0,0,0").GetTopMarginRow(), 2);
}

TEST(WaterGeometryDataTest, TiltedHeightTakesTheFormulaOfItsAngle) {
    game::WaterGeometryData upright;
    upright.Set(40, false, 0.6f, 1.2f, 0.8f);
    EXPECT_FLOAT_EQ(upright.GetTiltedHeight(0, 100, 300), 40);  // base x 0 + layerHeight
    EXPECT_FLOAT_EQ(upright.lastHeight, 40);

    // Past the empty angle the surface is at the mouth.
    EXPECT_FLOAT_EQ(upright.GetTiltedHeight(-1.3f, 100, 300), 300);

    // Between the full and the empty angle a lower layer is a triangle.
    const float a = 0.8f;
    const float triangle = (1 - std::cos(a)) * 300 +
                           std::sqrt(2 * 100 * 40 * std::tan(a) / (std::tan(a) * std::tan(a) + 1));
    EXPECT_NEAR(upright.GetTiltedHeight(a, 100, 300), triangle, 1e-3);

    // An upper layer keeps the trapezoid formula at the same angle.
    game::WaterGeometryData upper;
    upper.Set(40, true, 0.6f, 1.2f, 0.8f);
    const float trapezoid = (1 - std::cos(a)) * 300 + std::sin(a) * 100 * 0.5f + std::cos(a) * 40;
    EXPECT_NEAR(upper.GetTiltedHeight(-a, 100, 300), trapezoid, 1e-3);

    EXPECT_FLOAT_EQ(game::WaterGeometryData::CreateDefault().startAngle, 3.14f);
}

TEST(BottleSizeTest, MeasuresAndRecord) {
    BottleSize size;
    size.bottleID = 104;
    size.borderSize = {120, 480};
    size.pivot = {0.75f, 0.9f};
    size.bottom_start = 20;
    size.waterRate = 0.5f;
    size.capSize = {100, 40};
    size.capAnchorPos = {-10, 30};
    size.SizeScale = 0.5f;
    EXPECT_FLOAT_EQ(size.ScaledWidth(), 60);
    EXPECT_FLOAT_EQ(size.ScaledHeight(), 240);
    EXPECT_FLOAT_EQ(size.ScaledCapSize().y, 20);
    EXPECT_FLOAT_EQ(size.ScaledCapAnchor().x, -5);
    EXPECT_FLOAT_EQ(size.LayerHeight(4), 0.5f * (240 - 10) / 4);
    EXPECT_FLOAT_EQ(size.TiltBaseAngle(size.pivot),
                    std::atan(0.25f * 120 / (0.9f * 480 * 0.5f)) + 1.5707964f);

    EXPECT_FALSE(size.HasBottom());
    size.bottomSize = {1e-5f, 1e-5f};
    EXPECT_TRUE(size.HasBottom());
    size.bottomSize = {};

    // The record in field order; the layout's scale is not part of it.
    EXPECT_EQ(game::JsonUtil::ToJson(size),
              R"({"bottleID":104,"pivot":{"x":0.75,"y":0.9},"borderSize":{"x":120.0,"y":480.0},)"
              R"("borderSize_back":{"x":0.0,"y":0.0},"circleSize":{"x":0.0,"y":0.0},)"
              R"("capSize":{"x":100.0,"y":40.0},"completeEffectWidth":0,"cap_over_bottle":false,)"
              R"("bottom_start":20.0,"waterRate":0.5,"capAnchorPos":{"x":-10.0,"y":30.0},)"
              R"("bottomSize":{"x":0.0,"y":0.0}})");
    const auto read = game::JsonUtil::FromJson<BottleSize>(game::JsonUtil::ToJson(size));
    ASSERT_TRUE(read);
    EXPECT_FLOAT_EQ(read->SizeScale, 1);
    EXPECT_FLOAT_EQ(read->pivot.y, 0.9f);
    EXPECT_FLOAT_EQ(read->capAnchorPos.y, 30);
}

}  // namespace
