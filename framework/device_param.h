#pragma once
// The device-parameter record that every signed post carries ("_dvsp"): a
// snapshot of the device and of the game on it, rebuilt at most once per frame.
// Personal identifiers (w0, w1, w11) are left empty while the player has not
// accepted the privacy terms or has opted out of data sharing.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/json.h"
#include "framework/date_time_tool.h"
#include "framework/device_facts.h"

namespace game {

// Implemented by the game layer; set at launch before the first build.
class ILogicParamProvider {
public:
    virtual ~ILogicParamProvider() = default;
    virtual std::string GetSocModelName() = 0;
    // The first start of the game on this device, local time.
    virtual DateTime GetInstallTime() = 0;
    virtual std::string GetSessionId() = 0;
};

// Members in this order are the members of the JSON object.
struct DeviceParamInfo {
    std::string w0;  // device id (withheld)
    std::string w1;  // advertising id (withheld)
    std::int32_t w2 = 0;
    std::string w3;
    std::string w4;
    std::int32_t w5 = 0;
    std::string w6;
    std::string w7;
    std::string w8;
    std::string w9;
    std::string w10;
    std::string w11;  // device name (withheld)
    std::int32_t w12 = 0;
    std::int32_t w13 = 0;
    std::string w14;
    std::string w15;
    std::string w16;
    std::string w17;
    std::int32_t w18 = 0;
    std::int32_t w19 = 0;
    float pf_t = 0;
    std::int32_t cs_a = 0;
    std::int32_t cs_r = 0;
    std::int32_t nv_a = 0;
    std::int32_t nv_r = 0;
    std::string w30;
    std::string w31;
    std::int32_t w32 = 0;
    std::string w33;
    std::int32_t w34 = 0;
    std::int32_t w35 = 0;
    std::string w36;
    float w37 = 0;
    float w38 = 0;
    float w39 = 0;
    std::string w40;

    // Fills the record: the constant block while w0 is empty, then the rest.
    void Refresh();
};

void to_json(engine::Json& json, const DeviceParamInfo& info);

class DeviceParam {
public:
    static std::string GetDeviceParamJson();
    // The next GetDeviceParamJson builds afresh, even in the same frame.
    static void ClearCache();
    // The notification service's status: kept for w18; a change, or any status
    // other than 0 (not requested), clears the cache.
    static void OnValueChanged(std::int32_t status);
    static std::string GetAdId();
    static std::int32_t GetAdIdState();
    static std::int32_t GetNotificationPermission();

    // The record as last built.
    static const DeviceParamInfo& Info();
    // How many times the record was built (tests of the per-frame cache).
    static int BuildCount();
    // A new empty record and cache (tests).
    static void Reset();
};

class DeviceParamUtil {
public:
    static void SetProvider(std::shared_ptr<ILogicParamProvider> provider);
    // Where device values come from; DesktopDeviceFacts without an id until set.
    static void SetDeviceFacts(std::unique_ptr<DeviceFacts> facts);
    static DeviceFacts& Facts();

    static std::string GetDeviceId();
    static std::string GetHashedDeviceId();
    static std::string GetMobileCountryCode();
    static std::string GetAppVersion();
    static std::string GetEngineVersion();
    static std::string GetPackageName();
    static std::string GetInstallTimeText();
    static std::int32_t GetSecondsSinceInstall();
    static std::int32_t GetMaxRefreshRate();
    static std::int32_t ComputeMaxRefreshRate();
    static std::string GetSocModelName();
    static std::string GetSessionId();
    static std::string GetLanguageCode();
    static std::string LanguageCode(SystemLanguage language);
    static std::int32_t GetReachability();
    static float GetFrameRate();
    static std::string Md5Hex(std::string_view text);
    // True while personal identifiers must not be sent.
    static bool IdentifiersWithheld();

    // Drops the provider, the facts and every cached value (tests).
    static void Reset();
};

class GameVersionSettings {
public:
    // The last dot-separated field of the version name; cached once parsed.
    // Throws std::invalid_argument when that field is not a decimal integer.
    static std::int32_t GetBuildNumber();
    static std::int32_t ParseBuildNumber(std::string_view versionName);
    static void Reset();
};

}  // namespace game
