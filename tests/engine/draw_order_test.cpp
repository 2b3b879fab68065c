// Drawing order and draw-call merging, through the null device (no GPU needed).

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "drawing_fixtures.h"
#include "engine/camera.h"
#include "engine/canvas.h"
#include "engine/graphics.h"
#include "engine/image.h"
#include "engine/null_device.h"
#include "engine/screen.h"
#include "engine/sprite_renderer.h"
#include "engine/texture.h"

namespace {

using engine::Vec2;

// Every piece has its own 1 x 1 texture, so each draw call shows which piece it is.
class DrawOrder : public ::testing::Test {
protected:
    // The raw pointer is taken before the move, because afterwards the local unique_ptr is empty.
    // Graphics owns the device, so device_ is valid only as long as graphics_.
    DrawOrder() {
        auto device = std::make_unique<engine::NullDevice>();
        device_ = device.get();
        graphics_ = std::make_unique<engine::Graphics>(std::move(device));
    }
    // gtest calls this after every test, even one that stopped at a failed ASSERT, so screen
    // settings do not carry over into the next test.
    void TearDown() override { engine::reset_screen(); }

    // Each call makes a new texture, even for a repeated name, which keeps pieces from sharing a
    // draw call.
    engine::Sprite named(const std::string& name) {
        auto texture = engine::Texture::create(engine::Bitmap(1, 1, drawing::kWhite));
        names_[texture.get()] = name;
        // Keeping the texture alive also keeps its address unique; a freed address could be reused
        // and would then map to the wrong name.
        textures_.push_back(texture);
        return engine::Sprite::whole(texture, 1);
    }

    // Sprites left at the default position cover each other completely. Where orders are equal,
    // creation order among siblings decides, so the sequence of calls in a test matters.
    engine::SpriteRenderer& sprite(const std::string& name, int order,
                                   engine::Object* parent = nullptr, Vec2 at = {}) {
        auto& object = scene_.create(name, parent);
        object.add_component<engine::Transform>().set_local_position({at.x, at.y, 0});
        auto& r = object.add_component<engine::SpriteRenderer>();
        r.set_sprite(named(name));
        r.set_draw_mode(engine::SpriteDrawMode::Sliced);
        r.set_size({10, 10});
        r.set_sorting_order(order);
        return r;
    }

    engine::Image& image(const std::string& name, engine::Object& parent) {
        auto& object = parent.create_child(name);
        object.add_component<engine::RectTransform>().set_size_delta({10, 10});
        auto& i = object.add_component<engine::Image>();
        i.set_sprite(named(name));
        return i;
    }

    // The pieces of the last frame in drawing order (each is its own draw call here).
    std::vector<std::string> drawn() {
        // Renders afresh on each call, so a test can change the scene and call again to see the
        // new order.
        graphics_->render(scene_);
        std::vector<std::string> out;
        for (const auto& batch : device_->last_screen_batches()) {
            // at() throws for a texture that named() did not register, so an unexpected draw call
            // fails the test instead of passing unnoticed.
            out.push_back(names_.at(batch.state.texture));
        }
        return out;
    }

    engine::Scene scene_;
    engine::NullDevice* device_ = nullptr;
    std::unique_ptr<engine::Graphics> graphics_;
    std::map<const engine::Texture*, std::string> names_;
    std::vector<std::shared_ptr<engine::Texture>> textures_;
};

using Names = std::vector<std::string>;

TEST_F(DrawOrder, SortingOrderFirstThenHierarchy) {
    auto& a = sprite("a", 2);
    sprite("b", 1);
    sprite("c", 2);
    sprite("d_under_a", -5, &a.object());
    // The child comes first because its own order is -5; being under a does not tie it to a's
    // order of 2. a and c share order 2, so hierarchy puts a first.
    EXPECT_EQ(drawn(), (Names{"d_under_a", "b", "a", "c"}));
}

TEST_F(DrawOrder, CanvasDrawsAsOneBlockAtItsOrder) {
    sprite("s1", 2);
    sprite("s3_before_canvas", 3);
    // The canvas shares order 3 with the sprite created just before it, so hierarchy must place
    // the sprite first.
    auto& canvas = drawing::put_canvas(scene_, 3);
    auto& x = image("x", canvas);
    image("y_under_x", x.object());
    // A world sprite under the canvas sorts among world sprites, not in the canvas.
    sprite("world_in_canvas", 10, &canvas);
    auto& nested = canvas.create_child("nested");
    nested.add_component<engine::RectTransform>();
    // Without overriding, the nested canvas draws in its place inside the outer block, after the
    // images that precede it in the hierarchy.
    nested.add_component<engine::Canvas>();
    image("z_in_nested", nested);
    sprite("s2", 4);
    EXPECT_EQ(drawn(), (Names{"s1", "s3_before_canvas", "x", "y_under_x", "z_in_nested", "s2",
                              "world_in_canvas"}));

    // Overriding, the nested canvas becomes a block of its own.
    auto* inner = nested.get_component<engine::Canvas>();
    inner->set_override_sorting(true);
    // Order 0 is below s1's 2, so the nested image moves to the very front of the list while the
    // outer canvas stays where it was.
    inner->set_sorting_order(0);
    EXPECT_EQ(drawn(), (Names{"z_in_nested", "s1", "s3_before_canvas", "x", "y_under_x", "s2",
                              "world_in_canvas"}));
}

TEST_F(DrawOrder, SortingGroupSortsAsOneUnit) {
    sprite("o6", 6);
    auto& group = scene_.create("group");
    // The group's 5 falls between the loose sprites at 4 and 6. The 100 and -100 of its members
    // only rank them against each other, or g_high would come after o6.
    group.add_component<engine::SortingGroup>().set_sorting_order(5);
    sprite("g_high", 100, &group);
    sprite("g_low", -100, &group);
    sprite("o4", 4);
    EXPECT_EQ(drawn(), (Names{"o4", "g_low", "g_high", "o6"}));
}

TEST_F(DrawOrder, SkipsWhatIsNotShown) {
    sprite("shown", 0);
    sprite("inactive", 0).object().set_active(false);
    sprite("disabled", 0).set_enabled(false);
    sprite("transparent", 0).set_alpha(0);
    auto& faded = scene_.create("faded");
    // The group's zero alpha has to reach the world sprite below it, whose own alpha is left
    // unchanged.
    faded.add_component<engine::CanvasGroup>().set_alpha(0);
    sprite("under_faded", 0, &faded);
    // A UI image outside any canvas has nothing to draw in.
    auto& loose = scene_.create("loose");
    image("loose_image", loose);
    EXPECT_EQ(drawn(), (Names{"shown"}));
}

TEST_F(DrawOrder, TargetCamerasDrawOnlyTheirCanvases) {
    auto target = engine::RenderTarget::create(16, 16);
    auto& eye = scene_.create("render_camera");
    auto& camera = eye.add_component<engine::Camera>();
    camera.set_target(target);
    int post_renders = 0;
    // Runs during the render inside drawn(), while the captured locals are still in scope.
    camera.set_post_render([&](engine::Graphics&, engine::RenderTarget& t) {
        EXPECT_EQ(&t, target.get());
        ++post_renders;
    });
    auto& offscreen = drawing::put_canvas(scene_);
    offscreen.get_component<engine::Canvas>()->set_camera(&camera);
    image("offscreen_image", offscreen);
    auto& onscreen = drawing::put_canvas(scene_);
    image("onscreen_image", onscreen);
    sprite("world", 0);

    // The counter keeps running across frames, so the test measures a difference: one pass for the
    // target and one for the screen.
    const auto passes = device_->counters().passes;
    // drawn() reads only the screen's batches, so the image on the camera's canvas must be missing
    // here even though it was rendered.
    EXPECT_EQ(drawn(), (Names{"onscreen_image", "world"}));
    EXPECT_EQ(device_->counters().passes - passes, 2u);
    EXPECT_EQ(post_renders, 1);
}

// Merging, with one atlas texture for everything.
class DrawCalls : public ::testing::Test {
protected:
    DrawCalls() {
        auto device = std::make_unique<engine::NullDevice>();
        graphics_ = std::make_unique<engine::Graphics>(std::move(device));
    }
    void TearDown() override { engine::reset_screen(); }

    int draw_calls() {
        graphics_->render(scene_);
        return graphics_->stats().draw_calls;
    }

    engine::Scene scene_;
    std::unique_ptr<engine::Graphics> graphics_;
};

TEST_F(DrawCalls, SameStateMergesUnlessSomethingOverlapsBetween) {
    auto other = std::make_shared<engine::Material>(engine::Shader::grey());
    // The three sprites span x from -25 to -15, -5 to 5 and 15 to 25, so none touches another.
    // Only the middle one has a different material.
    drawing::put_sprite(scene_, "white", {-20, 0}, {10, 10}, 0);
    drawing::put_sprite(scene_, "white", {0, 0}, {10, 10}, 1).set_shared_material(other);
    auto& third = drawing::put_sprite(scene_, "white", {20, 0}, {10, 10}, 2);
    EXPECT_EQ(draw_calls(), 2) << "the third joins the first: nothing between overlaps it";

    // The third now spans 0 to 10 and overlaps the second, which ends at 5. Merging it into the
    // first call would draw it beneath the second.
    engine::Transform::of(third.object())->set_local_position({5, 0, 0});
    EXPECT_EQ(draw_calls(), 3) << "the third covers part of the second and must stay after it";
}

TEST_F(DrawCalls, MaterialsAndStencilUseSplitDrawCalls) {
    drawing::put_sprite(scene_, "white", {0, 0}, {10, 10}, 0);
    auto& second = drawing::put_sprite(scene_, "white", {0, 0}, {10, 10}, 1);
    // Called for its effect: it gives this renderer a material of its own, which alone must
    // prevent merging.
    second.material();
    EXPECT_EQ(draw_calls(), 2) << "an own material is its own state";
    // Null takes the own material away again, so the next count reflects the mask and not the
    // material.
    second.set_shared_material(nullptr);
    second.set_mask_interaction(engine::MaskInteraction::VisibleInsideMask);
    drawing::put_mask(scene_, "white", {0, 0}, {4, 4}, 0, 1);
    // One call for the plain sprite, two for the mask (added, then taken away) and one for the
    // clipped sprite.
    EXPECT_EQ(draw_calls(), 4) << "the mask's stencil draws, then the clipped sprite";
}

// 16 bottles: a back and a bottom, a mask, three masked water layers, a frame in front.
void bottles(engine::Scene& scene, int count, float water_width = 36) {
    for (int i = 0; i < count; ++i) {
        // Four columns 60 apart and rows 100 apart: bottle 5 is at (-30, -50). The largest piece
        // is 42 by 82, so neighbouring bottles do not overlap.
        const Vec2 at{-90.0f + (i % 4) * 60, -150.0f + (i / 4) * 100};
        // A bottle's front uses base + 26, which is also the next bottle's base, so those pieces
        // tie on order and the hierarchy decides.
        const int base = i * 26;
        auto& bottle = scene.create("bottle");
        bottle.add_component<engine::Transform>().set_local_position({at.x, at.y, 0});
        drawing::put_sprite(scene, "frame", {0, 0}, {40, 80}, base, engine::Color::white(),
                            &bottle);
        drawing::put_sprite(scene, "white", {0, -35}, {36, 8}, base, engine::Color::white(),
                            &bottle);
        // The range from base to base + 22 takes in the water at base + 1 to base + 3 and leaves
        // the front at base + 26 outside. At the default width the water is exactly as wide as the
        // mask.
        drawing::put_mask(scene, "white", {0, 0}, {36, 76}, base, base + 22, &bottle);
        // Centres at -30, -10 and 10 with a height of 20 make the layers meet without overlapping.
        // The lowest reaches -40, so the mask, which ends at -38, trims it.
        for (int layer = 0; layer < 3; ++layer) {
            drawing::put_sprite(scene, "white", {0, -30.0f + layer * 20}, {water_width, 20},
                                base + 1 + layer, engine::Color{0.2f * layer, 0.5f, 1, 1}, &bottle)
                .set_mask_interaction(engine::MaskInteraction::VisibleInsideMask);
        }
        drawing::put_sprite(scene, "frame", {0, 0}, {42, 82}, base + 26, engine::Color::white(),
                            &bottle);
    }
}

TEST_F(DrawCalls, MaskedBottlesSideBySideCostAHandful) {
    bottles(scene_, 16);
    const int calls = draw_calls();
    // An upper bound, since the exact count depends on how pieces are grouped; without merging,
    // the 128 pieces would cost far more.
    EXPECT_LE(calls, 6);
    // Six sprites each, and each mask is drawn twice (added, then taken away).
    EXPECT_EQ(graphics_->stats().pieces, 16 * (6 + 2));
}

TEST_F(DrawCalls, WaterWiderThanItsBottleIsCutToTheMaskAndStillMerges) {
    // A pouring stream's body is far wider than the bottle and reaches over its
    // neighbours; only the part inside its mask's bounds is kept.
    bottles(scene_, 16, 1200);
    // The limits are the same as for narrow water, so the cut has to happen before overlap is
    // judged. At full width, the water would overlap other bottles and block merging.
    EXPECT_LE(draw_calls(), 6);
    EXPECT_EQ(graphics_->stats().pieces, 16 * (6 + 2));
}

TEST_F(DrawCalls, OverlappingBottlesStayCorrectlyOrdered) {
    // Bottles on top of each other cannot be merged across; every bottle costs its own
    // sequence of stencil and colour draws.
    bottles(scene_, 2);
    // The scene's roots are just the bottles, and their pieces are children, so moving the roots
    // stacks everything at the origin.
    for (std::size_t i = 0; i < scene_.root_count(); ++i) {
        engine::Transform::of(scene_.root(i))->set_local_position({0, 0, 0});
    }
    // Each bottle costs four calls: mask added, water, mask taken away, front. The extra one is
    // the first bottle's back and bottom; the second bottle's join the first one's front, which
    // directly precedes them at order 26.
    EXPECT_EQ(draw_calls(), 2 * 4 + 1);
}

}  // namespace
