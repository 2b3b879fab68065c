// Sprite masks drawn offscreen and read back.

#include <gtest/gtest.h>

#include "drawing_fixtures.h"
#include "engine/canvas.h"
#include "engine/screen.h"
#include "support/offscreen.h"
#include "support/screen_tests.h"

namespace {

using drawing::at_world;
using drawing::kBlack;
using drawing::kBlue;
using drawing::kGreen;
using drawing::kRed;
using engine::Color;
using engine::MaskInteraction;

// Side of the square drawing target. The samples below go out to 25.5 units from the origin and
// the widest sprite is 60 units across, so a smaller target would mean checking those numbers
// again.
constexpr int kSize = 64;

// Each test fills scene_ with masks and sprites, renders it once through draw() and compares
// single points with flat colours. The sample points sit on half units, so they fall inside a
// pixel and not on a mask's edge, where rounding would decide the result.
class SpriteMaskDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        offscreen_ = testing_support::Offscreen::get(kSize, kSize);
        if (!offscreen_)
            GAME_SKIP_WITHOUT_SCREEN("no OpenGL ES here");
    }
    // Called by gtest after a skipped or failed body as well, so it must not rely on offscreen_
    // being set.
    void TearDown() override { engine::reset_screen(); }

    // Renders the scene as it stands at the call, so everything has to be placed first. The
    // pointer is not checked here: the bodies rely on SetUp having ended the test when there is no
    // target.
    engine::Bitmap draw() { return offscreen_->draw(scene_); }

    testing_support::Offscreen* offscreen_ = nullptr;
    engine::Scene scene_;
};

TEST_F(SpriteMaskDrawing, ClipsTheRangeAndNothingOutsideIt) {
    // A 20 x 20 mask over orders (0, 10]; a masked red square inside the range and a masked
    // blue strip above it, outside the mask's shape and range.
    drawing::put_mask(scene_, "white", {0, 0}, {20, 20}, 0, 10);
    drawing::put_sprite(scene_, "white", {0, 0}, {40, 40}, 5, Color{1, 0, 0, 1})
        .set_mask_interaction(MaskInteraction::VisibleInsideMask);
    // The strip covers y from -23 to -17 and asks for masking too, but its order of 20 lies past
    // the mask's front of 10. A masked sprite that no mask's range takes in is expected to be
    // drawn whole.
    drawing::put_sprite(scene_, "white", {0, -20}, {60, 6}, 20, Color{0, 0, 1, 1})
        .set_mask_interaction(MaskInteraction::VisibleInsideMask);

    const engine::Bitmap shot = draw();
    EXPECT_EQ(at_world(shot, {0.5f, 0.5f}), kRed);
    // The mask reaches 10 units from its centre, so 9.5 is just inside it and 10.5, sampled next,
    // is just outside.
    EXPECT_EQ(at_world(shot, {9.5f, -9.5f}), kRed);
    EXPECT_EQ(at_world(shot, {10.5f, 0.5f}), kBlack) << "clipped right of the mask";
    EXPECT_EQ(at_world(shot, {0.5f, 15.5f}), kBlack) << "clipped above the mask";
    EXPECT_EQ(at_world(shot, {25.5f, -19.5f}), kBlue) << "out of range: not clipped";
    EXPECT_EQ(at_world(shot, {0.5f, -19.5f}), kBlue);
}

// A sprite order, and whether a mask with the range 0 to 10 is expected to cut a sprite at that
// order.
struct RangeEdge {
    int order;
    bool clipped;
};

// Adds the parameter through WithParamInterface because the fixture already derives from Test;
// TestWithParam would bring in a second Test base.
class MaskRangeEdges : public SpriteMaskDrawing, public ::testing::WithParamInterface<RangeEdge> {};

TEST_P(MaskRangeEdges, BackIsExcludedFrontIncluded) {
    drawing::put_mask(scene_, "white", {0, 0}, {20, 20}, 0, 10);
    drawing::put_sprite(scene_, "white", {0, 0}, {40, 40}, GetParam().order, Color{1, 0, 0, 1})
        .set_mask_interaction(MaskInteraction::VisibleInsideMask);
    const engine::Bitmap shot = draw();
    // Inside the mask's shape the sprite shows whether or not it is clipped, so this only proves
    // that it was drawn. The point at 15.5, within the sprite but off the mask, is the one that
    // tells the cases apart.
    EXPECT_EQ(at_world(shot, {0.5f, 0.5f}), kRed);
    EXPECT_EQ(at_world(shot, {15.5f, 15.5f}), GetParam().clipped ? kBlack : kRed);
}

// The pairs 0 and 1, and 10 and 11, straddle the two ends of the range: order 0 is left alone and
// 1 is clipped, 10 is still clipped and 11 is not.
INSTANTIATE_TEST_SUITE_P(Orders, MaskRangeEdges,
                         ::testing::Values(RangeEdge{-3, false}, RangeEdge{0, false},
                                           RangeEdge{1, true}, RangeEdge{10, true},
                                           RangeEdge{11, false}));

TEST_F(SpriteMaskDrawing, RotatedMaskClipsToItsTurnedShape) {
    auto& mask = drawing::put_mask(scene_, "white", {0, 0}, {20, 20}, 0, 10);
    // Turning the square puts its corners on the axes, 10 times the square root of 2 from the
    // centre. A point is then inside when |x| + |y| is below about 14.1: 0.5 + 12.5 = 13 is in,
    // 8.5 + 8.5 = 17 is out. An unturned mask would give the opposite answer for both.
    engine::Transform::of(mask.object())->set_local_rotation(45);
    drawing::put_sprite(scene_, "white", {0, 0}, {50, 50}, 5, Color{1, 0, 0, 1})
        .set_mask_interaction(MaskInteraction::VisibleInsideMask);

    // A diamond reaching 14.1 along the axes.
    const engine::Bitmap shot = draw();
    EXPECT_EQ(at_world(shot, {0.5f, 12.5f}), kRed);
    EXPECT_EQ(at_world(shot, {12.5f, 0.5f}), kRed);
    EXPECT_EQ(at_world(shot, {-12.5f, -0.5f}), kRed);
    EXPECT_EQ(at_world(shot, {8.5f, 8.5f}), kBlack) << "a corner of the unturned square";
    EXPECT_EQ(at_world(shot, {-8.5f, -8.5f}), kBlack);
    EXPECT_EQ(at_world(shot, {0.5f, 16.5f}), kBlack) << "beyond the diamond's tip";
}

TEST_F(SpriteMaskDrawing, AlphaCutoffShapesTheMask) {
    // The disc mask leaves the square's corners out.
    drawing::put_mask(scene_, "disc", {0, 0}, {32, 32}, 0, 10).set_alpha_cutoff(0.5f);
    drawing::put_sprite(scene_, "white", {0, 0}, {32, 32}, 5, Color{0, 1, 0, 1})
        .set_mask_interaction(MaskInteraction::VisibleInsideMask);
    const engine::Bitmap shot = draw();
    EXPECT_EQ(at_world(shot, {0.5f, 0.5f}), kGreen);
    // A disc filling the 32-unit square has a radius of 16. This point is about 14.5 from the
    // centre and shows; the next one is about 20.5 away and is cut, although the green square
    // covers both.
    EXPECT_EQ(at_world(shot, {14.5f, 0.5f}), kGreen);
    EXPECT_EQ(at_world(shot, {14.5f, 14.5f}), kBlack);
}

TEST_F(SpriteMaskDrawing, VisibleOutsideShowsOnlyWhereTheMaskIsNot) {
    drawing::put_mask(scene_, "white", {0, 0}, {20, 20}, 0, 10);
    drawing::put_sprite(scene_, "white", {0, 0}, {40, 40}, 5, Color{1, 0, 0, 1})
        .set_mask_interaction(MaskInteraction::VisibleOutsideMask);
    const engine::Bitmap shot = draw();
    EXPECT_EQ(at_world(shot, {0.5f, 0.5f}), kBlack);
    // Within the sprite, which reaches 20, and beyond the mask, which ends at 10.
    EXPECT_EQ(at_world(shot, {15.5f, 0.5f}), kRed);
}

TEST_F(SpriteMaskDrawing, NeighboursClipToTheirOwnMasksOnly) {
    // Two bottles: each mask clips its own band of orders; the left water is wide enough
    // to reach into the right bottle, where only the right water may show.
    drawing::put_mask(scene_, "white", {-15, 0}, {12, 40}, 0, 22);
    // The red water spans x from -20 to 20 at order 1. Only the left mask's range takes that order
    // in, and its shape ends at x = -9; the right mask starts after order 26 and so must not
    // reveal it.
    drawing::put_sprite(scene_, "white", {0, 0}, {40, 40}, 1, Color{1, 0, 0, 1})
        .set_mask_interaction(MaskInteraction::VisibleInsideMask);
    drawing::put_mask(scene_, "white", {15, 0}, {12, 40}, 26, 48);
    drawing::put_sprite(scene_, "white", {15, -10}, {12, 20}, 27, Color{0, 1, 0, 1})
        .set_mask_interaction(MaskInteraction::VisibleInsideMask);
    // An unmasked frame in front of each.
    drawing::put_sprite(scene_, "white", {-15, 19}, {12, 2}, 26, Color{0, 0, 1, 1});
    // Both frames have no mask interaction, so their orders only need to put them in front of
    // their own water.
    drawing::put_sprite(scene_, "white", {15, 19}, {12, 2}, 52, Color{0, 0, 1, 1});

    const engine::Bitmap shot = draw();
    EXPECT_EQ(at_world(shot, {-15.5f, 0.5f}), kRed);
    EXPECT_EQ(at_world(shot, {-5.5f, 0.5f}), kBlack) << "left water outside its mask";
    // Inside the right mask's shape but above the green water, which ends at y = 0. Red here would
    // mean that the left sprite had been let through by a mask whose range does not hold it.
    EXPECT_EQ(at_world(shot, {15.5f, 10.5f}), kBlack) << "left water in the right bottle";
    EXPECT_EQ(at_world(shot, {15.5f, -10.5f}), kGreen);
    EXPECT_EQ(at_world(shot, {-15.5f, 19.5f}), kBlue);
    EXPECT_EQ(at_world(shot, {15.5f, 19.5f}), kBlue);
}

TEST_F(SpriteMaskDrawing, MaskInASortingGroupClipsOnlyThatGroup) {
    auto& group = scene_.create("group");
    group.add_component<engine::SortingGroup>().set_sorting_order(0);
    // The mask and the red sprite are both children of the group, while the green sprite below has
    // the same order but no group.
    drawing::put_mask(scene_, "white", {0, 0}, {20, 20}, 0, 10, &group);
    drawing::put_sprite(scene_, "white", {-15, 0}, {20, 40}, 5, Color{1, 0, 0, 1}, &group)
        .set_mask_interaction(MaskInteraction::VisibleInsideMask);
    // Same order, outside the group: the group's mask does not reach it.
    drawing::put_sprite(scene_, "white", {15, 0}, {20, 40}, 5, Color{0, 1, 0, 1})
        .set_mask_interaction(MaskInteraction::VisibleInsideMask);
    const engine::Bitmap shot = draw();
    // Red spans x from -25 to -5 and the mask from -10 to 10, so only the strip from -10 to -5 is
    // left visible.
    EXPECT_EQ(at_world(shot, {-5.5f, 0.5f}), kRed);
    EXPECT_EQ(at_world(shot, {-15.5f, 0.5f}), kBlack);
    // Off the mask's shape, so green here shows that the sprite was not clipped at all.
    EXPECT_EQ(at_world(shot, {15.5f, 15.5f}), kGreen);
}

TEST_F(SpriteMaskDrawing, UiImagesHonourMasksThroughTheirCanvasOrder) {
    // The canvas sorts at order 5, inside the mask's range.
    drawing::put_mask(scene_, "white", {0, 0}, {20, 20}, 0, 10);
    auto& canvas = drawing::put_canvas(scene_, 5);
    // The image is given no order of its own, so the 5 of its canvas is what places it in the
    // mask's range.
    drawing::put_image(canvas, "white", {0, 0}, {40, 40}, Color{1, 0, 0, 1})
        .set_mask_interaction(MaskInteraction::VisibleInsideMask);
    const engine::Bitmap shot = draw();
    EXPECT_EQ(at_world(shot, {0.5f, 0.5f}), kRed);
    EXPECT_EQ(at_world(shot, {15.5f, 0.5f}), kBlack);
}

}  // namespace
