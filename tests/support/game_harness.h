#pragma once
// Drives the game executable's own code offscreen: the same start-up, frame loop and
// shutdown as `game`, with its data in a temp folder. Only for test executables that link
// the app layer (header-only for that reason).

#include <chrono>
#include <filesystem>
#include <memory>
#include <string_view>
#include <thread>

#include "app/game_main.h"
#include "engine/bitmap.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/paths.h"
#include "engine/screen.h"
#include "engine/settings.h"
#include "framework/input_manager.h"
#include "meta/app_manager.h"
#include "puzzle/level_config.h"
#include "puzzle/special_layout_config.h"
#include "support/temp_dir.h"
#include "ui/start_failure.h"

namespace testing_support {

// Whether the player has accepted the privacy terms when the game starts.
enum class Consent { Given, AsStored };

class GameHarness {
public:
    static constexpr std::chrono::seconds kStartWait{20};

    // Starts the game offscreen; game() is null when no window could be opened here. Without
    // a package folder the game starts from an empty one (no bundles, no tables); without a
    // data folder it starts as a new player in a temp one. With consent given (stored before
    // the start, as an earlier run would have) it waits until the launch screen has handed
    // over to the first level; otherwise the launch screen waits for its taps.
    explicit GameHarness(const std::filesystem::path& package = {},
                         const std::filesystem::path& data = {}, Consent consent = Consent::Given) {
        const engine::Paths paths(package.empty() ? dir_ / "package" : package,
                                  data.empty() ? dir_ / "data" : data);
        if (!paths.ensure_data_dir())
            return;
        if (consent == Consent::Given)
            GiveConsent(paths.data_dir());
        game_ = app::Game::start(paths, true);
        if (game_ && consent == Consent::Given)
            WaitForLaunch();
    }

    // Frames of game time run until the first level takes input; false when it never did
    // within the time given (the loading threads get the processor between frames).
    bool WaitForLaunch(std::chrono::seconds limit = kStartWait) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            const game::AppManager* root = game::AppManager::Instance();
            if ((root && root->LaunchFinished()) || game::StartFailure::Shown())
                return root && root->LaunchFinished();
            game_->engine().advance_frames(1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return false;
    }

    // Stores the acceptance in a data folder no game runs on.
    static void GiveConsent(const std::filesystem::path& data) {
        std::filesystem::create_directories(data);
        engine::StoredSettings settings(data / "settings.db");
        if (!settings.has(kPrivacyKey)) {
            settings.set_string(kPrivacyKey, "1,0");
            settings.save();
        }
    }
    static constexpr const char* kPrivacyKey = "PrivacyFlag_Key";
    ~GameHarness() {
        game_.reset();
        engine::reset_screen();
        // The level caches outlive the game's modules; a process would start without them.
        game::WaterLevelsConfigManager::Reset();
        game::SpecialLayoutConfigManger::Reset();
    }
    GameHarness(const GameHarness&) = delete;
    GameHarness& operator=(const GameHarness&) = delete;

    app::Game* game() { return game_.get(); }
    engine::Engine& engine() { return game_->engine(); }
    engine::Input& input() { return game_->input(); }

    void advance(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            game_->run_frame();
    }
    // A tap at a screen point (pixels from the bottom-left), handled in the next frame.
    void tap(engine::Vec2 screen) {
        game_->input().tap(screen);
        advance();
    }
    // A tap at the centre of the object at `path`; false when it is not on the screen.
    bool tap(std::string_view path) {
        if (!game_->input().tap(path))
            return false;
        advance();
        return true;
    }
    // Draws the next frame and returns it.
    engine::Bitmap capture() { return game_->capture_frame(); }

private:
    TempDir dir_;
    std::unique_ptr<app::Game> game_;
};

}  // namespace testing_support
