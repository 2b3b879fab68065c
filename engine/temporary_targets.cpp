/*
 * Lends render targets from a free list matched by exact clamped size, creating one only when none
 * fits; a target moves between the two lists, so it is in one of them at a time.
 */
#include "engine/temporary_targets.h"

#include <algorithm>

namespace engine {

std::shared_ptr<RenderTarget> TemporaryTargets::get(int width, int height, TextureFilter filter) {
    const int w = std::clamp(width, 1, 4096);
    const int h = std::clamp(height, 1, 4096);
    auto found = std::find_if(free_.begin(), free_.end(), [&](const auto& target) {
        return target->width() == w && target->height() == h;
    });
    std::shared_ptr<RenderTarget> target;
    if (found != free_.end()) {
        target = std::move(*found);
        free_.erase(found);
    } else {
        target = RenderTarget::create(w, h);
    }
    // The filter is not part of the match, so a reused target needs it set again.
    target->texture()->set_filter(filter);
    lent_.push_back(target);
    return target;
}

void TemporaryTargets::release(const std::shared_ptr<RenderTarget>& target) {
    const auto found = std::find(lent_.begin(), lent_.end(), target);
    if (found == lent_.end())
        return;
    free_.push_back(std::move(*found));
    lent_.erase(found);
}

}  // namespace engine
