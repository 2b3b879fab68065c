#include "meta/privacy_policy_link.h"

#include <string>

#include "engine/url_opener.h"
#include "framework/app_pause_info.h"
#include "framework/debug_tool.h"
#include "framework/game_config.h"

namespace game {

bool OpenPrivacyPolicy(std::string_view who) {
    const std::string url = GameConfig::Get().privacy_policy_url;
    if (url.empty()) {
        DebugTool::LogError(DebugTag::UI, std::string(who) + ": no privacy-policy address is set");
        return false;
    }
    // Recorded first: the browser sends the app to the background while it opens.
    const HotQuitReason before = AppPauseInfo::hotQuitReason;
    AppPauseInfo::hotQuitReason = HotQuitReason::Link;
    if (engine::open_url(url))
        return true;
    AppPauseInfo::hotQuitReason = before;  // nothing left the app
    return false;
}

}  // namespace game
