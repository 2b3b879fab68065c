#pragma once
// An event of the bundle system with handlers that take no argument (or one
// argument of type Arg), called in the order they were added.

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "framework/event_bus.h"

namespace game {

class BundleEvent {
public:
    void Add(const EventAction& action) { actions_.push_back(action); }
    void Remove(const EventAction& action) {
        auto it = std::find(actions_.rbegin(), actions_.rend(), action);
        if (it != actions_.rend())
            actions_.erase(std::next(it).base());
    }
    // A handler added or removed while this runs counts from the next call.
    void Invoke() const {
        const auto actions = actions_;
        for (const auto& action : actions) {
            if (action)
                action();
        }
    }
    int Count() const { return static_cast<int>(actions_.size()); }
    void Clear() { actions_.clear(); }

private:
    std::vector<EventAction> actions_;
};

}  // namespace game
