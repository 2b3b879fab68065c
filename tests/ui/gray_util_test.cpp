/*
 * Draws red squares to a small offscreen target and reads pixels back to check how GrayUtil greys
 * them. The fixture gets the target first and skips the test when there is none, then puts the
 * squares on a canvas whose units are pixels. Besides the colours, the tests check that greying
 * keeps squares in one batch and leaves a graphic's own material in place.
 */
#include "ui/gray_util.h"

#include <gtest/gtest.h>

#include "engine/canvas.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/rect_transform.h"
#include "engine/screen.h"
#include "support/offscreen.h"
#include "support/screen_tests.h"

namespace {

// The screen spans -32 to 32, so 16-unit squares at -20, 0 and 20 fit without touching.
constexpr int kSize = 64;

class GrayUtilTest : public ::testing::Test {
protected:
    void SetUp() override {
        offscreen_ = testing_support::Offscreen::get(kSize, kSize);
        if (!offscreen_)
            GAME_SKIP_WITHOUT_SCREEN("no OpenGL ES here");
        // No camera: one unit per pixel, origin at the centre.
        canvas_.add_component<engine::Canvas>();
    }
    // The offscreen window sized the screen.
    void TearDown() override { engine::reset_screen(); }
    // A red square of 16 units at `x`.
    engine::Image& Square(const char* name, float x) {
        engine::Object& object = canvas_.create_child(name);
        auto& rect = object.add_component<engine::RectTransform>();
        rect.set_anchored_position({x, 0});
        rect.set_size_delta({16, 16});
        auto& image = object.add_component<engine::Image>();
        image.set_color({1, 0, 0, 1});
        return image;
    }
    // Canvas x counts from the centre and pixels from the left edge, so x = -20 reads column 12 of
    // the middle row.
    engine::Color32 At(const engine::Bitmap& shot, float x) const {
        return shot.at(static_cast<int>(x + kSize / 2), kSize / 2);
    }

    testing_support::Offscreen* offscreen_ = nullptr;
    engine::Engine engine_;
    // Declared after engine_ because it is created in that engine's scene.
    engine::Object& canvas_ = engine_.scene().create("Canvas");
};

TEST_F(GrayUtilTest, TheValueGreysThroughTheVerticesAndGreyedGraphicsBatch) {
    engine::Image& full = Square("Full", -20);
    engine::Image& half = Square("Half", 0);
    Square("Plain", 20);
    auto& fullGrey = full.object().add_component<game::GrayUtil>();
    fullGrey.value = 1;
    half.object().add_component<game::GrayUtil>().value = 0.5f;

    const engine::Bitmap shot = offscreen_->draw(engine_.scene());
    // Red's luminance is 0.299.
    const engine::Color32 grey = At(shot, -20);
    // Full grey puts 0.299 x 255 = 76 in all three channels.
    EXPECT_NEAR(grey.r, 76, 3);
    EXPECT_NEAR(grey.g, 76, 3);
    EXPECT_NEAR(grey.b, 76, 3);
    const engine::Color32 mixed = At(shot, 0);
    // Half way between red and grey: (255 + 76) / 2 is about 166, and (0 + 76) / 2 is 38.
    EXPECT_NEAR(mixed.r, 166, 3);
    EXPECT_NEAR(mixed.g, 38, 3);
    const engine::Color32 plain = At(shot, 20);
    EXPECT_EQ(plain.r, 255);
    EXPECT_EQ(plain.g, 0);
    // The two greyed squares share one material and one draw, whatever their amounts.
    EXPECT_EQ(offscreen_->graphics().stats().draw_calls, 2);

    // Switched off, the graphic is drawn as it is again.
    fullGrey.set_enabled(false);
    const engine::Color32 back = At(offscreen_->draw(engine_.scene()), -20);
    EXPECT_EQ(back.r, 255);
    EXPECT_EQ(back.g, 0);
    // Switching off also takes the grey material away again.
    EXPECT_EQ(full.shared_material(), nullptr);
}

TEST_F(GrayUtilTest, AGraphicsOwnMaterialIsKept) {
    engine::Image& square = Square("Own", 0);
    auto tinted = std::make_shared<engine::Material>(engine::Shader::grey());
    // The material itself asks for no grey, so the grey read below can only come from the
    // component's value.
    tinted->set_float("_GreyAmount", 0);
    square.set_shared_material(tinted);
    square.object().add_component<game::GrayUtil>().value = 1;
    EXPECT_EQ(square.shared_material(), tinted);
    const engine::Color32 grey = At(offscreen_->draw(engine_.scene()), 0);
    EXPECT_NEAR(grey.r, 76, 3);
    EXPECT_NEAR(grey.g, 76, 3);
}

}  // namespace
