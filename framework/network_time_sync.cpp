/*
 * Keeps track of when the game last agreed with the server's clock and asks for the time again
 * when that is too long ago. Each frame update() feeds Step, which now and then checks the
 * connection, the one-hour validity and the interval, then posts a request. The answer is parsed
 * to Unix seconds, turned into local time, stored and passed to the listeners. Two latched flags
 * remember that the time has gone stale until a sync clears them.
 */
#include "framework/network_time_sync.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "engine/engine.h"
#include "engine/handle.h"
#include "engine/json.h"
#include "framework/debug_tool.h"
#include "framework/http_post.h"
#include "framework/internet_reachability.h"
#include "framework/server_endpoints.h"

namespace game {
namespace {

engine::Handle<NetworkTimeSync>& InstanceHandle() {
    static engine::Handle<NetworkTimeSync> handle;
    return handle;
}

// A local date without any zone offset; both converters below add the offset themselves.
constexpr DateTime kUnixEpoch{std::chrono::local_days(std::chrono::year(1970) / 1 / 1)};
// The dates a game time may hold: years 1 to 9999, in seconds from 1970.
constexpr std::int64_t kFirstSecond = -62135596800;
constexpr std::int64_t kLastSecond = 253402300799;

// The text form of the answer's "time": digits of a number, a text as it is.
std::string TimeText(const engine::Json& value) {
    if (value.is_string())
        return value.get<std::string>();
    // Read at full unsigned width, so a number above the signed range keeps its true digits and
    // ParseInteger then turns it down.
    if (value.is_number_unsigned())
        return std::to_string(value.get<std::uint64_t>());
    if (value.is_number_integer())
        return std::to_string(value.get<std::int64_t>());
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // A whole number sent as a float, such as 1.7e9, is written out as 1700000000 so that it
        // parses. A value like 1.5 keeps its point and is rejected later. The largest double has
        // 309 digits, which fits the buffer.
        if (std::isfinite(d) && d == std::trunc(d)) {
            char digits[400];
            std::snprintf(digits, sizeof digits, "%.0f", d);
            return digits;
        }
        return engine::dump_json(value);
    }
    if (value.is_boolean())
        return value.get<bool>() ? "True" : "False";
    if (value.is_null())
        return {};
    return engine::dump_json(value);
}

bool IsBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Blanks around it, an optional sign, then decimal digits only; nullopt otherwise
// or beyond 64 bits.
std::optional<std::int64_t> ParseInteger(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    std::string digits;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        // from_chars takes a minus but no plus, so only the minus is kept: " +42 " is read as 42.
        // A second sign, as in "+-7", fails the digit test, and so does a sign alone.
        if (text.front() == '-')
            digits = "-";
        text.remove_prefix(1);
    }
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    digits.append(text);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Digits that do not fit in 64 bits are reported through the error code here.
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

}  // namespace

NetworkTimeSync& NetworkTimeSync::Instance() {
    if (NetworkTimeSync* sync = InstanceHandle().get())
        return *sync;
    engine::Object& object = engine::Engine::current().scene().create(kObjectName);
    object.dont_destroy_on_load();
    NetworkTimeSync& sync = object.add_component<NetworkTimeSync>();
    InstanceHandle() = sync;
    return sync;
}

// Clearing the handle as well makes the next Instance() build a new object, whether or not the old
// one is already gone.
void NetworkTimeSync::ResetInstance() {
    if (NetworkTimeSync* sync = InstanceHandle().get())
        sync->object().destroy();
    InstanceHandle().reset();
}

void NetworkTimeSync::Init() {
    // A last sync 100 days back, both flags raised and the interval used up make the first check
    // after this due for a request.
    lastSyncNetworkTime_ = DateTimeTool::Now() - std::chrono::days(100);
    invalid24Hour_ = true;
    invalid1Hour_ = true;
    secondsSinceSync_ = SyncInterval;
    enableSync_ = true;
}

void NetworkTimeSync::EnableNetworkTimeSync(bool enable) {
    if (enable) {
        Init();
        return;
    }
    // Counts as synced at this moment, by the device's own clock.
    enableSync_ = false;
    lastSyncNetworkTime_ = DateTimeTool::Now();
    invalid24Hour_ = false;
    invalid1Hour_ = false;
    secondsSinceSync_ = 0;
}

bool NetworkTimeSync::IsWithinHours(int hours) const {
    const double d =
        std::chrono::duration<double, std::ratio<3600>>(DateTimeTool::Now() - lastSyncNetworkTime_)
            .count();
    // Both sides are bounded because the stored time comes from the server and may lie ahead of
    // the device clock. For 24 hours, a gap of 23.5 or -23.5 passes, while 24 or -30 does not.
    return -hours < d && d < hours;
}

bool NetworkTimeSync::IsTimeValidIn24Hour() {
    if (!enableSync_)
        return true;
    if (invalid24Hour_)
        return false;
    const bool valid = IsWithinHours(24);
    // Once raised, the flag stays up until a sync or a disable clears it, so turning the device
    // clock back does not make the time valid again.
    invalid24Hour_ = !valid;
    return valid;
}

bool NetworkTimeSync::IsTimeValidIn1Hour() {
    if (invalid1Hour_)
        return false;
    const bool valid = IsWithinHours(1);
    invalid1Hour_ = !valid;
    return valid;
}

// Takes a local time and clears the stale flags like an answer does, but calls no listeners.
void NetworkTimeSync::SetSyncedTime(DateTime t) {
    lastSyncNetworkTime_ = t;
    invalid24Hour_ = false;
    invalid1Hour_ = false;
    secondsSinceSync_ = 0;
}

DateTime NetworkTimeSync::UnixSecondsToLocal(std::int64_t s) {
    const std::int64_t offset = DateTimeTool::OffsetAtUnixEpoch().count();
    // The offset is taken from the limits, not added to s, so a huge s cannot overflow. With an
    // offset of 3600 the largest s accepted is 253402297199.
    if (s > kLastSecond - offset || s < kFirstSecond - offset)
        throw std::out_of_range("unix time outside the calendar");
    return kUnixEpoch + std::chrono::seconds(offset + s);
}

std::int64_t NetworkTimeSync::LocalToUnixSeconds(DateTime t) {
    // The same fixed offset as in UnixSecondsToLocal, so whole seconds survive a round trip.
    const DateTime local1970 = kUnixEpoch + DateTimeTool::OffsetAtUnixEpoch();
    return std::chrono::duration_cast<std::chrono::seconds>(t - local1970).count();
}

NetworkTimeSync::ListenerId NetworkTimeSync::AddOnSyncSuccess(SyncListener listener) {
    if (!listener)
        return 0;
    // The list is copied and replaced, not changed in place, because a listener may add or remove
    // others while OnTimeResponse walks the old one. An empty listener is not stored and gets 0.
    auto next = std::make_shared<std::vector<Listener>>(*listeners_);
    const ListenerId id = nextListener_++;
    next->push_back({id, std::move(listener)});
    listeners_ = std::move(next);
    return id;
}

void NetworkTimeSync::RemoveOnSyncSuccess(ListenerId id) {
    auto next = std::make_shared<std::vector<Listener>>(*listeners_);
    std::erase_if(*next, [id](const Listener& l) { return l.id == id; });
    listeners_ = std::move(next);
}

void NetworkTimeSync::update() {
    Step(static_cast<float>(engine::Engine::current().time().delta_time()));
}

void NetworkTimeSync::Step(float deltaTime) {
    // Time is added on every frame, though the checks below run on every CheckFrames-th one.
    secondsSinceSync_ += deltaTime;
    if (++checkFrameCounter_ < CheckFrames)
        return;
    checkFrameCounter_ = 0;
    // One request at a time; the flag drops when either callback arrives.
    if (requesting_ ||
        InternetReachability().current() == engine::NetworkReachability::NotReachable)
        return;
    if (IsTimeValidIn1Hour())
        return;
    if (!(secondsSinceSync_ > SyncInterval))
        return;
    RequestNetworkTime();
}

void NetworkTimeSync::RequestNetworkTime() {
    // Raised before the post, so a callback that ran at once could still lower it.
    requesting_ = true;
    // The object may be destroyed before the answer comes; the handle then tests false and the
    // answer is dropped.
    engine::Handle<NetworkTimeSync> self(*this);
    HttpTool::Post(
        ServerEndpoints::GameServerUrl(ServerEndpoints::NetworkTime), std::string(),
        [self](std::int64_t code, const std::string& text) {
            if (self)
                self->OnTimeResponse(code, text);
        },
        [self](std::int64_t code, const std::string& text) {
            if (self)
                self->OnTimeRequestFail(code, text);
        });
}

void NetworkTimeSync::OnTimeRequestFail(std::int64_t, const std::string&) {
    // The elapsed time is not reset, so a later check may try again without waiting out a new
    // interval. An unreadable answer behaves the same way.
    requesting_ = false;
}

void NetworkTimeSync::OnTimeResponse(std::int64_t, const std::string& text) {
    requesting_ = false;
    if (text.empty()) {
        DebugTool::LogError(DebugTag::NetworkTime, "NetworkTime responseText empty");
        return;
    }
    try {
        const std::optional<engine::Json> json = engine::parse_json(text);
        if (!json || !json->is_object())
            throw std::runtime_error("not a JSON object");
        const auto member = json->find("time");
        if (member == json->end())
            throw std::runtime_error("no time");
        const std::string v = TimeText(*member);
        const std::optional<std::int64_t> n = ParseInteger(v);
        if (!n) {
            DebugTool::LogError(DebugTag::NetworkTime, "NetworkTime parse time Error:" + v);
            return;
        }
        // An out-of-range time throws before anything is stored. With sync disabled the device's
        // clock is recorded, while listeners below still get the server's time.
        const DateTime t = enableSync_ ? UnixSecondsToLocal(*n) : DateTimeTool::Now();
        lastSyncNetworkTime_ = t;
        invalid24Hour_ = false;
        invalid1Hour_ = false;
        secondsSinceSync_ = 0;
        // Holding this list keeps it alive during the calls: a listener added meanwhile waits for
        // the next sync, and one removed is still called this time.
        const auto listeners = listeners_;
        if (!listeners->empty()) {
            const DateTime serverTime = UnixSecondsToLocal(*n);
            for (const Listener& l : *listeners)
                l.listener(serverTime);
        }
    } catch (...) {
        // Also reached when a listener throws: the listeners after it are skipped, but the new
        // sync time stays.
        DebugTool::LogError(DebugTag::NetworkTime, "NetworkTime parseError:" + text);
    }
}

}  // namespace game
