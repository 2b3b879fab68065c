/*
 * Turns engine log entries into crash notes sent to the game server. Entries logged on the thread
 * that created the component are handled inside the log callback; those from other threads wait in
 * a locked list until update takes them. Both ways meet in Handle, which blocks re-entry, and then
 * OnLogMessage, which drops warnings, plain logs and known stack traces before posting and raising
 * the event. The reported stacks, the listeners and the sender are shared by all instances.
 */
#include "framework/crash_analyser.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <unordered_set>

#include "engine/json.h"
#include "framework/date_time_tool.h"
#include "framework/debug_tool.h"
#include "framework/http_post.h"
#include "framework/server_endpoints.h"

namespace game {
namespace {

struct Shared {
    std::unordered_set<std::string> ReportedStacks;
    MulticastEvent<const std::string&, const std::string&, engine::LogKind> OnErrorReceived;
    CrashAnalyser::NoteSender sender;
    // Set while an entry is being handled; what is logged meanwhile is not reported.
    bool handling = false;
};

Shared& shared() {
    static Shared instance;
    return instance;
}

void SendWithEncrypt(const std::string& url, const std::string& note) {
    HttpTool::PostWithEncrypt(url, note, nullptr, nullptr);
}

// "yyyy-MM-ddTHH:mm:sszzz", for example 2024-05-01T13:45:10+02:00.
std::string LocalTimeText() {
    using namespace std::chrono;
    const auto now = floor<seconds>(DateTimeTool::Now());
    const auto day = floor<days>(now);
    const year_month_day date(day);
    const hh_mm_ss<seconds> time(now - day);
    const auto offset = duration_cast<minutes>(DateTimeTool::LocalOffset());
    // The sign is printed on its own, so hours and minutes come from the magnitude: an offset of
    // -210 minutes gives '-', 210 / 60 = 3 and 210 % 60 = 30, written -03:30.
    const long long magnitude = std::llabs(offset.count());
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d%c%02d:%02d",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(time.hours().count()),
                  static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()), offset.count() < 0 ? '-' : '+',
                  static_cast<int>(magnitude / 60), static_cast<int>(magnitude % 60));
    return text;
}

}  // namespace

CrashAnalyser::CrashAnalyser() : main_thread_(std::this_thread::get_id()) {
    subscription_ = engine::subscribe_log([this](const engine::LogEntry& entry) {
        if (std::this_thread::get_id() == main_thread_) {
            // Destroyed objects are freed at the end of the frame; stop listening at once.
            if (!is_destroyed())
                Handle(entry);
            return;
        }
        std::lock_guard lock(off_thread_mutex_);
        off_thread_.push_back(entry);
    });
}

CrashAnalyser::~CrashAnalyser() {
    engine::unsubscribe_log(subscription_);
}

void CrashAnalyser::add_OnErrorReceived(const ErrorHandler& handler) {
    shared().OnErrorReceived.Add(handler);
}

void CrashAnalyser::remove_OnErrorReceived(const ErrorHandler& handler) {
    shared().OnErrorReceived.Remove(handler);
}

void CrashAnalyser::update() {
    std::vector<engine::LogEntry> entries;
    {
        std::lock_guard lock(off_thread_mutex_);
        // Swapping keeps the lock short: handling a batch posts notes and runs listeners, and
        // other threads can go on logging meanwhile.
        entries.swap(off_thread_);
    }
    for (const auto& entry : entries)
        Handle(entry);
}

void CrashAnalyser::Handle(const engine::LogEntry& entry) {
    Shared& s = shared();
    // An entry logged on the main thread during handling is dropped here for good, while one from
    // another thread is only queued and gets its turn in a later update.
    if (s.handling)
        return;
    s.handling = true;
    // Logging never fails towards the code that logged.
    try {
        OnLogMessage(entry.message, entry.stack_trace, entry.kind);
    } catch (const std::exception& e) {
        // Still inside the guard: written, but not reported again.
        DebugTool::LogError(DebugTag::Crash, std::string("crash note failed: ") + e.what());
    } catch (...) {
        DebugTool::LogError(DebugTag::Crash, "crash note failed");
    }
    s.handling = false;
}

void CrashAnalyser::OnLogMessage(const std::string& condition, const std::string& stackTrace,
                                 engine::LogKind kind) {
    if (kind == engine::LogKind::Warning || kind == engine::LogKind::Log)
        return;
    // The stack trace alone is the key, so two different messages with the same trace give one
    // note, and entries with an empty trace count as one. It is recorded before the post, so a
    // send that throws is not tried again.
    if (!shared().ReportedStacks.insert(stackTrace).second)
        return;
    PostCrashNote(condition, stackTrace, kind);
    // An entry without a message is still posted but raises no event.
    if (!condition.empty())
        shared().OnErrorReceived.Invoke(condition, stackTrace, kind);
}

std::string CrashAnalyser::BuildCrashNote(const std::string& condition,
                                          const std::string& stackTrace, engine::LogKind kind) {
    engine::Json note = engine::Json::object();
    RemoteAssetsListSignatureUtil::SignParams(note);
    // Added after signing, so SignParams works on an object that does not hold these four fields
    // yet.
    note["CT"] = LocalTimeText();
    note["T"] = std::string(engine::log_kind_name(kind));
    note["C"] = condition;
    note["S"] = stackTrace;
    return engine::dump_json(note);
}

void CrashAnalyser::PostCrashNote(const std::string& condition, const std::string& stackTrace,
                                  engine::LogKind kind) {
    const std::string url = ServerEndpoints::GameServerUrl(ServerEndpoints::CrashNote);
    const std::string note = BuildCrashNote(condition, stackTrace, kind);
    const NoteSender& sender = shared().sender;
    if (sender) {
        sender(url, note);
    } else {
        SendWithEncrypt(url, note);
    }
}

bool CrashAnalyser::IsReported(const std::string& stackTrace) {
    return shared().ReportedStacks.count(stackTrace) > 0;
}

void CrashAnalyser::SetNoteSender(NoteSender sender) {
    shared().sender = std::move(sender);
}

void CrashAnalyser::Reset() {
    Shared& s = shared();
    // Live components stay subscribed; a stack trace reported before simply counts as new again.
    s.ReportedStacks.clear();
    s.OnErrorReceived.Clear();
    s.sender = nullptr;
}

}  // namespace game
