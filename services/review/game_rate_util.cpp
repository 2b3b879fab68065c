/*
 * Tries the store app first and takes an exception from OpenMarketIntent as the signal to fall
 * back to the web page. The shared AppPauseInfo::hotQuitReason is set to Review before either
 * attempt, so it is in place by the time the app is paused.
 */
#include "services/review/game_rate_util.h"

#include <exception>
#include <stdexcept>

#include "engine/url_opener.h"
#include "framework/app_pause_info.h"
#include "framework/debug_tool.h"
#include "framework/game_config.h"
#include "framework/package_identity.h"

namespace game {

void GameRateUtil::OpenStorePage() {
    // Kept for the case where neither way opens; after a success Review stays set.
    const HotQuitReason before = AppPauseInfo::hotQuitReason;
    AppPauseInfo::hotQuitReason = HotQuitReason::Review;
    const std::string appId(kPackageName);
    try {
        OpenMarketIntent(appId, kStorePackage);
        return;
    } catch (const std::exception& e) {
        DebugTool::LogWarning(DebugTag::Review, std::string("OpenStorePage: no store app (") +
                                                    e.what() + "); the web page opens");
    }
    const std::string host = GameConfig::Get().store_web_host;
    if (host.empty() || !engine::open_url(StoreWebUrl(host, appId))) {
        DebugTool::LogError(DebugTag::Review, "OpenStorePage: the store's web page cannot open");
        AppPauseInfo::hotQuitReason = before;  // nothing left the app
    }
}

void GameRateUtil::OpenMarketIntent(const std::string& appId, const std::string& storePackage) {
    // The intent "market://details?id=" + appId for storePackage needs an Android activity.
    throw std::runtime_error("no activity for market://details?id=" + appId + " in " +
                             storePackage);
}

std::string GameRateUtil::StoreWebUrl(const std::string& host, const std::string& appId) {
    // The path brings its own leading slash, so host has to come without a trailing one.
    return host + kWebPath + "?id=" + appId;
}

}  // namespace game
