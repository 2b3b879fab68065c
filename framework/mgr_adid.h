#pragma once
// The device's advertising id: asked of the native plug-in once per run, kept in
// memory and in the stored settings so that a later run knows the last answer
// before its own arrives. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "framework/native_plugin.h"

namespace game {

class MgrADID {
public:
    static constexpr const char* Key_advtsid = "Key_ADVTS_ID";
    static constexpr const char* Key_advtstrack = "Key_advtstrack";

    // One request, returning at once. A missing plug-in is logged and changes nothing.
    static void RequestAdvertisingId();
    static void OnIdReceived(const std::optional<std::string>& id);

    // The id in memory; while it is empty each read looks in the stored settings.
    static std::string Value_advtsid();
    static void Value_advtsid(const std::string& value);
    // -1 no answer ever, 1 an id came, 2 an empty answer came.
    static std::int32_t Value_advtstrack();
    static void Value_advtstrack(std::int32_t value);

    // Forgets the values in memory (tests).
    static void Reset();
};

using TextCallback = std::function<void(const std::optional<std::string>&)>;

// One request to the plug-in's fetcher.
class AdIdFetcher : public std::enable_shared_from_this<AdIdFetcher> {
public:
    // False when the plug-in's fetcher cannot be made.
    static bool RequestAdvertisingId(TextCallback callback);
    bool DoRequestAdvertisingId(TextCallback callback);
    void OnAdvertisingIdReceived(const std::optional<std::string>& adid);

private:
    TextCallback mCallback;
};

// What the plug-in calls back; passes the answer on to its callback.
class AdIdPluginCallback : public NativeAdIdCallback {
public:
    explicit AdIdPluginCallback(TextCallback callback) : mCallback(std::move(callback)) {}
    void onResult(const std::optional<std::string>& adid) override;

private:
    TextCallback mCallback;
};

}  // namespace game
