/*
 * Works out where the water layers of a bottle lie, upright and tilted. Setup turns the size data
 * into pixel measures, BuildLayerGeometry derives each layer's limiting angles from them, and
 * Place then uses those records to lay out the layers for a tilt, so they must run in that order.
 * ForceUpdataWaterPos places at once and has a phase hook place again if the bottle's rotation
 * changed later in the same frame. Layer heights count from the water bottom, and BaseY is added
 * where a height from the bottle's bottom edge is needed. Angles are in radians except where a
 * transform or a shape takes degrees.
 */
#include "play/water_body_geometry.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "framework/debug_tool.h"
#include "play/ctr_water_layer.h"
#include "play/water_shape_host.h"

namespace game {
namespace {

constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;

// atan(num / den) that stays finite when the denominator is 0.
float SafeAtan(float num, float den) {
    // 0 / 0 would give NaN; here it gives 0, while 5 / 0 gives a quarter turn and -5 / 0 the same
    // turn negative.
    if (den == 0)
        return num == 0 ? 0 : std::copysign(kHalfPi, num);
    return std::atan(num / den);
}

}  // namespace

void WaterBottleGeometry::Setup(const BottleSize& size, int capacity, int maxCapacity,
                                const BottleShape* shape, bool specialShape, bool pivotRight) {
    size_ = size;
    // shape_ points at this object's own copy, not at the caller's shape; a caller that passes
    // that copy back skips the self-assignment.
    if (shape && shape != &shapeCopy_)
        shapeCopy_ = *shape;
    shape_ = shape ? &shapeCopy_ : nullptr;
    special_ = specialShape && shape != nullptr;
    pivotRight_ = pivotRight;
    capacity_ = capacity;
    // Divisor of every layer height below, so it can't be 0.
    maxCapacity_ = std::max(maxCapacity, 1);
    const float scale = size.SizeScale;
    Width_Rect = size.borderSize.x * scale;
    Height_Rect = size.borderSize.y * scale;
    const float inside = Height_Rect * size.pivot.y - scale * size.bottom_start;
    perLayer_ = size.waterRate * inside / static_cast<float>(maxCapacity_);
    // A bottle opened to fewer layers gets a lower mouth, 0.3 of a layer above its last one: 2 of
    // 4 layers give 2.3 / 4 of the filled height.
    if (capacity < maxCapacity)
        Height_Calc = (static_cast<float>(capacity) + 0.3f) * size.waterRate *
                      (Height_Rect - scale * size.bottom_start) / static_cast<float>(maxCapacity_);
    else
        Height_Calc = inside;
    // A size file whose water bottom lies above the mouth (or with a negative fill rate)
    // gives negative heights, and the tilt formulas take their square roots: no water.
    if (!(perLayer_ >= 0) || !(Height_Calc >= 0)) {
        DebugTool::LogError(DebugTag::GamePlay, "water height out of range, using none");
        // The negated test also catches NaN, which a plain "less than 0" would let through.
        if (!(perLayer_ >= 0))
            perLayer_ = 0;
        if (!(Height_Calc >= 0))
            Height_Calc = 0;
    }
    // The distance between the pivot and its mirror image: with a width of 100, a pivot.x of 0.9
    // gives 80 and 0.1 gives -80, of which the size is kept below.
    Width_Calc = Width_Rect * (2 * size.pivot.x - 1);
    // A mouth corner at (or left of) the middle gives no pouring width; every angle below
    // divides by it, so keep it at least one unit wide.
    const float minWidth = std::max(scale, 0.001f);
    if (!(std::fabs(Width_Calc) >= minWidth)) {
        DebugTool::LogError(DebugTag::GamePlay, "Width_Calc out of range, using the minimum");
        Width_Calc = minWidth;
    } else {
        Width_Calc = std::fabs(Width_Calc);
    }
    shapeHeights_.clear();
    if (shape_) {
        // These are fractions of the full fill height. With too few of them, LayerTop uses 1 for
        // the slots past the end.
        shapeHeights_ = shape_->GetHeightsForSize(maxCapacity_, size);
        if (static_cast<int>(shapeHeights_.size()) != maxCapacity_)
            DebugTool::LogError(DebugTag::GamePlay, "water count error");
    }
}

float WaterBottleGeometry::BaseY() const {
    return size_.bottom_start * size_.SizeScale;
}

float WaterBottleGeometry::GetMaxWaterHeight() const {
    return perLayer_ + BaseY();
}

float WaterBottleGeometry::GetFirstWaterHeight() const {
    if (special_ && !shapeHeights_.empty())
        return perLayer_ * static_cast<float>(maxCapacity_) * shapeHeights_.front() + BaseY();
    return perLayer_ + BaseY();
}

float WaterBottleGeometry::GetThetaForWater(float zDegrees) {
    // Brings the angle into the range above -180 up to 180, so the sign tells the tilt's side: 270
    // becomes -90, and -190 becomes 170.
    float d = std::fmod(zDegrees, 360.0f);
    if (d < 0)
        d += 360;
    if (d > 180)
        d -= 360;
    return d * kPi / 180.0f;
}

float WaterBottleGeometry::CalcAngle(float radians) {
    return radians / kPi * 180.0f;
}

float WaterBottleGeometry::LayerTop(int slot) const {
    if (special_) {
        const std::size_t i = static_cast<std::size_t>(slot);
        const float fraction = i < shapeHeights_.size() ? shapeHeights_[i] : 1.0f;
        // With perLayer_ 10, 4 layers and a fraction of 0.3, the top is at 12; a plain bottle's
        // slot 2 has its top at 30.
        return perLayer_ * static_cast<float>(maxCapacity_) * fraction;
    }
    return perLayer_ * static_cast<float>(slot + 1);
}

float WaterBottleGeometry::LayerBottom(int slot) const {
    if (slot <= 0)
        return 0;
    if (special_)
        return LayerTop(slot - 1);
    return LayerTop(slot) - perLayer_;
}

void WaterBottleGeometry::BuildLayerGeometry(
    std::vector<CtrWaterLayer>& layers, const std::function<void(int, float)>& questionMarkHeight) {
    const float H = Height_Calc;
    const float W = Width_Calc;
    const float u = perLayer_;
    const engine::Vec2 p = size_.pivot;
    const float phi = SafeAtan((1 - p.x) * size_.borderSize.x, p.y * size_.borderSize.y * 0.5f);
    geometryList.resize(static_cast<std::size_t>(maxCapacity_));
    // Runs bottom up, because each layer above the first reads the emptyAngle of the record below
    // it.
    for (int i = 0; i < maxCapacity_; ++i) {
        const float b = LayerTop(i);
        const bool pourOut = !special_ && b > H * 0.5f;
        // The tilt at which the surface reaches the mouth. Above half height, the surface turns
        // about its middle: H 100, W 80 and b 75 give atan(50 / 80), about 32 degrees. Lower water
        // has become a triangle of equal area by then: b 25 gives atan(62.5 / 25), about 68
        // degrees.
        const float start =
            pourOut ? SafeAtan((H - b) * 2, W) : (b > 0 ? SafeAtan(H * H * 0.5f / W, b) : kHalfPi);
        // At this tilt the surface reaches the bottom's far corner, and the water's cross-section
        // turns into a triangle.
        const float toTri = SafeAtan(2 * b, W);
        const float over =
            i == 0 ? phi + kHalfPi : geometryList[static_cast<std::size_t>(i - 1)].emptyAngle;
        geometryList[static_cast<std::size_t>(i)].Set(b, pourOut, toTri, start, over);
        if (questionMarkHeight)
            questionMarkHeight(i, BaseY() + (b - u * 0.5f) - 20 * size_.SizeScale);
    }
    const float baseY = BaseY();
    WaterGeometryData zero = WaterGeometryData::CreateDefault();
    for (int i = 0; i < maxCapacity_ && i < static_cast<int>(layers.size()); ++i) {
        const std::size_t s = static_cast<std::size_t>(i);
        // A layer's bottom edge moves with the surface of the layer below, so it gets that layer's
        // record; slot 0 rests on the glass and gets a default one.
        layers[s].InitBottom(baseY, LayerBottom(i), i == 0 ? zero : geometryList[s - 1]);
        layers[s].InitTopAndBody(baseY, LayerTop(i), geometryList[s]);
    }
}

engine::Vec2 WaterBottleGeometry::PourCornerLocal(float pivotX) const {
    // Measured from the middle of the bottle's bottom edge: a pivotX of 0.9 at width 100 gives x =
    // 40.
    return {(pivotX - 0.5f) * Width_Rect, Height_Rect * size_.pivot.y};
}

// The surface heights are level heights about the pouring corner, so the shapes' parent
// turns back by the tilt around that corner (which the bottle turns about).
void WaterBottleGeometry::LevelWaterFrame(std::vector<CtrWaterLayer>& layers, float theta) {
    if (layers.empty() || !layers.front().body())
        return;
    engine::Object* parent = layers.front().body()->object().parent();
    engine::RectTransform* frame = parent ? engine::RectTransform::of(*parent) : nullptr;
    if (!frame)
        return;
    float pivotX = size_.pivot.x;
    if (const IWaterShapeHost* host = layers.front().ctrWaterBottle) {
        pivotX = host->GetRotationPivotX();
        // The bottle pours over the mirrored corner when its pivot is not its own one.
        pivotRight_ = std::fabs(pivotX - size_.pivot.x) < 1e-4f;
    }
    const engine::Vec2 p = PourCornerLocal(pivotX);
    const float c = std::cos(-theta), s = std::sin(-theta);
    const engine::Vec2 turned{p.x * c - p.y * s, p.x * s + p.y * c};
    frame->set_local_rotation(-CalcAngle(theta));
    // The turn alone would carry the corner from p to turned; the shift by the difference puts it
    // back. For p (40, 100) and a quarter turn, turned is (100, -40) and the shift (-60, 140).
    frame->set_anchored_position({p.x - turned.x, p.y - turned.y});
}

// The hook captures this, so left in place it would run on a destroyed object.
WaterBottleGeometry::~WaterBottleGeometry() {
    // Only the engine that took the hook still has it.
    if (hook_ && engine::Engine::has_current() && &engine::Engine::current() == hookEngine_)
        hookEngine_->remove_phase_hook(hook_);
}

void WaterBottleGeometry::ForceUpdataWaterPos(float theta, std::vector<CtrWaterLayer>& layers,
                                              int capacity) {
    Place(theta, layers, capacity);
    if (!engine::Engine::has_current())
        return;
    engine::Engine& engine = engine::Engine::current();
    // One hook per engine is enough; it is added again only when the current engine is another
    // one.
    if (!hook_ || hookEngine_ != &engine) {
        hook_ = engine.add_phase_hook(engine::Phase::Tweens, [this] { FollowAfterTweens(); });
        hookEngine_ = &engine;
    }
    followFrame_ = engine.time().frame_count();
    // Only a pointer to the caller's list is kept, so the list must stay alive and in place until
    // this frame's hook has run. The frame number stops later frames from using it.
    followLayers_ = &layers;
    followCapacity_ = capacity;
    followTheta_ = theta;
}

// The tilt is the rotation of the water parent's parent (the bottle's turning part).
void WaterBottleGeometry::FollowAfterTweens() {
    if (!followLayers_ || followFrame_ != engine::Engine::current().time().frame_count())
        return;
    // Each request is followed up once at most.
    followFrame_ = -1;
    std::vector<CtrWaterLayer>& layers = *followLayers_;
    if (layers.empty() || !layers.front().body())
        return;
    engine::Object* water = layers.front().body()->object().parent();
    engine::Object* turning = water ? water->parent() : nullptr;
    const engine::Transform* tilt = turning ? turning->get_component<engine::Transform>() : nullptr;
    if (!tilt)
        return;
    const float theta = GetThetaForWater(tilt->local_rotation());
    // Exact comparison is enough: an unchanged rotation gives the same theta, and the layers
    // already stand right for it.
    if (theta != followTheta_)
        Place(theta, layers, followCapacity_);
}

void WaterBottleGeometry::Place(float theta, std::vector<CtrWaterLayer>& layers, int capacity) {
    // This comes first because it can change pivotRight_, which the surface calculations read.
    LevelWaterFrame(layers, theta);
    const float W = Width_Calc;
    const float H = Height_Calc;
    const int count = std::min(
        {capacity, static_cast<int>(layers.size()), static_cast<int>(geometryList.size())});
    for (int i = 0; i < count; ++i) {
        const std::size_t s = static_cast<std::size_t>(i);
        WaterGeometryData& record = geometryList[s];
        const float d = record.GetTiltedHeight(theta, W, H);
        const bool pourOut = std::fabs(theta) > record.emptyAngle;
        CtrWaterLayer& layer = layers[s];
        layer.SetTopHeightAndWidth(theta, d, shapeHeightLimit, pourOut);
        if (i > 0) {
            // The record below has already had its GetTiltedHeight call for this theta, as the
            // loop goes upwards.
            const float below = geometryList[s - 1].lastHeight;
            layer.SetBottomHeightAndWidth(theta, below, shapeHeightLimit);
            layer.SetBodySizeY(d - below);
        } else {
            layer.SetBodySizeY(GetFirstWaterHeight());
        }
        layer.SetBodyHeightAndWidth(theta, d);
    }
}

engine::Vec2 WaterBottleGeometry::PouringCorner() const {
    const engine::Vec2 p = size_.pivot;
    return {pivotRight_ ? p.x : 1 - p.x, p.y};
}

void WaterBottleGeometry::CalcWaterAnchorPosAndWidth(float angle, float height, float limit,
                                                     bool pourOut, float& pos, float& width,
                                                     float& ellipseHeight) const {
    if (shape_ && shape_->Width() > 0 && Height_Rect > 0) {
        // The shape takes degrees and a height as a fraction of Height_Rect, and its results are
        // fractions of Width_Rect.
        const WaterSurface s = shape_->CalcWaterSurface(
            size_, PouringCorner(), angle * 180 / 3.1415927f, limit, height / Height_Rect, pourOut);
        pos = s.anchorX * Width_Rect;
        width = s.length * Width_Rect;
        ellipseHeight = s.widthFraction * Width_Rect;
        return;
    }
    // A straight bottle: the part of the level surface line that lies inside the tilted
    // glass, from its wall (or bottom) to its other wall (or the mouth).
    const float inside = Width_Rect * 0.9f;
    const engine::Vec2 p = PourCornerLocal(pivotRight_ ? size_.pivot.x : 1 - size_.pivot.x);
    const float c = std::cos(angle), s = std::sin(angle);
    const float level = BaseY() + height;
    // The bottle-upright point of the line's point x: q(x) = q0 + dq * x.
    const engine::Vec2 q0{p.x - p.x * c + (level - p.y) * s, p.y + p.x * s + (level - p.y) * c};
    const engine::Vec2 dq{c, -s};
    // The range of x still inside the glass. Each keep call can only narrow it, so once empty it
    // stays empty. Upright, at width 100, the walls leave -45 to 45, which gives pos 0 and width
    // 90.
    float lo = -1e9f, hi = 1e9f;
    const auto keep = [&lo, &hi](float start, float slope, float min, float max) {
        // The line runs parallel to this pair of limits: it either lies between them and loses
        // nothing, or misses the glass altogether.
        if (std::fabs(slope) < 1e-6f) {
            if (start < min || start > max)
                hi = lo - 1;
            return;
        }
        float a = (min - start) / slope, b = (max - start) / slope;
        if (a > b)
            std::swap(a, b);
        lo = std::max(lo, a);
        hi = std::min(hi, b);
    };
    keep(q0.x, dq.x, -inside * 0.5f, inside * 0.5f);
    keep(q0.y, dq.y, BaseY(), p.y);
    if (!(hi > lo)) {
        pos = 0;
        width = 0;
        ellipseHeight = 0;
        return;
    }
    pos = (lo + hi) * 0.5f;
    width = hi - lo;
    ellipseHeight = inside;
}

void WaterBottleGeometry::GetMultipleRegion(float height, float limit,
                                            std::vector<float>& positions,
                                            std::vector<float>& widths,
                                            std::vector<float>& heights) const {
    positions.clear();
    widths.clear();
    heights.clear();
    if (shape_ && shape_->Width() > 0 && Height_Rect > 0) {
        const WaterRegions r =
            shape_->GetWaterRegions(size_, PouringCorner(), limit, height / Height_Rect);
        for (float v : r.centres)
            positions.push_back(v * Width_Rect);
        for (float v : r.widths)
            widths.push_back(v * Width_Rect);
        for (float v : r.heights)
            heights.push_back(v * Width_Rect);
        return;
    }
    // A straight bottle has one region, as wide as the upright surface in
    // CalcWaterAnchorPosAndWidth, whatever the height or limit.
    positions.push_back(0);
    widths.push_back(Width_Rect * 0.9f);
    heights.push_back(Width_Rect * 0.9f);
}

}  // namespace game
