#pragma once
// What the translation units of the bottle view share: the sorting offsets inside a
// bottle's band and the bottle's clips. Not for use outside the bottle view.

#include <memory>
#include <string>

#include "engine/animation.h"

namespace game::bottle_view {

// Sorting offset of the mask's front edge inside a bottle's band.
constexpr int kMaskFront = 22;
constexpr const char* kAddGlowClip = "WaterBottle_Glow_WholeNew";

// A clip of the bottle's animation bundle, by name; null when it cannot be loaded.
std::shared_ptr<const engine::AnimationClip> LoadBottleClip(const std::string& name);

}  // namespace game::bottle_view
