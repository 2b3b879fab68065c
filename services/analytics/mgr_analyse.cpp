#include "services/analytics/mgr_analyse.h"

// Placeholder bodies until the log server poster lands.

namespace game {

void MgrAnalyse::LogEvent(std::string_view eventName, const AnalyseParams& parameters) {
    LogEvent(eventName, parameters, LogDirection::SelfOnly);
}
void MgrAnalyse::LogEventAll(std::string_view eventName, const AnalyseParams& parameters) {
    LogEvent(eventName, parameters, LogDirection::All);
}
void MgrAnalyse::LogEventSelfAndPromote(std::string_view eventName,
                                        const AnalyseParams& parameters) {
    LogEvent(eventName, parameters, LogDirection::SelfAndPromote);
}
void MgrAnalyse::LogPromoteEvent(std::string_view, const AnalyseParams&) {}
void MgrAnalyse::LogEvent(std::string_view, const AnalyseParams&, LogDirection) {}
void MgrAnalyse::SendSelfEventAtOnce(std::string_view, const AnalyseParams&) {}
void MgrAnalyse::SendSelfEventAtOnce(const engine::Json&) {}
void MgrAnalyse::SendCacheEventToServer() {}
void MgrAnalyse::SendMissingLogEvent() {}
std::string MgrAnalyse::BuildEventsJson(std::string_view, const AnalyseParams&) {
    return {};
}
engine::Json MgrAnalyse::ParamValueToJson(const AnalyseValue&) {
    return {};
}
void MgrAnalyse::Init() {}
int MgrAnalyse::CachedCount() {
    return 0;
}
void MgrAnalyse::Reset() {}

}  // namespace game
