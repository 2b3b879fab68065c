/*
 * Turns one game event into the call each outside channel takes. The analytics and social loggers
 * first check their own on/off flag, then convert the parameters and call the SDK inside Guarded,
 * which logs a failure and swallows it. The attribution logger has no flag: the promotion token
 * table decides what passes, and a failure there drops the event silently. AnalyseValueText
 * supplies the text wherever a channel has no matching number type.
 */
#include "services/analytics/sdk_loggers.h"

#include <charconv>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/log.h"
#include "framework/debug_tool.h"
#include "sdk/analytics/analytics_sdk.h"
#include "sdk/attribution/attribution_sdk.h"
#include "sdk/social/app_events.h"
#include "services/analytics/mgr_analyse.h"
#include "services/analytics/pmt_event_tokens.h"

namespace game {
namespace {

// Both flags start off, and an event logged while its flag is off is dropped, not queued for
// later.
bool analyticsEnabled = false;
bool socialEnabled = false;

// The channels take no names made of digits alone.
bool IsIntegerName(std::string_view name) {
    // The whole name must be consumed by the parse: "12" counts as an integer, "12a" stops at the
    // letter and does not, and an empty name fails with an error. A leading minus sign is accepted
    // too.
    int value = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), value);
    return error == std::errc() && end == name.data() + name.size();
}

// With prefix "F" the name "12" becomes "F12", while "L_C_5" passes unchanged.
std::string ChannelName(std::string_view prefix, std::string_view name) {
    return IsIntegerName(name) ? std::string(prefix) + std::string(name) : std::string(name);
}

// The second catch takes whatever is thrown that does not derive from std::exception, so neither
// kind reaches the game code that logged the event.
template <typename Call>
void Guarded(std::string_view channel, Call call) {
    try {
        call();
    } catch (const std::exception& e) {
        DebugTool::LogError(DebugTag::LogEvent, std::string(channel) + " failed: " + e.what());
    } catch (...) {
        DebugTool::LogError(DebugTag::LogEvent, std::string(channel) + " failed");
    }
}

}  // namespace

// Text and truth values are answered directly, because as JSON a string would come back in quotes;
// numbers and lists share the JSON form the log server gets. The throw for an empty value matters
// to AttributionLogger, which relies on it to give up the event; the other two loggers skip such
// values before calling here.
std::string AnalyseValueText(const AnalyseValue& value) {
    return std::visit(
        [&](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                throw std::invalid_argument("a parameter without a value has no text");
            else if constexpr (std::is_same_v<T, std::string>)
                return v;
            else if constexpr (std::is_same_v<T, bool>)
                return v ? "true" : "false";
            else
                return engine::dump_json(MgrAnalyse::ParamValueToJson(value));
        },
        value);
}

void AnalyticsSdkLogger::Log(std::string_view eventName, const AnalyseParams& parameters) {
    if (!analyticsEnabled || eventName.empty())
        return;
    Guarded("analytics SDK", [&] {
        const std::string name = ChannelName("F", eventName);
        if (parameters.empty()) {
            sdk::analytics::Analytics::LogEvent(name);
            return;
        }
        std::vector<sdk::analytics::Parameter> converted;
        // Order and repeated keys are kept, since this is a plain list. The SDK call comes after
        // the loop, so a throw during conversion sends nothing instead of half an event.
        for (const AnalyseParam& p : parameters) {
            const AnalyseValue& v = p.Value();
            if (std::holds_alternative<std::monostate>(v))
                continue;
            if (const int* i = std::get_if<int>(&v))
                converted.push_back({p.Key(), std::int64_t{*i}});
            else if (const std::int64_t* l = std::get_if<std::int64_t>(&v))
                converted.push_back({p.Key(), *l});
            else if (const double* d = std::get_if<double>(&v))
                converted.push_back({p.Key(), *d});
            else
                converted.push_back({p.Key(), AnalyseValueText(v)});
        }
        sdk::analytics::Analytics::LogEvent(name, converted);
    });
}

void AnalyticsSdkLogger::SetEnabled(bool enabled) {
    analyticsEnabled = enabled;
}

bool AnalyticsSdkLogger::IsEnabled() {
    return analyticsEnabled;
}

void SocialSdkLogger::Log(std::string_view eventName, const AnalyseParams& parameters) {
    if (!socialEnabled || eventName.empty())
        return;
    Guarded("social SDK", [&] {
        // Being a map, this keeps one value per key: when a parameter name comes twice, the later
        // one wins.
        std::map<std::string, sdk::social::Value> converted;
        for (const AnalyseParam& p : parameters) {
            const AnalyseValue& v = p.Value();
            if (std::holds_alternative<std::monostate>(v))
                continue;
            // There is no branch for 64-bit integers here, unlike in the analytics logger, so they
            // reach this channel as decimal text.
            if (const int* i = std::get_if<int>(&v))
                converted[p.Key()] = *i;
            else if (const double* d = std::get_if<double>(&v))
                converted[p.Key()] = *d;
            else
                converted[p.Key()] = AnalyseValueText(v);
        }
        sdk::social::AppEvents::LogAppEvent(ChannelName("B", eventName), std::nullopt, converted);
    });
}

void SocialSdkLogger::SetEnabled(bool enabled) {
    socialEnabled = enabled;
}

bool SocialSdkLogger::IsEnabled() {
    return socialEnabled;
}

void AttributionLogger::Log(std::string_view eventName, const AnalyseParams& parameters) {
    if (!PmtEventTokens::HasToken(eventName))
        return;
    // Kept between events, as the SDK wants one dictionary object reused.
    static std::map<std::string, std::string> values;
    try {
        // Clearing comes first because an event that threw halfway leaves its entries behind, and
        // they would otherwise go out with the next one.
        values.clear();
        for (const AnalyseParam& p : parameters) {
            // emplace does not overwrite: for a name already present it reports false, and the
            // throw then skips the SDK call below.
            if (!values.emplace(p.Key(), AnalyseValueText(p.Value())).second)
                throw std::invalid_argument("parameter " + p.Key() + " given twice");
        }
        sdk::attribution::Attribution::LogEvent(eventName, values);
    } catch (...) {
        // Dropped without a word, as the attribution channel wants whole events only.
    }
}

void SecondAttributionLogger::Log(std::string_view eventName) {
    // The second service is not wired up: the token is looked up and nothing is sent.
    (void)PmtEventTokens::GetToken(eventName);
}

void LogUtil::Log(std::string_view text) {
    engine::log_info(DebugTool::GetTagPrefix(DebugTag::S_AD) + std::string(text));
}

}  // namespace game
