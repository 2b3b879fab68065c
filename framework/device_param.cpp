/*
 * Collects device, app, permission and frame-rate values into one record and turns it into JSON
 * text, at most once per frame while an engine runs. GetDeviceParamJson refreshes the record,
 * which pulls its values through DeviceParamUtil from the device facts, the provider and other
 * modules, and to_json then writes it out. The state lives in three function-local statics: the
 * record with its cached text, the provider and facts with values derived from them, and the build
 * number. Each has its own Reset, and none is locked, so calls must not overlap across threads.
 */
#include "framework/device_param.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <stdexcept>

#include "engine/bytes.h"
#include "engine/crypto.h"
#include "engine/engine.h"
#include "framework/debug_tool.h"
#include "framework/fps_calculator.h"
#include "framework/internet_reachability.h"
#include "framework/mgr_adid.h"
#include "framework/native_plugin.h"
#include "framework/package_identity.h"
#include "framework/save_tool.h"

namespace game {
namespace {

// The record outlives the cached text: ClearCache drops the text, but fields already filled stay.
// A frame of -1 means that no text belongs to a frame.
struct ParamState {
    DeviceParamInfo info;
    std::optional<std::string> cached;
    std::int64_t frame = -1;
    std::int32_t notification = 0;
    int builds = 0;
};

ParamState& params() {
    static ParamState s;
    return s;
}

// Empty text and a rate of -1 mark values not computed yet. They do not follow a change of facts
// or provider; only Reset clears them.
struct UtilState {
    std::shared_ptr<ILogicParamProvider> provider;
    std::unique_ptr<DeviceFacts> facts;
    std::string hashedId;
    std::string installText;
    std::int32_t maxRefreshRate = -1;
    bool missingProviderLogged = false;
};

UtilState& util() {
    static UtilState s;
    return s;
}

// The value -1 means not parsed yet.
std::int32_t& buildNumber() {
    static std::int32_t value = -1;
    return value;
}

// The provider, or nullptr with the start-up fault logged once.
ILogicParamProvider* Provider() {
    UtilState& s = util();
    if (!s.provider && !s.missingProviderLogged) {
        s.missingProviderLogged = true;
        DebugTool::LogError(DebugTag::Main, "DeviceParamUtil: no ILogicParamProvider set");
    }
    return s.provider.get();
}

std::int32_t WholeMiB(std::int64_t bytes) {
    return static_cast<std::int32_t>(std::trunc(static_cast<double>(bytes) * std::ldexp(1.0, -20)));
}

// The cast drops part seconds, and the clamp keeps long spans from wrapping: anything over
// 2147483647 seconds stays at that number. Spans may be negative.
std::int32_t SaturatedSeconds(Ticks span) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(span).count();
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(seconds, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()));
}

// The shortest text that reads back as the same float ("96", "1.5").
std::string FloatText(float value) {
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : std::string("0");
}

// A float as JSON writes it shortest: through its own text, not its double widening.
engine::Json FloatJson(float value) {
    // JSON has no NaN or infinity, so these are written as 0.
    if (!std::isfinite(value))
        return 0;
    // Widening 0.1f directly would print 0.10000000149011612; going through the text "0.1" gives
    // the double that prints as 0.1.
    return std::stod(FloatText(value));
}

// The remainder keeps the result at two characters: 7 gives "07" and 123 gives "23".
std::string TwoDigits(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02u", value % 100);
    return text;
}

}  // namespace

// Each key is the name of its field, and empty or zero fields are written too, so the set of keys
// never varies. Floats go through FloatJson to keep their short form.
void to_json(engine::Json& json, const DeviceParamInfo& i) {
    json = engine::Json::object();
    json["w0"] = i.w0;
    json["w1"] = i.w1;
    json["w2"] = i.w2;
    json["w3"] = i.w3;
    json["w4"] = i.w4;
    json["w5"] = i.w5;
    json["w6"] = i.w6;
    json["w7"] = i.w7;
    json["w8"] = i.w8;
    json["w9"] = i.w9;
    json["w10"] = i.w10;
    json["w11"] = i.w11;
    json["w12"] = i.w12;
    json["w13"] = i.w13;
    json["w14"] = i.w14;
    json["w15"] = i.w15;
    json["w16"] = i.w16;
    json["w17"] = i.w17;
    json["w18"] = i.w18;
    json["w19"] = i.w19;
    json["pf_t"] = FloatJson(i.pf_t);
    json["cs_a"] = i.cs_a;
    json["cs_r"] = i.cs_r;
    json["nv_a"] = i.nv_a;
    json["nv_r"] = i.nv_r;
    json["w30"] = i.w30;
    json["w31"] = i.w31;
    json["w32"] = i.w32;
    json["w33"] = i.w33;
    json["w34"] = i.w34;
    json["w35"] = i.w35;
    json["w36"] = i.w36;
    json["w37"] = FloatJson(i.w37);
    json["w38"] = FloatJson(i.w38);
    json["w39"] = FloatJson(i.w39);
    json["w40"] = i.w40;
}

void DeviceParamInfo::Refresh() {
    DeviceFacts& facts = DeviceParamUtil::Facts();
    // An empty w0 means that these values still need reading. It is filled further down, so this
    // test has to come first. While identifiers are withheld or the id is empty, w0 stays empty
    // and the whole block runs again on each refresh.
    if (w0.empty()) {
        w3 = DeviceParamUtil::GetMobileCountryCode();
        w4 = DeviceParamUtil::GetAppVersion();
        w5 = GameVersionSettings::GetBuildNumber();
        w6 = DeviceParamUtil::GetEngineVersion();
        w7 = DeviceParamUtil::GetPackageName();
        w8 = "android";
        w9 = facts.OperatingSystem();
        w10 = facts.DeviceModel();
        w12 = facts.GraphicsMemorySize();
        w13 = facts.SystemMemorySize();
        w14 = std::to_string(facts.ScreenWidth());
        w15 = std::to_string(facts.ScreenHeight());
        w16 = FloatText(facts.ScreenDpi());
        w19 = 35850;
        w30 = DeviceParamUtil::GetHashedDeviceId();
        w31 = DeviceParamUtil::GetInstallTimeText();
        w35 = DeviceParamUtil::GetMaxRefreshRate();
        w36 = facts.ProcessorType();
        w40 = DeviceParamUtil::GetSocModelName();
    }
    w2 = DeviceParam::GetAdIdState();
    w17 = DeviceParamUtil::GetLanguageCode();
    w18 = DeviceParam::GetNotificationPermission();
    // Checked on every refresh, so a change of consent takes effect in the next text that is
    // built. Clearing matters because the record is reused and would otherwise keep earlier
    // identifiers.
    if (DeviceParamUtil::IdentifiersWithheld()) {
        w0.clear();
        w1.clear();
        w11.clear();
    } else {
        w0 = DeviceParamUtil::GetDeviceId();
        w1 = DeviceParam::GetAdId();
        w11 = facts.DeviceName();
    }
    // The order decides what survives a failure: if the resident-memory read for nv_a throws,
    // pf_t, cs_a and cs_r are already new, while nv_a and nv_r stay old.
    try {
        pf_t = facts.RealtimeSinceStartup();
        cs_a = WholeMiB(facts.ManagedHeapInUse());
        cs_r = WholeMiB(facts.ManagedHeapReserved());
        nv_a = WholeMiB(facts.TotalAllocatedMemory());
        nv_r = WholeMiB(facts.TotalReservedMemory());
    } catch (...) {
        // Memory figures are best effort; the rest keep their last values.
    }
    w32 = DeviceParamUtil::GetSecondsSinceInstall();
    w33 = DeviceParamUtil::GetSessionId();
    w34 = DeviceParamUtil::GetReachability();
    w37 = DeviceParamUtil::GetFrameRate();
    w38 = FPSCalculator::GetRecentAverageFps();
    w39 = FPSCalculator::GetLongAverageFps();
}

std::string DeviceParam::GetDeviceParamJson() {
    ParamState& s = params();
    // Without an engine the frame is -1, which the test below rejects, so every call then builds a
    // new text.
    const std::int64_t frame =
        engine::Engine::has_current() ? engine::Engine::current().time().frame_count() : -1;
    if (frame >= 0 && frame == s.frame && s.cached)
        return *s.cached;
    // The cached text and frame are replaced only after refresh and dump succeed. If either
    // throws, the next call tries again.
    s.info.Refresh();
    ++s.builds;
    s.cached = engine::dump_json(engine::Json(s.info));
    s.frame = frame;
    return *s.cached;
}

void DeviceParam::ClearCache() {
    params().cached.reset();
    params().frame = -1;
}

void DeviceParam::OnValueChanged(std::int32_t status) {
    ParamState& s = params();
    // A repeated 0 leaves the cached text alone. Any nonzero status drops it, even when it equals
    // the last one: after 0, the calls 1, 1, 0, 0 clear the cache three times.
    const bool changed = status != s.notification;
    s.notification = status;
    if (changed || status != 0)
        ClearCache();
}

std::string DeviceParam::GetAdId() {
    return MgrADID::Value_advtsid();
}

std::int32_t DeviceParam::GetAdIdState() {
    return MgrADID::Value_advtstrack();
}

std::int32_t DeviceParam::GetNotificationPermission() {
    return params().notification;
}

const DeviceParamInfo& DeviceParam::Info() {
    return params().info;
}

int DeviceParam::BuildCount() {
    return params().builds;
}

// This also forgets the notification status and the build count, and the empty w0 makes the next
// refresh read the fixed fields again.
void DeviceParam::Reset() {
    params() = ParamState();
}

// Set the provider before the first refresh that fills w0, because the record asks for the install
// time text and the SoC model name only while w0 is empty.
void DeviceParamUtil::SetProvider(std::shared_ptr<ILogicParamProvider> provider) {
    util().provider = std::move(provider);
}

// Replacing the facts destroys the old object, so a reference obtained from Facts must not be kept
// across this call. Passing null brings back the desktop facts on next use.
void DeviceParamUtil::SetDeviceFacts(std::unique_ptr<DeviceFacts> facts) {
    util().facts = std::move(facts);
}

// The default is created on first use, so facts meant to replace it can be set at any time before
// that.
DeviceFacts& DeviceParamUtil::Facts() {
    if (!util().facts)
        util().facts = std::make_unique<DesktopDeviceFacts>();
    return *util().facts;
}

std::string DeviceParamUtil::GetDeviceId() {
    return Facts().DeviceUniqueIdentifier();
}

std::string DeviceParamUtil::GetHashedDeviceId() {
    // MD5 in hex has 32 characters for any input, so empty text can only mean that the hash has
    // not been computed.
    if (util().hashedId.empty())
        util().hashedId = Md5Hex(GetDeviceId());
    return util().hashedId;
}

std::string DeviceParamUtil::GetMobileCountryCode() {
    NativePlugin* plugin = NativePlugin::Get();
    // A missing plugin and a plugin without an answer end the same way: one logged error and an
    // empty code.
    std::optional<std::string> mcc = plugin ? plugin->GetMcc() : std::nullopt;
    if (!mcc) {
        DebugTool::LogError(DebugTag::Main, "GetMcc Fail");
        return {};
    }
    return *mcc;
}

std::string DeviceParamUtil::GetAppVersion() {
    return std::string(kAppVersionName);
}

std::string DeviceParamUtil::GetEngineVersion() {
    return Facts().EngineVersion();
}

std::string DeviceParamUtil::GetPackageName() {
    return std::string(kPackageName);
}

std::string DeviceParamUtil::GetInstallTimeText() {
    UtilState& s = util();
    if (!s.installText.empty())
        return s.installText;
    ILogicParamProvider* provider = Provider();
    if (!provider)
        return {};  // not kept, so a provider set later still fills it
    const DateTime t = provider->GetInstallTime();
    // Flooring, unlike truncating, keeps the time of day from going negative before 1970. A
    // remainder of 25689 seconds splits into 7 hours, 8 minutes and 9 seconds and prints as
    // 07:08:09.
    const auto day = std::chrono::floor<std::chrono::days>(t);
    const std::chrono::year_month_day date{day};
    const std::chrono::hh_mm_ss time{std::chrono::floor<std::chrono::seconds>(t - day)};
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%s-%s %s:%s:%s", static_cast<int>(date.year()),
                  TwoDigits(static_cast<unsigned>(date.month())).c_str(),
                  TwoDigits(static_cast<unsigned>(date.day())).c_str(),
                  TwoDigits(static_cast<unsigned>(time.hours().count())).c_str(),
                  TwoDigits(static_cast<unsigned>(time.minutes().count())).c_str(),
                  TwoDigits(static_cast<unsigned>(time.seconds().count())).c_str());
    s.installText = text;
    return s.installText;
}

std::int32_t DeviceParamUtil::GetSecondsSinceInstall() {
    ILogicParamProvider* provider = Provider();
    if (!provider)
        return 0;
    // Computed anew on each call, and negative if the clock now stands before the install time.
    return SaturatedSeconds(DateTimeTool::Now() - provider->GetInstallTime());
}

std::int32_t DeviceParamUtil::GetMaxRefreshRate() {
    // A screen that reports no rates gives 0, which is not negative, so that answer is kept as
    // well.
    if (util().maxRefreshRate < 0)
        util().maxRefreshRate = ComputeMaxRefreshRate();
    return util().maxRefreshRate;
}

std::int32_t DeviceParamUtil::ComputeMaxRefreshRate() {
    std::int32_t best = 0;
    for (const RefreshRate& rate : Facts().ScreenRefreshRates()) {
        // A zero denominator would give infinity or NaN, which cannot be converted to an integer.
        if (rate.denominator == 0)
            continue;
        // Fractions are cut, not rounded: 59940 / 1000 is 59.94 and counts as 59.
        const double hz = std::trunc(static_cast<double>(rate.numerator) / rate.denominator);
        best = std::max(best, static_cast<std::int32_t>(hz));
    }
    return best;
}

std::string DeviceParamUtil::GetSocModelName() {
    ILogicParamProvider* provider = Provider();
    return provider ? provider->GetSocModelName() : std::string();
}

std::string DeviceParamUtil::GetSessionId() {
    ILogicParamProvider* provider = Provider();
    return provider ? provider->GetSessionId() : std::string();
}

std::string DeviceParamUtil::GetLanguageCode() {
    return LanguageCode(Facts().Language());
}

std::string DeviceParamUtil::LanguageCode(SystemLanguage language) {
    // The position in this table is the enumeration's value, so both must keep the same order:
    // Finnish is 13 and entry 13 is "fi". A value after the last entry, 41, comes back as its
    // number in text.
    static constexpr std::string_view kCodes[] = {
        "af", "ar", "eu", "be", "bg", "ca", "zh", "cs",      "da",     "nl", "en",
        "et", "fo", "fi", "fr", "de", "el", "he", "hu",      "is",     "id", "it",
        "ja", "ko", "lv", "lt", "nn", "pl", "pt", "ro",      "ru",     "sr", "sk",
        "sl", "es", "sv", "th", "tr", "uk", "vi", "zh_Hans", "zh_Hant"};
    const int index = static_cast<int>(language);
    if (language == SystemLanguage::Unknown)
        return "default";
    if (index >= 0 && index < static_cast<int>(std::size(kCodes)))
        return std::string(kCodes[index]);
    return std::to_string(index);
}

std::int32_t DeviceParamUtil::GetReachability() {
    switch (InternetReachability().current()) {
        case engine::NetworkReachability::NotReachable:
            return 0;
        case engine::NetworkReachability::ReachableViaCarrierDataNetwork:
            return 1;
        case engine::NetworkReachability::ReachableViaLocalAreaNetwork:
            return 2;
    }
    // Reached only by a value outside the three cases, which is reported like no connection.
    return 0;
}

float DeviceParamUtil::GetFrameRate() {
    return FPSCalculator::GetCurrentFps();
}

std::string DeviceParamUtil::Md5Hex(std::string_view text) {
    return engine::to_hex(engine::md5(engine::to_bytes(text)));
}

bool DeviceParamUtil::IdentifiersWithheld() {
    // Either condition is enough to withhold: identifiers are given only with consent and with the
    // second flag unset.
    return !PrivacyFlag::IsConsentGiven() || PrivacyFlag::IsSecondFlagSet();
}

// The provider goes too, so it must be set again afterwards, and its absence may be logged once
// more.
void DeviceParamUtil::Reset() {
    util() = UtilState();
}

std::int32_t GameVersionSettings::GetBuildNumber() {
    std::int32_t& cached = buildNumber();
    if (cached < 0)
        cached = ParseBuildNumber(kAppVersionName);
    return cached;
}

std::int32_t GameVersionSettings::ParseBuildNumber(std::string_view versionName) {
    // Without a dot, rfind gives npos, and adding 1 wraps it to 0, so the whole name is the field.
    // "1.4.27" leaves "27".
    std::string_view field = versionName.substr(versionName.rfind('.') + 1);
    while (!field.empty() && (field.front() == ' ' || field.front() == '\t'))
        field.remove_prefix(1);
    while (!field.empty() && (field.back() == ' ' || field.back() == '\t'))
        field.remove_suffix(1);
    // from_chars does not accept a leading plus sign, so it is removed here.
    if (!field.empty() && field.front() == '+')
        field.remove_prefix(1);
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    // The end check rejects trailing text: "27b" parses as 27 but stops early, so it throws, as do
    // an empty field and a number too large for 32 bits.
    if (field.empty() || error != std::errc() || end != field.data() + field.size())
        throw std::invalid_argument("version name does not end in a decimal field");
    return value;
}

void GameVersionSettings::Reset() {
    buildNumber() = -1;
}

}  // namespace game
