#include "framework/http_post.h"

#include <set>
#include <stdexcept>

#include "engine/base64.h"
#include "engine/bytes.h"
#include "engine/crypto.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "framework/date_time_tool.h"
#include "framework/device_param.h"
#include "framework/game_config.h"
#include "framework/package_identity.h"

namespace game {
namespace {

engine::Handle<HttpTool>& InstanceHandle() {
    static engine::Handle<HttpTool> handle;
    return handle;
}

// Stamps kept against reuse; older ones are stale on any server anyway.
constexpr std::int32_t kSpentStampMemory = 900;
constexpr std::size_t kMaxSpentStamps = 1024;

// Stamps of signed posts this process has sent that a server may have taken.
// Process-wide: a game started again in the same process must keep clear of them.
struct StampLedger {
    std::mutex mutex;
    std::set<std::int32_t> spent;
};

StampLedger& Ledger() {
    static StampLedger ledger;
    return ledger;
}

// The stamp `text` goes out with, when it is a signed body, now spent; stamps
// and signs it afresh when an earlier post may have spent its own.
std::optional<std::int32_t> TakeStamp(std::string& text) {
    std::optional<engine::Json> json = engine::parse_json(text);
    if (!json || !json->is_object() || !json->contains("_hs"))
        return std::nullopt;
    const auto st = json->find("_st");
    if (st == json->end() || !st->is_number_integer())
        return std::nullopt;
    const std::int32_t now = DateTimeTool::GetNowSeconds();
    StampLedger& ledger = Ledger();
    std::lock_guard lock(ledger.mutex);
    std::erase_if(ledger.spent, [now](std::int32_t spent) {
        return spent < now - kSpentStampMemory || spent > now + kSpentStampMemory;
    });
    while (ledger.spent.size() > kMaxSpentStamps)
        ledger.spent.erase(ledger.spent.begin());
    std::int32_t stamp = st->get<std::int32_t>();
    if (ledger.spent.insert(stamp).second)
        return stamp;
    stamp = now;
    while (!ledger.spent.insert(stamp).second)
        ++stamp;
    (*json)["_st"] = stamp;
    (*json)["_hs"] = RemoteAssetsListSignatureUtil::Sign(
        engine::json_get<std::string>(*json, "_ak", ""), stamp,
        engine::json_get<std::string>(*json, "_pn", ""), GameConfig::Get().sign_secret);
    text = engine::dump_json(*json);
    return stamp;
}

void ReturnStamp(std::int32_t stamp) {
    StampLedger& ledger = Ledger();
    std::lock_guard lock(ledger.mutex);
    ledger.spent.erase(stamp);
}

engine::WebRequestOptions JsonPost() {
    engine::WebRequestOptions options;
    options.headers = {{"Content-Type", "application/json"}};
    return options;
}

}  // namespace

std::mutex RemoteAssetsListSignatureUtil::mutex_;

HttpTool::HttpTool() = default;

HttpTool::~HttpTool() = default;

HttpTool& HttpTool::Instance() {
    if (HttpTool* tool = InstanceHandle().get())
        return *tool;
    engine::Object& object = engine::Engine::current().scene().create(kObjectName);
    object.dont_destroy_on_load();
    HttpTool& tool = object.add_component<HttpTool>();
    InstanceHandle() = tool;
    return tool;
}

void HttpTool::ResetInstance() {
    if (HttpTool* tool = InstanceHandle().get())
        tool->object().destroy();
    InstanceHandle().reset();
}

void HttpTool::ResetSpentStamps() {
    StampLedger& ledger = Ledger();
    std::lock_guard lock(ledger.mutex);
    ledger.spent.clear();
}

void HttpTool::Start(engine::Routine routine) {
    ++pending_;
    object().start_routine(std::move(routine));
}

void HttpTool::Post(const std::string& url, const std::string& parameters, HttpAction success,
                    HttpAction fail) {
    Send(url, parameters, std::move(success), std::move(fail), std::nullopt);
}

void HttpTool::Send(const std::string& url, const std::string& body, HttpAction success,
                    HttpAction fail, std::optional<std::int32_t> stamp) {
    HttpTool& tool = Instance();
    if (url.empty()) {
        // No game server configured: the game is offline, quietly.
        if (stamp)
            ReturnStamp(*stamp);
        tool.Start(FailNextFrame(&tool, std::move(fail), body));
        return;
    }
    engine::WebRequestHandle request = tool.web().post(url, body, JsonPost());
    tool.Start(
        PostRoutine(&tool, std::move(request), body, std::move(success), std::move(fail), stamp));
}

void HttpTool::PostWithEncrypt(const std::string& url, const std::string& parameters,
                               HttpAction success, HttpAction fail) {
    if (parameters.empty()) {
        Post(url, parameters, std::move(success), std::move(fail));
        return;
    }
    const std::string key = GameConfig::Get().post_key;
    if (key.empty()) {
        // Refused rather than sent readable.
        HttpTool& tool = Instance();
        tool.Start(FailNextFrame(&tool, std::move(fail), std::string()));
        return;
    }
    std::string text = parameters;
    const std::optional<std::int32_t> stamp = TakeStamp(text);
    Send(url, PostParamEncryption::Encrypt(text, key), std::move(success), std::move(fail), stamp);
}

void HttpTool::Get(const std::string& url, HttpAction success, HttpAction fail) {
    HttpTool& tool = Instance();
    if (url.empty()) {
        tool.Start(FailNextFrame(&tool, std::move(fail), std::string()));
        return;
    }
    engine::WebRequestHandle request = tool.web().get(url);
    tool.Start(GetRoutine(&tool, std::move(request), std::move(success), std::move(fail)));
}

engine::Routine HttpTool::PostRoutine(HttpTool* tool, engine::WebRequestHandle request,
                                      std::string sent, HttpAction success, HttpAction fail,
                                      std::optional<std::int32_t> stamp) {
    co_await engine::wait_until([&request] { return request->is_done(); });
    --tool->pending_;
    const long code = request->response_code();
    if (stamp && code >= 400 && code < 500)
        ReturnStamp(*stamp);
    if (request->succeeded()) {
        if (success)
            success(request->response_code(), request->body());
    } else if (fail) {
        fail(request->response_code(), sent);
    }
}

engine::Routine HttpTool::GetRoutine(HttpTool* tool, engine::WebRequestHandle request,
                                     HttpAction success, HttpAction fail) {
    co_await engine::wait_until([&request] { return request->is_done(); });
    --tool->pending_;
    if (request->succeeded()) {
        if (success)
            success(request->response_code(), request->body());
    } else if (fail) {
        fail(0, std::string());
    }
}

engine::Routine HttpTool::FailNextFrame(HttpTool* tool, HttpAction fail, std::string sent) {
    co_await engine::next_frame();
    --tool->pending_;
    if (fail)
        fail(0, sent);
}

std::string RemoteAssetsListSignatureUtil::Sign(std::string_view appKey, std::int32_t st,
                                                std::string_view packageName,
                                                std::string_view secret) {
    std::string text;
    text.reserve(appKey.size() + packageName.size() + 24);
    text.append(appKey).append(".").append(std::to_string(st)).append(".POST.").append(packageName);
    return engine::to_hex(engine::hmac_sha384(engine::to_bytes(secret), engine::to_bytes(text)));
}

void RemoteAssetsListSignatureUtil::SignParams(engine::Json& json) {
    // The device parameters may log while they are read here, and a log listener (the
    // crash note) signs a post of its own: on this thread that would wait on the lock for
    // ever, so it is refused instead.
    thread_local bool signing = false;
    if (signing)
        throw std::logic_error("SignParams called again while it signs");
    signing = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{signing};
    std::lock_guard lock(mutex_);
    if (!json.is_object() && !json.is_null())
        throw std::invalid_argument("SignParams needs a JSON object");
    if (json.is_null())
        json = engine::Json::object();
    const GameConfigValues config = GameConfig::Get();
    const std::int32_t st = DateTimeTool::GetNowSeconds();
    const std::string pn(kPackageName);
    std::string hs = Sign(config.app_key, st, pn, config.sign_secret);
    std::string dvsp = DeviceParam::GetDeviceParamJson();
    // Replaced members go to the end, so the five always stand in this order.
    for (const char* name : {"_dvsp", "_ak", "_st", "_hs", "_pn"})
        json.erase(name);
    json["_dvsp"] = std::move(dvsp);
    json["_ak"] = config.app_key;
    json["_st"] = st;
    json["_hs"] = std::move(hs);
    json["_pn"] = pn;
}

std::string PostParamEncryption::Encrypt(std::string_view text) {
    if (text.empty())
        return {};
    return Encrypt(text, GameConfig::Get().post_key);
}

std::string PostParamEncryption::Encrypt(std::string_view text, std::string_view key) {
    if (text.empty())
        return {};
    if (key.empty())
        throw std::invalid_argument("post key is empty");
    engine::Bytes bytes(text.size());
    for (size_t i = 0, k = 0; i < text.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(text[i] ^ key[k]);
        if (++k == key.size())
            k = 0;
    }
    return engine::base64_encode(bytes);
}

}  // namespace game
