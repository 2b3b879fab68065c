/*
 * Draws the ring at the water's surface as a back and a front half, so that other things can be
 * sorted between them, and drives the glow values of a separate renderer. Build makes the halves
 * hidden; SetSprite and SetSize give them their measures, which SetScale and SetGlow then divide
 * by, so sizes come first. The glow calls have no effect until InitUI has supplied the renderer.
 */
#include "play/ctr_water_circle.h"

#include <algorithm>

#include "engine/material.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/sprite_renderer.h"
#include "play/bottle_look.h"

namespace game {

namespace {

// A kind without a measured ring: as wide as the inside, a flat ellipse.
constexpr float kRingWidthShare = 0.92f;
// A share of the ring's width, not of the bottle's height: a border 100 wide gives a ring of 92 by
// 27.6.
constexpr float kRingHeightShare = 0.3f;

engine::SpriteRenderer& AddHalf(engine::Object& parent, const char* name) {
    engine::Object& o = parent.create_child(name);
    o.add_component<engine::RectTransform>();
    auto& r = o.add_component<engine::SpriteRenderer>();
    // In sliced mode the size given by SetSize decides how large the half is drawn.
    r.set_draw_mode(engine::SpriteDrawMode::Sliced);
    return r;
}

}  // namespace

CtrWaterCircle& CtrWaterCircle::Build(engine::Object& parent) {
    engine::Object& root = parent.create_child("waterCircle");
    auto& r = root.add_component<engine::RectTransform>();
    // Anchored to the middle of the parent's bottom edge, so positions count upwards from there.
    r.set_anchors({0.5f, 0}, {0.5f, 0});
    auto& circle = root.add_component<CtrWaterCircle>();
    circle.rect = &r;
    circle.back = &AddHalf(root, "back");
    circle.front = &AddHalf(root, "front");
    root.set_active(false);
    return circle;
}

// Created at the first call and the same for every ring; with width, height and alpha at 0 it
// stands for a glow at rest.
const std::shared_ptr<engine::Material>& CtrWaterCircle::SharedGlowMaterial() {
    static const std::shared_ptr<engine::Material> material = [] {
        auto m = std::make_shared<engine::Material>(engine::Shader::glow());
        m->set_float("_Width", 0);
        m->set_float("_Height", 0);
        m->set_float("_Alpha", 0);
        return m;
    }();
    return material;
}

void CtrWaterCircle::Init(float y, float) {
    baseY = y;
}

void CtrWaterCircle::InitUI(engine::Renderer& glow) {
    glowRenderer = &glow;
    // Remembered so that UseSharedGlowMaterial can put it back; this has to be read before any
    // switch to the shared material.
    ownMaterial = glow.shared_material();
    usingShared_ = false;
}

void CtrWaterCircle::SetSprite(const BottleShapeMetrics& size, const engine::Sprite& b,
                               const engine::Sprite& f) {
    if (back)
        back->set_sprite(b);
    if (front)
        front->set_sprite(f);
    SetSize(size);
}

void CtrWaterCircle::SetSize(const BottleShapeMetrics& size) {
    // At least 1, because SetGlow divides by it.
    borderWidth = std::max(size.borderSize.x, 1.0f);
    if (size.circleSize.x > 0 && size.circleSize.y > 0) {
        circleSize = size.circleSize;
    } else {
        const float w = size.borderSize.x * kRingWidthShare;
        circleSize = {w, w * kRingHeightShare};
    }
    if (rect)
        rect->set_size_delta(circleSize);
    for (engine::SpriteRenderer* half : {back, front})
        if (half)
            half->set_size(circleSize);
}

void CtrWaterCircle::SetHeight(float height) {
    SetAchorPos({0, HeightToPosY(height)});
}

void CtrWaterCircle::SetAchorPos(engine::Vec2 pos) {
    if (rect)
        rect->set_anchored_position(pos);
}

// Both measures are taken as shares of the ring's width, then enlarged by a margin of pixelAccOut
// on either side. For a ring 100 wide and pixelAccOut 2, k is 1.04, and a width of 50 gives an x
// scale of 0.52.
void CtrWaterCircle::SetScale(float width, float height) {
    const float rectWidth = std::max(circleSize.x, 1.0f);
    const float k = 2 * pixelAccOut / rectWidth + 1;
    savedScale = {width / rectWidth * k, height / rectWidth * k, k};
    UpdateScale();
}

void CtrWaterCircle::SetAnchorPosXAndWidth(float x, float width, float height) {
    if (rect) {
        // The height set earlier through SetHeight is kept; only x changes.
        engine::Vec2 p = rect->anchored_position();
        p.x = x;
        rect->set_anchored_position(p);
    }
    SetScale(width, height);
}

void CtrWaterCircle::UpdateScale() {
    if (rect)
        rect->set_local_scale(savedScale);
}

void CtrWaterCircle::SetGlow(float w, float h, float alpha) {
    if (!glowRenderer)
        return;
    engine::Material& m = glowRenderer->material();
    // The inner margin on both sides as a share of the border's width, plus w: pixelAccIn 3 on a
    // border of 120 adds 0.05.
    m.set_float("_Width", 2 * pixelAccIn / borderWidth + w);
    m.set_float("_Height", h);
    m.set_float("_Alpha", alpha);
}

void CtrWaterCircle::UseSharedGlowMaterial(bool on) {
    // A repeated call changes nothing, so callers may ask for the same state again.
    if (!glowRenderer || usingShared_ == on)
        return;
    usingShared_ = on;
    glowRenderer->set_shared_material(on ? SharedGlowMaterial() : ownMaterial);
}

void CtrWaterCircle::SetSortingOrders(int backOrder, int frontOrder) {
    if (back)
        back->set_sorting_order(backOrder);
    if (front)
        front->set_sorting_order(frontOrder);
}

void CtrWaterCircle::SetVisible(bool on) {
    if (object().active_self() != on)
        object().set_active(on);
}

void CtrWaterCircle::SetParent(engine::Object& parent) {
    object().set_parent(&parent);
}

bool CtrWaterCircle::Visible() const {
    return object().active_self();
}

float CtrWaterCircle::GlowHeight() const {
    // Read from the material drawn at the moment, which need not be ownMaterial; without a glow
    // renderer it is 0.
    return glowRenderer ? glowRenderer->drawn_material().get_float("_Height") : 0;
}

float CtrWaterCircle::GlowAlpha() const {
    return glowRenderer ? glowRenderer->drawn_material().get_float("_Alpha") : 0;
}

}  // namespace game
