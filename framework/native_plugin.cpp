#include "framework/native_plugin.h"

#include <stdexcept>

#include "framework/device_facts.h"
#include "sdk/native/native_plugin_desktop.h"

namespace game {
namespace {

// Being noreturn lets the defaults below that have a result type end without a return statement.
[[noreturn]] void NoSuchMethod(const char* name) {
    throw std::runtime_error(std::string("no method ") + name + " in " +
                             std::string(kNativeUtilClass));
}

std::unique_ptr<NativePlugin>& Current() {
    static std::unique_ptr<NativePlugin> plugin;
    return plugin;
}

// Carries the stand-in's answer to the game's callback.
class CallbackBridge : public sdk::native::AdIdCallback {
public:
    // Shares ownership of the game's callback, so it stays alive as long as the bridge does. The
    // target must not be null, because onResult calls it unchecked; DesktopAdIdFetcher tests for
    // that first.
    explicit CallbackBridge(std::shared_ptr<NativeAdIdCallback> target)
        : target_(std::move(target)) {}
    void onResult(const std::optional<std::string>& adid) override { target_->onResult(adid); }

private:
    std::shared_ptr<NativeAdIdCallback> target_;
};

class DesktopAdIdFetcher : public NativeAdIdFetcher {
public:
    explicit DesktopAdIdFetcher(engine::MainThreadQueue& queue) : fetcher_(queue) {}
    void requestAdvertisingId(std::shared_ptr<NativeAdIdCallback> callback) override {
        // A null callback sends no request at all.
        if (callback)
            fetcher_.requestAdvertisingId(std::make_shared<CallbackBridge>(std::move(callback)));
    }

private:
    sdk::native::AdIdFetcher fetcher_;
};

class DesktopNativePlugin : public NativePlugin {
public:
    DesktopNativePlugin(engine::MainThreadQueue& queue, std::filesystem::path streaming_assets)
        : queue_(queue),
          loader_(std::move(streaming_assets)),
          device_(DesktopDeviceFacts().ProcessorType()) {}

    std::optional<std::string> GetMcc() override { return sdk::native::NativeUtil::GetMcc(); }
    std::unique_ptr<NativeAdIdFetcher> NewAdIdFetcher() override {
        return std::make_unique<DesktopAdIdFetcher>(queue_);
    }
    std::optional<std::vector<std::uint8_t>> LoadAssetFileByAndroidSync(
        const std::string& path, std::int64_t offset) override {
        return loader_.LoadAssetFileByAndroidSync(path, offset);
    }
    void setVibrator(int first, int second) override { device_.setVibrator(first, second); }
    void openNotificationSettingsForApp() override { device_.openNotificationSettingsForApp(); }
    std::int64_t GetElapsedRealtimeTime() override { return device_.GetElapsedRealtimeTime(); }
    std::string getSocModelName() override { return device_.getSocModelName(); }
    int GetSDKLevel() override { return device_.GetSDKLevel(); }
    void FinishByAndroid() override { device_.FinishByAndroid(); }

private:
    engine::MainThreadQueue& queue_;
    sdk::native::AssetLoader loader_;
    sdk::native::NativeDevice device_;
};

}  // namespace

// The throwing defaults let a plug-in implement just the optional calls it has; callers of the
// others must expect std::runtime_error.
void NativePlugin::setVibrator(int, int) {
    NoSuchMethod("setVibrator");
}
void NativePlugin::openNotificationSettingsForApp() {
    NoSuchMethod("openNotificationSettingsForApp");
}
std::int64_t NativePlugin::GetElapsedRealtimeTime() {
    NoSuchMethod("GetElapsedRealtimeTime");
}
std::string NativePlugin::getSocModelName() {
    NoSuchMethod("getSocModelName");
}
int NativePlugin::GetSDKLevel() {
    NoSuchMethod("GetSDKLevel");
}
void NativePlugin::FinishByAndroid() {
    NoSuchMethod("FinishByAndroid");
}

// The caller borrows the pointer; it dangles after the next Set or Reset.
NativePlugin* NativePlugin::Get() {
    return Current().get();
}

// The previous plug-in is destroyed by the assignment, and passing null has the same effect as
// Reset.
void NativePlugin::Set(std::unique_ptr<NativePlugin> plugin) {
    Current() = std::move(plugin);
}

void NativePlugin::Reset() {
    Current().reset();
}

std::unique_ptr<NativePlugin> MakeDesktopNativePlugin(engine::MainThreadQueue& main_queue,
                                                      std::filesystem::path streaming_assets) {
    return std::make_unique<DesktopNativePlugin>(main_queue, std::move(streaming_assets));
}

}  // namespace game
