/*
 * Treats the pieces that draw one layer of water as a unit: a body, a surface group on top and,
 * except for index 0, an ellipse at the bottom. Calls are passed on to the pieces, which are
 * fetched with get() and tested at each use, so an absent piece is skipped and the getters fall
 * back to zero values. The Init calls come before ScaleHeights, which works from the pieces'
 * initial heights.
 */
#include "play/ctr_water_layer.h"

#include "engine/object.h"
#include "engine/tween.h"
#include "play/water_hooks.h"
#include "play/water_shape_host.h"
#include "puzzle/bottle_shape.h"

namespace game {

CtrWaterLayer::CtrWaterLayer(IWaterShapeHost& bottle, CtrWater& bodyShape,
                             CtrWaterElipseGroup& topShape, CtrWaterElipse* bottomShape)
    : ctrWaterBottle(&bottle),
      ctr_water(bodyShape),
      ctr_water_top(topShape),
      ctr_water_bottom(bottomShape) {}

// Index 2 creates "water2", "waterBottom2" and "waterTop2", in that order under the parent. Each
// piece gets the bottle before the layer is put together.
CtrWaterLayer CtrWaterLayer::Create(IWaterShapeHost& bottle, engine::Object& parent, int index,
                                    float bodyWidth) {
    const std::string suffix = std::to_string(index);
    CtrWater& bodyShape = CtrWater::Create(parent, "water" + suffix, bodyWidth);
    // The layer with index 0 has no bottom ellipse, so every bottom call on it does nothing.
    CtrWaterElipse* bottomShape =
        index > 0 ? &CtrWaterElipse::Create(parent, "waterBottom" + suffix) : nullptr;
    CtrWaterElipseGroup& topShape = CtrWaterElipseGroup::Create(parent, "waterTop" + suffix);
    bodyShape.InitUI(bottle);
    topShape.InitUI(bottle);
    if (bottomShape)
        bottomShape->InitUI(bottle);
    return CtrWaterLayer(bottle, bodyShape, topShape, bottomShape);
}

namespace {

// Accepts null, which is what lets InitBottom be called on a layer without a bottom ellipse.
void InitShape(CtrWaterBase* shape, float baseY, float h, const WaterGeometryData& g) {
    if (shape)
        shape->Init(baseY, h, g.isUpper, g.fullAngle, g.emptyAngle, g.startAngle);
}

}  // namespace

void CtrWaterLayer::InitTopAndBody(float baseY, float initHeight, const WaterGeometryData& g) {
    InitShape(ctr_water_top.get(), baseY, initHeight, g);
    InitShape(ctr_water.get(), baseY, initHeight, g);
}

void CtrWaterLayer::InitBottom(float baseY, float initHeight, const WaterGeometryData& g) {
    InitShape(ctr_water_bottom.get(), baseY, initHeight, g);
}

// The surface takes the light colour; body and bottom share the water colour, so the bottom
// ellipse blends into the body.
void CtrWaterLayer::SetColors(engine::Color water, engine::Color light) {
    if (auto* top = ctr_water_top.get())
        top->SetColor(light);
    if (auto* b = ctr_water.get())
        b->SetColor(water);
    if (auto* bottom = ctr_water_bottom.get())
        bottom->SetColor(water);
}

void CtrWaterLayer::SetColorId(int colorId) {
    IWaterColors& colors = WaterHooks::Colors();
    SetColors(colors.GetColor(colorId), colors.GetLightColor(colorId));
}

// Splits the colours as SetColors does. Both are looked up once at the start, so the tweens run
// towards fixed values.
void CtrWaterLayer::TweenToColorId(int colorId, float seconds) {
    IWaterColors& colors = WaterHooks::Colors();
    const engine::Color water = colors.GetColor(colorId);
    const engine::Color light = colors.GetLightColor(colorId);
    if (auto* top = ctr_water_top.get())
        top->DoColor(light, seconds);
    if (auto* b = ctr_water.get())
        b->DoColor(water, seconds);
    if (auto* bottom = ctr_water_bottom.get())
        bottom->DoColor(water, seconds);
}

void CtrWaterLayer::SetTopHeightAndWidth(float angle, float height, float limit, bool pourOut) {
    if (auto* top = ctr_water_top.get())
        top->SetHeightAndWidth(angle, height, limit, pourOut);
}

// Limit and pourOut are fixed for the body; only the surface is told about pouring out.
void CtrWaterLayer::SetBodyHeightAndWidth(float angle, float height) {
    if (auto* b = ctr_water.get())
        b->SetHeightAndWidth(angle, height, 1, false);
}

void CtrWaterLayer::SetBottomHeightAndWidth(float angle, float height, float limit) {
    if (auto* bottom = ctr_water_bottom.get())
        bottom->SetHeightAndWidth(angle, height, limit, false);
}

void CtrWaterLayer::SetBodySizeX(float w) {
    if (auto* b = ctr_water.get())
        b->SetSizeX(w);
}

void CtrWaterLayer::SetBodySizeY(float h) {
    if (auto* b = ctr_water.get())
        b->SetSizeY(h);
}

void CtrWaterLayer::ScaleHeights(float f, float o) {
    const float a = (1 - f) * o;
    float b = 0;
    if (auto* top = ctr_water_top.get()) {
        b = top->init_water_height * f - a;
        top->SetHeightAndWidth(0, b, 1, false);
    }
    // Without a bottom ellipse the water reaches down to -o, the level that scaling leaves in
    // place. A top at 45 with o 10 then gives a body 55 high.
    float n = -o;
    if (auto* bottom = ctr_water_bottom.get()) {
        n = bottom->init_water_height * f - a;
        bottom->SetHeightAndWidth(0, n, 1, false);
    }
    if (auto* body = ctr_water.get()) {
        body->SetHeightAndWidth(0, body->init_water_height * f - a, 1, false);
        // The body fills the space between the two scaled surfaces, 45 - 15 = 30 in the example,
        // so it needs both results first.
        body->SetSizeY(b - n);
    }
}

// Surface and body rise with the same target, duration and linear ease, which keeps them together.
// The bottom ellipse does not move.
void CtrWaterLayer::TweenRise(CtrWaterRisingEffect* effect, float bodyStart, float target,
                              float seconds, std::function<void()> done) {
    // done is handed to the surface's tween alone. Without a surface it is called right away, so a
    // caller waiting for it is not left hanging.
    if (auto* top = ctr_water_top.get())
        top->TweenRiseWithEffect(effect, target, seconds, engine::Ease::Linear, std::move(done));
    else if (done)
        done();
    if (auto* body = ctr_water.get())
        body->TweenBodyRise(bodyStart, target, seconds, engine::Ease::Linear);
}

// The body is left out, as only the ellipses carry surface sprites. This also stops a running
// wobble.
void CtrWaterLayer::RefreshSurfaceSprites() {
    if (auto* top = ctr_water_top.get())
        top->RefreshSurfaceSprite();
    if (auto* bottom = ctr_water_bottom.get())
        bottom->RefreshSurfaceSprite();
}

void CtrWaterLayer::PlayTopRotateAnim(float startTime, float total, bool big) {
    if (auto* top = ctr_water_top.get())
        top->PlayRotateAnim(startTime, total, big);
}

// A total of 0 stands for a layer without a surface.
std::tuple<float, float, bool> CtrWaterLayer::GetTopAnimState() const {
    if (auto* top = ctr_water_top.get())
        return top->GetTopAnimState();
    return {0.0f, 0.0f, false};
}

bool CtrWaterLayer::IsTopWobbling() const {
    auto* top = ctr_water_top.get();
    return top && top->IsWobbling();
}

engine::Vec2 CtrWaterLayer::GetTopWorldPos() const {
    auto* top = ctr_water_top.get();
    return top ? top->GetWorldPos() : engine::Vec2{};
}

// For the surface group this is the same point as GetTopWorldPos, since its override returns
// GetWorldPos.
engine::Vec2 CtrWaterLayer::GetWaterTopWorldPos() const {
    auto* top = ctr_water_top.get();
    return top ? top->GetWaterTopWorldPos() : engine::Vec2{};
}

void CtrWaterLayer::SetTopSortingOrder(int order) {
    if (auto* top = ctr_water_top.get())
        top->SetSortingOrder(order);
}

void CtrWaterLayer::SetBodySortingOrder(int order) {
    if (auto* b = ctr_water.get())
        b->SetSortingOrder(order);
}

void CtrWaterLayer::SetBottomSortingOrder(int order) {
    if (auto* bottom = ctr_water_bottom.get())
        bottom->SetSortingOrder(order);
}

// Only the surface shows its reflection: a bottom ellipse lies inside the water, where a
// highlight would read as a second surface.
void CtrWaterLayer::SetReflectionSortingOrder() {
    if (auto* top = ctr_water_top.get())
        top->SetReflectionSortingOrder();
}

void CtrWaterLayer::SetTopVisible(bool on) {
    if (auto* top = ctr_water_top.get())
        top->SetVisible(on);
}

// The bottom ellipse follows the body. To show them differently, call SetBottomVisible after this,
// not before.
void CtrWaterLayer::SetBodyVisible(bool on) {
    if (auto* b = ctr_water.get())
        b->SetVisible(on);
    SetBottomVisible(on);
}

void CtrWaterLayer::SetBottomVisible(bool on) {
    if (auto* bottom = ctr_water_bottom.get())
        bottom->SetVisible(on);
}

// Two calls cover all three pieces, because SetBodyVisible includes the bottom.
void CtrWaterLayer::HideAll() {
    SetTopVisible(false);
    SetBodyVisible(false);
}

void CtrWaterLayer::ShowAll() {
    SetTopVisible(true);
    SetBodyVisible(true);
}

// Read from the surface, which InitTopAndBody sets up with the same geometry as the body. The 0
// returned without a surface looks like a real angle to the caller.
float CtrWaterLayer::thetaPourOutStart() const {
    auto* top = ctr_water_top.get();
    return top ? top->thetaPourOutStart : 0;
}

float CtrWaterLayer::thetaPourOutOver() const {
    auto* top = ctr_water_top.get();
    return top ? top->thetaPourOutOver : 0;
}

float CtrWaterLayer::Init_WaterHeight() const {
    auto* top = ctr_water_top.get();
    return top ? top->init_water_height : 0;
}

}  // namespace game
