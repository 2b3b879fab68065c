#pragma once
// A text tag on a scene object, for code that treats some objects apart (for example
// buttons whose click plays no click sound: tag "IgnoreClick").

#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/object.h"

namespace game {

class ObjectTag : public engine::Cloneable<ObjectTag> {
public:
    std::string tag;

    // The object's tag; empty when it has none.
    static std::string Of(const engine::Object& object) {
        const ObjectTag* found = object.get_component<ObjectTag>();
        return found ? found->tag : std::string();
    }
};

}  // namespace game
