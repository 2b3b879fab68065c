#pragma once
// The host of the save-backed modules' timed routines: a component on the persistent
// object "BaseModuleMono", made on first use in the current engine.

#include <memory>

#include "engine/component.h"

namespace game {

class BaseModuleMono : public engine::Component {
public:
    static constexpr const char* kObjectName = "BaseModuleMono";

    static BaseModuleMono& Instance();
    // Destroys the host object, and with it every routine it runs (tests).
    static void ResetInstance();

    // One host per game: a cloned object gets none.
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
};

}  // namespace game
