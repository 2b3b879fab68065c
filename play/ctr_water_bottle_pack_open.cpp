// The bottle view's share of the level-open animation and its flight into a delivery bag.

#include <algorithm>
#include <memory>

#include "engine/component_tweens.h"
#include "engine/tween.h"
#include "play/ctr_water_bottle.h"
#include "play/ctr_water_bottle_cap.h"
#include "play/ctr_water_circle.h"
#include "play/ctr_water_qus_mark.h"
#include "play/ctr_water_shining.h"
#include "play/water_game_play.h"

namespace game {

namespace {

constexpr double kPackFlySeconds = 0.4;
constexpr double kPackSitSeconds = 0.25;
// A fraction of the bottle's rect, not a world position: 60% across and half way up. The flight
// steers this point to its targets.
const engine::Vec2 kPackPoint{0.6f, 0.5f};

}  // namespace

// --- Level open

void CtrWaterBottle::PrepareForOpenAni() {
    RefreshAdBottleLook();
    const BottleData* d = data();
    // PlayOpenAni makes the same test before it returns the cap to its home parent, so the two
    // calls belong together.
    const bool complete = d && d->IsComplete();
    // The cap rides with the water while the bottle is hidden and shown.
    if (complete)
        bottleCap->SetParent(animLayer->object());
    // Zero scale hides the bottle and its mask until PlayOpenAni sets both back to 1.
    for (engine::Animation* ani : {bottleOpenAni, maskOpenAni})
        if (auto* t = engine::Transform::of(ani->object()))
            t->set_local_scale({0, 0, 0});
    waterCircle->UpdateScale();
    // A clip still running could overwrite the resting shapes placed below.
    StopOpenAnims();
    ScaleWaterHeights(1);
    // Full height is the resting shape; place every shape as at rest.
    ForceUpdataWaterPos();
    ScaleQusMarks(1);
    RefreshShining(true);
    // Ends tweens left on the bottle's rect, which would otherwise go on moving it during the
    // opening.
    engine::Tweens::current().kill(rectTrans);
}

void CtrWaterBottle::StopOpenAnims() {
    if (bottleOpenAni->is_playing())
        StopBottleClip();
}
void CtrWaterBottle::PlayOpenAni(float /*seconds*/) {
    for (engine::Animation* ani : {bottleOpenAni, maskOpenAni})
        if (auto* t = engine::Transform::of(ani->object()))
            t->set_local_scale({1, 1, 1});
    const BottleData* d = data();
    if (d && d->IsComplete())
        bottleCap->ReturnToHomeParent();
    if (object().active_in_hierarchy() && d && d->TotalColorCount() > 0) {
        // Index of the topmost filled layer, limited to the layers that exist: 5 colours on 4
        // layers give 3. With no layers it is -1, which the next check catches.
        const int top = std::min(d->TotalColorCount(), static_cast<int>(waterLayers.size())) - 1;
        if (top >= 0)
            waterLayers[static_cast<std::size_t>(top)].PlayTopRotateAnim(
                0, isSpecialShapeBottle() ? 1.0f : 0.8f, isSpecialShapeBottle());
    }
}

void CtrWaterBottle::ScaleQusMarks(float fraction) {
    for (CtrWaterQusMark* mark : qusMarks) {
        mark->SetAlpha(1);
        mark->ApplyOpenFraction(fraction);
    }
}

void CtrWaterBottle::ScaleWaterHeights(float fraction) {
    const BottleData* d = data();
    // Without data n is 0 and no layer is touched; colours beyond the last layer are left out.
    const int n = d ? std::min(d->TotalColorCount(), static_cast<int>(waterLayers.size())) : 0;
    for (int i = 0; i < n; ++i)
        waterLayers[static_cast<std::size_t>(i)].ScaleHeights(
            fraction, bottleSize.bottom_start * bottleSize.SizeScale);
}

// --- Pack flight

engine::Vec2 CtrWaterBottle::GetRectWorldPoint(const engine::RectTransform& rect,
                                               engine::Vec2 point) {
    // Measured from the pivot, which is the rect's local origin: for size 100 by 200, pivot (0.5,
    // 0.5) and point (0.6, 0.5), the local point is (10, 0).
    const engine::Vec2 size = rect.rect().size();
    const engine::Vec2 pivot = rect.pivot();
    return rect.transform_point({(point.x - pivot.x) * size.x, (point.y - pivot.y) * size.y});
}

void CtrWaterBottle::MoveRectPointToWorldPos(engine::RectTransform& rect, engine::Vec2 point,
                                             engine::Vec2 world) {
    // Shifts the rect by the distance its point still has to go: from (3, 1) to (5, 4) it moves by
    // (2, 3), with z kept. The point is measured anew on each call, so it stays on course while
    // the scale tween changes the rect's size.
    const engine::Vec2 now = GetRectWorldPoint(rect, point);
    engine::Vec3 p = rect.position();
    p.x += world.x - now.x;
    p.y += world.y - now.y;
    rect.set_position(p);
}

void CtrWaterBottle::PlayPackAnim(engine::Vec2 flyWorld, engine::Vec2 sitWorld, float scale,
                                  std::function<void()> half, std::function<void()> end) {
    // Ends an earlier flight first, so that two sequences do not pull at the same rect.
    packSequence.kill();
    auto& tweens = engine::Tweens::current();
    packSequence = tweens.sequence();
    packSequence.set_link(object());
    // Taken once, before anything moves, as the fixed start of the first leg.
    const engine::Vec2 w0 = GetRectWorldPoint(*rectTrans, kPackPoint);
    SetLayers(WaterGamePlay::CurMaxLayer, WaterGamePlay::CurMaxLayer + WaterGamePlay::kLayerBand);
    engine::RectTransform* rect = rectTrans;
    auto moveAlong = [rect](engine::Vec2 from, engine::Vec2 to) {
        return [rect, from, to](float v) {
            v = std::clamp(v, 0.0f, 1.0f);
            MoveRectPointToWorldPos(*rect, kPackPoint, from + (to - from) * v);
        };
    };
    packSequence.append(tweens.from_to<float>(0, 1, kPackFlySeconds, moveAlong(w0, flyWorld))
                            .set_ease(engine::Ease::InOutSine));
    // Joined to the first leg, so the bottle has its final scale on reaching flyWorld and the
    // second leg only moves it.
    packSequence.join(engine::tween_local_scale(*rectTrans, scale, kPackFlySeconds)
                          .set_ease(engine::Ease::InOutSine));
    // A step the clock lands on within its rounding may be crossed on two frames.
    auto once = [](std::function<void()> action) {
        // The flag is shared, so copies of this callable still run the action once between them.
        // It is set before the call, so a re-entrant step is ignored too.
        return [action = std::move(action), ran = std::make_shared<bool>(false)] {
            if (*ran || !action)
                return;
            *ran = true;
            action();
        };
    };
    // With the times above, half runs 0.4 seconds into the flight and end at 0.65, after the
    // second leg.
    packSequence.append_callback(once(std::move(half)));
    packSequence.append(tweens.from_to<float>(0, 1, kPackSitSeconds, moveAlong(flyWorld, sitWorld))
                            .set_ease(engine::Ease::InOutSine));
    packSequence.append_callback(once(std::move(end)));
}

void CtrWaterBottle::KillRiseAnim() {
    // Acts on the sequence started by PlayPackAnim; tweens made elsewhere on the bottle are not
    // touched.
    packSequence.kill();
}

}  // namespace game
