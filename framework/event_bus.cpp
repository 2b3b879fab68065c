/*
 * Keeps one handler list per event type in a fixed array and calls a type's handlers on request.
 * Adding, removing and raising all go through SlotOf, which turns the enum value into an array
 * index and logs a value outside the table. The bus hangs on a function-local pointer, so it is
 * created on first use and again after a reset.
 */
#include "framework/event_bus.h"

#include <exception>
#include <string>

#include "engine/log.h"

namespace game {
namespace {

// Indexed by the enum's numeric value, so the order must follow GEventType: CrossDay is 6 and
// finds the seventh name.
constexpr std::array<std::string_view, kGEventTypeCount> kTypeNames = {
    "OnGameInited",
    "OnEnterHomePage",
    "OnEnterHomePage_CoolStart",
    "OnEnterHomePage_HotStart",
    "OnExitGame",
    "OnEnterGame",
    "CrossDay",
    "OnGameWin",
    "OnUIClick",
};

std::unique_ptr<EventManager>& InstanceSlot() {
    static std::unique_ptr<EventManager> instance;
    return instance;
}

std::string Describe(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

}  // namespace

std::string_view GEventTypeName(GEventType type) {
    const auto index = static_cast<size_t>(type);
    return index < kTypeNames.size() ? kTypeNames[index] : std::string_view{};
}

EventManager& EventManager::GetInstance() {
    auto& instance = InstanceSlot();
    if (!instance)
        instance.reset(new EventManager());
    return *instance;
}

// References obtained from GetInstance dangle after this; the next GetInstance call makes a new
// bus without listeners.
void EventManager::ResetInstance() {
    InstanceSlot().reset();
}

EventManager::Slot* EventManager::SlotOf(GEventType type, std::string_view operation) {
    // A negative value turns into a huge unsigned index, so the single comparison below catches
    // both ends of the range.
    const auto index = static_cast<size_t>(type);
    if (index >= slots_.size()) {
        // The table has room for the nine types only.
        engine::log_error("EventType out of range in " + std::string(operation) + ": " +
                          std::to_string(static_cast<int>(type)));
        return nullptr;
    }
    return &slots_[index];
}

void EventManager::AddListener(GEventType type, const EventAction& handler) {
    if (!handler)
        return;
    Slot* slot = SlotOf(type, "AddListener");
    if (!slot)
        return;
    // Stays true after the list empties, so RemoveListener logs only for a type that never had a
    // listener.
    slot->made = true;
    slot->handlers.push_back(handler);
}

void EventManager::RemoveListener(GEventType type, const EventAction& handler) {
    if (!handler)
        return;
    Slot* slot = SlotOf(type, "RemoveListener");
    if (!slot)
        return;
    if (!slot->made) {
        engine::log_error("Never Addlistener 0 Before:" + std::string(GEventTypeName(type)));
        return;
    }
    auto& list = slot->handlers;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (*it == handler) {
            // A reverse iterator's base() points one element further on, hence the std::next. With
            // the list A, B, A, removing A erases index 2 and leaves A, B.
            list.erase(std::next(it).base());
            return;
        }
    }
}

void EventManager::Invoke(GEventType type) {
    Slot* slot = SlotOf(type, "Invoke");
    if (!slot || slot->handlers.empty())
        return;
    // A copy, so handlers may add or remove listeners (or reset the bus) meanwhile.
    const std::vector<EventAction> handlers = slot->handlers;
    for (const auto& handler : handlers) {
        try {
            handler();
        } catch (...) {
            engine::log(engine::LogKind::Exception,
                        "EventManager Invoke " + std::string(GEventTypeName(type)) +
                            " handler failed: " + Describe(std::current_exception()));
        }
    }
}

int EventManager::ListenerCount(GEventType type) const {
    const auto index = static_cast<size_t>(type);
    return index < slots_.size() ? static_cast<int>(slots_[index].handlers.size()) : 0;
}

}  // namespace game
