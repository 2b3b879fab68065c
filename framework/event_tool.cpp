/*
 * Maps each string key to a shared multicast event, made when the first listener is added and
 * erased when the last is removed. Raising or removing under an unknown key does nothing.
 */
#include "framework/event_tool.h"

namespace game {

EventTool& EventTool::GetInstance() {
    static EventTool instance;
    return instance;
}

void EventTool::AddListener(const std::string& key, const EventToolHandler& handler) {
    if (!handler)
        return;
    // For a new key operator[] puts in a null pointer, which is filled at once so that the other
    // methods can dereference it without a check.
    std::shared_ptr<Event>& event = handlers[key];
    if (!event)
        event = std::make_shared<Event>();
    event->Add(handler);
}

void EventTool::RemoveListener(const std::string& key, const EventToolHandler& handler) {
    auto found = handlers.find(key);
    if (found == handlers.end())
        return;
    found->second->Remove(handler);
    if (found->second->Empty())
        handlers.erase(found);
}

void EventTool::Raise(const std::string& key, const void* sender, const std::any& args) {
    auto found = handlers.find(key);
    if (found == handlers.end())
        return;
    const std::shared_ptr<Event> event = found->second;
    event->Invoke(sender, args);
}

}  // namespace game
