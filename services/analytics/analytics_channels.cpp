/*
 * Opens and closes the three outside channels together, so that they share one data folder and one
 * lifetime; a new channel has to be added to both functions.
 */
#include "services/analytics/analytics_channels.h"

#include "sdk/analytics/analytics_sdk.h"
#include "sdk/attribution/attribution_sdk.h"
#include "sdk/social/app_events.h"

namespace game {

void OpenAnalyticsChannels(const std::filesystem::path& data_dir) {
    sdk::analytics::Analytics::Open(data_dir);
    sdk::social::AppEvents::Open(data_dir);
    sdk::attribution::Attribution::Open(data_dir);
}

void CloseAnalyticsChannels() {
    sdk::analytics::Analytics::Close();
    sdk::social::AppEvents::Close();
    sdk::attribution::Attribution::Close();
}

}  // namespace game
