#include "framework/server_endpoints.h"

#include "framework/game_config.h"

namespace game {

std::string ServerEndpoints::GameServerUrl(std::string_view path) {
    const std::string server = GameConfig::Get().game_server;
    if (server.empty())
        return {};
    return server + std::string(path);
}

}  // namespace game
