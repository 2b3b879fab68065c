/*
 * Moves an arrow over a world point while keeping its own depth, then starts its default clip,
 * skipping whichever component is missing.
 */
#include "play/ctr_arrow_guide.h"

#include "engine/animation.h"
#include "engine/object.h"
#include "engine/transform.h"

namespace game {

void CtrArrowGuide::PlayAt(engine::Vec2 world) {
    if (auto* t = object().get_component<engine::Transform>())
        t->set_position({world.x, world.y, t->position().z});
    if (auto* anim = object().get_component<engine::Animation>())
        anim->play();
}

}  // namespace game
