/*
 * Turns a message into a LogEntry and delivers it to stderr and to the subscribed listeners. log()
 * decides by kind whether a call stack is captured, then hands over to log_with_stack(), which
 * does the delivery. Listeners, the id counter and the echo flag live in one process-wide Sink,
 * read and written under its mutex.
 */
#include "engine/log.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {
namespace {

struct Sink {
    std::mutex mutex;
    std::map<LogSubscription, LogListener> listeners;
    // Ids count up and are not reused after an unsubscribe, so the map's key order is also the
    // order of subscription.
    LogSubscription next = 1;
    bool echo = true;
};

Sink& sink() {
    static Sink instance;
    return instance;
}

std::string demangle(const char* name) {
    int status = 0;
    // __cxa_demangle allocates with malloc, so the buffer must go back through free. A name it
    // cannot demangle, such as a C function's, is returned unchanged.
    std::unique_ptr<char, decltype(&std::free)> out(
        abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
    return status == 0 && out ? std::string(out.get()) : std::string(name);
}

std::string_view file_name(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

// The views cover string literals, so data() is null-terminated, as the %s in log_with_stack()
// requires.
std::string_view log_kind_name(LogKind kind) {
    switch (kind) {
        case LogKind::Log: return "Log";
        case LogKind::Warning: return "Warning";
        case LogKind::Error: return "Error";
        case LogKind::Assert: return "Assert";
        case LogKind::Exception: return "Exception";
    }
    return "Log";
}

std::string capture_stack_trace(int skip) {
    void* frames[48];
    const int count = backtrace(frames, 48);
    std::string out;
    // Frame 0 is this function.
    for (int i = 1 + skip; i < count; ++i) {
        // Zeroed so that dli_fname is null when dladdr finds nothing; such a frame is left out of
        // the text.
        Dl_info info{};
        // Symbol plus offset is the same on every run, unlike a raw address under ASLR.
        if (dladdr(frames[i], &info) && info.dli_sname) {
            const auto offset = reinterpret_cast<const char*>(frames[i]) -
                                reinterpret_cast<const char*>(info.dli_saddr);
            out += demangle(info.dli_sname) + " +" + std::to_string(offset) + "\n";
        } else if (info.dli_fname) {
            const auto offset = reinterpret_cast<const char*>(frames[i]) -
                                reinterpret_cast<const char*>(info.dli_fbase);
            // The file's name alone: the stack is sent in error reports, and the folder
            // the game was installed in (the user's name, often) is not ours to send.
            out += std::string(file_name(info.dli_fname)) + " +" + std::to_string(offset) + "\n";
        }
    }
    return out;
}

void log_with_stack(LogKind kind, std::string_view message, std::string stack_trace) {
    LogEntry entry{kind, std::string(message), std::move(stack_trace)};
    // A copy, so a listener unsubscribed while this entry is being delivered may still receive it.
    std::vector<LogListener> listeners;
    bool echo = true;
    {
        std::lock_guard lock(sink().mutex);
        echo = sink().echo;
        listeners.reserve(sink().listeners.size());
        for (auto& [id, listener] : sink().listeners) listeners.push_back(listener);
    }
    if (echo) {
        // A string_view need not end in a null, hence the explicit length.
        std::fprintf(stderr, "[%s] %.*s\n", log_kind_name(kind).data(),
                     static_cast<int>(message.size()), message.data());
    }
    // Listeners run outside the lock so that they may log or unsubscribe.
    for (auto& listener : listeners) listener(entry);
}

void log(LogKind kind, std::string_view message) {
    std::string stack;
    if (kind == LogKind::Error || kind == LogKind::Assert || kind == LogKind::Exception) {
        // The 1 skips log() itself, so the text starts at its caller.
        stack = capture_stack_trace(1);
    }
    log_with_stack(kind, message, std::move(stack));
}

LogSubscription subscribe_log(LogListener listener) {
    std::lock_guard lock(sink().mutex);
    const LogSubscription id = sink().next++;
    sink().listeners.emplace(id, std::move(listener));
    return id;
}

void unsubscribe_log(LogSubscription subscription) {
    std::lock_guard lock(sink().mutex);
    sink().listeners.erase(subscription);
}

void set_log_echo(bool echo) {
    std::lock_guard lock(sink().mutex);
    sink().echo = echo;
}

}  // namespace engine
