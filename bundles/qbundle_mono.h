#pragma once
// The scene object "QBundle" that hosts the bundle system's components and
// routines; it survives scene changes and lives for the whole run.

#include "engine/component.h"
#include "engine/object.h"

namespace game {

class QBundleMono : public engine::Component {
public:
    static constexpr const char* kObjectName = "QBundle";

    // The host component, made with its object on first use in the current engine.
    static QBundleMono& Instance();
    static engine::Object& GetHostObject();
    // Destroys the host object (its routines stop at once) and forgets it (tests).
    static void Reset();

    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
};

}  // namespace game
