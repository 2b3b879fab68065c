// The drawing backend, textures, targets, materials, pictures and the screen.

#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "drawing_fixtures.h"
#include "engine/bitmap.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/graphics.h"
#include "engine/material.h"
#include "engine/null_device.h"
#include "engine/screen.h"
#include "engine/texture.h"
#include "support/captured_log.h"
#include "support/offscreen.h"
#include "support/screen_tests.h"
#include "support/temp_dir.h"

namespace {

using drawing::at_world;
using engine::Color;

// Draws into a 32 x 32 offscreen surface. The surface and its device outlive a single test, so
// device counters carry over and tests compare them with a reading taken after a first draw. The
// scene belongs to the fixture object, which GoogleTest builds anew for each test.
class OffscreenGraphics : public ::testing::Test {
protected:
    void SetUp() override {
        // A borrowed pointer, null when there is no OpenGL ES; the test bodies use it unchecked
        // and rely on the skip below.
        offscreen_ = testing_support::Offscreen::get(32, 32);
        if (!offscreen_)
            GAME_SKIP_WITHOUT_SCREEN("no OpenGL ES here");
    }
    // The screen is global state that other tests read, so its size must not leak out of here.
    // This runs after a skipped SetUp too, and so does not touch offscreen_.
    void TearDown() override { engine::reset_screen(); }

    testing_support::Offscreen* offscreen_ = nullptr;
    engine::Scene scene_;
};

TEST_F(OffscreenGraphics, UploadsATextureOnlyWhenItChanges) {
    auto texture = engine::Texture::create(engine::Bitmap(2, 2, drawing::kRed));
    auto& r = drawing::put_sprite(scene_, "white", {0, 0}, {10, 10}, 0);
    r.set_sprite(engine::Sprite::whole(texture));
    auto& device = offscreen_->graphics().device();

    EXPECT_EQ(at_world(offscreen_->draw(scene_), {0.5f, 0.5f}), drawing::kRed);
    // Read after the first draw, so the upload of the red picture is already counted and two more
    // draws must add nothing.
    const auto uploads = device.counters().texture_uploads;
    offscreen_->draw(scene_);
    offscreen_->draw(scene_);
    EXPECT_EQ(device.counters().texture_uploads, uploads) << "unchanged: no upload";

    texture->update(engine::Bitmap(2, 2, drawing::kGreen));
    EXPECT_EQ(at_world(offscreen_->draw(scene_), {0.5f, 0.5f}), drawing::kGreen);
    // Exactly one more: the new pixels go up once by the end of the draw that shows them.
    EXPECT_EQ(device.counters().texture_uploads, uploads + 1);
}

// Storage for a pass's vertices and indices is made once and rewritten each frame, not
// made anew every pass (the driver would hold on to each old store while it draws).
TEST_F(OffscreenGraphics, ReusesVertexAndIndexStoresWhileTheyFit) {
    auto& device = offscreen_->graphics().device();
    drawing::put_sprite(scene_, "white", {0, 0}, {8, 8}, 0);
    offscreen_->draw(scene_);
    // The baseline comes after one draw, when stores large enough for a single sprite exist.
    const auto stores = device.counters().buffer_stores;
    for (int i = 0; i < 5; ++i)
        offscreen_->draw(scene_);
    EXPECT_EQ(device.counters().buffer_stores, stores) << "the same drawing again";
    // Far more than any test drew before: both stores grow, once.
    for (int i = 0; i < 20000; ++i)
        drawing::put_sprite(scene_, "white", {0, 0}, {8, 8}, i % 7);
    offscreen_->draw(scene_);
    // One new store for vertices and one for indices. The draw after this adds none, so the grown
    // stores are kept for the next frame.
    EXPECT_EQ(device.counters().buffer_stores, stores + 2);
    offscreen_->draw(scene_);
    EXPECT_EQ(device.counters().buffer_stores, stores + 2);
    // The counters alone would not notice wrong contents, so the picture is checked after the
    // stores have grown.
    EXPECT_EQ(drawing::at_world(offscreen_->graphics().read_screen(), {0, 0}), drawing::kWhite);
}

TEST_F(OffscreenGraphics, TargetsReadBackTopRowFirstLikePictures) {
    auto target = engine::RenderTarget::create(8, 8);
    auto& eye = scene_.create("camera");
    auto& camera = eye.add_component<engine::Camera>();
    camera.set_target(target);
    // The orthographic size is half the visible height: 4 gives 8 world units over 8 pixels, one
    // pixel a unit.
    camera.set_orthographic_size(4);
    auto& canvas = drawing::put_canvas(scene_);
    // Ties the canvas to the camera, so the 8 x 8 image covers the target exactly and each quarter
    // of it takes 4 x 4 pixels.
    canvas.get_component<engine::Canvas>()->set_camera(&camera);
    drawing::put_image(canvas, "quarters", {0, 0}, {8, 8});

    offscreen_->draw(scene_);
    const engine::Bitmap drawn = offscreen_->graphics().read_target(*target);
    ASSERT_EQ(drawn.width(), 8);
    // Each sample sits well inside one quarter, with row 0 at the top. OpenGL reads rows from the
    // bottom up, so without a flip red would trade places with blue and green with yellow.
    EXPECT_EQ(drawn.at(1, 1), drawing::kRed);
    EXPECT_EQ(drawn.at(6, 1), drawing::kGreen);
    EXPECT_EQ(drawn.at(1, 6), drawing::kBlue);
    EXPECT_EQ(drawn.at(6, 6), drawing::kYellow);

    // A plain copy keeps it as it is.
    auto copy = engine::RenderTarget::create(8, 8);
    offscreen_->graphics().blit(*target->texture(), *copy);
    // Compares every pixel, so a copy that turned the picture upside down would fail here as well.
    EXPECT_EQ(offscreen_->graphics().read_target(*copy), drawn);
}

TEST_F(OffscreenGraphics, CapturesTheNextFrame) {
    drawing::put_sprite(scene_, "white", {0, 0}, {64, 64}, 0, Color{0, 0, 1, 1});
    engine::Bitmap captured;
    // The request comes before the draw that serves it. The callback writes to a local, which must
    // still exist when the frame is drawn.
    offscreen_->graphics().capture_next_frame([&](engine::Bitmap b) { captured = std::move(b); });
    offscreen_->draw(scene_);
    ASSERT_EQ(captured.width(), 32);
    EXPECT_EQ(captured.at(3, 3), drawing::kBlue);
    // Emptied so that the first picture cannot pass for a second capture.
    captured = {};
    offscreen_->draw(scene_);
    EXPECT_TRUE(captured.empty()) << "only once";
}

TEST_F(OffscreenGraphics, ResizedWindowDrawsAtItsNewSize) {
    drawing::put_sprite(scene_, "white", {0, 0}, {6, 6}, 0, Color{1, 0, 0, 1});
    // Asking for another size also changes the global screen, which the next two checks read.
    auto* big = testing_support::Offscreen::get(80, 48);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(engine::screen().width(), 80);
    EXPECT_EQ(engine::screen().height(), 48);
    const engine::Bitmap shot = big->draw(scene_);
    ASSERT_EQ(shot.width(), 80);
    ASSERT_EQ(shot.height(), 48);
    EXPECT_EQ(shot.at(40, 24), drawing::kRed);
    // The sprite reaches 3 units from the middle, and at about one pixel a unit its edge is near x
    // = 43. Pixel 44 must be background; a picture stretched from the old size would spill over
    // it.
    EXPECT_EQ(shot.at(44, 24), drawing::kBlack);
    // Goes back to the fixture's usual size so that the larger surface does not stay behind.
    testing_support::Offscreen::get(32, 32);
}

TEST_F(OffscreenGraphics, BadShaderFallsBackToPlainSprites) {
    testing_support::CapturedLog log;
    // The name `nonsense` is never declared, so the shader cannot compile.
    auto broken = std::make_shared<engine::Material>(
        engine::Shader::create("broken", "void main() { o_color = nonsense; }", {}));
    drawing::put_sprite(scene_, "white", {0, 0}, {10, 10}, 0, Color{0, 1, 0, 1})
        .set_shared_material(broken);
    // The fallback keeps the sprite's own colour: it comes out green, neither missing nor white.
    EXPECT_EQ(at_world(offscreen_->draw(scene_), {0.5f, 0.5f}), drawing::kGreen);
    offscreen_->draw(scene_);
    // Two draws with the same broken material leave one error in the log, not one a frame.
    EXPECT_EQ(log.count(engine::LogKind::Error), 1) << "reported once";
}

TEST(NullGraphics, DrawsInTheEnginesRenderPhase) {
    engine::Engine engine;
    auto device = std::make_unique<engine::NullDevice>();
    // Taken before the move, as the unique_ptr is empty afterwards. It stays valid while graphics
    // owns the device.
    auto* null = device.get();
    engine::Graphics graphics(std::move(device));
    int before = 0, after = 0;
    // After this the engine's frames do the drawing, with one callback before and one after;
    // nothing below calls draw itself.
    graphics.attach(
        engine, [&] { ++before; }, [&] { ++after; });
    drawing::put_sprite(engine.scene(), "white", {0, 0}, {10, 10}, 0);
    engine.advance_frames(3);
    EXPECT_EQ(before, 3);
    EXPECT_EQ(after, 3);
    EXPECT_EQ(null->counters().passes, 3u);
    // Still 1 after three frames: the stats describe one frame, while the device's pass counter
    // keeps adding up.
    EXPECT_EQ(graphics.stats().draw_calls, 1);
    EXPECT_EQ(graphics.read_screen().width(), engine::screen().width());
}

TEST(Materials, ParametersByNameWithDefaults) {
    testing_support::CapturedLog log;
    engine::Material glow(engine::Shader::glow());
    EXPECT_FLOAT_EQ(glow.get_float("_Alpha"), 1);
    // The revision is how a change to a material can be noticed, so a successful set has to raise
    // it.
    const auto revision = glow.revision();
    EXPECT_TRUE(glow.set_float("_Width", 0.4f));
    EXPECT_GT(glow.revision(), revision);
    EXPECT_FALSE(glow.set_float("_Nope", 1));
    EXPECT_FALSE(glow.set_float("_GlowColor", 1)) << "a vector is not a float";
    // One warning for the unknown name and one for the wrong type; both calls return false.
    EXPECT_EQ(log.count(engine::LogKind::Warning), 2);

    engine::Material copy(glow);
    // A copy takes over the values but gets a serial of its own, so the two can be told apart.
    EXPECT_NE(copy.serial(), glow.serial());
    EXPECT_FLOAT_EQ(copy.get_float("_Width"), 0.4f);

    // Changing the shader keeps values the new one shares.
    copy.set_shader(engine::Shader::grey());
    // The grey shader has no _Width, so the 0.4 set earlier is dropped, while _GreyAmount arrives
    // with its default of 1.
    EXPECT_FALSE(copy.has_param("_Width"));
    EXPECT_FLOAT_EQ(copy.get_float("_GreyAmount"), 1);
    EXPECT_EQ(engine::Shader::builtin("blur"), engine::Shader::blur());
    EXPECT_EQ(engine::Shader::builtin("mask"), nullptr) << "internal";
}

TEST(Materials, OwnMaterialIsCopiedFromTheSharedOneAndNotShared) {
    engine::Scene scene;
    auto shared = std::make_shared<engine::Material>(engine::Shader::glow());
    auto& a = drawing::put_sprite(scene, "white", {0, 0}, {1, 1}, 0);
    auto& b = drawing::put_sprite(scene, "white", {0, 0}, {1, 1}, 0);
    a.set_shared_material(shared);
    b.set_shared_material(shared);
    // Asking for material() gives this renderer its own copy first, so the change reaches neither
    // the shared material nor b.
    a.material().set_float("_Alpha", 0.25f);
    EXPECT_FLOAT_EQ(a.drawn_material().get_float("_Alpha"), 0.25f);
    EXPECT_FLOAT_EQ(b.drawn_material().get_float("_Alpha"), 1);
    // Compares addresses: b still draws with the shared object itself, not with an equal copy.
    EXPECT_EQ(&b.drawn_material(), shared.get());

    auto& copy = scene.instantiate(a.object());
    auto* cloned = copy.get_component<engine::SpriteRenderer>();
    ASSERT_NE(cloned, nullptr);
    // The clone copies the own material with its 0.25 instead of pointing at a's, so later changes
    // to one leave the other alone.
    EXPECT_NE(&cloned->drawn_material(), &a.drawn_material());
    EXPECT_FLOAT_EQ(cloned->drawn_material().get_float("_Alpha"), 0.25f);

    // Setting a shared material throws the own copy away.
    a.set_shared_material(shared);
    EXPECT_FALSE(a.has_own_material());
}

TEST(Bitmaps, PngRoundTripAndBadInput) {
    testing_support::TempDir dir;
    engine::Bitmap b = drawing::quarters(6);
    // A nearly transparent pixel in the last row. Premultiplying would lose its colour: 10 * 40 /
    // 255 rounds to 2, which comes back as 13. A flipped picture would put it in the wrong row.
    b.set(0, 5, {10, 20, 30, 40});
    ASSERT_TRUE(b.save_png(dir / "q.png"));
    const auto loaded = engine::Bitmap::load(dir / "q.png");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, b);

    testing_support::CapturedLog log;
    const std::uint8_t junk[] = {1, 2, 3, 4, 5};
    EXPECT_FALSE(engine::Bitmap::decode(junk));
    EXPECT_FALSE(engine::Bitmap::load(dir / "missing.png"));
    EXPECT_FALSE(engine::Bitmap().save_png(dir / "empty.png"));
    // One error each for the undecodable bytes, the missing file and the empty bitmap.
    EXPECT_EQ(log.count(engine::LogKind::Error), 3);
}

TEST(Bitmaps, CompareCountsPixelsBeyondTheTolerance) {
    engine::Bitmap a(4, 4, {100, 100, 100, 255});
    engine::Bitmap b = a;
    b.set(1, 1, {104, 100, 100, 255});
    b.set(2, 2, {100, 90, 100, 255});
    // With a tolerance of 5 the pixel that is 4 off passes and the one that is 10 off counts. The
    // largest delta is taken over single channels, here green.
    const auto diff = engine::compare(a, b, 5);
    EXPECT_TRUE(diff.same_size);
    EXPECT_EQ(diff.differing_pixels, 1);
    EXPECT_EQ(diff.max_channel_delta, 10);
    // Pictures of different sizes are reported as such rather than compared pixel by pixel.
    EXPECT_FALSE(engine::compare(a, engine::Bitmap(4, 3), 0).same_size);
}

TEST(Atlases, PackWithPaddingAndRefuseRepeats) {
    testing_support::CapturedLog log;
    std::vector<engine::SpriteSource> sources;
    sources.push_back({"a", drawing::solid(3, 5, drawing::kRed)});
    sources.push_back({"b", drawing::solid(4, 2, drawing::kGreen)});
    const auto atlas = engine::Atlas::pack(sources, 64, 2);
    ASSERT_TRUE(atlas);
    const engine::Sprite* a = atlas->find("a");
    const engine::Sprite* b = atlas->find("b");
    ASSERT_TRUE(a && b);
    // The rectangle covers the picture alone; the padding of 2 lies outside it.
    EXPECT_EQ(a->rect.size(), (engine::Vec2{3, 5}));
    EXPECT_FALSE(a->rect.overlaps(b->rect));
    const engine::Bitmap& sheet = atlas->texture()->pixels();
    // Edges are repeated into the padding.
    EXPECT_EQ(sheet.at(static_cast<int>(a->rect.x) - 1, static_cast<int>(a->rect.y)),
              drawing::kRed);
    EXPECT_EQ(atlas->find("c"), nullptr);

    sources.push_back({"a", drawing::solid(1, 1, drawing::kRed)});
    // A repeated name fails the whole pack, as find could return only one of the two.
    EXPECT_FALSE(engine::Atlas::pack(sources, 64, 2));
    // 70 pixels cannot fit a sheet at most 64 wide.
    EXPECT_FALSE(engine::Atlas::pack({{"big", drawing::solid(70, 1, drawing::kRed)}}, 64, 2));
    EXPECT_EQ(log.count(engine::LogKind::Error), 2);
}

TEST(Sprites, AlphaAtReadsTheTexturesCopy) {
    const engine::Sprite& disc = drawing::sprite("disc");
    // Points are fractions of the sprite. The disc's radius is 0.5: (0.95, 0.5) is 0.45 from the
    // middle and inside, while (0.02, 0.02) is about 0.68 away and outside.
    EXPECT_FLOAT_EQ(disc.alpha_at({0.5f, 0.5f}), 1);
    EXPECT_FLOAT_EQ(disc.alpha_at({0.02f, 0.02f}), 0);
    EXPECT_FLOAT_EQ(disc.alpha_at({0.95f, 0.5f}), 1);
}

TEST(Cameras, ViewMapsWorldToScreenPixels) {
    // The numbers below need the default 540 x 960 screen, whatever ran before.
    engine::reset_screen();
    engine::Scene scene;
    auto& eye = scene.create("camera");
    eye.add_component<engine::Transform>().set_local_position({10, 20, 0});
    auto& camera = eye.add_component<engine::Camera>();
    // 4.8 units up and down make 9.6 over 960 pixels, so 100 pixels a unit. Half the width is then
    // 270 / 100 = 2.7 units, as the corner below shows.
    camera.set_orthographic_size(4.8f);
    EXPECT_EQ(engine::Camera::main(), &camera);
    const engine::View view = camera.view();
    const engine::Vec2 centre = view.world_to_screen({10, 20});
    EXPECT_FLOAT_EQ(centre.x, 270);
    EXPECT_FLOAT_EQ(centre.y, 480);
    const engine::Vec2 corner = view.screen_to_world({540, 960});
    EXPECT_FLOAT_EQ(corner.x, 10 + 2.7f);
    EXPECT_FLOAT_EQ(corner.y, 20 + 4.8f);

    // A camera with a target is never the main one.
    auto& other = scene.create("other").add_component<engine::Camera>();
    other.set_target(engine::RenderTarget::create(4, 4));
    camera.set_enabled(false);
    // With the first camera disabled only the one with a target is left, and that one does not
    // count.
    EXPECT_EQ(engine::Camera::main(), nullptr);
    EXPECT_EQ(other.view().pixels, (engine::Vec2{4, 4}));
}

TEST(Screens, SizeDpiAndSafeArea) {
    engine::reset_screen();
    auto& s = engine::screen();
    EXPECT_EQ(s.width(), 540);
    EXPECT_EQ(s.safe_area(), (engine::Rect{0, 0, 540, 960}));
    s.set_size(1080, 2400);
    s.set_safe_area({0, 80, 1080, 2220});
    EXPECT_EQ(s.safe_area(), (engine::Rect{0, 80, 1080, 2220}));
    // Shrinking the screen clips the safe area.
    s.set_size(1080, 2000);
    // The old area reached 80 + 2220 = 2300. The new height of 2000 cuts it there and leaves 2000
    // - 80 = 1920, with its origin unmoved.
    EXPECT_EQ(s.safe_area(), (engine::Rect{0, 80, 1080, 1920}));
    // An empty rectangle means the whole screen, not an area of no size.
    s.set_safe_area({0, 0, 0, 0});
    EXPECT_EQ(s.safe_area(), (engine::Rect{0, 0, 1080, 2000}));
    s.set_dpi(-3);
    EXPECT_EQ(s.dpi(), engine::Screen::kDefaultDpi);
    // A screen is at least one pixel wide, so code that divides by the width does not meet a zero.
    s.set_size(0, -5);
    EXPECT_EQ(s.width(), 1);
    engine::reset_screen();
}

TEST(Screens, TargetFrameRateFollowsFastScreensButNeverDropsBelow120) {
    // The rate is a fraction cut to a whole number, then raised to at least 120: 143856 / 1000
    // gives 143, 59940 / 1000 gives 59 and so 120. A zero denominator counts as an unknown rate
    // and also gives 120. 4000000000 is more than an int can hold and stops at the largest int
    // instead of turning negative.
    const struct {
        engine::RefreshRate rate;
        int expected;
    } cases[] = {
        {{60, 1}, 120},
        {{90, 1}, 120},
        {{120, 1}, 120},
        {{144, 1}, 144},
        {{0, 1}, 120},
        {{144, 0}, 120},
        {{240, 1}, 240},
        {{121, 1}, 121},
        {{59940, 1000}, 120},
        {{143856, 1000}, 143},  // 143.856 Hz is truncated
        {{4000000000u, 1}, std::numeric_limits<int>::max()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::target_frame_rate_for(c.rate), c.expected)
            << c.rate.numerator << "/" << c.rate.denominator;
    }
}

}  // namespace
