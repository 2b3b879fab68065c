#pragma once
// Crash notes: every error, assertion or exception the engine logs whose stack
// trace was not seen before in this run is sent once to the game server as a
// signed, enciphered post, and raised as OnErrorReceived for any listener.
//
// The scene set-up puts one on an object of the start scene; it listens from
// creation to destruction. An entry logged while a note is being made (or while
// the event is raised) starts no other note, so a failure inside never recurses.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/component.h"
#include "engine/log.h"
#include "framework/delegate.h"

namespace game {

class CrashAnalyser : public engine::Component {
public:
    using ErrorHandler = Delegate<const std::string&, const std::string&, engine::LogKind>;
    // (url, note text) -> the post. The game's sender enciphers and posts with no
    // handlers; tests put a recorder in.
    using NoteSender = std::function<void(const std::string& url, const std::string& note)>;

    CrashAnalyser();
    ~CrashAnalyser() override;

    // Listeners take (condition, stack trace, log kind).
    static void add_OnErrorReceived(const ErrorHandler& handler);
    static void remove_OnErrorReceived(const ErrorHandler& handler);

    void OnLogMessage(const std::string& condition, const std::string& stackTrace,
                      engine::LogKind kind);
    // Builds one note and sends it to "/games/grey"; the answer is ignored.
    static void PostCrashNote(const std::string& condition, const std::string& stackTrace,
                              engine::LogKind kind);
    // The note's JSON text: the signed parameters, then "CT", "T", "C", "S".
    static std::string BuildCrashNote(const std::string& condition, const std::string& stackTrace,
                                      engine::LogKind kind);

    static bool IsReported(const std::string& stackTrace);
    static void SetNoteSender(NoteSender sender);
    // Forgets the reported stacks, the listeners and the sender (tests).
    static void Reset();

    std::unique_ptr<engine::Component> clone() const override { return nullptr; }

protected:
    // Takes up entries that other threads logged.
    void update() override;

private:
    void Handle(const engine::LogEntry& entry);

    engine::LogSubscription subscription_ = 0;
    std::thread::id main_thread_;
    std::mutex off_thread_mutex_;
    std::vector<engine::LogEntry> off_thread_;
};

}  // namespace game
