#pragma once
// Render targets borrowed for the steps of an image effect and given back in the same
// frame; a given-back target of the same size is lent again instead of a new one.

#include "engine/texture.h"

#include <memory>
#include <vector>

namespace engine {

class TemporaryTargets {
public:
    // A target of that size (clamped like RenderTarget::create) with `filter`; its content
    // is whatever was last drawn into it.
    std::shared_ptr<RenderTarget> get(int width, int height,
                                      TextureFilter filter = TextureFilter::Linear);
    // Gives a lent target back; targets it did not lend are ignored.
    void release(const std::shared_ptr<RenderTarget>& target);

    int lent() const { return static_cast<int>(lent_.size()); }
    // Every target made so far (lent or free).
    int made() const { return static_cast<int>(lent_.size() + free_.size()); }

private:
    std::vector<std::shared_ptr<RenderTarget>> lent_;
    std::vector<std::shared_ptr<RenderTarget>> free_;
};

}  // namespace engine
