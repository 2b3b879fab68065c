#pragma once
// The game server's paths that the framework posts to, and the full addresses
// built from the configured server.

#include <string>
#include <string_view>

namespace game {

struct ServerEndpoints {
    static constexpr std::string_view CrashNote = "/games/grey";   // signed, enciphered
    static constexpr std::string_view NetworkTime = "/games/bef";  // empty body, plain
    static constexpr std::string_view Feedback = "/games/clu";     // signed, enciphered
    static constexpr std::string_view ManifestUpdate = "/games/crucial";
    static constexpr std::string_view GlobalConfig = "/games/skd";  // signed, enciphered
    static constexpr std::string_view LogEvents = "/games/plent";   // signed, enciphered

    // The configured game server followed by `path`; empty when no server is
    // configured (a post to it fails at once, so the game plays offline).
    static std::string GameServerUrl(std::string_view path);
};

}  // namespace game
