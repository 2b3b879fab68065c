/*
 * Answers device queries with desktop values: log lines for vibration and the settings page, the
 * boot clock for uptime, an environment variable for the platform level and files under a root
 * folder for assets. Quit requests and advertising-id answers do not take effect inside the call;
 * they are queued for the engine's input or the main thread.
 */
#include "sdk/native/native_plugin_desktop.h"

#include <time.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "engine/input.h"
#include "engine/log.h"

namespace sdk::native {
namespace {

// Judges the text of the path, part by part. "levels/one.bin" passes, while "a/../b" is refused
// although it would end up inside, and "dir/" is refused because its trailing slash yields an
// empty last part.
bool StaysBelowRoot(const std::filesystem::path& path) {
    if (path.empty() || path.is_absolute() || path.has_root_name())
        return false;
    return std::none_of(path.begin(), path.end(),
                        [](const auto& part) { return part == ".." || part.empty(); });
}

}  // namespace

std::string NativeUtil::GetMcc() {
    return {};
}

int SdkLevelFromEnvironment() {
    const char* text = std::getenv(kSdkLevelVariable);
    if (!text)
        return kDefaultSdkLevel;
    int level = 0;
    const char* end = text + std::strlen(text);
    const auto [last, error] = std::from_chars(text, end, level);
    // The whole text must be a positive number: "30" is taken, while "30x", "0", an empty text and
    // a value too large for int fall back to the default.
    if (error != std::errc() || last != end || level <= 0) {
        engine::log_warning(std::string("[Native] ") + kSdkLevelVariable +
                            " is not a level: " + text);
        return kDefaultSdkLevel;
    }
    return level;
}

NativeDevice::NativeDevice(std::string soc_model)
    : soc_model_(std::move(soc_model)), sdk_level_(SdkLevelFromEnvironment()) {}

void NativeDevice::setVibrator(int first, int second) const {
    engine::log_info("[Native] vibrate " + std::to_string(first) + " " + std::to_string(second));
}

void NativeDevice::openNotificationSettingsForApp() const {
    engine::log_info("[Native] open the notification settings of the app");
}

std::int64_t NativeDevice::GetElapsedRealtimeTime() const {
    timespec now{};
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        clock_gettime(CLOCK_MONOTONIC, &now);
    // Seconds are widened before the multiplication. 12 s and 345,678,901 ns give 12345.
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

void NativeDevice::FinishByAndroid() const {
    if (!engine::Input::has_current()) {
        engine::log_warning("[Native] finish: no game to close");
        return;
    }
    engine::log_info("[Native] finish the activity");
    engine::Input::current().push({engine::InputEventKind::Quit, {}});
}

AdIdFetcher::AdIdFetcher(engine::MainThreadQueue& main_queue, std::string answer)
    : main_queue_(main_queue), answer_(std::move(answer)) {}

void AdIdFetcher::requestAdvertisingId(std::shared_ptr<AdIdCallback> callback) {
    if (!callback)
        return;
    // The task owns the callback and a copy of the answer, so the fetcher may be destroyed before
    // the queue drains.
    main_queue_.post(
        [callback = std::move(callback), answer = answer_] { callback->onResult(answer); });
}

AssetLoader::AssetLoader(std::filesystem::path root) : root_(std::move(root)) {}

std::vector<std::uint8_t> AssetLoader::LoadAssetFileByAndroidSync(const std::string& path,
                                                                  std::int64_t offset) const {
    const std::filesystem::path relative(path);
    if (offset < 0 || !StaysBelowRoot(relative))
        return {};
    // Opening at the end makes the first tellg the file size.
    std::ifstream in(root_ / relative, std::ios::binary | std::ios::ate);
    if (!in)
        return {};
    const std::streamoff size = in.tellg();
    // An offset equal to the size is accepted and yields no bytes; size 10 with offset 4 yields 6.
    if (size < 0 || offset > size)
        return {};
    std::vector<std::uint8_t> bytes(static_cast<size_t>(size - offset));
    in.seekg(offset);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return {};
    return bytes;
}

}  // namespace sdk::native
