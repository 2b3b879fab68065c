#pragma once
// Where the meta modules' analytics events leave the game: the analytics door, and a
// recorder that sees every event as the module built it (tests).

#include <functional>
#include <string>
#include <string_view>

#include "services/analytics/analyse_param.h"

namespace game {

enum class MetaEventRoute {
    SelfOnly,        // MgrAnalyse::LogEvent
    Promote,         // MgrAnalyse::LogPromoteEvent: promotion tokens only, to all channels
    SelfAndPromote,  // MgrAnalyse::LogEventSelfAndPromote
};

struct MetaEvent {
    MetaEventRoute route = MetaEventRoute::SelfOnly;
    std::string name;
    AnalyseParams params;
};

class MetaAnalytics {
public:
    using Recorder = std::function<void(const MetaEvent&)>;

    static void Send(MetaEventRoute route, std::string_view name, const AnalyseParams& params = {});
    // Null stops recording.
    static void SetRecorder(Recorder recorder);
};

}  // namespace game
