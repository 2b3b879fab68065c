#pragma once
// The game-wide event bus: a fixed set of moments (start-up done, home page
// shown, app paused or resumed, a new day, a won level, any UI click), each with
// one list of handlers that take no arguments.

#include <array>
#include <string_view>
#include <vector>

#include "framework/delegate.h"

namespace game {

enum class GEventType {
    OnGameInited = 0,
    OnEnterHomePage = 1,
    OnEnterHomePage_CoolStart = 2,
    OnEnterHomePage_HotStart = 3,
    OnExitGame = 4,
    OnEnterGame = 5,
    CrossDay = 6,
    OnGameWin = 7,
    OnUIClick = 8,
};

inline constexpr int kGEventTypeCount = 9;

// The enumeration's own name ("CrossDay"); empty for a value outside it.
std::string_view GEventTypeName(GEventType type);

// A handler without arguments; the subscriber keeps its copy to remove it.
using EventAction = Delegate<>;

class EventManager {
public:
    // The single bus, created on first use.
    static EventManager& GetInstance();
    // Drops the bus with every listener (tests, or a full restart of the game).
    static void ResetInstance();

    void AddListener(GEventType type, const EventAction& handler);
    // Removes the occurrence added last; a handler not in the list changes nothing.
    void RemoveListener(GEventType type, const EventAction& handler);
    // Calls the type's handlers in the order they were added. Changes to the
    // list made by a handler take effect from the next Invoke. A handler that
    // throws is logged and the others still run, so that no listener misses
    // OnExitGame and the raiser always reaches its settings flush.
    void Invoke(GEventType type);

    // Number of handlers of a type (0 for a type without a slot).
    int ListenerCount(GEventType type) const;

private:
    struct Slot {
        bool made = false;
        std::vector<EventAction> handlers;
    };
    Slot* SlotOf(GEventType type, std::string_view operation);

    std::array<Slot, kGEventTypeCount> slots_;
};

}  // namespace game
