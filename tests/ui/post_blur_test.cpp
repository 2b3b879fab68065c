/*
 * Checks PostBlurManager and its GaussianBlur in two ways: by counting passes on a device that
 * needs no screen, and by reading pixels back from an offscreen one. BlurSprite only places the
 * request and switches the manager's camera and canvas objects on; the next render draws the
 * sprite, blurs it into the shared texture and switches both off again. The manager is static, so
 * the fixture resets it before and after each test. The plain copy test bypasses the manager and
 * puts the blur on a camera of its own.
 */
#include "ui/post_blur_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/canvas.h"
#include "engine/engine.h"
#include "engine/graphics.h"
#include "engine/null_device.h"
#include "engine/scene.h"
#include "engine/screen.h"
#include "support/captured_log.h"
#include "support/offscreen.h"
#include "support/screen_tests.h"
#include "ui/gaussian_blur.h"
#include "ui/start_scene.h"

namespace {

using game::PostBlurManager;

// Black on the left half, white on the right: one sharp vertical edge.
engine::Sprite EdgeSprite() {
    // Columns 0 to 7 are black and 8 to 15 white. Stretched over a 128 pixel target each column
    // becomes 8 pixels, so the edge falls between pixels 63 and 64, and nearest filtering keeps it
    // sharp.
    engine::Bitmap pixels(16, 16, {0, 0, 0, 255});
    pixels.fill_rect(8, 0, 8, 16, {255, 255, 255, 255});
    return engine::Sprite::whole(engine::Texture::create(pixels, engine::TextureFilter::Nearest));
}

// Each call creates a new texture, so two calls never share one, even for the same colour.
engine::Sprite Solid(engine::Color32 colour) {
    return engine::Sprite::whole(
        engine::Texture::create(engine::Bitmap(4, 4, colour), engine::TextureFilter::Nearest));
}

// The red channel along the middle row.
std::vector<int> MiddleRow(const engine::Bitmap& shot) {
    std::vector<int> row;
    // The test edge is vertical and grey, so one row and one channel describe the whole picture.
    for (int x = 0; x < shot.width(); ++x)
        row.push_back(shot.at(x, shot.height() / 2).r);
    return row;
}

class PostBlur : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears what an earlier test may have left in the static manager. The scene is built
        // before Init, and once both have run the camera and the canvas must be scene roots.
        PostBlurManager::Reset();
        game::BuildStartScene(engine_.scene());
        PostBlurManager::Init();
        cameraObject = FindRoot(PostBlurManager::kCameraName);
        canvasObject = FindRoot(PostBlurManager::kCanvasName);
        // A fatal failure here keeps the test body from running, so RenderObjectsActive can use
        // both pointers unchecked.
        ASSERT_NE(cameraObject, nullptr);
        ASSERT_NE(canvasObject, nullptr);
        engine::Object& root = *engine_.scene().find("RootCanvas");
        for (const char* name : {"BackA", "BackB"}) {
            engine::Object& shown = root.create_child(name);
            shown.add_component<engine::RectTransform>();
            // Borrowed pointers: the images belong to objects in the scene of engine_.
            rawImages.push_back(&shown.add_component<engine::Image>());
        }
    }
    void TearDown() override {
        // Runs while engine_ still exists, because members are destroyed after TearDown.
        PostBlurManager::Reset();
        engine::reset_screen();
    }
    // Looks at scene roots only, so a child of the same name is not found. Returns the first
    // match, or null.
    engine::Object* FindRoot(const char* name) {
        for (std::size_t i = 0; i < engine_.scene().root_count(); ++i) {
            if (engine_.scene().root(i).name() == name)
                return &engine_.scene().root(i);
        }
        return nullptr;
    }
    bool RenderObjectsActive() const {
        // False proves that both are off, while true needs only one of them on. Where both must be
        // on, the test asks for each.
        return cameraObject->active_self() || canvasObject->active_self();
    }

    engine::Engine engine_;
    engine::Object* cameraObject = nullptr;
    engine::Object* canvasObject = nullptr;
    std::vector<engine::Image*> rawImages;
};

TEST_F(PostBlur, ASpriteAskedForTwiceRendersOnceAndBothImagesShowTheTexture) {
    engine::Graphics graphics(std::make_unique<engine::NullDevice>());
    EXPECT_FALSE(RenderObjectsActive());
    const engine::Sprite back = Solid({200, 40, 40, 255});

    PostBlurManager::BlurSprite(back, *rawImages[0]);
    // The texture exists as soon as the request is made, before anything is rendered.
    const auto& texture = PostBlurManager::RenderTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width(), 128);
    EXPECT_EQ(texture->height(), 128);
    EXPECT_TRUE(cameraObject->active_self() && canvasObject->active_self());
    ASSERT_NE(PostBlurManager::TargetImage(), nullptr);
    EXPECT_EQ(PostBlurManager::TargetImage()->object().parent(), canvasObject);
    // The target image carries the source sprite untouched; the blurring happens later, during the
    // render.
    EXPECT_EQ(PostBlurManager::TargetImage()->sprite().texture, back.texture);

    graphics.render(engine_.scene());
    // The camera's pass, the halving copy, 3 x 2 blur passes, the copy back, the screen.
    EXPECT_EQ(graphics.device().counters().passes, 10u);
    EXPECT_FALSE(RenderObjectsActive());
    game::GaussianBlur* blur = PostBlurManager::BlurEffect();
    ASSERT_NE(blur, nullptr);
    EXPECT_FALSE(blur->RenderPending());
    // Six blur passes got by on two temporaries, and both were handed back by the end of the
    // frame.
    EXPECT_EQ(blur->Temporaries().lent(), 0);
    EXPECT_EQ(blur->Temporaries().made(), 2);

    // The same sprite again needs no new blur: the objects stay off and the next render costs just
    // the screen pass, 10 + 1 = 11.
    PostBlurManager::BlurSprite(back, *rawImages[1]);
    EXPECT_FALSE(RenderObjectsActive());
    graphics.render(engine_.scene());
    EXPECT_EQ(graphics.device().counters().passes, 11u);
    for (engine::Image* image : rawImages)
        EXPECT_EQ(image->sprite().texture, texture->texture());

    // Another sprite is rendered again, into the same texture, with the same temporaries.
    PostBlurManager::BlurSprite(Solid({0, 0, 255, 255}), *rawImages[1]);
    graphics.render(engine_.scene());
    // The counter runs on across renders: 11 so far plus a full set of 10.
    EXPECT_EQ(graphics.device().counters().passes, 21u);
    EXPECT_EQ(PostBlurManager::RenderTexture(), texture);
    EXPECT_EQ(blur->Temporaries().made(), 2);
    EXPECT_FALSE(RenderObjectsActive());
}

TEST_F(PostBlur, TheBlurredFrameTurnsASharpEdgeIntoARamp) {
    // 64 x 64 is the size of the screen only; the blurred texture keeps its own 128, hence the row
    // size below.
    testing_support::Offscreen* offscreen = testing_support::Offscreen::get(64, 64);
    if (!offscreen)
        GAME_SKIP_WITHOUT_SCREEN("no OpenGL ES here");
    PostBlurManager::BlurSprite(EdgeSprite(), *rawImages[0]);
    offscreen->graphics().render(engine_.scene());
    const std::vector<int> row =
        MiddleRow(offscreen->graphics().read_target(*PostBlurManager::RenderTexture()));
    ASSERT_EQ(row.size(), 128u);
    // The limits lie equally far from black and white, 40 and 255 - 40, because the blur may reach
    // the ends a little.
    EXPECT_LT(row.front(), 40);
    EXPECT_GT(row.back(), 215);
    int between = 0;
    for (std::size_t x = 1; x < row.size(); ++x) {
        // The ramp may dip by two levels for rounding: after 120, 118 passes and 117 fails.
        EXPECT_GE(row[x], row[x - 1] - 2) << x;
        between += row[x] > 40 && row[x] < 215;
    }
    // Sharp, it would jump from 0 to 255 between two pixels.
    EXPECT_GT(between, 30);
    EXPECT_FALSE(RenderObjectsActive());
}

TEST_F(PostBlur, WithoutItsShaderTheBlurIsAPlainCopy) {
    testing_support::Offscreen* offscreen = testing_support::Offscreen::get(64, 64);
    if (!offscreen)
        GAME_SKIP_WITHOUT_SCREEN("no OpenGL ES here");
    // A camera of its own, drawing the edge into its target.
    engine::Object& eye = engine_.scene().create("PlainCamera");
    auto& camera = eye.add_component<engine::Camera>();
    auto target = engine::RenderTarget::create(128, 128);
    camera.set_target(target);
    engine::Object& canvas = engine_.scene().create("PlainCanvas");
    canvas.add_component<engine::RectTransform>();
    canvas.add_component<engine::Canvas>().set_camera(&camera);
    engine::Object& shown = canvas.create_child("Edge");
    auto& rect = shown.add_component<engine::RectTransform>();
    // Anchors at the corners with no extra size stretch the image over the whole canvas, which
    // puts the edge at the middle of the target.
    rect.set_anchors({0, 0}, {1, 1});
    rect.set_size_delta({0, 0});
    shown.add_component<engine::Image>().set_sprite(EdgeSprite());

    // Must exist before Init, which logs the error.
    testing_support::CapturedLog log;
    auto& blur = eye.add_component<game::GaussianBlur>();
    blur.Init("shader/NoSuchBlur");
    EXPECT_TRUE(log.has(engine::LogKind::Error, "[Journey] shader is null!"));
    EXPECT_EQ(blur.material(offscreen->graphics()), nullptr);
    int done = 0;
    // The callback must run even without a material, or whoever waits for the blur would never
    // hear that the frame is done.
    blur.SetToRender([&] { ++done; });
    offscreen->graphics().render(engine_.scene());
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(blur.RenderPending());
    const std::vector<int> row = MiddleRow(offscreen->graphics().read_target(*target));
    // Pixels 62 and 65 leave out the two that touch the edge, 63 and 64, where the copies may mix
    // the colours.
    EXPECT_LT(row[62], 10);
    EXPECT_GT(row[65], 245);
    eye.destroy();
    canvas.destroy();
}

TEST_F(PostBlur, FramesNobodyAskedForAreLeftAsDrawn) {
    testing_support::Offscreen* offscreen = testing_support::Offscreen::get(64, 64);
    if (!offscreen)
        GAME_SKIP_WITHOUT_SCREEN("no OpenGL ES here");
    PostBlurManager::BlurSprite(EdgeSprite(), *rawImages[0]);
    offscreen->graphics().render(engine_.scene());
    // Switched on again by hand, the camera draws the sharp sprite and nothing blurs it.
    PostBlurManager::SetRenderObjectsActive(true);
    // The first render used up the request, so this one only overwrites the blurred texture with
    // the sharp sprite.
    offscreen->graphics().render(engine_.scene());
    const std::vector<int> row =
        MiddleRow(offscreen->graphics().read_target(*PostBlurManager::RenderTexture()));
    EXPECT_LT(row[62], 10);
    EXPECT_GT(row[65], 245);
    // Switching the objects off belongs to finishing a request; without one they stay on.
    EXPECT_TRUE(RenderObjectsActive());
}

}  // namespace
