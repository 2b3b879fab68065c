#pragma once
// The one door for analytics events. Every event goes to the game's own log server in
// batches; its direction says whether the analytics, social and attribution channels get
// it too. Nothing leaves the device before the player accepted the privacy terms: until
// then only the events' names are remembered, and reported once consent is given.
//
// A post that fails keeps its events: they go out again with the next post, oldest
// first, at most kMaxUndelivered of them (the oldest are dropped beyond that). They,
// and what is cached, are written to kUndeliveredKey when the game is left and when a
// post fails, and are sent after the next start once consent holds (Init).
// Main thread only.

#include <string>
#include <string_view>

#include "engine/json.h"
#include "services/analytics/analyse_param.h"

namespace game {

enum class LogDirection { SelfOnly = 0, All = 1, SelfAndPromote = 2 };

class MgrAnalyse {
public:
    static constexpr std::string_view kMissingKey = "MissingLogEventKey";
    static constexpr std::string_view kUndeliveredKey = "UndeliveredLogEventKey";
    static constexpr size_t kMaxUndelivered = 200;
    // Names remembered before consent; the oldest go first.
    static constexpr size_t kMaxMissingNames = 200;

    static void LogEvent(std::string_view eventName, const AnalyseParams& parameters = {});
    static void LogEventAll(std::string_view eventName, const AnalyseParams& parameters = {});
    static void LogEventSelfAndPromote(std::string_view eventName,
                                       const AnalyseParams& parameters = {});
    // Direction All, and only for names in the promotion token table.
    static void LogPromoteEvent(std::string_view eventName, const AnalyseParams& parameters = {});
    static void LogEvent(std::string_view eventName, const AnalyseParams& parameters,
                         LogDirection direction);

    // With consent, posts one event now to the own server alone; without, remembers the name.
    static void SendSelfEventAtOnce(std::string_view eventName, const AnalyseParams& parameters);
    static void SendSelfEventAtOnce(const engine::Json& event);
    static void SendCacheEventToServer();
    // Reports the names remembered before consent as "MS_E".
    static void SendMissingLogEvent();
    // The server body of one event.
    static std::string BuildEventsJson(std::string_view eventName, const AnalyseParams& parameters);
    // The value as the log server gets it.
    static engine::Json ParamValueToJson(const AnalyseValue& value);

    // Sends the cache when the game is left; sends what an earlier run left undelivered.
    static void Init();
    // Events not yet posted (the cache and the undelivered ones waiting for the next post).
    static int CachedCount();
    // Forgets the cache and the subscription (tests).
    static void Reset();
};

}  // namespace game
