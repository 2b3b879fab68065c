#pragma once
// Where the game's files live: the read-only package folder that holds the
// built content, and the persistent data folder for settings, saves and logs.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The folder options taken off the game's command line.
struct PathArgs {
    std::optional<std::filesystem::path> data_dir;
    std::optional<std::filesystem::path> package_dir;
    // Every other argument in its order, argv[0] first: what the game parses.
    std::vector<std::string> rest;
    // Empty, or why an option could not be used (its folder is missing).
    std::string error;
};

// Takes "--data-dir PATH" and "--package-dir PATH" (also "--data-dir=PATH") out
// of the command line. A later repeat of an option wins.
PathArgs parse_path_args(int argc, const char* const* argv);

// An environment variable's value; nullopt when it is not set.
using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;
EnvLookup system_environment();

// $XDG_DATA_HOME/<app_folder> when XDG_DATA_HOME is an absolute path (the XDG
// rule ignores a relative one), else $HOME/.local/share/<app_folder>, with the
// home folder from the user database when HOME is unset or empty.
std::filesystem::path default_data_dir(std::string_view app_folder, const EnvLookup& env);

// The folder named "package" next to the running executable.
std::filesystem::path default_package_dir();

class Paths {
public:
    Paths(std::filesystem::path package_dir, std::filesystem::path data_dir);

    // The defaults with the command-line overrides applied; relative overrides are
    // taken from the current folder now, so a later change of folder does not move them.
    static Paths resolve(std::string_view app_folder, const PathArgs& args,
                         const EnvLookup& env = system_environment());

    const std::filesystem::path& package_dir() const { return package_dir_; }
    const std::filesystem::path& data_dir() const { return data_dir_; }

    // Creates the data folder and any missing parents (private to the user, as XDG
    // asks). False, with the error logged, when it cannot be made.
    bool ensure_data_dir() const;

private:
    std::filesystem::path package_dir_;
    std::filesystem::path data_dir_;
};

}  // namespace engine
