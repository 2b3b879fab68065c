// Rect clips: what is drawn under them, what input hits under them, and what merging costs.

#include "engine/rect_mask.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "drawing_fixtures.h"
#include "engine/engine.h"
#include "engine/graphics.h"
#include "engine/input.h"
#include "engine/material.h"
#include "engine/screen.h"
#include "engine/template.h"
#include "support/offscreen.h"
#include "support/recording_device.h"
#include "support/screen_tests.h"

namespace {

using engine::Object;
using engine::Rect;
using engine::Vec2;

// Without a camera a canvas point is a world point, one unit per pixel.
Object& clip(Object& parent, const char* name, Vec2 centre, Vec2 size) {
    // The position is measured from the parent's centre, so a nested clip's world centre is the
    // sum of the positions above it.
    Object& o = parent.create_child(name);
    auto& rt = o.add_component<engine::RectTransform>();
    rt.set_anchored_position(centre);
    rt.set_size_delta(size);
    o.add_component<engine::RectMask>();
    return o;
}

// graphics_ owns the device; device_ is a plain pointer to it, valid as long as graphics_ lives,
// through which the tests read what was drawn.
class RectMaskDrawing : public ::testing::Test {
protected:
    RectMaskDrawing() {
        auto device = std::make_unique<testing_support::RecordingDevice>();
        // Taken before the move, which leaves the local pointer empty.
        device_ = device.get();
        graphics_ = std::make_unique<engine::Graphics>(std::move(device));
    }
    void TearDown() override { engine::reset_screen(); }

    void render(const engine::Scene& scene) { graphics_->render(scene); }

    testing_support::RecordingDevice* device_ = nullptr;
    std::unique_ptr<engine::Graphics> graphics_;
};

// build fills a fresh canvas; drawn is the box around everything drawn from it, with x and y at
// the lower-left corner.
struct ClipCase {
    const char* name;
    std::function<void(Object& canvas)> build;
    // Empty: nothing drawn.
    Rect drawn;
};

TEST_F(RectMaskDrawing, DrawsOnlyInsideTheClipsAroundIt) {
    const ClipCase cases[] = {
        {"half outside: cut at the edge",
         [](Object& canvas) {
             // The clip spans x -50 to 50 and the image x 0 to 200, so 0 to 50 is left; the
             // image's y range, -25 to 25, fits and stays whole.
             Object& c = clip(canvas, "clip", {0, 0}, {100, 100});
             drawing::put_image(c, "white", {100, 0}, {200, 50});
         },
         {0, -25, 50, 50}},
        {"wholly inside: untouched",
         [](Object& canvas) {
             Object& c = clip(canvas, "clip", {0, 0}, {100, 100});
             drawing::put_image(c, "white", {10, 10}, {20, 20});
         },
         {0, 0, 20, 20}},
        {"nested clips keep their common part",
         [](Object& canvas) {
             // The inner clip spans x -10 to 90 and y -20 to 80. Cut by the outer -50 to 50, that
             // leaves x -10 to 50 and y -20 to 50, which is 60 x 70.
             Object& outer = clip(canvas, "outer", {0, 0}, {100, 100});
             Object& inner = clip(outer, "inner", {40, 30}, {100, 100});
             drawing::put_image(inner, "white", {0, 0}, {300, 300});
         },
         {-10, -20, 60, 70}},
        {"clips sharing no area keep nothing",
         [](Object& canvas) {
             Object& outer = clip(canvas, "outer", {0, 0}, {100, 100});
             // Spans x 150 to 250, past the outer edge at 50. The empty intersection must drop the
             // image rather than leave it unclipped.
             Object& inner = clip(outer, "inner", {200, 0}, {100, 100});
             drawing::put_image(inner, "white", {0, 0}, {300, 300});
         },
         {}},
        {"wholly outside: dropped",
         [](Object& canvas) {
             Object& c = clip(canvas, "clip", {0, 0}, {100, 100});
             drawing::put_image(c, "white", {0, 200}, {50, 50});
         },
         {}},
        {"the clip ends with its subtree",
         [](Object& canvas) {
             Object& c = clip(canvas, "clip", {0, 0}, {20, 20});
             drawing::put_image(c, "white", {0, 0}, {10, 10});
             // A sibling of the clip, at x 175 to 225. It must stay whole, so the bounds run from
             // -5 to 225, 230 wide.
             drawing::put_image(canvas, "white", {200, 0}, {50, 50});
         },
         {-5, -25, 230, 50}},
        {"a disabled clip clips nothing",
         [](Object& canvas) {
             Object& c = clip(canvas, "clip", {0, 0}, {100, 100});
             c.get_component<engine::RectMask>()->set_enabled(false);
             drawing::put_image(c, "white", {100, 0}, {200, 50});
         },
         {0, -25, 200, 50}},
    };
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Scene scene;
        c.build(drawing::put_canvas(scene));
        render(scene);
        // The rows share one device, so the bounds must cover the latest render alone; the second
        // row would fail if the first row's box were still included.
        const Rect drawn = device_->drawn_bounds();
        EXPECT_NEAR(drawn.x, c.drawn.x, 1e-3f);
        EXPECT_NEAR(drawn.y, c.drawn.y, 1e-3f);
        EXPECT_NEAR(drawn.width, c.drawn.width, 1e-3f);
        EXPECT_NEAR(drawn.height, c.drawn.height, 1e-3f);
    }
}

TEST_F(RectMaskDrawing, AClippedColumnCostsTheDrawCallsOfAnUnclippedOne) {
    // Two materials alternate down a column: each pair overlaps, so
    // the order matters; half the column lies outside the clip and one item straddles it.
    auto grey = std::make_shared<engine::Material>(engine::Shader::grey());
    auto column = [&](bool clipped) {
        engine::Scene scene;
        Object& canvas = drawing::put_canvas(scene);
        Object& holder = clip(canvas, "clip", {0, 0}, {100, 200});
        // Both runs build the same tree and differ in this flag alone, so a change in draw calls
        // comes from clipping.
        holder.get_component<engine::RectMask>()->set_enabled(clipped);
        for (int i = 0; i < 16; ++i) {
            // A pair covers y - 20 to y + 30 and the step is 50, so neighbouring pairs touch
            // without overlapping. At i = 6, y is -85 and the first image, -105 to -65, crosses
            // the clip's lower edge at -100.
            const float y = -390 + 50.0f * static_cast<float>(i) + 5;
            drawing::put_image(holder, "white", {0, y}, {40, 40});
            drawing::put_image(holder, "white", {10, y + 10}, {40, 40}).set_shared_material(grey);
        }
        render(scene);
        return device_->draw_calls;
    };
    const int unclipped = column(false);
    const int clipped = column(true);
    // With a single call the comparison below would say nothing about merging across two
    // materials.
    EXPECT_GT(unclipped, 1);
    EXPECT_EQ(clipped, unclipped);
    // Looks at the clipped column because that one was rendered last; with the two calls above
    // swapped it would check the unclipped frame. The region ends at the clip's lower edge, y
    // -100.
    EXPECT_FALSE(device_->draws_inside({-100, -400, 200, 300})) << "items below the clip drew";
}

TEST(RectMaskPixels, NestedClipsShowTheirIntersectionOnly) {
    testing_support::Offscreen* offscreen = testing_support::Offscreen::get(64, 64);
    if (!offscreen)
        GAME_SKIP_WITHOUT_SCREEN("no OpenGL ES here");
    engine::Scene scene;
    Object& canvas = drawing::put_canvas(scene);
    Object& outer = clip(canvas, "outer", {-4, 0}, {24, 24});
    Object& inner = clip(outer, "inner", {8, 8}, {24, 24});
    drawing::put_image(inner, "white", {0, 0}, {60, 60}, engine::Color{1, 0, 0, 1});
    const engine::Bitmap shot = offscreen->draw(scene);
    engine::reset_screen();
    // Outer covers x -16..8, y -12..12; inner x -8..16, y -4..20: both, x -8..8, y -4..12.
    struct Probe {
        Vec2 at;
        engine::Color32 colour;
    };
    // The red points lie inside both clips, two of them half a unit in from a corner of the common
    // area. Each black point lies in one clip but not the other: (10.5, 4.5) is inside the inner
    // one and right of the outer.
    const Probe probes[] = {
        {{0.5f, 4.5f}, drawing::kRed},    {{-7.5f, -3.5f}, drawing::kRed},
        {{7.5f, 11.5f}, drawing::kRed},   {{-10.5f, 0.5f}, drawing::kBlack},
        {{10.5f, 4.5f}, drawing::kBlack}, {{0.5f, -6.5f}, drawing::kBlack},
        {{0.5f, 14.5f}, drawing::kBlack},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(testing::Message() << p.at.x << ", " << p.at.y);
        EXPECT_EQ(drawing::at_world(shot, p.at), p.colour);
    }
}

// A template clip 100 x 100 at the canvas centre holding an item 200 x 50 that reaches from
// x -50 to 150, and a nested clip over its right part.
const char* kClipped = R"({
  "name": "Clip",
  "components": [{"type": "RectTransform", "size_delta": [100, 100]}, {"type": "RectMask"}],
  "children": [
    {"name": "Item", "components": [
      {"type": "RectTransform", "anchored_position": [50, 0], "size_delta": [200, 50]},
      {"type": "Image"}]},
    {"name": "Inner", "components": [
      {"type": "RectTransform", "anchored_position": [40, 0], "size_delta": [40, 100]},
      {"type": "RectMask"}],
     "children": [{"name": "Deep", "components": [
       {"type": "RectTransform", "anchored_position": [0, 30], "size_delta": [400, 20]},
       {"type": "Image"}]}]}
  ]
})";

TEST(RectMaskInput, TouchesUnderAClipHitOnlyInsideIt) {
    engine::Engine engine;
    engine::Input input{engine};
    Object& canvas = engine.scene().create("canvas");
    canvas.add_component<engine::Canvas>();
    Object* clipped = engine::instantiate_template_text(engine.scene(), kClipped, &canvas);
    ASSERT_NE(clipped, nullptr);
    ASSERT_NE(clipped->get_component<engine::RectMask>(), nullptr);
    // Canvas point to screen point on the 540 x 960 screen.
    auto hit = [&](Vec2 at) {
        // (270, 480) is the middle of that screen, where the canvas has its origin.
        engine::Graphic* g = input.raycast({270 + at.x, 480 + at.y});
        return std::string(g ? g->object().name() : "none");
    };
    struct Tap {
        Vec2 at;
        const char* hit;
    };
    // Item reaches x 150 but its clip ends at 50, so (55, 0) misses. Deep keeps x 20 to 50, cut by
    // Inner on the left and the outer clip on the right, so (10, 30) and (55, 30) hit nothing.
    // Item's top is at y 25, too low to answer there.
    const Tap taps[] = {
        {{25, 0}, "Item"},  {{-45, 20}, "Item"}, {{100, 0}, "none"}, {{55, 0}, "none"},
        {{30, 30}, "Deep"}, {{10, 30}, "none"},  {{55, 30}, "none"},
    };
    for (const Tap& t : taps)
        EXPECT_EQ(hit(t.at), t.hit) << "at " << t.at.x << ", " << t.at.y;

    clipped->get_component<engine::RectMask>()->set_enabled(false);
    EXPECT_EQ(hit({100, 0}), "Item") << "a disabled clip lets touches through";
    engine::reset_screen();
}

}  // namespace
