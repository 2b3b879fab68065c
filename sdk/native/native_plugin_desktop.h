#pragma once
// The device's side of the game's own native plug-in, played on the desktop: the
// answers an Android device would give, from desktop facts.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/main_queue.h"

namespace sdk::native {

// Utilities of the device.
struct NativeUtil {
    // A desktop has no mobile network, so no country code: the empty text.
    static std::string GetMcc();
};

// The level a desktop plays when GAME_NATIVE_SDK_LEVEL does not name another one.
inline constexpr int kDefaultSdkLevel = 34;
inline constexpr const char* kSdkLevelVariable = "GAME_NATIVE_SDK_LEVEL";

// The device answers of the utility class: a platform level, a chipset, an uptime
// clock; vibration and the settings page are log lines, and closing the activity
// asks the engine to quit the way a closed window does.
class NativeDevice {
public:
    // `soc_model`: the chipset's name (the desktop's CPU model). The level comes from
    // GAME_NATIVE_SDK_LEVEL when it holds a whole number, else kDefaultSdkLevel.
    explicit NativeDevice(std::string soc_model);

    void setVibrator(int first, int second) const;
    void openNotificationSettingsForApp() const;
    // Milliseconds since the machine booted, sleep included.
    std::int64_t GetElapsedRealtimeTime() const;
    const std::string& getSocModelName() const { return soc_model_; }
    int GetSDKLevel() const { return sdk_level_; }
    // Queues the engine's quit (pause and save run first); logged and ignored when
    // no input is running.
    void FinishByAndroid() const;

private:
    std::string soc_model_;
    int sdk_level_;
};

// GAME_NATIVE_SDK_LEVEL as a level, or kDefaultSdkLevel.
int SdkLevelFromEnvironment();

// What the advertising-id request answers to.
class AdIdCallback {
public:
    virtual ~AdIdCallback() = default;
    // The id, or empty / nullopt when the device has none.
    virtual void onResult(const std::optional<std::string>& adid) = 0;
};

class AdIdFetcher {
public:
    // Answers go through `main_queue`, so they arrive on the main thread at its next
    // drain. A desktop has no advertising id: by default the answer is empty.
    explicit AdIdFetcher(engine::MainThreadQueue& main_queue, std::string answer = {});

    // Returns at once; the callback hears one onResult at the next drain.
    void requestAdvertisingId(std::shared_ptr<AdIdCallback> callback);

private:
    engine::MainThreadQueue& main_queue_;
    std::string answer_;
};

// Reads files of the package's streaming-assets folder.
class AssetLoader {
public:
    explicit AssetLoader(std::filesystem::path root);

    // The bytes of root/path from `offset` to the end; empty when the file cannot
    // be read, the offset lies outside it, or the path would leave the root.
    std::vector<std::uint8_t> LoadAssetFileByAndroidSync(const std::string& path,
                                                         std::int64_t offset) const;

private:
    std::filesystem::path root_;
};

}  // namespace sdk::native
