#pragma once
// The small server-driven configuration (ad intervals, the promotion window): kept in the
// stored settings, fetched from the game server at the 240-frame checks of its component
// and refreshed every two hours of frame time. After three failures a run fetches no more.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/json.h"

namespace game {

struct RemoteConfig {
    static constexpr int PackageVer = 1;
    static constexpr int PackageSubVer = 1;

    std::int32_t ver = 0;
    std::int32_t sver = 0;
    std::int32_t IAD_Internal = 15;
    std::int32_t HotStartInverval_Secs = 10;
    std::int32_t Af_Aj_LimitHour = 1440;
    std::int32_t VAD_Shown_staged_rollout = 0;

    static RemoteConfig CreateDefault();
    bool IsValid() const;
    // The four value fields equal; ver and sver are not compared.
    bool SameValues(const RemoteConfig& other) const;
};

void to_json(engine::Json& j, const RemoteConfig& r);
void from_json(const engine::Json& j, RemoteConfig& r);

class GlobalConfig : public engine::Component {
public:
    static constexpr const char* kObjectName = "GlobalConfig";
    static constexpr const char* kPrefKey = "GlobalConfigPrefKey";
    static constexpr float kFetchIntervalSeconds = 7200;
    static constexpr float kCheckFrames = 240;
    static constexpr int kMaxFailures = 2;

    // Made and initialised on first use in the current engine.
    static GlobalConfig& Instance();
    // Destroys the component's object; a fetch in flight then reports nowhere (tests).
    static void ResetInstance();

    std::unique_ptr<engine::Component> clone() const override { return nullptr; }

    void Init();
    void InitConfig(bool testServer) { isTestServer = testServer; }

    int IAD_Internal() const { return current.IAD_Internal; }
    int HotStartInverval_Secs() const { return current.HotStartInverval_Secs; }
    int Af_Aj_LimitHour() const { return current.Af_Aj_LimitHour; }
    void LogRemoteConfig_BackDoor() {}

    // The per-frame fetch check, with the frame's game seconds.
    void Step(float deltaTime);
    void RequestConfig();
    // The answer of a fetch asked with `testServer`.
    void OnConfigText(bool testServer, const std::string& text);
    void Accept(const RemoteConfig& record, const std::string& text);

    const RemoteConfig& Current() const { return current; }
    int FailCount() const { return failCount; }
    bool IsRequesting() const { return isRequesting; }
    float SecondsSinceFetch() const { return secondsSinceFetch; }

protected:
    void update() override;

private:
    static RemoteConfig LoadStored();
    void CountFailure() { ++failCount; }

    RemoteConfig current;
    float secondsSinceFetch = kFetchIntervalSeconds;
    bool isTestServer = false;
    int failCount = 0;
    float checkFrameCounter = 0;
    bool isRequesting = false;
};

}  // namespace game
