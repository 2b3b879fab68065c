#pragma once
// A hub of events named by strings: listeners of a key get the sender and the event's
// arguments when someone raises that key.

#include <any>
#include <memory>
#include <string>
#include <unordered_map>

#include "framework/delegate.h"

namespace game {

// The sender (may be null) and the arguments (empty when there are none).
using EventToolHandler = Delegate<const void*, const std::any&>;

class EventTool {
public:
    static EventTool& GetInstance();

    void AddListener(const std::string& key, const EventToolHandler& handler);
    // The key goes once its last listener has left.
    void RemoveListener(const std::string& key, const EventToolHandler& handler);
    // A listener that throws stops the raise; the failure reaches the raiser.
    void Raise(const std::string& key, const void* sender, const std::any& args = {});

    bool HasKey(const std::string& key) const { return handlers.count(key) > 0; }
    // Every key forgotten (tests).
    void Reset() { handlers.clear(); }

private:
    using Event = MulticastEvent<const void*, const std::any&>;
    // Shared: a listener may remove the key while its event is being raised.
    std::unordered_map<std::string, std::shared_ptr<Event>> handlers;
};

}  // namespace game
