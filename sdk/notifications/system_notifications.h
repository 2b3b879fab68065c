#pragma once
// Stand-in for the phone's notification permission of the app. On the desktop the
// "system" answer is a value kept in kFileName of the data folder it was opened with
// (allowed while the file is missing). A permission request is answered on the next
// frame: granted, unless a test made the next answers refusals. Opening the system's
// settings page is logged and plays the player leaving the app and coming back (the
// engine's pause and resume), with whatever the player chose there applied while away.

#include <filesystem>
#include <functional>
#include <optional>

namespace sdk::notifications {

inline constexpr const char* kFileName = "notification_permission.txt";

class SystemNotifications {
public:
    static void Open(const std::filesystem::path& data_dir);
    static void Close();

    static bool IsAllowed();
    // What the player changes in the system's settings (and tests set up).
    static void SetAllowed(bool allowed);

    // The answer given to the next requests (granted by default); a grant allows.
    static void SetRequestAnswer(bool grant);
    static void RequestPermission(std::function<void(bool granted)> done);

    // What the player does on the settings page: allow, refuse or leave it (nothing).
    static void SetSettingsChoice(std::optional<bool> allow);
    static void OpenSettings();
    static int SettingsOpenedCount();
};

}  // namespace sdk::notifications
