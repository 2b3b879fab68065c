#pragma once
// The promotion events: the only names the attribution channels receive, each with the
// channel's token for it, and the prefixes their names are built from.

#include <string>
#include <string_view>
#include <unordered_map>

namespace game {

struct PmtPrefixConst {
    // Followed by a retention day.
    static constexpr std::string_view RetentionPrefix = "RTT_";
    static constexpr std::string_view LevelCompleteEvent = "L_C";
    // Followed by a count of completed levels.
    static constexpr std::string_view LevelCompletePrefix = "L_C_";
};

class PmtEventTokens {
public:
    // Event name -> the channel's token (never sent).
    static const std::unordered_map<std::string, std::string>& promotionTokens();
    static bool HasToken(std::string_view eventName);
    // The token of a promotion event; empty for other names.
    static std::string GetToken(std::string_view eventName);
};

}  // namespace game
