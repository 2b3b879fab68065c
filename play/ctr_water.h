#pragma once
// The body of one water layer: a rectangle of water sprite whose top lies at the layer's
// height, stretched in y to the layer's thickness.

#include <string>

#include "play/ctr_water_base.h"

namespace engine {
class Object;
}

namespace game {

class CtrWater : public CtrWaterBase {
public:
    // Builds a body object under `parent` (a rectangle of `width` x 100 units).
    static CtrWater& Create(engine::Object& parent, const std::string& name, float width);

    float GetWaterSpriteHeight() const;
    float GetWaterSpriteWidth() const;

    void SetHeightAndWidth(float angle, float height, float limit, bool pourOut) override;
    engine::Vec2 GetWaterTopWorldPos() const override;
    float HeightToPosY(float height) const override;
    float GetCurHeight() const override;
};

}  // namespace game
