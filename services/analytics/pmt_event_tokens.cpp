/*
 * Answers whether an event name is a promotion event and which token it has, from one table that
 * is built at the first lookup and stays unchanged for the rest of the run.
 */
#include "services/analytics/pmt_event_tokens.h"

namespace game {
namespace {

// The channel's tokens are not ours to ship: every entry has the same placeholder.
constexpr const char* kPlaceholderToken = "pmt000";

std::unordered_map<std::string, std::string> BuildTokens() {
    std::unordered_map<std::string, std::string> tokens;
    for (const char* name : {"B_P_C", "RTT_2", "RTT_3", "RTT_7", "L_C"})
        tokens.emplace(name, kPlaceholderToken);
    // Each count is joined to the prefix, so 5 gives the name L_C_5; a count not listed here, such
    // as 75, has no token.
    for (int count : {5,   20,  50,  100, 150, 200,  250,  300,  350,  400,  450,
                      500, 600, 700, 800, 900, 1000, 1200, 1400, 1600, 1800, 2000})
        tokens.emplace(std::string(PmtPrefixConst::LevelCompletePrefix) + std::to_string(count),
                       kPlaceholderToken);
    return tokens;
}

}  // namespace

const std::unordered_map<std::string, std::string>& PmtEventTokens::promotionTokens() {
    static const std::unordered_map<std::string, std::string> tokens = BuildTokens();
    return tokens;
}

bool PmtEventTokens::HasToken(std::string_view eventName) {
    return promotionTokens().count(std::string(eventName)) > 0;
}

std::string PmtEventTokens::GetToken(std::string_view eventName) {
    const auto it = promotionTokens().find(std::string(eventName));
    // An unknown name gives an empty string, not an exception.
    return it == promotionTokens().end() ? std::string() : it->second;
}

}  // namespace game
