/*
 * Builds and places the sliced sprite rectangle that shows the body of one layer. Heights count
 * from the water bottom while the rectangle is placed by its middle, so the conversions shift by
 * baseY and half the drawn height. The drawn height follows the local scale, so a body must be
 * resized before a height is turned into a position.
 */
#include "play/ctr_water.h"

#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/sprite_renderer.h"
#include "play/water_shape_host.h"
#include "play/water_sprites.h"

namespace game {
namespace {

// Below this margin before the layer has flowed out the body keeps to the pouring side.
constexpr float kNearOutAngle = 0.87266463f;

}  // namespace

CtrWater& CtrWater::Create(engine::Object& parent, const std::string& name, float width) {
    engine::Object& object = parent.create_child(name);
    auto& rect = object.add_component<engine::RectTransform>();
    rect.set_size_delta({width, 100});
    auto& renderer = object.add_component<engine::SpriteRenderer>();
    renderer.set_sprite(WaterSprites::Get(WaterSpriteBundles::kWater, "water.png"));
    renderer.set_draw_mode(engine::SpriteDrawMode::Sliced);
    renderer.set_size({width, 100});
    renderer.set_mask_interaction(engine::MaskInteraction::VisibleInsideMask);
    auto& water = object.add_component<CtrWater>();
    water.shapeRenderer = &renderer;
    water.rectTrans = &rect;
    return water;
}

float CtrWater::GetWaterSpriteHeight() const {
    if (!shapeRenderer || !rectTrans)
        return 0;
    return shapeRenderer->local_bounds().height * rectTrans->local_scale().y;
}

float CtrWater::GetWaterSpriteWidth() const {
    if (!shapeRenderer || !rectTrans)
        return 0;
    return shapeRenderer->local_bounds().width * rectTrans->local_scale().x;
}

// With baseY -50, height 30 and a drawn height of 20 the middle goes to -50 + 30 - 10 = -30, which
// puts the top edge at -20. GetCurHeight is the inverse.
float CtrWater::HeightToPosY(float height) const {
    return baseY + height - GetWaterSpriteHeight() * 0.5f;
}

float CtrWater::GetCurHeight() const {
    if (!rectTrans)
        return 0;
    return rectTrans->anchored_position().y + GetWaterSpriteHeight() * 0.5f - baseY;
}

engine::Vec2 CtrWater::GetWaterTopWorldPos() const {
    if (!rectTrans)
        return {};
    const engine::Vec2 up = rectTrans->up();
    const engine::Vec2 scale = rectTrans->lossy_scale();
    const engine::Vec2 pos = GetWorldPos();
    // The sprite height is in local units; the world length follows the parent's scale.
    const float parentScale =
        rectTrans->local_scale().y != 0 ? scale.y / rectTrans->local_scale().y : 1;
    const float half = GetWaterSpriteHeight() * 0.5f * parentScale;
    return {pos.x + up.x * half, pos.y + up.y * half};
}

void CtrWater::SetHeightAndWidth(float angle, float height, float, bool) {
    if (!rectTrans)
        return;
    const float y = HeightToPosY(height);
    float x = 0;
    if (ownerBottle) {
        const float wr = ownerBottle->GetWidthRect();
        const float px = ownerBottle->GetRotationPivotX();
        const float w = GetWaterSpriteWidth();
        const float o = thetaPourOutOver;
        // The shift lines up one edge of the body. With wr 80, w 100 and px 0.9 the left edge lies
        // at -40, the bottle's left side; near the out angle x is 164, the middle 82 and the left
        // edge 32, at the pivot. Negative angles do the same with the right edge.
        if (angle > 0)
            x = w - ((o - angle < kNearOutAngle) ? (1 - 2 * px) * wr : wr);
        else
            x = ((o + angle < kNearOutAngle) ? (px - (1 - px)) * wr : wr) - w;
    }
    rectTrans->set_anchored_position({x * 0.5f, y});
}

}  // namespace game
