#include "app/game_main.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <thread>

#include "bundles/bundle_backed_assets.h"
#include "bundles/bundle_system.h"
#include "bundles/remote_manifest.h"
#include "engine/audio.h"
#include "engine/component_registry.h"
#include "engine/engine.h"
#include "engine/font_registry.h"
#include "engine/graphics.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/render_device.h"
#include "engine/screen.h"
#include "engine/tween.h"
#include "engine/window.h"
#include "engine/window_events.h"
#include "framework/crash_analyser.h"
#include "framework/device_facts.h"
#include "framework/device_param.h"
#include "framework/fps_calculator.h"
#include "framework/game_config.h"
#include "framework/input_manager.h"
#include "framework/localization_manager.h"
#include "framework/native_plugin.h"
#include "framework/save_tool.h"
#include "framework/text_encrypt_util.h"
#include "framework/time_manager.h"
#include "framework/ui_fade_manager.h"
#include "meta/app_manager.h"
#include "meta/game_hooks.h"
#include "meta/meta_components.h"
#include "play/page_core_play.h"
#include "play/play_components.h"
#include "sdk/notifications/system_notifications.h"
#include "services/analytics/analytics_channels.h"
#include "ui/post_blur_manager.h"
#include "ui/start_failure.h"
#include "ui/start_scene.h"
#include "ui/toast.h"
#include "ui/ui_components.h"
#include "ui/ui_manager.h"

namespace app {
namespace {

constexpr const char* kAppFolder = "colour-sort";
// Nothing can close an offscreen window, so such a run stops by itself.
constexpr int kOffscreenFrames = 5;
constexpr const char* kUsage =
    "usage: game [--frames N] [--screenshot FILE] [--offscreen] [--data-dir PATH] "
    "[--package-dir PATH]\n";

bool parse_count(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && value >= 0;
}

// The framework's services that every later start-up step relies on.
void bring_up_services(engine::Engine& engine, const engine::Paths& paths) {
    game::GameConfig::Load(paths.package_dir(), paths.data_dir());
    game::SaveTool::Open(paths.data_dir() / "settings.db");
    game::TextEncryptUtil::SetResourceReader(
        game::PackageResourceReader(paths.package_dir() / "resources"));
    game::NativePlugin::Set(
        game::MakeDesktopNativePlugin(engine.main_queue(), paths.package_dir()));
    // The outside analytics channels' stand-ins write what they get to the data folder.
    game::OpenAnalyticsChannels(paths.data_dir());
    sdk::notifications::SystemNotifications::Open(paths.data_dir());
    game::DeviceParamUtil::SetDeviceFacts(
        std::make_unique<game::DesktopDeviceFacts>(paths.data_dir() / "device_id"));
    engine::Object& crash = engine.scene().create("CrashAnalyser");
    crash.dont_destroy_on_load();
    crash.add_component<game::CrashAnalyser>();
    game::LateUpdateDriver::Instance().Init();
    game::InputManger::Init();
}

// Fonts, bundle-backed assets, the game's component types and the scene's UI roots; the
// game's own start-up (the app root) takes it from there.
void bring_up_ui(engine::Engine& engine, const engine::Paths& paths) {
    // Before anything asks for a bundle.
    game::BundleSystem::Start(paths.package_dir(), paths.data_dir());
    engine::fonts().use_font_folder(paths.package_dir() / "fonts");
    game::RegisterBundleBackedAssets();
    game::RegisterUIComponents();
    game::RegisterPlayComponents();
    game::RegisterCorePlayPageComponents();
    game::RegisterMetaComponents();
    game::BuildStartScene(engine.scene());
    game::ScreenTimeOutUtil::RestoreScreenTimeout();
}

void shut_down_ui() {
    game::Toast::Reset();
    game::PostBlurManager::Reset();
    game::UIManager::Reset();
    game::LocalizationManager::Reset();
    game::AudioAssets::Register(nullptr);
    engine::component_registry().set_sprite_source({});
    game::BundleSystem::Reset();
}

// The launch screen's template loads in the app root's first frame; that frame runs undrawn,
// so the first frame shown is the launch screen. A slow machine or disk gets this long.
constexpr std::chrono::seconds kLaunchScreenWait{10};

void wait_for_launch_screen(engine::Engine& engine) {
    const auto ready = [] {
        const game::AppManager* root = game::AppManager::Instance();
        return (root && root->LaunchBegun()) || game::StartFailure::Shown();
    };
    const auto until = std::chrono::steady_clock::now() + kLaunchScreenWait;
    while (!ready()) {
        if (std::chrono::steady_clock::now() > until) {
            engine::log_warning("game: the launch screen is still loading; showing frames anyway");
            return;
        }
        engine.run_frame();
    }
}

// How long start-up took and where; the steady clock's reading at the start lets a
// launcher add the time the process took to load.
void log_start_up(std::chrono::steady_clock::time_point started, const Game::StartSteps& steps) {
    const auto ms = [](auto from, auto to) {
        return std::to_string(std::chrono::duration<double, std::milli>(to - from).count());
    };
    const auto now = std::chrono::steady_clock::now();
    engine::log_info("game: first frame drawn " + ms(started, now) + " ms after start (window " +
                     ms(started, steps.window) + ", GL device " + ms(steps.window, steps.device) +
                     ", services " + ms(steps.device, steps.services) + ", launch screen " +
                     ms(steps.services, steps.launch_screen) + ", first frame " +
                     ms(steps.launch_screen, now) + "; started at " +
                     ms(decltype(started){}, started) + " on the steady clock)");
}

}  // namespace

bool parse_game_options(const std::vector<std::string>& args, GameOptions& options,
                        std::string& error) {
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--frames") {
            if (i + 1 >= args.size() || !parse_count(args[i + 1], options.frames)) {
                error = "--frames needs a whole number of frames";
                return false;
            }
            ++i;
        } else if (arg == "--screenshot") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = "--screenshot needs a file name";
                return false;
            }
            options.screenshot = args[++i];
        } else if (arg == "--offscreen") {
            options.offscreen = true;
        } else {
            error = "unknown option " + arg;
            return false;
        }
    }
    return true;
}

std::unique_ptr<Game> Game::start(const engine::Paths& paths, bool offscreen) {
    engine::WindowOptions window_options;
    window_options.mode = offscreen ? engine::WindowMode::Offscreen : engine::WindowMode::Auto;
    StartSteps steps;
    std::unique_ptr<engine::Window> window = engine::Window::open(window_options);
    if (!window) {
        engine::log_error("game: no window to draw in");
        return nullptr;
    }
    engine::keep_window_system_loaded();
    engine::quit_on_hangup();
    steps.window = std::chrono::steady_clock::now();
    std::unique_ptr<engine::RenderDevice> device = window->create_device();
    if (!device) {
        engine::log_error("game: the window cannot draw");
        return nullptr;
    }
    steps.device = std::chrono::steady_clock::now();
    std::unique_ptr<Game> game(new Game());
    game->window_ = std::move(window);
    game->engine_ = std::make_unique<engine::Engine>();
    // A window is paced so it does not spin a core; offscreen runs go as fast as they can.
    if (!game->window_->offscreen()) {
        game->engine_->set_target_frame_rate(
            engine::target_frame_rate_for(game->window_->refresh_rate()));
    }
    game->graphics_ = std::make_unique<engine::Graphics>(std::move(device));
    game->input_ = std::make_unique<engine::Input>(*game->engine_);
    game->tweens_ = std::make_unique<engine::Tweens>(*game->engine_);
    // Without a sound device this is the dummy driver: sources keep their timing, silently.
    game->audio_ = std::make_unique<engine::Audio>();
    engine::Window* shown = game->window_.get();
    engine::Input* input = game->input_.get();
    game->engine_->add_phase_hook(engine::Phase::BeginFrame,
                                  [input] { engine::poll_window_events(*input); });
    bring_up_services(*game->engine_, paths);
    game::AppManager::AppLaunch();
    bring_up_ui(*game->engine_, paths);
    game::RegisterGameHooks();
    game::AppManager::Create();
    steps.services = std::chrono::steady_clock::now();
    wait_for_launch_screen(*game->engine_);
    steps.launch_screen = std::chrono::steady_clock::now();
    game->start_steps_ = steps;
    game->graphics_->attach(
        *game->engine_, [shown] { shown->refresh_screen(); }, [shown] { shown->present(); });
    return game;
}

Game::~Game() {
    // A run that ends without the window closing (a frame count, a test) leaves the way a
    // closed window does: the exit event and the save.
    if (game::AppManager* root = game::AppManager::Instance(); root && !input_->paused())
        root->OnApplicationPause(true);
    game::SaveTool::Save();
    game::ShutDownGame();
    shut_down_ui();
    game::NativePlugin::Reset();
    game::CloseAnalyticsChannels();
    sdk::notifications::SystemNotifications::Close();
    game::SaveTool::Detach();
    game::InputManger::Reset();
    input_.reset();
    // Both hold on to the engine (tweens to its phases); they go before it.
    tweens_.reset();
    audio_.reset();
    // Objects may hold textures: they go while the device still lives.
    engine_.reset();
    graphics_.reset();
    window_.reset();
}

void Game::run_frame() {
    engine_->run_frame();
    ++frames_drawn_;
}

engine::Bitmap Game::capture_frame() {
    engine::Bitmap shot;
    graphics_->capture_next_frame([&shot](engine::Bitmap frame) { shot = std::move(frame); });
    run_frame();
    return shot;
}

bool Game::quit_requested() const {
    return input_->quit_requested();
}

int run_game(int argc, const char* const* argv) {
    const auto started = std::chrono::steady_clock::now();
    const engine::PathArgs path_args = engine::parse_path_args(argc, argv);
    GameOptions options;
    std::string error = path_args.error;
    if (error.empty())
        parse_game_options(path_args.rest, options, error);
    if (!error.empty()) {
        std::fprintf(stderr, "game: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    const engine::Paths paths = engine::Paths::resolve(kAppFolder, path_args);
    if (!paths.ensure_data_dir())
        return 1;

    std::unique_ptr<Game> game = Game::start(paths, options.offscreen);
    if (!game)
        return 1;
    int frames = options.frames;
    if (frames == 0 && game->window().offscreen())
        frames = kOffscreenFrames;
    engine::Bitmap last;
    const bool shoot = !options.screenshot.empty();
    bool level_takes_input = false;
    while (!game->quit_requested() && (frames == 0 || game->frames_drawn() < frames)) {
        const bool final_frame = frames > 0 && game->frames_drawn() + 1 == frames;
        if (shoot && final_frame) {
            last = game->capture_frame();
        } else {
            game->run_frame();
        }
        if (game->frames_drawn() == 1)
            log_start_up(started, game->start_steps());
        const game::AppManager* root = game::AppManager::Instance();
        if (!level_takes_input && root && root->LaunchFinished()) {
            level_takes_input = true;
            engine::log_info("game: the first level takes input " +
                             std::to_string(std::chrono::duration<double, std::milli>(
                                                std::chrono::steady_clock::now() - started)
                                                .count()) +
                             " ms after start");
        }
    }
    // Closed before the frame count: the frame shown last is drawn once more for the shot.
    if (shoot && last.empty())
        last = game->capture_frame();
    // The failure screen was shown and its reason logged; the run still failed.
    int code = game::StartFailure::Shown() ? kExitCannotStart : 0;
    if (shoot && (last.empty() || !last.save_png(options.screenshot))) {
        engine::log_error("game: cannot write the screenshot " + options.screenshot);
        code = 1;
    }
    engine::log_info("game: ran " + std::to_string(game->frames_drawn()) + " frames, exiting");
    game.reset();
    return code;
}

}  // namespace app
