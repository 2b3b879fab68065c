#pragma once
// A data folder whose game talks to a test game server, and the keys that server checks.

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/json.h"
#include "framework/game_config.h"
#include "framework/package_identity.h"
#include "support/server_services.h"
#include "tools/test_server/game_test_server.h"

namespace testing_support {

// Points the game's server address of a data folder at `server`, with the test keys.
inline void ConfigureServer(const std::filesystem::path& data, const std::string& server) {
    std::filesystem::create_directories(data);
    const game::GameConfigValues keys = TestServerConfig(server);
    engine::Json json = {{"game_server", keys.game_server},
                         {"app_key", keys.app_key},
                         {"sign_secret", keys.sign_secret},
                         {"post_key", keys.post_key}};
    std::ofstream(data / game::GameConfig::kFileName) << json.dump();
}

// The keys a test game server checks the game's posts with.
inline tools::GameServerKeys TestKeys() {
    const game::GameConfigValues keys = TestServerConfig();
    return {keys.app_key, keys.sign_secret, keys.post_key, std::string(game::kPackageName)};
}

}  // namespace testing_support
