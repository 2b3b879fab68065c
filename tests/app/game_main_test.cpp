#include "app/game_main.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace {

TEST(GameOptions, Cases) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        int frames;
    };
    const Case cases[] = {
        {{"game"}, true, 0},
        {{"game", "--frames", "12"}, true, 12},
        {{"game", "--frames"}, false, 0},
        {{"game", "--frames", "-1"}, false, 0},
        {{"game", "--frames", "3x"}, false, 0},
        {{"game", "--bogus"}, false, 0},
    };
    for (const auto& c : cases) {
        app::GameOptions options;
        std::string error;
        EXPECT_EQ(app::parse_game_options(c.args, options, error), c.ok) << c.args.size();
        if (c.ok)
            EXPECT_EQ(options.frames, c.frames);
        else
            EXPECT_FALSE(error.empty());
    }
}

TEST(GameMain, RunsHeadlessFramesAndLeavesItsSettingsInTheDataFolder) {
    testing_support::TempDir dir;
    const std::string data = (dir / "data").string();
    const char* argv[] = {"game", "--data-dir", data.c_str(), "--frames", "3"};
    EXPECT_EQ(app::run_game(5, argv), 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "data" / "settings.db"));
}

TEST(GameMain, BadOptionExitsWithUsage) {
    const char* argv[] = {"game", "--frames", "many"};
    EXPECT_EQ(app::run_game(3, argv), 2);
}

}  // namespace
