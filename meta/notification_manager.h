#pragma once
// The system's notification permission of the app, as the settings switch needs it. The
// notification schedule itself lives elsewhere; these answer from the system (on the
// desktop, the stand-in in sdk/notifications).

#include <functional>

namespace game {

class NotificationUtil {
public:
    static bool IsSystemNotifOn();
    // Asks the system; the answer comes on a later frame.
    static void RequestPermission(std::function<void()> onGranted, std::function<void()> onRefused);
    // The app's notification page of the system settings; the player leaves the game.
    static void OpenSystemSettings();
};

class NotificationManager {
public:
    static bool CheckSystemNotifOn();
};

}  // namespace game
