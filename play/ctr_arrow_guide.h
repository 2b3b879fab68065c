#pragma once
// A pointing arrow that bobs over a world point (its own Animation's default clip). The
// first level's guide does not use it; it is there for lessons that point at a place
// rather than at a bottle.

#include "engine/component.h"
#include "engine/math2d.h"

namespace game {

class CtrArrowGuide : public engine::Cloneable<CtrArrowGuide> {
public:
    // Moves onto `world` and plays the clip from its start.
    void PlayAt(engine::Vec2 world);
};

}  // namespace game
