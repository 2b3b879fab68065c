#pragma once
// The game's server settings: the game server's address and the three values
// agreed with it (application key, signing secret, post key), and the address of
// the privacy-policy page the launch screen links to, and the host of the store's
// web pages. They come from the
// package's configuration file, and a file of the same name in the user's data
// folder may override any of them. Values are never logged; errors name the file
// and the member only.

#include <cstddef>
#include <filesystem>
#include <string>

namespace game {

struct GameConfigValues {
    // Scheme, host and port, no trailing "/"; empty: no game server, play offline.
    std::string game_server;
    std::string app_key;
    std::string sign_secret;
    std::string post_key;
    // An http or https page; empty: the launch screen's link opens nothing.
    std::string privacy_policy_url;
    // Scheme and host of the store's web pages (the store page without a store app);
    // empty: there is none.
    std::string store_web_host;
};

class GameConfig {
public:
    static constexpr const char* kFileName = "game_config.json";
    // A real file is a few hundred bytes; a larger one is refused.
    static constexpr std::size_t kMaxFileBytes = 64 * 1024;

    // The package's "config/game_config.json", then "game_config.json" in the data
    // folder. A missing override is normal; a bad file or member is logged and
    // skipped. Replaces the current values.
    static void Load(const std::filesystem::path& package_dir,
                     const std::filesystem::path& data_dir);
    // Applies one file's members over `values`; false (logged) when the file exists
    // but cannot be used at all.
    static bool ApplyFile(const std::filesystem::path& file, GameConfigValues& values);

    // A copy of the current values; all empty before Load or Set.
    static GameConfigValues Get();
    static void Set(GameConfigValues values);
    static void Reset();

    // "https://host[:port]" with an optional path, or "http://" to a loopback host
    // (the local test server); no user part, query or fragment.
    static bool IsAcceptableServer(const std::string& address);
};

}  // namespace game
