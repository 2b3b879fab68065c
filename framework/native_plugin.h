#pragma once
// The game's own native plug-in: the few platform-side calls the game makes, as
// the platform bridge offers them. On a device they reach the plug-in's classes
// (names below); on the desktop the stand-in of sdk/native answers.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/main_queue.h"

namespace game {

inline constexpr std::string_view kNativeUtilClass = "com.kelpo.android.NativeUtil";
inline constexpr std::string_view kAdIdFetcherClass = "com.kelpo.android.AdIdFetcher";
inline constexpr std::string_view kAdIdCallbackInterface = "com.kelpo.android.AdIdCallback";
inline constexpr std::string_view kAssetLoaderClass = "com.customUtil.assetLoader.AssetLoader";

// The plug-in's callback interface for the advertising id. The bridge delivers
// each answer as one onResult call on the main thread.
class NativeAdIdCallback {
public:
    virtual ~NativeAdIdCallback() = default;
    // Empty or nullopt: no id is available.
    virtual void onResult(const std::optional<std::string>& adid) = 0;
};

// An instance of the plug-in's advertising-id fetcher.
class NativeAdIdFetcher {
public:
    virtual ~NativeAdIdFetcher() = default;
    // Returns at once, without waiting for the answer.
    virtual void requestAdvertisingId(std::shared_ptr<NativeAdIdCallback> callback) = 0;
};

class NativePlugin {
public:
    virtual ~NativePlugin() = default;

    // Static "GetMcc" of the utility class; nullopt when the class cannot be reached.
    virtual std::optional<std::string> GetMcc() = 0;
    // A new fetcher (no constructor arguments); nullptr when the class is missing.
    virtual std::unique_ptr<NativeAdIdFetcher> NewAdIdFetcher() = 0;
    // Static "LoadAssetFileByAndroidSync": the bytes of a package file (path relative
    // to the streaming-assets folder) from `offset` to its end; empty or nullopt
    // when it cannot be read.
    virtual std::optional<std::vector<std::uint8_t>> LoadAssetFileByAndroidSync(
        const std::string& path, std::int64_t offset) = 0;

    // Static methods of the utility class. Like every bridge call each may throw; one
    // the plug-in does not have throws std::runtime_error.
    // The two values are the plug-in's own vibration parameters.
    virtual void setVibrator(int first, int second);
    virtual void openNotificationSettingsForApp();
    // Milliseconds of device uptime.
    virtual std::int64_t GetElapsedRealtimeTime();
    virtual std::string getSocModelName();
    // Above 12 means platform version 13 or newer.
    virtual int GetSDKLevel();
    // Closes the app's activity.
    virtual void FinishByAndroid();

    // The plug-in the game talks to; nullptr when there is none (every class is
    // then unreachable).
    static NativePlugin* Get();
    static void Set(std::unique_ptr<NativePlugin> plugin);
    static void Reset();
};

// The desktop's plug-in: answers of the advertising-id fetcher arrive through
// `main_queue` (which must outlive the plug-in), package files are read below
// `streaming_assets`, the chipset is the CPU model and the platform level is
// sdk::native::SdkLevelFromEnvironment() when the plug-in is made.
std::unique_ptr<NativePlugin> MakeDesktopNativePlugin(engine::MainThreadQueue& main_queue,
                                                      std::filesystem::path streaming_assets);

}  // namespace game
