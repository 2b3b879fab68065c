#pragma once
// The game executable's life: read the command line, bring the engine up with its window,
// run the frame loop, save and shut down. Kept out of main() so tests can run it, and the
// running game (Game) is its own type so a test harness can drive the same code.

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/bitmap.h"

namespace engine {
class Audio;
class Engine;
class Graphics;
class Input;
class Paths;
class Tweens;
class Window;
}  // namespace engine

namespace app {

struct GameOptions {
    // Frames to run before exiting; 0 runs until the window is closed.
    int frames = 0;
    // Where to write the last frame as PNG; empty for none.
    std::string screenshot;
    // Draw offscreen even when there is a display.
    bool offscreen = false;
};

// Parses the options the folders' options left over (argv[0] first). False with
// `error` set on an unknown option or a bad value.
bool parse_game_options(const std::vector<std::string>& args, GameOptions& options,
                        std::string& error);

// The running game: the engine, its window, drawing, input, tweens and sound, and the
// framework's services. Destroying it saves and shuts the services down.
class Game {
public:
    // nullptr (logged) when no window can be opened.
    static std::unique_ptr<Game> start(const engine::Paths& paths, bool offscreen);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    engine::Engine& engine() { return *engine_; }
    engine::Input& input() { return *input_; }
    engine::Graphics& graphics() { return *graphics_; }
    engine::Window& window() { return *window_; }
    engine::Tweens& tweens() { return *tweens_; }
    engine::Audio& audio() { return *audio_; }

    // One frame: window events, the engine's phases, drawing and showing the frame.
    void run_frame();
    // The frame drawn by the next run_frame(), read before it is shown.
    engine::Bitmap capture_frame();
    // Frames drawn so far.
    int frames_drawn() const { return frames_drawn_; }
    // The window was closed (the pause path has run).
    bool quit_requested() const;

    // When each step of start() ended, for the start-up log.
    struct StartSteps {
        std::chrono::steady_clock::time_point window, device, services, launch_screen;
    };
    const StartSteps& start_steps() const { return start_steps_; }

private:
    Game() = default;

    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<engine::Window> window_;
    std::unique_ptr<engine::Graphics> graphics_;
    std::unique_ptr<engine::Input> input_;
    std::unique_ptr<engine::Tweens> tweens_;
    std::unique_ptr<engine::Audio> audio_;
    int frames_drawn_ = 0;
    StartSteps start_steps_;
};

// The exit code of a run whose package could not start the game.
inline constexpr int kExitCannotStart = 3;

// Runs the game; the process exit code (1 no window or no screenshot, 2 bad options).
int run_game(int argc, const char* const* argv);

}  // namespace app
