/*
 * Collects analytics events, posts them to the game server in batches and keeps those that fail
 * for a later post. A logged event waits in the cache, moves to the in-flight list when posted,
 * and is then either erased on success or put among the undelivered. Persist writes all three
 * lists to the save store, and EnsureLoaded brings them back in the next run. Without consent just
 * the event name is remembered. Events meant for outside SDKs go to their loggers directly, apart
 * from this cycle.
 */
#include "services/analytics/mgr_analyse.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <map>
#include <mutex>
#include <vector>

#include "framework/date_time_tool.h"
#include "framework/debug_tool.h"
#include "framework/event_bus.h"
#include "framework/http_post.h"
#include "framework/save_tool.h"
#include "framework/server_endpoints.h"
#include "services/analytics/pmt_event_tokens.h"
#include "services/analytics/sdk_loggers.h"

namespace game {
namespace {

// An event object waiting for delivery. `order` says which was logged first; events an
// earlier run left behind come before every event of this run.
struct Pending {
    std::int64_t order = 0;
    engine::Json event;
};
using Batch = std::vector<Pending>;

// The three lists hold separate events: a step that adds an event to one takes it out of another,
// which lets StoredEvents join them without duplicates.
struct State {
    Batch eventCache;   // logged, not posted yet
    Batch undelivered;  // posted, failed; goes out with the next post
    // Keyed by the post's number, so that each answer finds its own batch when several posts
    // overlap.
    std::map<std::uint64_t, Batch> inFlight;
    // Starts above zero because restored events are given negative numbers.
    std::int64_t nextOrder = 1;
    std::uint64_t nextPost = 1;
    // Whether the undelivered events of the stored settings were read.
    bool loaded = false;
};

State& Current() {
    static State state;
    return state;
}

// Answers of posts made before a Reset are ignored.
std::uint64_t& Generation() {
    static std::uint64_t generation = 0;
    return generation;
}

std::mutex cacheLock;

// A list of name and value pairs keeps the parameters' order and repeated names, which an object
// would not. AnalyseParam("stars", 3) becomes {"name": "stars", "value": 3}. Nested lists come
// back here through ParamValueToJson.
engine::Json ParamsToJson(const AnalyseParams& parameters) {
    engine::Json list = engine::Json::array();
    for (const AnalyseParam& p : parameters) {
        engine::Json item = engine::Json::object();
        item["name"] = p.Key();
        item["value"] = MgrAnalyse::ParamValueToJson(p.Value());
        list.push_back(std::move(item));
    }
    return list;
}

engine::Json MakeEvent(std::string_view eventName, const AnalyseParams& parameters) {
    engine::Json event = engine::Json::object();
    // The time is taken when the event is made, so a late or repeated post still carries the
    // moment it was logged.
    event["time"] = DateTimeTool::Format(DateTimeTool::Now(), ' ', ':');
    event["eventName"] = std::string(eventName);
    if (!parameters.empty())
        event["parameters"] = ParamsToJson(parameters);
    return event;
}

// Building can throw. Both send paths catch that and log it.
std::string BuildBody(const Batch& batch) {
    std::lock_guard lock(cacheLock);
    engine::Json body = engine::Json::object();
    RemoteAssetsListSignatureUtil::SignParams(body);
    engine::Json events = engine::Json::array();
    for (const Pending& p : batch)
        events.push_back(p.event);
    body["events"] = std::move(events);
    return engine::dump_json(body);
}

// Reads what an earlier run left undelivered, once a store is attached.
void EnsureLoaded() {
    State& s = Current();
    // The flag stays false until a store exists, so calls made earlier simply try again later.
    if (s.loaded || !SaveTool::Store())
        return;
    // Set before the text is read, so unreadable text is reported once and not on each call.
    s.loaded = true;
    const std::string text = SaveTool::GetString(MgrAnalyse::kUndeliveredKey);
    if (text.empty())
        return;
    const std::optional<engine::Json> stored = engine::parse_json(text);
    if (!stored || !stored->is_array()) {
        DebugTool::LogError(DebugTag::LogEvent, "stored undelivered events unreadable, dropped");
        return;
    }
    Batch restored;
    for (const engine::Json& event : *stored) {
        if (event.is_object() && event.contains("eventName"))
            restored.push_back({0, event});
    }
    // Keeps the newest entries, which stand at the end of the stored list.
    if (restored.size() > MgrAnalyse::kMaxUndelivered)
        restored.erase(restored.begin(),
                       restored.end() - static_cast<std::ptrdiff_t>(MgrAnalyse::kMaxUndelivered));
    // Three restored events get -3, -2 and -1, ahead of this run's first event with 1.
    std::int64_t order = -static_cast<std::int64_t>(restored.size());
    for (Pending& p : restored)
        p.order = order++;
    // Posts may already have failed before the store was attached; their events follow the
    // restored ones.
    restored.insert(restored.end(), s.undelivered.begin(), s.undelivered.end());
    s.undelivered = std::move(restored);
}

bool ByOrder(const Pending& a, const Pending& b) {
    return a.order < b.order;
}

// Every event not known to be delivered, oldest first, at most kMaxUndelivered.
engine::Json StoredEvents() {
    const State& s = Current();
    Batch all = s.undelivered;
    for (const auto& [id, batch] : s.inFlight)
        all.insert(all.end(), batch.begin(), batch.end());
    all.insert(all.end(), s.eventCache.begin(), s.eventCache.end());
    // The lists were joined one after another, and a failed or unanswered post can hold events
    // older or newer than the cached ones, so the order is restored here.
    std::sort(all.begin(), all.end(), ByOrder);
    // With three events over the limit, skip is 3 and the three oldest are left out. The lists in
    // memory are not shortened.
    const size_t skip =
        all.size() > MgrAnalyse::kMaxUndelivered ? all.size() - MgrAnalyse::kMaxUndelivered : 0;
    engine::Json events = engine::Json::array();
    for (size_t i = skip; i < all.size(); ++i)
        events.push_back(all[i].event);
    return events;
}

void Persist(bool flush) {
    // The stored events must be read before the key is rewritten, or those of an earlier run would
    // be overwritten.
    EnsureLoaded();
    if (!SaveTool::Store())
        return;
    const engine::Json events = StoredEvents();
    // Nothing left to deliver removes the key, and if there is no key either, the store is not
    // touched or flushed.
    if (events.empty()) {
        if (!SaveTool::HasKey(MgrAnalyse::kUndeliveredKey))
            return;
        SaveTool::DeleteKey(MgrAnalyse::kUndeliveredKey);
    } else {
        SaveTool::SetString(MgrAnalyse::kUndeliveredKey, engine::dump_json(events));
    }
    if (flush)
        SaveTool::Save();
}

void KeepUndelivered(Batch batch) {
    State& s = Current();
    Batch merged;
    merged.reserve(s.undelivered.size() + batch.size());
    std::merge(s.undelivered.begin(), s.undelivered.end(), batch.begin(), batch.end(),
               std::back_inserter(merged), ByOrder);
    if (merged.size() > MgrAnalyse::kMaxUndelivered) {
        // With two events over the limit, drop is 2 and they are taken from the front.
        const size_t drop = merged.size() - MgrAnalyse::kMaxUndelivered;
        merged.erase(merged.begin(), merged.begin() + static_cast<std::ptrdiff_t>(drop));
        DebugTool::LogWarning(DebugTag::LogEvent, "undelivered events over " +
                                                      std::to_string(MgrAnalyse::kMaxUndelivered) +
                                                      ", dropped the " + std::to_string(drop) +
                                                      " oldest");
    }
    s.undelivered = std::move(merged);
}

// The body must have been built from this same batch; it is passed separately because the batch is
// moved into the in-flight list.
void Post(Batch batch, const std::string& body) {
    State& s = Current();
    const std::uint64_t id = s.nextPost++;
    // Post numbers start again at 1 after a Reset, so an old answer could match a new post by
    // number alone. The generation tells them apart.
    const std::uint64_t generation = Generation();
    // Recorded before the request starts, so that an answer finds the batch however early it
    // comes, and a Persist in the meantime still includes it.
    s.inFlight.emplace(id, std::move(batch));
    HttpTool::PostWithEncrypt(
        ServerEndpoints::GameServerUrl(ServerEndpoints::LogEvents), body,
        [id, generation](std::int64_t, const std::string&) {
            if (generation != Generation())
                return;
            Current().inFlight.erase(id);
            // A stored copy must not bring delivered events back after a restart.
            if (SaveTool::HasKey(MgrAnalyse::kUndeliveredKey))
                Persist(true);
        },
        [id, generation](std::int64_t code, const std::string&) {
            if (generation != Generation())
                return;
            State& state = Current();
            const auto it = state.inFlight.find(id);
            if (it == state.inFlight.end())
                return;
            // The batch leaves the in-flight list before it joins the undelivered; otherwise
            // Persist would store its events twice.
            Batch failed = std::move(it->second);
            state.inFlight.erase(it);
            DebugTool::LogWarning(DebugTag::LogEvent,
                                  "log events post failed (" + std::to_string(code) + "), " +
                                      std::to_string(failed.size()) + " kept for the next post");
            KeepUndelivered(std::move(failed));
            Persist(true);
        });
}

// Posts one event as a batch of its own. If its body cannot be built, the event is logged as an
// error and dropped, since another attempt would meet the same content.
void PostAlone(Pending pending) {
    std::string body;
    try {
        body = BuildBody({pending});
    } catch (const std::exception& e) {
        DebugTool::LogError(DebugTag::LogEvent,
                            std::string("Error in SendSelfEventAtOnce:") + e.what());
        return;
    }
    Post({std::move(pending)}, body);
}

// Remembers a name that could not be logged for lack of consent; time and parameters are not kept.
// Names are joined with '|', and a repeated event is listed again.
void SaveMissingEvent(std::string_view eventName) {
    std::string names = SaveTool::GetString(MgrAnalyse::kMissingKey);
    if (!names.empty())
        names += '|';
    names += eventName;
    // There is one more name than there are separators: "a|b|c" has two and counts as 3.
    size_t count = static_cast<size_t>(std::count(names.begin(), names.end(), '|')) + 1;
    size_t cut = 0;
    // Each round moves the cut past the oldest name. If the limit were 2, "a|b|c" would move it
    // from 0 to 2 and "b|c" would be stored.
    while (count > MgrAnalyse::kMaxMissingNames) {
        cut = names.find('|', cut) + 1;
        --count;
    }
    SaveTool::SetString(MgrAnalyse::kMissingKey, std::string_view(names).substr(cut));
}

// The answer to the last post may not arrive before the process ends. Persist therefore runs after
// the send and stores the batch from the in-flight list, so the next run can post it again.
void OnExitGame() {
    MgrAnalyse::SendCacheEventToServer();
    Persist(true);
}

// A single static object, so that adding and removing the listener are given the same handler.
const EventAction& ExitHandler() {
    static const EventAction handler = [] { OnExitGame(); };
    return handler;
}

}  // namespace

void MgrAnalyse::LogEvent(std::string_view eventName, const AnalyseParams& parameters) {
    LogEvent(eventName, parameters, LogDirection::SelfOnly);
}

void MgrAnalyse::LogEventAll(std::string_view eventName, const AnalyseParams& parameters) {
    LogEvent(eventName, parameters, LogDirection::All);
}

void MgrAnalyse::LogEventSelfAndPromote(std::string_view eventName,
                                        const AnalyseParams& parameters) {
    LogEvent(eventName, parameters, LogDirection::SelfAndPromote);
}

// An event without a promotion token is skipped altogether, and does not reach the game's own
// server either.
void MgrAnalyse::LogPromoteEvent(std::string_view eventName, const AnalyseParams& parameters) {
    if (PmtEventTokens::HasToken(eventName))
        LogEvent(eventName, parameters, LogDirection::All);
}

void MgrAnalyse::LogEvent(std::string_view eventName, const AnalyseParams& parameters,
                          LogDirection direction) {
    if (eventName.empty()) {
        DebugTool::LogError(DebugTag::LogEvent, "eventName is null");
        return;
    }
    engine::Json event = MakeEvent(eventName, parameters);
    // This check comes before the cache and the outside loggers, so without consent neither
    // receives the event.
    if (!PrivacyFlag::IsConsentGiven()) {
        SaveMissingEvent(eventName);
        return;
    }
    EnsureLoaded();
    State& s = Current();
    s.eventCache.push_back({s.nextOrder++, std::move(event)});
    // Four events may wait; the fifth sends them all. Undelivered events do not count towards
    // this, but go out with the same post.
    if (s.eventCache.size() > 4)
        SendCacheEventToServer();
    // The outside loggers get the event right away, whatever becomes of the post to the game
    // server.
    switch (direction) {
        case LogDirection::SelfOnly:
            break;
        case LogDirection::All:
            SocialSdkLogger::Log(eventName, parameters);
            AnalyticsSdkLogger::Log(eventName, parameters);
            AttributionLogger::Log(eventName, parameters);
            SecondAttributionLogger::Log(eventName);
            break;
        case LogDirection::SelfAndPromote:
            AttributionLogger::Log(eventName, parameters);
            SecondAttributionLogger::Log(eventName);
            break;
    }
}

void MgrAnalyse::SendSelfEventAtOnce(std::string_view eventName, const AnalyseParams& parameters) {
    if (eventName.empty()) {
        DebugTool::LogError(DebugTag::LogEvent, "eventName is null");
        return;
    }
    if (!PrivacyFlag::IsConsentGiven()) {
        SaveMissingEvent(eventName);
        return;
    }
    SendSelfEventAtOnce(MakeEvent(eventName, parameters));
}

// Takes a finished event, so it repeats the consent check for callers that come here directly. The
// name is then looked up in the event itself, and an event without a text name leaves no trace.
void MgrAnalyse::SendSelfEventAtOnce(const engine::Json& event) {
    if (!PrivacyFlag::IsConsentGiven()) {
        const auto name = event.find("eventName");
        if (name != event.end() && name->is_string())
            SaveMissingEvent(name->get<std::string>());
        return;
    }
    EnsureLoaded();
    // Passes by the cache, so it can be posted before events logged earlier; its number still
    // records when it was logged.
    PostAlone({Current().nextOrder++, event});
}

void MgrAnalyse::SendCacheEventToServer() {
    EnsureLoaded();
    State& s = Current();
    // Undelivered events alone are reason enough to post, which is how Init resends those of an
    // earlier run.
    if (s.eventCache.empty() && s.undelivered.empty())
        return;
    // What an earlier run left waits for consent like everything else.
    if (!PrivacyFlag::IsConsentGiven())
        return;
    Batch batch = std::move(s.undelivered);
    batch.insert(batch.end(), std::make_move_iterator(s.eventCache.begin()),
                 std::make_move_iterator(s.eventCache.end()));
    s.undelivered.clear();
    // Moving the elements out does not shorten the cache; without this the emptied entries would
    // be sent again.
    s.eventCache.clear();
    std::string body;
    try {
        body = BuildBody(batch);
    } catch (const std::exception& e) {
        DebugTool::LogError(DebugTag::LogEvent,
                            std::string("Error in SendCacheEventToServer:") + e.what());
        // One event that cannot be written as JSON spoils the whole body. Posting them singly
        // loses that event and still sends the others.
        for (Pending& p : batch)
            PostAlone(std::move(p));
        return;
    }
    Post(std::move(batch), body);
}

void MgrAnalyse::SendMissingLogEvent() {
    // Without consent the report itself would only be remembered, and the names lost.
    if (!PrivacyFlag::IsConsentGiven())
        return;
    const std::string names = SaveTool::GetString(kMissingKey);
    if (names.empty())
        return;
    // The whole joined list travels as one text parameter of a single event.
    SendSelfEventAtOnce("MS_E", {AnalyseParam("me", names)});
    // Cleared without waiting for the answer; if the post fails, the report is kept among the
    // undelivered like other events.
    SaveTool::SetString(kMissingKey, "");
}

// Builds the body for one event without caching, posting or checking consent. The order of 0 has
// no effect, as it is not part of the body.
std::string MgrAnalyse::BuildEventsJson(std::string_view eventName,
                                        const AnalyseParams& parameters) {
    return BuildBody({{0, MakeEvent(eventName, parameters)}});
}

engine::Json MgrAnalyse::ParamValueToJson(const AnalyseValue& value) {
    return std::visit(
        [](const auto& v) -> engine::Json {
            using T = std::decay_t<decltype(v)>;
            // The two special cases are a missing value and nested parameters; the other kinds
            // convert directly and keep their JSON type.
            if constexpr (std::is_same_v<T, std::monostate>)
                return "null";
            else if constexpr (std::is_same_v<T, std::vector<AnalyseParam>>)
                return ParamsToJson(v);
            else
                return engine::Json(v);
        },
        value);
}

void MgrAnalyse::Init() {
    EventManager& events = EventManager::GetInstance();
    // Removing first keeps a repeated Init from registering the handler twice.
    events.RemoveListener(GEventType::OnExitGame, ExitHandler());
    events.AddListener(GEventType::OnExitGame, ExitHandler());
    EnsureLoaded();
    if (!Current().undelivered.empty())
        SendCacheEventToServer();
}

// Leaves out events in flight, so the count falls when a post starts and rises again if it fails.
int MgrAnalyse::CachedCount() {
    EnsureLoaded();
    const State& s = Current();
    return static_cast<int>(s.eventCache.size() + s.undelivered.size());
}

void MgrAnalyse::Reset() {
    EventManager::GetInstance().RemoveListener(GEventType::OnExitGame, ExitHandler());
    // Raised together with the clearing of the state, so answers still on their way cannot touch
    // the new lists.
    ++Generation();
    // Clears memory only. The stored events stay in the save store, and with loaded false again
    // the next EnsureLoaded reads them back.
    Current() = State{};
}

}  // namespace game
