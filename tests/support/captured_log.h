/*
 * Subscribes to the engine's log for the lifetime of one object and stores a copy of each entry.
 * One mutex guards the stored entries, so the callback and the queries may run on different
 * threads.
 */
#pragma once
// Collects what the engine logs while it lives, with the stderr echo muted.

#include <algorithm>
#include <mutex>
#include <string_view>
#include <vector>

#include "engine/log.h"

namespace testing_support {

class CapturedLog {
public:
    CapturedLog() {
        engine::set_log_echo(false);
        id_ = engine::subscribe_log([this](const engine::LogEntry& entry) {
            std::lock_guard lock(mutex_);
            entries_.push_back(entry);
        });
    }
    // Ends the subscription first, since the callback writes through this object. The echo is then
    // switched on whatever its state was before construction.
    ~CapturedLog() {
        engine::unsubscribe_log(id_);
        engine::set_log_echo(true);
    }
    // The callback holds this object's address, and a copy would also unsubscribe the same id a
    // second time.
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    // Returns a snapshot, so the caller can walk it without the lock while logging goes on.
    std::vector<engine::LogEntry> entries() const {
        std::lock_guard lock(mutex_);
        return entries_;
    }

    int count(engine::LogKind kind) const {
        std::lock_guard lock(mutex_);
        return static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                              [&](const auto& e) { return e.kind == kind; }));
    }

    // True when an entry of `kind` contains `text`.
    bool has(engine::LogKind kind, std::string_view text) const {
        std::lock_guard lock(mutex_);
        return std::any_of(entries_.begin(), entries_.end(), [&](const auto& e) {
            return e.kind == kind && e.message.find(text) != std::string::npos;
        });
    }

private:
    mutable std::mutex mutex_;
    std::vector<engine::LogEntry> entries_;
    engine::LogSubscription id_ = 0;
};

}  // namespace testing_support
