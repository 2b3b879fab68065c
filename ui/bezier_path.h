#pragma once
// A flight path across the screen: a cubic Bezier curve from a start object to a target
// object, bent by two control objects, with a flight time and an easing curve. It moves
// nothing itself; an owner reads the points, the time and the curve and flies its object.
// Positions are read from the objects at every call, so moving one bends the path at once.

#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/ease.h"
#include "engine/handle.h"
#include "engine/math2d.h"
#include "engine/object.h"

namespace game {

class VisualBezier : public engine::Cloneable<VisualBezier> {
public:
    VisualBezier() = default;
    // A copy finds its objects again from the paths it was given.
    VisualBezier(const VisualBezier& other);

    engine::Vec3 StartPos() const { return PositionOf(start); }
    engine::Vec3 TargetPos() const { return PositionOf(target); }
    engine::Vec3 Ctr1Pos() const { return PositionOf(control_start); }
    engine::Vec3 Ctr2Pos() const { return PositionOf(control_target); }
    engine::Vec3 GetCtr1_Start() const { return Ctr1Pos() - StartPos(); }
    engine::Vec3 GetCtr2_End() const { return Ctr2Pos() - TargetPos(); }
    // Linear from (0, 0) to (1, 1) when none was set; made once and kept.
    const std::shared_ptr<engine::Curve>& Curve();
    float FlyTime() const { return flyTime; }
    engine::Object* TargetObj() const { return targetObj.get(); }
    engine::Object* AddtionalObj() const { return addtionalObj.get(); }
    void SetTargetObj(engine::Object* object) {
        targetObj = engine::Handle<engine::Object>(object);
    }

    // B(t) = u^3 P0 + 3 t u^2 P1 + 3 u t^2 P2 + t^3 P3 with u = 1 - t; t is not clamped.
    static engine::Vec3 CalcBezierPoint(engine::Vec3 start, engine::Vec3 end, engine::Vec3 ctr1,
                                        engine::Vec3 ctr2, float t);

    engine::Handle<engine::Object> start;
    engine::Handle<engine::Object> target;
    engine::Handle<engine::Object> control_start;
    engine::Handle<engine::Object> control_target;
    engine::Handle<engine::Object> targetObj;
    engine::Handle<engine::Object> addtionalObj;
    float flyTime = 1;
    std::shared_ptr<engine::Curve> curve;

    // Templates name the objects by path from this object ("../Start", "Target"); they are
    // found when the component wakes.
    enum Point { Start, Target, ControlStart, ControlTarget, TargetObject, AdditionalObject };
    static constexpr int kPointCount = 6;
    const std::string& PathOf(Point point) const { return paths_[point]; }
    void SetPath(Point point, std::string path) { paths_[point] = std::move(path); }

protected:
    void awake() override;

private:
    static engine::Vec3 PositionOf(const engine::Handle<engine::Object>& object);
    engine::Handle<engine::Object>& HandleOf(Point point);

    std::string paths_[kPointCount];
};

}  // namespace game
