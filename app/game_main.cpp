#include "app/game_main.h"

#include <charconv>
#include <cstdio>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/settings.h"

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

    engine::StoredSettings settings(paths.data_dir() / "settings.db");
    engine::Engine engine;
    const int frames = options.frames > 0 ? options.frames : kHeadlessFrames;
    for (int i = 0; i < frames; ++i)
        engine.run_frame();
    settings.save();
    engine::log_info("game: ran " + std::to_string(frames) + " frames, exiting");
    return 0;
}

}  // namespace app
