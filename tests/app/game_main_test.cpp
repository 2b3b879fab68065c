#include "app/game_main.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/bitmap.h"
#include "engine/canvas.h"
#include "engine/image.h"
#include "engine/rect_transform.h"
#include "framework/input_manager.h"
#include "support/game_harness.h"
#include "support/temp_dir.h"

namespace {

TEST(GameOptions, Cases) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        int frames;
        std::string screenshot = "";
        bool offscreen = false;
    };
    const Case cases[] = {
        {{"game"}, true, 0},
        {{"game", "--frames", "12"}, true, 12},
        {{"game", "--frames"}, false, 0},
        {{"game", "--frames", "-1"}, false, 0},
        {{"game", "--frames", "3x"}, false, 0},
        {{"game", "--bogus"}, false, 0},
        {{"game", "--screenshot", "a.png", "--frames", "2"}, true, 2, "a.png"},
        {{"game", "--offscreen"}, true, 0, "", true},
        {{"game", "--screenshot"}, false, 0},
        {{"game", "--screenshot", ""}, false, 0},
    };
    for (const auto& c : cases) {
        app::GameOptions options;
        std::string error;
        EXPECT_EQ(app::parse_game_options(c.args, options, error), c.ok) << c.args.size();
        if (c.ok) {
            EXPECT_EQ(options.frames, c.frames);
            EXPECT_EQ(options.screenshot, c.screenshot);
            EXPECT_EQ(options.offscreen, c.offscreen);
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST(GameMain, RunsHeadlessFramesAndLeavesItsSettingsInTheDataFolder) {
    testing_support::TempDir dir;
    const std::string data = (dir / "data").string();
    const char* argv[] = {"game", "--data-dir", data.c_str(), "--frames", "3"};
    EXPECT_EQ(app::run_game(5, argv), 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "data" / "settings.db"));
}

TEST(GameMain, OffscreenRunWritesTheLastFrameAsPng) {
    testing_support::TempDir dir;
    const std::string data = (dir / "data").string();
    const std::string shot = (dir / "shots" / "last.png").string();
    std::filesystem::create_directories(dir / "shots");
    const char* argv[] = {"game",     "--data-dir", data.c_str(),   "--offscreen",
                          "--frames", "2",          "--screenshot", shot.c_str()};
    ASSERT_EQ(app::run_game(8, argv), 0);
    const auto picture = engine::Bitmap::load(shot);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->width(), 540);
    EXPECT_EQ(picture->height(), 960);
}

TEST(GameMain, UnwritableScreenshotFails) {
    testing_support::TempDir dir;
    const std::string data = (dir / "data").string();
    const std::string shot = (dir / "no such folder" / "last.png").string();
    const char* argv[] = {"game",     "--data-dir", data.c_str(),   "--offscreen",
                          "--frames", "1",          "--screenshot", shot.c_str()};
    EXPECT_EQ(app::run_game(8, argv), 1);
}

// A button on a page, tapped through the game's own loop and seen in its frame.
TEST(GameHarness, TapsByPathAndCapturesTheFrame) {
    testing_support::GameHarness harness;
    ASSERT_NE(harness.game(), nullptr);
    // The play screen the game starts on would show behind this page.
    if (engine::Object* play = harness.engine().scene().find("CorePlay"))
        play->set_active(false);
    engine::Object& page = harness.engine().scene().create("page");
    page.add_component<engine::Canvas>();
    engine::Object& button = page.create_child("button");
    auto& rect = button.add_component<engine::RectTransform>();
    rect.set_anchored_position({-100, 200});
    button.add_component<engine::Image>().set_color(engine::Color{1, 0, 0, 1});
    int clicks = 0;
    game::InputManger::AddClick(button, [&](engine::Object&) { ++clicks; });
    harness.advance(2);

    EXPECT_TRUE(harness.tap("page/button"));
    EXPECT_EQ(clicks, 1);
    harness.tap({10, 10});
    EXPECT_EQ(clicks, 1);
    game::InputManger::SetBlock(harness, true, "wait");
    EXPECT_TRUE(harness.tap("page/button"));
    EXPECT_EQ(clicks, 1);
    game::InputManger::SetBlock(harness, false, "wait");

    const engine::Bitmap frame = harness.capture();
    ASSERT_EQ(frame.width(), 540);
    // Rows run top to bottom: the button's centre is 200 above the screen's.
    EXPECT_EQ(frame.at(270 - 100, 480 - 200), (engine::Color32{255, 0, 0, 255}));
    EXPECT_EQ(frame.at(270 + 100, 480 - 200), (engine::Color32{0, 0, 0, 255}));
}

TEST(GameMain, BadOptionExitsWithUsage) {
    const char* argv[] = {"game", "--frames", "many"};
    EXPECT_EQ(app::run_game(3, argv), 2);
}

}  // namespace
