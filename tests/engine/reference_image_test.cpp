// Scenes drawn offscreen and compared with reviewed pictures in reference/.
// To redraw the references after a deliberate change:
//   GAME_UPDATE_REFERENCES=1 build/<dir>/tests/engine_tests --gtest_filter='ReferenceImage*'
// then look at each PNG before keeping it.

#include <gtest/gtest.h>

#include <filesystem>

#include "drawing_fixtures.h"
#include "engine/camera.h"
#include "engine/canvas.h"
#include "engine/image.h"
#include "engine/material.h"
#include "engine/screen.h"
#include "engine/sprite_renderer.h"
#include "engine/texture.h"
#include "support/offscreen.h"
#include "support/screen_tests.h"

namespace {

using engine::Color;
using engine::Vec2;

constexpr int kSize = 96;
// Software rasterisers may round a channel differently; a handful of edge pixels may
// differ more.
constexpr int kTolerance = 6;
constexpr int kEdgePixels = 12;

std::filesystem::path reference(const char* name) {
    return std::filesystem::path(__FILE__).parent_path() / "reference" / name;
}

class ReferenceImage : public ::testing::Test {
protected:
    void SetUp() override {
        offscreen_ = testing_support::Offscreen::get(kSize, kSize);
        if (!offscreen_)
            GAME_SKIP_WITHOUT_SCREEN("no OpenGL ES here");
    }
    void TearDown() override { engine::reset_screen(); }

    engine::Bitmap draw() { return offscreen_->draw(scene_); }

    testing_support::Offscreen* offscreen_ = nullptr;
    engine::Scene scene_;
};

TEST_F(ReferenceImage, UiSpriteModes) {
    auto& canvas = drawing::put_canvas(scene_);
    canvas.add_component<engine::Image>().set_color(Color{0.15f, 0.15f, 0.2f, 1});
    drawing::put_image(canvas, "quarters", {-24, 24}, {40, 40});
    drawing::put_image(canvas, "frame", {24, 24}, {44, 28}).set_type(engine::ImageType::Sliced);
    drawing::put_image(canvas, "quarters", {-24, -24}, {40, 36}).set_type(engine::ImageType::Tiled);
    auto& filled = drawing::put_image(canvas, "disc", {24, -24}, {40, 40}, Color{1, 0.6f, 0, 1});
    filled.set_type(engine::ImageType::Filled);
    filled.set_fill({engine::FillMethod::Radial360, 2, 0.6f, true});
    EXPECT_TRUE(testing_support::matches_reference(draw(), reference("ui_sprite_modes.png"),
                                                   kTolerance, kEdgePixels));
}

TEST_F(ReferenceImage, WorldSprites) {
    auto& turned = drawing::put_sprite(scene_, "quarters", {-24, 24}, {1, 1}, 0);
    turned.set_draw_mode(engine::SpriteDrawMode::Simple);
    // 8 pixels at 100 per unit: 0.08 units, scaled 400 times to 32 pixels, then turned.
    auto* t = engine::Transform::of(turned.object());
    t->set_local_scale({400, 400, 1});
    t->set_local_rotation(30);
    auto& flipped = drawing::put_sprite(scene_, "quarters", {24, 24}, {32, 32}, 0);
    flipped.set_flip(true, false);
    // Borders and tiles are in world units (pixels / 100): scaled up to show.
    auto& sliced = drawing::put_sprite(scene_, "frame", {-24, -24}, {0.4f, 0.3f}, 0);
    engine::Transform::of(sliced.object())->set_local_scale({100, 100, 1});
    auto& tiled = drawing::put_sprite(scene_, "quarters", {24, -24}, {0.3f, 0.2f}, 0);
    tiled.set_draw_mode(engine::SpriteDrawMode::Tiled);
    engine::Transform::of(tiled.object())->set_local_scale({100, 100, 1});
    EXPECT_TRUE(testing_support::matches_reference(draw(), reference("world_sprites.png"),
                                                   kTolerance, kEdgePixels));
}

TEST_F(ReferenceImage, TintsAndMaterials) {
    // Row 1: a blue square under a half-transparent red one; the canvas group halves a
    // white square.
    drawing::put_sprite(scene_, "white", {-30, 30}, {24, 24}, 0, Color{0, 0, 1, 1});
    drawing::put_sprite(scene_, "white", {-22, 22}, {24, 24}, 1, Color{1, 0, 0, 0.5f});
    auto& faded = scene_.create("faded");
    faded.add_component<engine::CanvasGroup>().set_alpha(0.5f);
    drawing::put_sprite(scene_, "white", {24, 26}, {28, 28}, 0, Color::white(), &faded);
    // Row 2: the tint, grey and glow shaders on the four-colour sprite.
    auto tint = std::make_shared<engine::Material>(engine::Shader::tint());
    tint->set_color("_TintColor", Color{0, 1, 1, 1});
    tint->set_float("_TintAmount", 0.5f);
    drawing::put_sprite(scene_, "quarters", {-32, -24}, {26, 26}, 0).set_shared_material(tint);
    drawing::put_sprite(scene_, "quarters", {0, -24}, {26, 26}, 0)
        .set_shared_material(std::make_shared<engine::Material>(engine::Shader::grey()));
    auto& glow =
        drawing::put_sprite(scene_, "white", {32, -24}, {26, 26}, 0, Color{0.1f, 0.1f, 0.3f, 1});
    glow.material().set_shader(engine::Shader::glow());
    glow.material().set_float("_Width", 0.3f);
    glow.material().set_float("_Height", 0.15f);
    glow.material().set_color("_GlowColor", Color{1, 0.9f, 0.2f, 1});
    EXPECT_TRUE(testing_support::matches_reference(draw(), reference("tints_and_materials.png"),
                                                   kTolerance, kEdgePixels));
}

TEST_F(ReferenceImage, MaskedBottles) {
    for (int i = 0; i < 2; ++i) {
        auto& bottle = scene_.create("bottle");
        bottle.add_component<engine::Transform>().set_local_position(
            {i == 0 ? -22.0f : 22.0f, 0, 0});
        engine::Transform::of(bottle)->set_local_rotation(i == 0 ? 0 : -25);
        const int base = i * 26;
        drawing::put_sprite(scene_, "white", {0, 0}, {30, 70}, base, Color{0.25f, 0.25f, 0.3f, 1},
                            &bottle);
        auto& mask = drawing::put_mask(scene_, "disc", {0, -4}, {26, 60}, base, base + 22, &bottle);
        mask.set_alpha_cutoff(0.5f);
        const Color layers[3] = {{0.9f, 0.2f, 0.2f, 1}, {0.2f, 0.8f, 0.3f, 1}, {0.2f, 0.4f, 1, 1}};
        for (int layer = 0; layer < 3; ++layer) {
            auto& water = drawing::put_sprite(scene_, "white", {0, -24.0f + layer * 16}, {40, 16},
                                              base + 1 + layer, layers[layer], &bottle);
            water.set_mask_interaction(engine::MaskInteraction::VisibleInsideMask);
            // The world stays level while the bottle tilts.
            engine::Transform::of(water.object())->set_local_rotation(i == 0 ? 0 : 25);
        }
        // In front, unclipped: a cap and a half-transparent highlight.
        drawing::put_sprite(scene_, "white", {0, 34}, {34, 6}, base + 26,
                            Color{0.9f, 0.8f, 0.3f, 1}, &bottle);
        drawing::put_sprite(scene_, "white", {-8, 0}, {4, 50}, base + 26, Color{1, 1, 1, 0.5f},
                            &bottle);
    }
    EXPECT_TRUE(testing_support::matches_reference(draw(), reference("masked_bottles.png"),
                                                   kTolerance, kEdgePixels));
}

TEST_F(ReferenceImage, RenderTargetBlurredOnScreen) {
    // A camera draws its canvas into a 32 x 32 target; the post-render step blurs it across
    // and down; the screen shows the target through a UI image.
    auto target = engine::RenderTarget::create(32, 32);
    auto scratch = engine::RenderTarget::create(32, 32);
    auto& eye = scene_.create("render_camera");
    auto& camera = eye.add_component<engine::Camera>();
    camera.set_target(target);
    camera.set_orthographic_size(16);
    auto blur = std::make_shared<engine::Material>(engine::Shader::blur());
    camera.set_post_render([&](engine::Graphics& g, engine::RenderTarget& drawn) {
        blur->set_float("_BlurSize", 1.5f);
        blur->set_vector("_Direction", {1, 0, 0, 0});
        g.blit(*drawn.texture(), *scratch, blur.get());
        blur->set_vector("_Direction", {0, 1, 0, 0});
        g.blit(*scratch->texture(), drawn, blur.get());
    });
    auto& source = drawing::put_canvas(scene_);
    source.get_component<engine::Canvas>()->set_camera(&camera);
    drawing::put_image(source, "quarters", {0, 0}, {24, 24});

    // The main camera: one unit per pixel.
    auto& main = scene_.create("main_camera");
    main.add_component<engine::Camera>().set_orthographic_size(kSize / 2.0f);
    auto& screen_canvas = drawing::put_canvas(scene_);
    auto& shown = drawing::put_image(screen_canvas, "quarters", {-20, 0}, {40, 40});
    shown.set_sprite(engine::Sprite::whole(target->texture()));
    // The sprite itself beside it, sharp.
    drawing::put_image(screen_canvas, "quarters", {26, 0}, {32, 32});

    EXPECT_TRUE(testing_support::matches_reference(draw(), reference("render_target_blur.png"),
                                                   kTolerance, kEdgePixels));
}

}  // namespace
