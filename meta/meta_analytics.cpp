/*
 * Hands each event to the recorder, if one is set, and then to the analytics call that its route
 * selects.
 */
#include "meta/meta_analytics.h"

#include "services/analytics/mgr_analyse.h"

namespace game {
namespace {

MetaAnalytics::Recorder& RecorderSlot() {
    // One recorder for the process, made on first use, so SetRecorder works whenever it is called.
    static MetaAnalytics::Recorder recorder;
    return recorder;
}

}  // namespace

void MetaAnalytics::Send(MetaEventRoute route, std::string_view name, const AnalyseParams& params) {
    // The recorder comes in addition to the real logging, and an empty std::function would throw
    // if called.
    if (RecorderSlot())
        RecorderSlot()(MetaEvent{route, std::string(name), params});
    switch (route) {
        case MetaEventRoute::SelfOnly:
            MgrAnalyse::LogEvent(name, params);
            break;
        case MetaEventRoute::Promote:
            MgrAnalyse::LogPromoteEvent(name, params);
            break;
        case MetaEventRoute::SelfAndPromote:
            MgrAnalyse::LogEventSelfAndPromote(name, params);
            break;
    }
}

void MetaAnalytics::SetRecorder(Recorder recorder) {
    RecorderSlot() = std::move(recorder);
}

}  // namespace game
