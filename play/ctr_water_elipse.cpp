/*
 * Draws the flat surface of a water layer as a scaled sprite with a reflection child, and plays a
 * frame-by-frame wobble on it. A height update passes the height to SetHeight, asks the owner
 * bottle for centre, width and ellipse height at that level, and turns these into a local x
 * position and scale. The group does this for several separate regions at once, adding ellipses on
 * demand and deactivating the spare ones. Both classes work through ownerBottle: without it an
 * ellipse cannot be measured, and a single one collapses to zero size.
 */
#include "play/ctr_water_elipse.h"

#include <cmath>
#include <cstdio>

#include "engine/animation.h"
#include "engine/engine.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/sprite_renderer.h"
#include "framework/debug_tool.h"
#include "play/water_shape_host.h"
#include "play/water_sprites.h"

namespace game {
namespace {

constexpr float kZeroHeight = 0.00001f;

// Both ends are included: 18 and 999 are special, 17 and 1000 are not.
bool IsSpecialShapeMode(GamePlayMode mode) {
    const int value = static_cast<int>(mode);
    return value >= 18 && value <= 999;
}

// Pads the frame to two digits, so "shuimian" and 7 give "shuimian_07.png". snprintf cuts a longer
// name off at the buffer size; the longest used here, "shuimian1_46.png", has 16 characters.
std::string FrameName(const char* stem, int frame) {
    char text[32];
    std::snprintf(text, sizeof text, "%s_%02d.png", stem, frame);
    return text;
}

}  // namespace

// --- CtrWaterElipse

CtrWaterElipse& CtrWaterElipse::Create(engine::Object& parent, const std::string& name) {
    // The object and its reflection child are siblings in size, both a square of kDesignWidth. The
    // CtrWaterElipse component comes last and only keeps plain pointers to the renderers and the
    // rect, which belong to the two objects.
    engine::Object& object = parent.create_child(name);
    auto& rect = object.add_component<engine::RectTransform>();
    rect.set_size_delta({kDesignWidth, kDesignWidth});
    auto& renderer = object.add_component<engine::SpriteRenderer>();
    // Pixels outside a sprite mask are not drawn, so the surface needs a mask around it to show at
    // all. The reflection follows the same rule.
    renderer.set_mask_interaction(engine::MaskInteraction::VisibleInsideMask);
    engine::Object& reflection = object.create_child("reflection");
    reflection.add_component<engine::RectTransform>().set_size_delta({kDesignWidth, kDesignWidth});
    auto& reflectionRenderer = reflection.add_component<engine::SpriteRenderer>();
    reflectionRenderer.set_mask_interaction(engine::MaskInteraction::VisibleInsideMask);
    auto& elipse = object.add_component<CtrWaterElipse>();
    elipse.shapeRenderer = &renderer;
    elipse.reflectionRenderer = &reflectionRenderer;
    elipse.rectTrans = &rect;
    return elipse;
}

// The base class gets the bottle first, because RefreshSurfaceSprite chooses its sprites through
// ownerBottle.
void CtrWaterElipse::InitUI(IWaterShapeHost& bottle) {
    CtrWaterBase::InitUI(bottle);
    RefreshSurfaceSprite();
}

float CtrWaterElipse::HeightToPosY(float height) const {
    return baseY + height;
}

// Inverse of HeightToPosY: with baseY 10 and an anchored y of 35 the height is 25.
float CtrWaterElipse::GetCurHeight() const {
    return rectTrans ? rectTrans->anchored_position().y - baseY : 0;
}

engine::Vec2 CtrWaterElipse::GetWaterTopWorldPos() const {
    return GetWorldPos();
}

// Collapses the x and y scale to 0 and centres x, but leaves the object active and its y alone.
void CtrWaterElipse::SetZero() {
    SetAnchorPosXAndWidth(0, 0, 0);
}

// A call on an object that is inactive in the hierarchy is dropped whole, height included, so a
// hidden ellipse keeps its old pose until the next call after it is shown.
void CtrWaterElipse::SetHeightAndWidth(float angle, float height, float limit, bool pourOut) {
    if (!object().active_in_hierarchy())
        return;
    SetHeight(height);
    // Heights up to kZeroHeight count as empty, and the bottle is not asked for a width there.
    if (height <= kZeroHeight || !ownerBottle) {
        SetZero();
        return;
    }
    float pos = 0, width = 0, ellipseHeight = 0;
    ownerBottle->CalcWaterAnchorPosAndWidth(angle, height, limit, pourOut, pos, width,
                                            ellipseHeight);
    // The sprite is drawn 4 units wider than the region: a width of 100 becomes 104.
    SetAnchorPosXAndWidth(pos, width + 4, ellipseHeight);
}

// Sets only x; the vertical position is left as it was. Width and height are both divided by the
// rect's width, since the design rect is square. With a rect 136 wide and scaleFactor 1, width 68
// and h 34 give scales of 0.5 and 0.25.
void CtrWaterElipse::SetAnchorPosXAndWidth(float x, float width, float h) {
    if (!rectTrans)
        return;
    engine::Vec2 anchored = rectTrans->anchored_position();
    anchored.x = x;
    rectTrans->set_anchored_position(anchored);
    // A rect without width would divide by 0, so the old scale stays; x has already been moved by
    // then.
    const float rectWidth = rectTrans->rect().width;
    if (rectWidth == 0)
        return;
    // z is set, not multiplied: repeated calls must not make it drift.
    rectTrans->set_local_scale(
        {width / rectWidth * scaleFactor, h / rectWidth * scaleFactor, scaleFactor});
}

// Makes up for sprites that are not kDesignWidth wide: one of 272 gives 136 / 272 = 0.5. A sprite
// without width gives 1, which avoids the division by 0.
void CtrWaterElipse::InitScaleFactor(const engine::Sprite& surface) {
    const float width = surface.rect.width;
    scaleFactor = width > 0 ? kDesignWidth / width : 1;
}

// The wobble is stopped first, otherwise its next frame would replace the sprites chosen here. The
// new scaleFactor reaches the transform only with the next SetAnchorPosXAndWidth.
void CtrWaterElipse::RefreshSurfaceSprite() {
    StopRotateAnim();
    const bool special = ownerBottle && IsSpecialShapeMode(ownerBottle->GetPlayMode());
    // In special modes the bottle supplies its own pair of sprites; the other modes, and an
    // ellipse without a bottle, share the default pair.
    if (special && ownerBottle) {
        surfaceSprite = ownerBottle->GetSurfaceSprite();
        reflectionSprite = ownerBottle->GetReflectionSprite();
    } else {
        surfaceSprite = WaterSprites::Get(WaterSpriteBundles::kSurface, "shuimian.png");
        reflectionSprite = WaterSprites::Get(WaterSpriteBundles::kSurface, "shuimian1.png");
    }
    if (reflectionRenderer)
        reflectionRenderer->object().set_active(true);
    ResetSprite();
    InitScaleFactor(surfaceSprite);
}

// Returns to the resting look: the sprites stored by RefreshSurfaceSprite and no rotation. The
// wobble only swaps what the renderers show, so the stored sprites survive it.
void CtrWaterElipse::ResetSprite() {
    if (shapeRenderer)
        shapeRenderer->set_sprite(surfaceSprite);
    if (reflectionRenderer)
        reflectionRenderer->set_sprite(reflectionSprite);
    if (rectTrans)
        rectTrans->set_local_rotation(0);
}

// A stopped routine never reaches the ResetSprite at its own end, so that is done here. If nothing
// is running, the sprites are left alone.
void CtrWaterElipse::StopRotateAnim() {
    if (wobble.running()) {
        wobble.stop();
        ResetSprite();
    }
    wobble = {};
}

// The state is stored before the routine starts, because Wobble reads topAnimBig and topAnimTotal.
// A startTime above 0 enters the wobble partway.
void CtrWaterElipse::PlayRotateAnim(float startTime, float total, bool big) {
    StopRotateAnim();
    topAnimTotal = total;
    topAnimBig = big;
    topAnimTime = startTime;
    // An inactive object starts no routine, yet GetCurTopAnimState already reports the new values.
    if (!object().active_in_hierarchy())
        return;
    wobble = object().start_routine(Wobble(startTime));
}

void CtrWaterElipse::ShowFrame(int frame) {
    const char* bundle =
        topAnimBig ? WaterSpriteBundles::kSurfaceBig : WaterSpriteBundles::kSurface;
    if (shapeRenderer)
        shapeRenderer->set_sprite(WaterSprites::Get(bundle, FrameName("shuimian", frame)));
    if (reflectionRenderer)
        reflectionRenderer->set_sprite(WaterSprites::Get(bundle, FrameName("shuimian1", frame)));
}

// Shows one sprite per engine frame, picked by elapsed time rather than by counting, so a slow
// frame rate skips images instead of lengthening the wobble.
engine::Routine CtrWaterElipse::Wobble(float startTime) {
    const int frames = topAnimBig ? kFramesBig : kFramesSmall;
    // The clip is optional: without an animation, or when the clip is missing and logged, the
    // sprite frames below still play.
    if (animation) {
        const char* clip = topAnimBig ? "TopAnim_UpDownBig" : "TopAnim_UpDown";
        if (animation->set_default_clip(clip) && animation->play()) {
            animation->set_time(startTime);
        } else {
            DebugTool::LogError(DebugTag::GamePlay, std::string("missing clip ") + clip);
        }
    }
    // The first pass adds no time, so the image for startTime itself is shown.
    bool first = true;
    for (;;) {
        if (!first)
            topAnimTime += static_cast<float>(engine::Engine::current().time().delta_time());
        first = false;
        bool last = false;
        int k = frames - 1;
        // With a total of 1 second and 45 frames, time 0.5 gives 22.5, cut to frame 22. The min
        // keeps rounding from reaching index 45. Once time is up, or if total is not above 0, the
        // final image shows for one engine frame and the loop ends.
        if (topAnimTime < topAnimTotal && topAnimTotal > 0)
            k = std::min(frames - 1, static_cast<int>(topAnimTime / topAnimTotal * frames));
        else
            last = true;
        ShowFrame(k);
        co_await engine::next_frame();
        if (last)
            break;
    }
    ResetSprite();
}

// The values come in the order of PlayRotateAnim's parameters, so a wobble can be continued on
// another surface from where it stands.
std::tuple<float, float, bool> CtrWaterElipse::GetCurTopAnimState() const {
    return {topAnimTime, topAnimTotal, topAnimBig};
}

// --- CtrWaterElipseGroup

CtrWaterElipseGroup& CtrWaterElipseGroup::Create(engine::Object& parent, const std::string& name) {
    // The group starts with one ellipse because SetElipsesCount copies from the first one and
    // needs it to exist.
    engine::Object& object = parent.create_child(name);
    auto& rect = object.add_component<engine::RectTransform>();
    rect.set_size_delta({CtrWaterElipse::kDesignWidth, CtrWaterElipse::kDesignWidth});
    auto& group = object.add_component<CtrWaterElipseGroup>();
    group.rectTrans = &rect;
    group.elipses.push_back(&CtrWaterElipse::Create(object, "elipse"));
    return group;
}

void CtrWaterElipseGroup::InitUI(IWaterShapeHost& bottle) {
    CtrWaterBase::InitUI(bottle);
    for (CtrWaterElipse* elipse : elipses)
        elipse->InitUI(bottle);
}

float CtrWaterElipseGroup::HeightToPosY(float height) const {
    return baseY + height;
}

float CtrWaterElipseGroup::GetCurHeight() const {
    return rectTrans ? rectTrans->anchored_position().y - baseY : 0;
}

engine::Vec2 CtrWaterElipseGroup::GetWaterTopWorldPos() const {
    return GetWorldPos();
}

engine::Vec3 CtrWaterElipseGroup::GetRisingEffectScale() const {
    return elipses.empty() ? engine::Vec3{1, 1, 1} : elipses.front()->GetRisingEffectScale();
}

// The list grows but does not shrink: going from 3 to 1 keeps three entries and deactivates the
// last two for later use. At least one ellipse must exist when it has to grow.
void CtrWaterElipseGroup::SetElipsesCount(int count) {
    while (static_cast<int>(elipses.size()) < count) {
        CtrWaterElipse& clone =
            CtrWaterElipse::Create(object(), "elipse" + std::to_string(elipses.size()));
        CtrWaterElipse& first = *elipses.front();
        clone.Init(first.baseY, first.init_water_height, first.isTPourOut, first.theta_T2Tri_Shape,
                   first.thetaPourOutStart, first.thetaPourOutOver);
        // SetColor and SetSortingOrder reach only ellipses already in the list, so a later one has
        // to copy the current colour and order from the first.
        if (first.shapeRenderer && clone.shapeRenderer) {
            clone.shapeRenderer->set_color(first.shapeRenderer->color());
            clone.shapeRenderer->set_sorting_order(first.shapeRenderer->sorting_order());
        }
        if (first.reflectionRenderer && clone.reflectionRenderer) {
            clone.reflectionRenderer->set_sorting_order(first.reflectionRenderer->sorting_order());
            clone.reflectionRenderer->set_enabled(first.reflectionRenderer->enabled());
        }
        // This also gives the new ellipse its sprites, which Create leaves unset.
        if (ownerBottle)
            clone.InitUI(*ownerBottle);
        elipses.push_back(&clone);
    }
    for (int i = 0; i < static_cast<int>(elipses.size()); ++i)
        elipses[static_cast<std::size_t>(i)]->object().set_active(i < count);
}

// Counts each ellipse's own flag, so the result does not drop to 0 when only the group is hidden.
int CtrWaterElipseGroup::ActiveCount() const {
    int count = 0;
    for (const CtrWaterElipse* elipse : elipses)
        count += elipse->object().active_self() ? 1 : 0;
    return count;
}

// The group carries the height, while its ellipses receive only x and size. A tilted bottle uses
// one ellipse; an upright one, with an angle of exactly 0, gets one per water region.
void CtrWaterElipseGroup::SetHeightAndWidth(float angle, float height, float limit, bool pourOut) {
    if (!object().active_in_hierarchy() || elipses.empty())
        return;
    SetHeight(height);
    if (angle != 0) {
        SetElipsesCount(1);
        CtrWaterElipse& elipse = *elipses.front();
        if (height <= kZeroHeight || !ownerBottle) {
            elipse.SetAnchorPosXAndWidth(0, 0, 0);
            return;
        }
        float pos = 0, width = 0, ellipseHeight = 0;
        ownerBottle->CalcWaterAnchorPosAndWidth(angle, height, limit, pourOut, pos, width,
                                                ellipseHeight);
        elipse.SetAnchorPosXAndWidth(pos, width + 4, ellipseHeight);
        return;
    }
    if (!ownerBottle)
        return;
    positions_.clear();
    widths_.clear();
    heights_.clear();
    ownerBottle->GetMultipleRegion(height, limit, positions_, widths_, heights_);
    // The three lists are read in parallel, so only entries present in all of them count.
    const std::size_t n = std::min({positions_.size(), widths_.size(), heights_.size()});
    // Without a region one ellipse stays active at zero size.
    if (n == 0) {
        SetElipsesCount(1);
        elipses.front()->SetAnchorPosXAndWidth(0, 0, 0);
        return;
    }
    // Ellipse 0 shows the region nearest the centre line: its wobble and scale are used.
    std::size_t nearest = 0;
    // Positions -40, 5 and 30 pick index 1. The strict comparison keeps the earlier region on a
    // tie.
    for (std::size_t i = 1; i < n; ++i)
        if (std::fabs(positions_[i]) < std::fabs(positions_[nearest]))
            nearest = i;
    // All three lists swap together, or a region would get the width or height of another.
    if (nearest != 0) {
        std::swap(positions_[0], positions_[nearest]);
        std::swap(widths_[0], widths_[nearest]);
        std::swap(heights_[0], heights_[nearest]);
    }
    // The ellipses must exist before the loop indexes them.
    SetElipsesCount(static_cast<int>(n));
    for (std::size_t i = 0; i < n; ++i)
        elipses[i]->SetAnchorPosXAndWidth(positions_[i], widths_[i] + 4, heights_[i]);
}

void CtrWaterElipseGroup::SetColor(engine::Color color) {
    for (CtrWaterElipse* elipse : elipses)
        elipse->SetColor(color);
}

void CtrWaterElipseGroup::DoColor(engine::Color color, float seconds) {
    for (CtrWaterElipse* elipse : elipses)
        elipse->DoColor(color, seconds);
}

void CtrWaterElipseGroup::SetSortingOrder(int order) {
    for (CtrWaterElipse* elipse : elipses)
        elipse->SetSortingOrder(order);
}

void CtrWaterElipseGroup::SetReflectionSortingOrder() {
    for (CtrWaterElipse* elipse : elipses)
        elipse->SetReflectionSortingOrder();
}

// Only a change from hidden to shown resets the sprite, so an old wobble image does not reappear
// and a running wobble is not disturbed by a repeated call.
bool CtrWaterElipseGroup::SetVisible(bool on) {
    if (on && !elipses.empty() && !object().active_self())
        elipses.front()->ResetSprite();
    return CtrWaterBase::SetVisible(on);
}

void CtrWaterElipseGroup::RefreshSurfaceSprite() {
    for (CtrWaterElipse* elipse : elipses)
        elipse->RefreshSurfaceSprite();
}

// Only the first ellipse wobbles, so the state getters below ask that one too.
void CtrWaterElipseGroup::PlayRotateAnim(float startTime, float total, bool big) {
    if (!elipses.empty())
        elipses.front()->PlayRotateAnim(startTime, total, big);
}

std::tuple<float, float, bool> CtrWaterElipseGroup::GetTopAnimState() const {
    if (elipses.empty())
        return {0.0f, 0.0f, false};
    return elipses.front()->GetCurTopAnimState();
}

bool CtrWaterElipseGroup::IsWobbling() const {
    return !elipses.empty() && elipses.front()->IsWobbling();
}

}  // namespace game
