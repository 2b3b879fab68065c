/*
 * Asks the native plug-in for the advertising id and keeps the answer both in memory and in the
 * stored settings. A request runs from MgrADID through a one-shot AdIdFetcher to the plug-in; the
 * answer returns through AdIdPluginCallback and the fetcher to OnIdReceived, which writes both
 * values. Reads try memory first and fall back to the settings.
 */
#include "framework/mgr_adid.h"

#include "engine/settings.h"
#include "framework/debug_tool.h"
#include "framework/device_param.h"
#include "framework/save_tool.h"

namespace game {
namespace {

struct State {
    std::optional<std::string> advtsid;
    // -1 means not loaded; the settings lookup uses it as its default too, so the lookup repeats
    // until a real value turns up.
    std::int32_t advtstrack = -1;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

void MgrADID::RequestAdvertisingId() {
    static const TextCallback handler = [](const std::optional<std::string>& id) {
        OnIdReceived(id);
    };
    // Bridge calls may throw; a failure here ends as a warning and leaves the stored values as
    // they were.
    try {
        if (!AdIdFetcher::RequestAdvertisingId(handler))
            DebugTool::LogWarning(DebugTag::Android, "AdIdFetcher unavailable");
    } catch (const std::exception& error) {
        DebugTool::LogWarning(DebugTag::Android,
                              std::string("AdIdFetcher failed: ") + error.what());
    }
}

void MgrADID::OnIdReceived(const std::optional<std::string>& id) {
    const std::string value = id.value_or(std::string());
    // Both values are written before the cache is cleared, so what is rebuilt afterwards reads the
    // new ones. An absent id is stored as empty text with 2, replacing an id kept from an earlier
    // run.
    Value_advtsid(value);
    Value_advtstrack(value.empty() ? 2 : 1);
    DeviceParam::ClearCache();
}

std::string MgrADID::Value_advtsid() {
    State& s = state();
    if (!s.advtsid || s.advtsid->empty())
        s.advtsid = SaveTool::GetString(Key_advtsid, "");
    return *s.advtsid;
}

void MgrADID::Value_advtsid(const std::string& value) {
    state().advtsid = value;
    SaveTool::SetString(Key_advtsid, value);
}

std::int32_t MgrADID::Value_advtstrack() {
    State& s = state();
    if (s.advtstrack == -1) {
        if (engine::StoredSettings* store = SaveTool::Store())
            s.advtstrack = store->get_int(Key_advtstrack, -1);
    }
    return s.advtstrack;
}

void MgrADID::Value_advtstrack(std::int32_t value) {
    state().advtstrack = value;
    if (engine::StoredSettings* store = SaveTool::Store())
        store->set_int(Key_advtstrack, value);
}

void MgrADID::Reset() {
    state() = State();
}

bool AdIdFetcher::RequestAdvertisingId(TextCallback callback) {
    // DoRequestAdvertisingId calls shared_from_this, which throws unless a shared_ptr already owns
    // the fetcher.
    return std::make_shared<AdIdFetcher>()->DoRequestAdvertisingId(std::move(callback));
}

bool AdIdFetcher::DoRequestAdvertisingId(TextCallback callback) {
    mCallback = std::move(callback);
    NativePlugin* plugin = NativePlugin::Get();
    std::unique_ptr<NativeAdIdFetcher> fetcher = plugin ? plugin->NewAdIdFetcher() : nullptr;
    // The callback is not called on this path; false is the whole answer.
    if (!fetcher)
        return false;
    // The plug-in keeps the proxy, and the proxy keeps this fetcher, until it answers.
    auto self = shared_from_this();
    fetcher->requestAdvertisingId(std::make_shared<AdIdPluginCallback>(
        [self](const std::optional<std::string>& adid) { self->OnAdvertisingIdReceived(adid); }));
    return true;
}

void AdIdFetcher::OnAdvertisingIdReceived(const std::optional<std::string>& adid) {
    if (mCallback)
        mCallback(adid);
}

void AdIdPluginCallback::onResult(const std::optional<std::string>& adid) {
    if (mCallback)
        mCallback(adid);
}

}  // namespace game
