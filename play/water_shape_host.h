#pragma once
// What a water shape asks of the bottle view it is drawn in: the bottle's measures and
// the surface geometry of its shape. The bottle view implements it.

#include <vector>

#include "engine/sprite.h"
#include "play/water_sprites.h"
#include "puzzle/game_play_mode.h"

namespace game {

class IWaterShapeHost {
public:
    virtual ~IWaterShapeHost() = default;
    // Width_Rect: the bottle rectangle's width in local units.
    virtual float GetWidthRect() const = 0;
    // Pivot x of the rotating part of the bottle.
    virtual float GetRotationPivotX() const = 0;
    // Surface ellipse of the tilted bottle at a height: centre x, width and ellipse height.
    virtual void CalcWaterAnchorPosAndWidth(float angle, float height, float limit, bool pourOut,
                                            float& pos, float& width, float& ellipseHeight) = 0;
    // Separate surface regions of the upright bottle at a height.
    virtual void GetMultipleRegion(float height, float limit, std::vector<float>& positions,
                                   std::vector<float>& widths, std::vector<float>& heights) = 0;
    // Which surface sprites the bottle uses.
    virtual GamePlayMode GetPlayMode() const = 0;
    virtual int GetBottleIndex() const = 0;
    // Surface and reflection sprites of a special-shape bottle; the standard ones otherwise.
    virtual engine::Sprite GetSurfaceSprite() const {
        return WaterSprites::Get(WaterSpriteBundles::kSurface, "shuimian.png");
    }
    virtual engine::Sprite GetReflectionSprite() const {
        return WaterSprites::Get(WaterSpriteBundles::kSurface, "shuimian1.png");
    }
};

}  // namespace game
