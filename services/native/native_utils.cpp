/*
 * Passes small device requests on to the native plug-in, which is looked up at each use instead of
 * being held. Actions without a result go through Guarded, which drops them when there is no
 * plug-in and turns an exception into a log line. The queries look the plug-in up themselves,
 * because each has its own fallback value.
 */
#include "services/native/native_utils.h"

#include <cmath>
#include <exception>

#include "engine/engine.h"
#include "framework/debug_tool.h"
#include "framework/native_plugin.h"

namespace game {
namespace {

std::string& CachedSocName() {
    static std::string name;
    return name;
}

// Runs one plug-in call that may fail without harm to the caller.
template <typename Call>
void Guarded(const char* what, Call call) {
    NativePlugin* plugin = NativePlugin::Get();
    if (!plugin)
        return;
    try {
        call(*plugin);
    } catch (const std::exception& e) {
        DebugTool::LogError(DebugTag::Android, std::string(what) + " failed: " + e.what());
    } catch (...) {
        DebugTool::LogError(DebugTag::Android, std::string(what) + " failed");
    }
}

}  // namespace

void NativeUtils::SetVibrator(int first, int second) {
    Guarded("setVibrator", [&](NativePlugin& p) { p.setVibrator(first, second); });
}

void NativeUtils::OpenNotificationSettings() {
    Guarded("openNotificationSettingsForApp",
            [](NativePlugin& p) { p.openNotificationSettingsForApp(); });
}

std::int64_t NativeUtils::GetElapsedRealtime() {
    if (NativePlugin* plugin = NativePlugin::Get())
        return plugin->GetElapsedRealtimeTime();
    if (!engine::Engine::has_current())
        return 0;
    // The engine counts in seconds, and part of a millisecond is cut, not rounded: 1.2345 s gives
    // 1234.
    return static_cast<std::int64_t>(
        std::trunc(engine::Engine::current().time().unscaled_time() * 1000.0));
}

std::string NativeUtils::GetSocModelName() {
    std::string& cached = CachedSocName();
    if (!cached.empty())
        return cached;
    NativePlugin* plugin = NativePlugin::Get();
    if (!plugin)
        return "unkonwsoc";
    try {
        // An empty answer counts as no cache, so the next call asks again. A throwing call skips
        // the assignment and leaves the cache empty.
        cached = plugin->getSocModelName();
        return cached;
    } catch (...) {
        return "unkonwsoc1";
    }
}

bool NativeUtils::IsSdkLevelAbove12() {
    NativePlugin* plugin = NativePlugin::Get();
    return plugin && plugin->GetSDKLevel() > 12;
}

void NativeUtils::FinishActivity() {
    Guarded("FinishByAndroid", [](NativePlugin& p) { p.FinishByAndroid(); });
}

void NativeUtils::Reset() {
    CachedSocName().clear();
}

}  // namespace game
