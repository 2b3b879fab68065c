/*
 * Keeps a small set of remote values that other code reads at any time, starting from the stored
 * record or the package defaults. Each frame feeds Step, which now and then decides whether to
 * call RequestConfig. The answer passes through OnConfigText, and only a parsed, valid record
 * reaches Accept, which stores it and restarts the interval. Whatever goes wrong on the way adds
 * to one failure count, while the values in use stay as they were.
 */
#include "meta/global_config.h"

#include <exception>

#include "engine/engine.h"
#include "engine/handle.h"
#include "framework/debug_tool.h"
#include "framework/http_post.h"
#include "framework/internet_reachability.h"
#include "framework/json_util.h"
#include "framework/save_tool.h"
#include "framework/server_endpoints.h"

namespace game {
namespace {

// A handle, not a plain pointer: once the component is destroyed it reads as null, and Instance
// makes a new one.
engine::Handle<GlobalConfig>& InstanceHandle() {
    static engine::Handle<GlobalConfig> handle;
    return handle;
}

}  // namespace

RemoteConfig RemoteConfig::CreateDefault() {
    RemoteConfig config;
    config.ver = PackageVer;
    config.sver = PackageSubVer;
    return config;
}

// Zero is refused for the two intervals but allowed for the other two values. The version must
// match exactly, so an answer without "ver", read as 0, is turned down.
bool RemoteConfig::IsValid() const {
    return ver == PackageVer && IAD_Internal > 0 && HotStartInverval_Secs > 0 &&
           Af_Aj_LimitHour >= 0 && VAD_Shown_staged_rollout >= 0;
}

bool RemoteConfig::SameValues(const RemoteConfig& other) const {
    return IAD_Internal == other.IAD_Internal &&
           HotStartInverval_Secs == other.HotStartInverval_Secs &&
           Af_Aj_LimitHour == other.Af_Aj_LimitHour &&
           VAD_Shown_staged_rollout == other.VAD_Shown_staged_rollout;
}

void to_json(engine::Json& j, const RemoteConfig& r) {
    j = engine::Json::object();
    j["ver"] = r.ver;
    j["sver"] = r.sver;
    j["IAD_Internal"] = r.IAD_Internal;
    j["HotStartInverval_Secs"] = r.HotStartInverval_Secs;
    j["Af_Aj_LimitHour"] = r.Af_Aj_LimitHour;
    j["VAD_Shown_staged_rollout"] = r.VAD_Shown_staged_rollout;
}

// A missing field takes the struct's default, so an object with only "ver": 1 gives 15, 10, 1440
// and 0 and still passes IsValid. Anything but an object throws, and the callers catch it.
void from_json(const engine::Json& j, RemoteConfig& r) {
    if (!j.is_object())
        throw JsonParseError("remote config is not an object");
    const RemoteConfig fresh;
    r.ver = engine::json_get(j, "ver", fresh.ver);
    r.sver = engine::json_get(j, "sver", fresh.sver);
    r.IAD_Internal = engine::json_get(j, "IAD_Internal", fresh.IAD_Internal);
    r.HotStartInverval_Secs =
        engine::json_get(j, "HotStartInverval_Secs", fresh.HotStartInverval_Secs);
    r.Af_Aj_LimitHour = engine::json_get(j, "Af_Aj_LimitHour", fresh.Af_Aj_LimitHour);
    r.VAD_Shown_staged_rollout =
        engine::json_get(j, "VAD_Shown_staged_rollout", fresh.VAD_Shown_staged_rollout);
}

GlobalConfig& GlobalConfig::Instance() {
    if (GlobalConfig* config = InstanceHandle().get())
        return *config;
    engine::Object& object = engine::Engine::current().scene().create(kObjectName);
    object.dont_destroy_on_load();
    GlobalConfig& config = object.add_component<GlobalConfig>();
    InstanceHandle() = config;
    config.Init();
    return config;
}

void GlobalConfig::ResetInstance() {
    if (GlobalConfig* config = InstanceHandle().get())
        config->object().destroy();
    InstanceHandle().reset();
}

// A missing, empty or unreadable record comes back as a plain RemoteConfig with ver 0, which Init
// takes as the sign to use the defaults.
RemoteConfig GlobalConfig::LoadStored() {
    if (!SaveTool::HasKey(kPrefKey))
        return RemoteConfig();
    try {
        if (auto record = JsonUtil::FromJson<RemoteConfig>(SaveTool::GetString(kPrefKey)))
            return *record;
    } catch (const std::exception& e) {
        DebugTool::LogError(DebugTag::GlobalConfig,
                            std::string("RemoteConfigParseSaveData:") + e.what());
    }
    return RemoteConfig();
}

void GlobalConfig::Init() {
    current = LoadStored();
    if (current.ver != RemoteConfig::PackageVer)
        current = RemoteConfig::CreateDefault();
    // Starts at the full interval, so the first check of the run may fetch at once instead of two
    // hours later.
    secondsSinceFetch = kFetchIntervalSeconds;
}

void GlobalConfig::update() {
    Step(static_cast<float>(engine::Engine::current().time().delta_time()));
}

// Time adds up every frame, but the conditions are looked at once per 240 frames, about every 4
// seconds at 60 frames a second. A failed fetch leaves secondsSinceFetch alone, so the next try
// comes at the following check. Failures add up over the run, and a success doesn't clear them:
// with the limit at 2, the third one ends the automatic fetching.
void GlobalConfig::Step(float deltaTime) {
    secondsSinceFetch += deltaTime;
    checkFrameCounter += 1;
    if (checkFrameCounter < kCheckFrames)
        return;
    checkFrameCounter -= kCheckFrames;
    if (failCount > kMaxFailures || secondsSinceFetch < kFetchIntervalSeconds || isRequesting)
        return;
    if (InternetReachability().current() == engine::NetworkReachability::NotReachable)
        return;
    RequestConfig();
}

void GlobalConfig::RequestConfig() {
    // Set before the post, so that checks made while the answer is pending don't send a second
    // request. Each way out has to clear it, or Step would never fetch again.
    isRequesting = true;
    // Copied now and carried to the answer, since InitConfig may change the flag while the request
    // is under way.
    const bool testServer = isTestServer;
    std::string body;
    try {
        engine::Json json = engine::Json::object();
        json["env"] = testServer;
        json["vn"] = 1;
        RemoteAssetsListSignatureUtil::SignParams(json);
        body = engine::dump_json(json);
    } catch (const std::exception& e) {
        isRequesting = false;
        CountFailure();
        DebugTool::LogError(DebugTag::GlobalConfig,
                            std::string("Request GlobalConfig:") + e.what());
        return;
    }
    // The callbacks hold a handle because the component can be destroyed before the answer comes;
    // they then do nothing.
    engine::Handle<GlobalConfig> self(*this);
    HttpTool::PostWithEncrypt(
        ServerEndpoints::GameServerUrl(ServerEndpoints::GlobalConfig), body,
        [self, testServer](std::int64_t, const std::string& text) {
            if (!self)
                return;
            self->isRequesting = false;
            self->OnConfigText(testServer, text);
        },
        [self](std::int64_t code, const std::string&) {
            if (!self)
                return;
            self->CountFailure();
            self->isRequesting = false;
            const std::string line = "Request GlobalConfig Fail code:" + std::to_string(code);
            if (code != 0)
                DebugTool::LogError(DebugTag::GlobalConfig, line);
            else
                DebugTool::LogWarning(DebugTag::GlobalConfig, line);
        });
}

void GlobalConfig::OnConfigText(bool testServer, const std::string& text) {
    if (text.empty()) {
        CountFailure();
        DebugTool::LogErrorFormat(DebugTag::GlobalConfig,
                                  "Test:{0} Request AppConfig ParseResponseText Fail null",
                                  testServer);
        return;
    }
    std::optional<RemoteConfig> record;
    try {
        record = JsonUtil::FromJson<RemoteConfig>(text);
    } catch (const std::exception& e) {
        DebugTool::LogErrorFormat(DebugTag::GlobalConfig, "Test:{0} ParseSaveData:{1}", testServer,
                                  std::string(e.what()));
        CountFailure();
        return;
    }
    if (!record) {
        CountFailure();
        return;
    }
    if (!record->IsValid()) {
        CountFailure();
        DebugTool::LogErrorFormat(DebugTag::GlobalConfig, "Test:{0} newConfig not valid:{1}",
                                  testServer, text);
        return;
    }
    Accept(*record, text);
}

// Stores the server's text as received, not a rewritten record, so LoadStored parses the same
// input on the next start. The interval restarts even when the values are unchanged.
void GlobalConfig::Accept(const RemoteConfig& record, const std::string& text) {
    secondsSinceFetch = 0;
    SaveTool::SetString(kPrefKey, text);
    if (!current.SameValues(record))
        current = record;
}

}  // namespace game
