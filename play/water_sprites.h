#pragma once
// Sprites of the water views, by bundle and name. The views draw in the bottle's local
// units, one sprite pixel per unit. A sprite the bundles do not have yet is replaced by a
// plain generated shape of the same role, so a missing asset never leaves a hole.

#include <functional>
#include <optional>
#include <string>

#include "engine/sprite.h"

namespace game {

// The bundles of the water sprites.
struct WaterSpriteBundles {
    static constexpr const char* kWater = "local/sprite_water";
    static constexpr const char* kSurface = "local/sprite_shuimian";
    static constexpr const char* kSurfaceBig = "local/sprite_shuimianbig";
};

class WaterSprites {
public:
    using Loader = std::function<std::optional<engine::Sprite>(const std::string& bundleId,
                                                               const std::string& name)>;
    // The sprite, or the generated stand-in for its role (never invalid).
    static engine::Sprite Get(const std::string& bundleId, const std::string& name);
    // Replaces the lookup (the asset bundles by default); null gives stand-ins only.
    static void SetLoader(Loader loader);
    static void UseBundles();
    // Forgets what was looked up (after the bundles changed, and between tests).
    static void ClearCache();
    // The generated stand-in by name: "water.png", "stream.png", "dot.png", surfaces
    // ("shuimian...") and anything else as a white square.
    static engine::Sprite StandIn(const std::string& name);
};

}  // namespace game
