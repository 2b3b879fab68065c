/*
 * Sets how often a picture repeats across its raw image once at start, then moves the uv offset
 * each frame.
 */
#include "play/moveable_tex.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/object.h"
#include "framework/ui_utils.h"

namespace game {

void MoveableTex::start() {
    rawImage = object().get_component<engine::RawImage>();
    const engine::Vec2 reference = UIUtils::GetReferenceResolution();
    // Repeats per axis: a reference 1024 wide over a 256 texture gives 4. A size of zero or less
    // falls back to one repeat, avoiding the division.
    uvSize = {textureSize.x > 0 ? reference.x / textureSize.x : 1,
              textureSize.y > 0 ? reference.y / textureSize.y : 1};
    uvOffset = {0, 0};
    Apply();
}

void MoveableTex::update() {
    const float dt = static_cast<float>(engine::Engine::current().time().delta_time());
    // Whole pictures dropped: the same view, and the offset keeps its precision.
    uvOffset = {std::fmod(uvOffset.x + speedAdd.x * dt, 1.0f),
                std::fmod(uvOffset.y + speedAdd.y * dt, 1.0f)};
    Apply();
}

void MoveableTex::Apply() {
    if (rawImage)
        rawImage->set_uv_rect({uvOffset.x, uvOffset.y, uvSize.x, uvSize.y});
}

}  // namespace game
