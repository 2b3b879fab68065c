#pragma once
// A scrolling backdrop: the raw image on the same object repeats its picture at the
// picture's own pixel size over the reference canvas and drifts by speedAdd (uv units per
// second of game time).

#include "engine/component.h"
#include "engine/math2d.h"
#include "engine/raw_image.h"

namespace game {

class MoveableTex : public engine::Cloneable<MoveableTex> {
public:
    engine::RawImage* rawImage = nullptr;
    engine::Vec2 speedAdd;
    engine::Vec2 textureSize{256, 256};
    engine::Vec2 uvSize{1, 1};
    engine::Vec2 uvOffset;

protected:
    void start() override;
    void update() override;

private:
    void Apply();
};

}  // namespace game
