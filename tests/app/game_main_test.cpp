#include "app/game_main.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "bundles/address_local.h"
#include "engine/bitmap.h"
#include "engine/canvas.h"
#include "engine/font_registry.h"
#include "engine/image.h"
#include "engine/rect_transform.h"
#include "engine/settings.h"
#include "framework/input_manager.h"
#include "support/captured_log.h"
#include "support/game_harness.h"
#include "support/package_dir.h"
#include "support/temp_dir.h"
#include "ui/start_failure.h"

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

// On the built package: an empty one could not start the game and would fail the run.
TEST(GameMain, RunsHeadlessFramesAndLeavesItsSettingsInTheDataFolder) {
    testing_support::TempDir dir;
    const std::string package = testing_support::PackageDir().string();
    const std::string data = (dir / "data").string();
    const char* argv[] = {
        "game", "--package-dir", package.c_str(), "--data-dir", data.c_str(), "--frames", "3"};
    EXPECT_EQ(app::run_game(7, argv), 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "data" / "settings.db"));
}

TEST(GameMain, OffscreenRunWritesTheLastFrameAsPng) {
    testing_support::TempDir dir;
    const std::string data = (dir / "data").string();
    const std::string shot = (dir / "shots" / "last.png").string();
    std::filesystem::create_directories(dir / "shots");
    const std::string package = testing_support::PackageDir().string();
    const char* argv[] = {"game",         "--package-dir", package.c_str(), "--data-dir",
                          data.c_str(),   "--offscreen",   "--frames",      "2",
                          "--screenshot", shot.c_str()};
    ASSERT_EQ(app::run_game(10, argv), 0);
    const auto picture = engine::Bitmap::load(shot);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->width(), 540);
    EXPECT_EQ(picture->height(), 960);
    // The launch screen, not a blank frame: its blue sky above, its green Play button below.
    const engine::Color32 sky = picture->at(270, 100);
    EXPECT_GT(sky.b, sky.r + 40);
    EXPECT_GT(sky.b, 120);
    const engine::Color32 play = picture->at(160, 700);
    EXPECT_GT(play.g, play.r + 60);
    EXPECT_GT(play.g, play.b + 30);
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
    // This package is empty: the screen saying the game cannot start would cover the page.
    if (engine::Object* failure = harness.engine().scene().find(game::StartFailure::kObjectName))
        failure->set_active(false);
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

// The game executable, started offscreen for many frames; its log comes back through a pipe.
class GameProcess {
public:
    explicit GameProcess(const std::filesystem::path& data) {
        int out[2];
        if (pipe(out) != 0)
            return;
        const std::string data_dir = data.string();
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDERR_FILENO);
            close(out[0]);
            close(out[1]);
            execl(GAME_EXECUTABLE, GAME_EXECUTABLE, "--offscreen", "--frames", "1000000",
                  "--data-dir", data_dir.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        log_ = out[0];
    }
    ~GameProcess() {
        if (pid_ > 0 && status_ < 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (log_ >= 0)
            close(log_);
    }

    // Reads the log until `text` shows up; false when the game ends or `limit` passes first.
    bool wait_for(const std::string& text, std::chrono::seconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (text_.find(text) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            pollfd ready{log_, POLLIN, 0};
            if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0)
                return false;
            char buffer[4096];
            const ssize_t got = read(log_, buffer, sizeof buffer);
            if (got <= 0)
                return false;
            text_.append(buffer, static_cast<std::size_t>(got));
        }
        return true;
    }
    void send(int number) { kill(pid_, number); }
    // The wait status once the game has ended, or -1 when it still runs after `limit`.
    int wait_end(std::chrono::seconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (status_ < 0 && std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_)
                status_ = status;
            else
                usleep(20000);
        }
        return status_;
    }
    bool started() const { return pid_ > 0 && log_ >= 0; }
    const std::string& log() const { return text_; }

private:
    pid_t pid_ = -1;
    int log_ = -1;
    int status_ = -1;
    std::string text_;
};

// A hang-up (the terminal closing) ends the game as closing its window does: the running
// level is saved and the exit code is a clean quit's, as for SIGTERM and SIGINT.
TEST(GameMain, AHangUpOrTerminationQuitsCleanlyAndSaves) {
    for (const int quit_signal : {SIGHUP, SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(quit_signal));
        testing_support::TempDir dir;
        testing_support::GameHarness::GiveConsent(dir / "data");
        GameProcess game(dir / "data");
        ASSERT_TRUE(game.started());
        ASSERT_TRUE(game.wait_for("the first level takes input", std::chrono::seconds(60)))
            << game.log();
        game.send(quit_signal);
        const int status = game.wait_end(std::chrono::seconds(60));
        ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);

        testing_support::CapturedLog log;
        engine::StoredSettings saved(dir / "data" / "settings.db");
        EXPECT_TRUE(saved.has("GAME_SAVEDATA_KEY"));
    }
}

namespace fs = std::filesystem;

// A copy of the built package with its core-play page bundle damaged by `damage`.
fs::path DamagedPackage(const testing_support::TempDir& dir, void (*damage)(const fs::path&)) {
    fs::copy(testing_support::PackageDir(), dir / "package", fs::copy_options::recursive);
    damage(dir / "package" / "bundles" / (game::AddressLocal::PageCorePlay.bundleId + ".u3d"));
    return dir / "package";
}

void Delete(const fs::path& bundle) {
    fs::remove(bundle);
}

// The ground fills most of the frame and the message is drawn on it in light letters.
void ExpectFailureScreen(const engine::Bitmap& frame) {
    ASSERT_FALSE(frame.empty());
    const engine::Color32 ground = game::StartFailure::kGround.to_color32();
    int grounds = 0, light = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const engine::Color32 p = frame.at(x, y);
            grounds += p == ground;
            light += p.r > 200 && p.g > 200 && p.b > 200;
        }
    const int pixels = frame.width() * frame.height();
    EXPECT_GT(grounds, pixels / 2);
    EXPECT_GT(light, pixels / 500);
}

// The core-play page bundle gone or broken: the game says so on screen and in the log.
TEST(GameStartFailure, ADamagedPageBundleShowsThePlainMessage) {
    struct Case {
        const char* name;
        void (*damage)(const fs::path& bundle);
    };
    const Case cases[] = {
        {"deleted", Delete},
        {"not a bundle", [](const fs::path& bundle) { std::ofstream(bundle) << "not a bundle"; }},
        {"cut in half",
         [](const fs::path& bundle) { fs::resize_file(bundle, fs::file_size(bundle) / 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir dir;
        const fs::path package = DamagedPackage(dir, c.damage);
        testing_support::CapturedLog log;
        testing_support::GameHarness harness(package);
        ASSERT_NE(harness.game(), nullptr);
        EXPECT_TRUE(game::StartFailure::Shown());
        EXPECT_TRUE(log.has(engine::LogKind::Error, "the game cannot start: the core-play page"));
        ExpectFailureScreen(harness.capture());
    }
}

// The run fails at its end, with the message in its last frame. Offscreen frames are not
// paced: the page's load on a worker thread needs a fair number of them.
TEST(GameStartFailure, TheRunExitsWithItsOwnCode) {
    testing_support::TempDir dir;
    const std::string package = DamagedPackage(dir, Delete).string();
    const std::string data = (dir / "data").string();
    testing_support::GameHarness::GiveConsent(data);
    const std::string shot = (dir / "last.png").string();
    const char* argv[] = {"game",         "--package-dir", package.c_str(), "--data-dir",
                          data.c_str(),   "--offscreen",   "--frames",      "600",
                          "--screenshot", shot.c_str()};
    testing_support::CapturedLog log;
    EXPECT_EQ(app::run_game(10, argv), app::kExitCannotStart);
    EXPECT_TRUE(log.has(engine::LogKind::Error, "the game cannot start"));
    const auto picture = engine::Bitmap::load(shot);
    ASSERT_TRUE(picture.has_value());
    ExpectFailureScreen(*picture);
}

// With no font that can draw the message, the screen still shows its colour and the log
// says why.
TEST(GameStartFailure, WithoutAFontTheScreenStillShowsItsColour) {
    struct NoLatinFont {
        NoLatinFont() { engine::fonts().set_font_file(engine::Script::Latin, "/no/such/font.ttf"); }
        ~NoLatinFont() { engine::reset_fonts(); }
    } noFont;
    testing_support::CapturedLog log;
    testing_support::GameHarness harness;  // an empty package: no page to start on
    ASSERT_NE(harness.game(), nullptr);
    ASSERT_TRUE(game::StartFailure::Shown());
    EXPECT_TRUE(log.has(engine::LogKind::Error, "no font can draw"));
    const engine::Bitmap frame = harness.capture();
    const engine::Color32 ground = game::StartFailure::kGround.to_color32();
    for (int y = 0; y < frame.height(); y += 40)
        for (int x = 0; x < frame.width(); x += 40)
            ASSERT_EQ(frame.at(x, y), ground) << x << "," << y;
}

TEST(GameMain, BadOptionExitsWithUsage) {
    const char* argv[] = {"game", "--frames", "many"};
    EXPECT_EQ(app::run_game(3, argv), 2);
}

}  // namespace
