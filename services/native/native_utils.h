#pragma once
// The game's door to its own native plug-in (NativePlugin): vibration, the app's
// notification settings page, device uptime, the chipset name, the platform level
// and closing the app. Without the plug-in each call gives a fixed answer. Main
// thread only.

#include <cstdint>
#include <string>

namespace game {

class NativeUtils {
public:
    // Any failure is logged and swallowed.
    static void SetVibrator(int first, int second);
    static void OpenNotificationSettings();
    // Milliseconds of device uptime; without the plug-in the engine's real time since
    // start. A failing plug-in call reaches the caller.
    static std::int64_t GetElapsedRealtime();
    // Cached once the plug-in named it; "unkonwsoc" without the plug-in, "unkonwsoc1"
    // when its call fails (neither cached).
    static std::string GetSocModelName();
    // Platform version 13 or newer; false without the plug-in. A failing plug-in call
    // reaches the caller.
    static bool IsSdkLevelAbove12();
    static void FinishActivity();

    // Forgets the cached chipset name (tests).
    static void Reset();
};

}  // namespace game
