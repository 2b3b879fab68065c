/*
 * Passes permission queries and requests to the system notifications wrapper and turns its
 * yes-or-no answer into one of two callbacks.
 */
#include "meta/notification_manager.h"

#include <utility>

#include "sdk/notifications/system_notifications.h"

namespace game {

using sdk::notifications::SystemNotifications;

bool NotificationUtil::IsSystemNotifOn() {
    return SystemNotifications::IsAllowed();
}

void NotificationUtil::RequestPermission(std::function<void()> onGranted,
                                         std::function<void()> onRefused) {
    // The answer arrives after this call has returned, so the lambda owns both callbacks.
    SystemNotifications::RequestPermission(
        [onGranted = std::move(onGranted), onRefused = std::move(onRefused)](bool granted) {
            // One of the two is chosen, and either may be empty.
            const auto& then = granted ? onGranted : onRefused;
            if (then)
                then();
        });
}

void NotificationUtil::OpenSystemSettings() {
    SystemNotifications::OpenSettings();
}

bool NotificationManager::CheckSystemNotifOn() {
    return NotificationUtil::IsSystemNotifOn();
}

}  // namespace game
