#pragma once
// The engine's log sink: every line the game or the engine writes passes here,
// goes to stderr and to every subscriber (the game's crash notes listen).

#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogKind { Log, Warning, Error, Assert, Exception };

// The kind's name as the game reports it ("Log", "Warning", "Error", "Assert", "Exception").
std::string_view log_kind_name(LogKind kind);

struct LogEntry {
    LogKind kind = LogKind::Log;
    std::string message;
    // Stable key of where the entry came from: a symbolised call stack, the same
    // text for the same call site on every run.
    std::string stack_trace;
};

using LogListener = std::function<void(const LogEntry&)>;
using LogSubscription = int;

void log(LogKind kind, std::string_view message);
// Logs with an explicit stack text (exceptions caught by the game carry their own).
void log_with_stack(LogKind kind, std::string_view message, std::string stack_trace);

inline void log_info(std::string_view message) { log(LogKind::Log, message); }
inline void log_warning(std::string_view message) { log(LogKind::Warning, message); }
inline void log_error(std::string_view message) { log(LogKind::Error, message); }

// Subscribers are called on the thread that logs; the game logs on the main thread only.
LogSubscription subscribe_log(LogListener listener);
void unsubscribe_log(LogSubscription subscription);

// Writing to stderr can be muted (tests that provoke many errors); subscribers still hear.
void set_log_echo(bool echo);

// The current call stack as a stable text, skipping `skip` innermost frames.
std::string capture_stack_trace(int skip = 0);

}  // namespace engine
