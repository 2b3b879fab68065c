/*
 * Checks where rectangles land, against corners worked out by hand. The layout tests place a child
 * in a 200 x 100 parent, then read back its rect, its world corners and the values a setter should
 * change or leave alone. The canvas tests put rectangles under a root canvas sized by the screen
 * or a camera, so they depend on the global screen, which their fixture resets. The last test
 * follows group state down a tree, without layout.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/camera.h"
#include "engine/canvas.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/scene.h"
#include "engine/screen.h"

namespace {

using engine::Canvas;
using engine::Rect;
using engine::RectTransform;
using engine::Vec2;

void expect_near(Vec2 actual, Vec2 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
}

// A 200 x 100 parent centred on the world's origin.
class RectLayout : public ::testing::Test {
protected:
    void SetUp() override {
        parent_ = &scene_.create("parent").add_component<RectTransform>();
        parent_->set_size_delta({200, 100});
        child_ = &scene_.create("child", &parent_->object()).add_component<RectTransform>();
    }

    engine::Scene scene_;
    RectTransform* parent_ = nullptr;
    RectTransform* child_ = nullptr;
};

// rect is relative to the child's pivot, so its minimum is minus pivot times size, while the two
// corners are world points. With pivot (.25, .75) and size 80 x 80 the rect starts at (-20, -60).
struct LayoutCase {
    const char* name;
    Vec2 anchor_min, anchor_max, pivot, anchored_position, size_delta;
    Rect rect;
    Vec2 bottom_left, top_right;
};

// RectLayout is already a ::testing::Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second Test base.
class RectLayoutTable : public RectLayout, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(RectLayoutTable, PlacesTheRectangle) {
    const LayoutCase& c = GetParam();
    child_->set_anchors(c.anchor_min, c.anchor_max);
    child_->set_pivot(c.pivot);
    child_->set_anchored_position(c.anchored_position);
    child_->set_size_delta(c.size_delta);

    const Rect r = child_->rect();
    expect_near(r.min(), c.rect.min(), "rect min");
    expect_near(r.size(), c.rect.size(), "rect size");
    const auto corners = child_->world_corners();
    expect_near(corners[0], c.bottom_left, "bottom-left");
    // The other two corners are mixed from the two in the table, which holds because the child is
    // not turned.
    expect_near(corners[1], {c.bottom_left.x, c.top_right.y}, "top-left");
    expect_near(corners[2], c.top_right, "top-right");
    expect_near(corners[3], {c.top_right.x, c.bottom_left.y}, "bottom-right");
}

// Size is the anchor span plus size_delta, and the anchored position leads from the pivot's point
// in that span to the pivot. In stretched_across_pivot_at_bottom the span is 200 x 0, so the size
// is 180 x 30; the pivot lands at (0, 10) and the child covers y 10 to 40. The names become part
// of the test names, so they must be unique and hold letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(AnchorsAndPivots, RectLayoutTable,
                         ::testing::Values(LayoutCase{"centre",
                                                      {.5f, .5f},
                                                      {.5f, .5f},
                                                      {.5f, .5f},
                                                      {0, 0},
                                                      {40, 20},
                                                      {-20, -10, 40, 20},
                                                      {-20, -10},
                                                      {20, 10}},
                                           LayoutCase{"bottom_left_corner",
                                                      {0, 0},
                                                      {0, 0},
                                                      {0, 0},
                                                      {10, 5},
                                                      {40, 20},
                                                      {0, 0, 40, 20},
                                                      {-90, -45},
                                                      {-50, -25}},
                                           LayoutCase{"top_right_corner",
                                                      {1, 1},
                                                      {1, 1},
                                                      {1, 1},
                                                      {-10, -5},
                                                      {40, 20},
                                                      {-40, -20, 40, 20},
                                                      {50, 25},
                                                      {90, 45}},
                                           LayoutCase{"stretched",
                                                      {0, 0},
                                                      {1, 1},
                                                      {.5f, .5f},
                                                      {0, 0},
                                                      {0, 0},
                                                      {-100, -50, 200, 100},
                                                      {-100, -50},
                                                      {100, 50}},
                                           LayoutCase{"stretched_across_pivot_at_bottom",
                                                      {0, .5f},
                                                      {1, .5f},
                                                      {.5f, 0},
                                                      {0, 10},
                                                      {-20, 30},
                                                      {-90, 0, 180, 30},
                                                      {-90, 10},
                                                      {90, 40}},
                                           LayoutCase{"pivot_top_left_at_inner_point",
                                                      {.25f, .75f},
                                                      {.25f, .75f},
                                                      {0, 1},
                                                      {5, -5},
                                                      {40, 20},
                                                      {0, -20, 40, 20},
                                                      {-45, 0},
                                                      {-5, 20}},
                                           LayoutCase{"uneven_anchors_off_centre_pivot",
                                                      {.2f, .1f},
                                                      {.6f, .9f},
                                                      {.25f, .75f},
                                                      {0, 0},
                                                      {0, 0},
                                                      {-20, -60, 80, 80},
                                                      {-60, -40},
                                                      {20, 40}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RectLayout, OffsetsMoveOneCornerAndKeepTheOther) {
    child_->set_anchors({0, 0}, {1, 1});
    // An off-centre pivot, because holding the opposite corner still then changes the anchored
    // position by an uneven share of the size change.
    child_->set_pivot({0.3f, 0.8f});
    // Offsets run from the anchor corners: bottom-left is (-100 + 10, -50 + 5) and top-right (100
    // - 20, 50 - 10).
    child_->set_offset_min({10, 5});
    child_->set_offset_max({-20, -10});
    const auto corners = child_->world_corners();
    expect_near(corners[0], {-90, -45}, "bottom-left");
    expect_near(corners[2], {80, 40}, "top-right");
    expect_near(child_->offset_min(), {10, 5}, "offset min");
    expect_near(child_->offset_max(), {-20, -10}, "offset max");

    child_->set_offset_max({0, 0});
    expect_near(child_->world_corners()[0], {-90, -45}, "bottom-left kept");
    expect_near(child_->world_corners()[2], {100, 50}, "top-right moved");
}

TEST_F(RectLayout, LocalPositionIsThePivotsPlaceAndMovesTheAnchoredPosition) {
    child_->set_anchors({1, 0}, {1, 0});
    // The anchors sit on the parent's bottom-right corner, (100, -50), so the pivot lands at (90,
    // -40).
    child_->set_anchored_position({-10, 10});
    EXPECT_EQ(child_->local_position().x, 90);
    EXPECT_EQ(child_->local_position().y, -40);

    // The same sum backwards: (10000 - 100, 0 + 50) is (9900, 50). Depth has no part in the
    // anchored position and is kept as given.
    child_->set_local_position({10000, 0, 3});
    expect_near(child_->anchored_position(), {9900, 50}, "anchored position");
    EXPECT_EQ(child_->local_position().z, 3);
}

TEST_F(RectLayout, SizeWithCurrentAnchorsAndParentEdges) {
    child_->set_anchors({0, 0}, {0.5f, 1});
    // The anchors span 100 x 100, so a size of 30 x 40 needs a size_delta of (30 - 100, 40 - 100).
    child_->set_size_with_current_anchors({30, 40});
    expect_near(child_->rect().size(), {30, 40}, "size");
    expect_near(child_->size_delta(), {-70, -60}, "size delta");

    child_->set_pivot({0.5f, 0.5f});
    // Each call sets one axis and must leave the other alone. Right puts the right edge at 100 -
    // 10 = 90 and the left one 50 before it; Top puts the top edge at 50 - 5 = 45 and the bottom
    // 20 below.
    child_->set_inset_and_size_from_parent_edge(engine::RectEdge::Right, 10, 50);
    child_->set_inset_and_size_from_parent_edge(engine::RectEdge::Top, 5, 20);
    const auto corners = child_->world_corners();
    expect_near(corners[0], {40, 25}, "bottom-left");
    expect_near(corners[2], {90, 45}, "top-right");
}

TEST_F(RectLayout, RotationAndScaleTurnTheCornersAroundThePivot) {
    child_->set_pivot({0, 0});
    child_->set_size_delta({20, 10});
    child_->set_local_rotation(90);
    child_->set_local_scale({2, 3, 1});
    const auto corners = child_->world_corners();
    // x runs up and y runs left: width 20 x 2 upwards, height 10 x 3 leftwards.
    expect_near(corners[0], {0, 0}, "bottom-left");
    expect_near(corners[1], {-30, 0}, "top-left");
    expect_near(corners[2], {-30, 40}, "top-right");
    expect_near(corners[3], {0, 40}, "bottom-right");
    // Undoing the turn gives (20, 15) and dividing by the scale gives (10, 5), the middle of the
    // 20 x 10 rect. The mirrored point (15, 20) below comes out at (10, -5), outside it.
    expect_near(child_->world_to_local({-15, 20}), {10, 5}, "world to local");
    EXPECT_TRUE(child_->contains_world_point({-15, 20}));
    EXPECT_FALSE(child_->contains_world_point({15, 20}));
}

TEST_F(RectLayout, ParentsTransformAppliesToChildren) {
    parent_->set_local_position({50, 0, 0});
    parent_->set_local_scale({0.5f, 0.5f, 1});
    parent_->set_local_rotation(180);
    child_->set_anchors({1, 1}, {1, 1});
    child_->set_size_delta({0, 0});
    // The parent's top-right corner (100, 50) turned half a turn, halved, moved by 50.
    expect_near(child_->position().xy(), {0, -25}, "position");
    EXPECT_FLOAT_EQ(child_->rotation(), 180);
    expect_near(child_->lossy_scale(), {0.5f, 0.5f}, "scale");

    // A world position has to go back through the parent: (60, 10) less (50, 0) is (10, 10), which
    // doubled and turned back is a local (-20, -20).
    child_->set_position({60, 10, 0});
    expect_near(child_->position().xy(), {60, 10}, "moved in world space");
}

class RootCanvas : public ::testing::Test {
protected:
    // The screen outlives a test and some tests resize it, so it is reset on both sides; the
    // expected numbers start from 540 x 960.
    void SetUp() override { engine::reset_screen(); }
    void TearDown() override { engine::reset_screen(); }
    engine::Scene scene_;
};

TEST_F(RootCanvas, CoversTheScreenInPixelsWithoutCamera) {
    auto& root = scene_.create("canvas");
    root.add_component<Canvas>();
    auto& full = scene_.create("full", &root).add_component<RectTransform>();
    full.set_anchors({0, 0}, {1, 1});
    full.set_size_delta({0, 0});
    expect_near(full.world_corners()[0], {-270, -480}, "bottom-left");
    expect_near(full.world_corners()[2], {270, 480}, "top-right");

    // No layout call follows the resize: the corners must reflect the current screen when asked
    // for.
    engine::screen().set_size(1080, 2400);
    expect_near(full.world_corners()[2], {540, 1200}, "follows the screen");
}

TEST_F(RootCanvas, ReferenceResolutionScalesCanvasUnits) {
    auto& root = scene_.create("canvas");
    auto& canvas = root.add_component<Canvas>();
    // A match of 0 fits the width: 540 / 1080 gives 0.5, and the 960 pixel height then makes 1920
    // units.
    canvas.set_reference_resolution({1080, 1920}, 0);
    EXPECT_FLOAT_EQ(canvas.scale_factor(), 0.5f);
    // Adding a Canvas is enough to give the object a RectTransform; the test adds none itself.
    auto* rt = RectTransform::of(root);
    ASSERT_NE(rt, nullptr);
    expect_near(rt->rect().size(), {1080, 1920}, "canvas size in canvas units");

    // Matching the height on a wider screen: the height is kept at 1920 units.
    engine::screen().set_size(1080, 1080);
    canvas.set_reference_resolution({1080, 1920}, 1);
    EXPECT_FLOAT_EQ(canvas.scale_factor(), 1080.0f / 1920.0f);
    expect_near(rt->rect().size(), {1920, 1920}, "height matched");
}

TEST_F(RootCanvas, CameraModeMapsCanvasOntoTheCamerasView) {
    auto& eye = scene_.create("camera");
    eye.add_component<engine::Transform>().set_local_position({1, 2, 0});
    auto& camera = eye.add_component<engine::Camera>();
    // This is half the view's height, so the view covers y -3 to 7; its half width is 5 x 540 /
    // 960 = 2.8125.
    camera.set_orthographic_size(5);

    auto& root = scene_.create("canvas");
    // The canvas is not handed the camera; having one in the scene is enough.
    root.add_component<Canvas>().set_reference_resolution({1080, 1920}, 0);
    auto& corner = scene_.create("corner", &root).add_component<RectTransform>();
    corner.set_anchors({1, 1}, {1, 1});
    corner.set_pivot({1, 1});
    corner.set_size_delta({108, 192});
    // The top-right corner of the view, and a tenth of the canvas in from it.
    expect_near(corner.world_corners()[2], {1 + 5 * 540.0f / 960, 7}, "top-right");
    // A tenth of the full width is 0.2 of the half width, hence the 0.8; a tenth of the height of
    // 10 takes 7 down to 6.
    expect_near(corner.world_corners()[0], {1 + 0.8f * 5 * 540.0f / 960, 6}, "bottom-left");
}

TEST_F(RootCanvas, NestedCanvasIsLaidOutByItsParent) {
    auto& root = scene_.create("canvas");
    root.add_component<Canvas>().set_sorting_order(3);
    auto& inner = scene_.create("inner", &root);
    auto& inner_rt = inner.add_component<RectTransform>();
    inner_rt.set_size_delta({10, 20});
    auto& nested = inner.add_component<Canvas>();
    // Has no effect until sorting is overridden; before that the root's 3 applies.
    nested.set_sorting_order(9);
    EXPECT_FALSE(nested.is_root());
    expect_near(inner_rt.rect().size(), {10, 20}, "own layout");
    EXPECT_EQ(nested.effective_sorting_order(), 3);
    nested.set_override_sorting(true);
    EXPECT_EQ(nested.effective_sorting_order(), 9);
}

// Alpha multiplies down the tree, 0.5 x 0.5 = 0.25 at the leaf, while one group that is not
// interactable switches that off for what lies below it.
TEST(CanvasGroups, CombineDownTheTreeUntilOneIgnoresItsParents) {
    engine::Scene scene;
    auto& top = scene.create("top");
    auto& top_group = top.add_component<engine::CanvasGroup>();
    top_group.set_alpha(0.5f);
    top_group.set_interactable(false);
    auto& middle = scene.create("middle", &top);
    middle.add_component<engine::CanvasGroup>().set_alpha(0.5f);
    auto& leaf = scene.create("leaf", &middle);

    auto state = engine::group_state(leaf);
    EXPECT_FLOAT_EQ(state.alpha, 0.25f);
    EXPECT_FALSE(state.interactable);
    EXPECT_TRUE(state.blocks_raycasts);

    auto& own = leaf.add_component<engine::CanvasGroup>();
    // Cuts the leaf off from top and middle, so its alpha is its own 1 and it is interactable
    // again.
    own.set_ignore_parent_groups(true);
    own.set_blocks_raycasts(false);
    state = engine::group_state(leaf);
    EXPECT_FLOAT_EQ(state.alpha, 1);
    EXPECT_TRUE(state.interactable);
    EXPECT_FALSE(state.blocks_raycasts);

    // A disabled group counts for nothing.
    own.set_enabled(false);
    // The ignore flag goes with the disabled group: the leaf takes its parents' state again, which
    // brings back 0.25.
    EXPECT_FLOAT_EQ(engine::group_state(leaf).alpha, 0.25f);
}

}  // namespace
