#include "app/game_main.h"

#include <charconv>
#include <cstdio>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "framework/crash_analyser.h"
#include "framework/device_facts.h"
#include "framework/device_param.h"
#include "framework/game_config.h"
#include "framework/native_plugin.h"
#include "framework/save_tool.h"
#include "framework/text_encrypt_util.h"
#include "framework/time_manager.h"

namespace app {
namespace {

constexpr const char* kAppFolder = "colour-sort";
// Without a window there is nothing to quit from, so a headless run stops by itself.
constexpr int kHeadlessFrames = 5;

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
    game::DeviceParamUtil::SetDeviceFacts(
        std::make_unique<game::DesktopDeviceFacts>(paths.data_dir() / "device_id"));
    engine::Object& crash = engine.scene().create("CrashAnalyser");
    crash.dont_destroy_on_load();
    crash.add_component<game::CrashAnalyser>();
    game::LateUpdateDriver::Instance().Init();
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
        } else {
            error = "unknown option " + arg;
            return false;
        }
    }
    return true;
}

int run_game(int argc, const char* const* argv) {
    const engine::PathArgs path_args = engine::parse_path_args(argc, argv);
    GameOptions options;
    std::string error = path_args.error;
    if (error.empty())
        parse_game_options(path_args.rest, options, error);
    if (!error.empty()) {
        std::fprintf(stderr,
                     "game: %s\nusage: game [--frames N] [--data-dir PATH] [--package-dir PATH]\n",
                     error.c_str());
        return 2;
    }
    const engine::Paths paths = engine::Paths::resolve(kAppFolder, path_args);
    if (!paths.ensure_data_dir())
        return 1;

    engine::Engine engine;
    bring_up_services(engine, paths);
    const int frames = options.frames > 0 ? options.frames : kHeadlessFrames;
    for (int i = 0; i < frames; ++i)
        engine.run_frame();
    game::SaveTool::Save();
    engine::log_info("game: ran " + std::to_string(frames) + " frames, exiting");
    game::NativePlugin::Reset();
    game::SaveTool::Detach();
    return 0;
}

}  // namespace app
