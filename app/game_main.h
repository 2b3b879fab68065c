#pragma once
// The game executable's life: read the command line, bring the engine up, run the
// frame loop, save and shut down. Kept out of main() so tests can run it.

#include <string>
#include <vector>

namespace app {

struct GameOptions {
    // Frames to run before exiting; 0 runs until the game quits.
    int frames = 0;
};

// Parses the options the folders' options left over (argv[0] first). False with
// `error` set on an unknown option or a bad value.
bool parse_game_options(const std::vector<std::string>& args, GameOptions& options,
                        std::string& error);

// Runs the game; the process exit code.
int run_game(int argc, const char* const* argv);

}  // namespace app
