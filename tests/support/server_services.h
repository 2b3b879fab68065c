#pragma once
// Puts the framework's server-facing services (configuration, clock, device
// parameters, advertising id, native plug-in, reachability, stored settings) in a
// known state for one test and resets them afterwards.

#include <chrono>
#include <memory>
#include <string>

#include "engine/settings.h"
#include "framework/date_time_tool.h"
#include "framework/device_param.h"
#include "framework/game_config.h"
#include "framework/http_post.h"
#include "framework/internet_reachability.h"
#include "framework/mgr_adid.h"
#include "framework/native_plugin.h"
#include "framework/save_tool.h"
#include "framework/text_encrypt_util.h"
#include "support/temp_dir.h"

namespace testing_support {

// Development-like values of the right shapes; no real server trusts them.
inline game::GameConfigValues TestServerConfig(std::string server = {}) {
    return {std::move(server), "TestAppKey0123456789abcdefghijklmn",
            "TestSignSecret0123456789abcdefghijklmnopqrstuv", "TestPostKeyLettersXy"};
}

inline void ResetServerServices() {
    game::GameConfig::Reset();
    game::DateTimeTool::Reset();
    game::DeviceParam::Reset();
    game::DeviceParamUtil::Reset();
    game::GameVersionSettings::Reset();
    game::MgrADID::Reset();
    game::NativePlugin::Reset();
    game::ResetInternetReachability();
    game::TextEncryptUtil::ResetResourceReader();
    game::PrivacyFlag::Reset();
    game::SaveTool::Detach();
    game::HttpTool::ResetSpentStamps();
}

// A device clock the test sets by hand, in a zone `offset` east of UTC (with
// another offset at 1970-01-01 when `offset_1970` says so). Copies share the time.
class FakeClock {
public:
    explicit FakeClock(std::chrono::system_clock::time_point now, std::chrono::seconds offset = {},
                       std::chrono::seconds offset_1970 = {})
        : now_(std::make_shared<std::chrono::system_clock::time_point>(now)),
          offset_(offset),
          offset_1970_(offset_1970) {}

    void set(std::chrono::system_clock::time_point now) { *now_ = now; }
    void advance(std::chrono::system_clock::duration by) { *now_ += by; }
    std::chrono::system_clock::time_point now() const { return *now_; }

    // Installs it as the date tool's clock.
    void install() const {
        game::DeviceClock clock;
        clock.utc_now = [now = now_] { return *now; };
        clock.utc_offset_at = [offset = offset_,
                               at1970 = offset_1970_](std::chrono::sys_seconds at) {
            return at == std::chrono::sys_seconds{} ? at1970 : offset;
        };
        game::DateTimeTool::UseClock(std::move(clock));
    }

private:
    std::shared_ptr<std::chrono::system_clock::time_point> now_;
    std::chrono::seconds offset_;
    std::chrono::seconds offset_1970_;
};

class ServerServices {
public:
    ServerServices() {
        ResetServerServices();
        game::SaveTool::Attach(std::make_unique<engine::StoredSettings>(dir_ / "settings.db"));
    }
    ~ServerServices() { ResetServerServices(); }
    ServerServices(const ServerServices&) = delete;
    ServerServices& operator=(const ServerServices&) = delete;

    const TempDir& dir() const { return dir_; }

private:
    TempDir dir_;
};

}  // namespace testing_support
