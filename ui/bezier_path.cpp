/*
 * Turns six object paths into handles and evaluates the cubic curve they describe. Paths are given
 * before waking, awake() walks them into handles, and the position getters read those handles
 * through PositionOf. CalcBezierPoint keeps no state and works on the vectors its caller passes.
 */
#include "ui/bezier_path.h"

#include "engine/transform.h"

namespace game {

namespace {

// A path of child names from `from`; ".." steps up to the parent.
engine::Object* FollowPath(engine::Object& from, const std::string& path) {
    engine::Object* at = &from;
    std::size_t begin = 0;
    while (at && begin <= path.size()) {
        // "../Start" is cut into ".." and "Start"; min() makes the last name end at the path's
        // end. An empty path returns `from` itself, and a null step ends the walk.
        const std::size_t end = std::min(path.find('/', begin), path.size());
        const std::string name = path.substr(begin, end - begin);
        if (name == "..")
            at = at->parent();
        else if (!name.empty() && name != ".")
            at = at->find_child(name);
        begin = end + 1;
    }
    return at;
}

}  // namespace

VisualBezier::VisualBezier(const VisualBezier& other)
    : Cloneable(other), flyTime(other.flyTime), curve(other.curve) {
    // The handles are not copied, so awake() must resolve them for the copy; the curve object is
    // shared with the original.
    for (int i = 0; i < kPointCount; ++i)
        paths_[i] = other.paths_[i];
}

engine::Handle<engine::Object>& VisualBezier::HandleOf(Point point) {
    switch (point) {
        case Start:
            return start;
        case Target:
            return target;
        case ControlStart:
            return control_start;
        case ControlTarget:
            return control_target;
        case TargetObject:
            return targetObj;
        case AdditionalObject:
            break;
    }
    return addtionalObj;
}

void VisualBezier::awake() {
    for (int i = 0; i < kPointCount; ++i) {
        // An empty path keeps a handle set by code; any other path overwrites it.
        if (!paths_[i].empty())
            HandleOf(static_cast<Point>(i)) =
                engine::Handle<engine::Object>(FollowPath(object(), paths_[i]));
    }
}

const std::shared_ptr<engine::Curve>& VisualBezier::Curve() {
    if (!curve)
        curve = std::make_shared<engine::Curve>(engine::Curve::linear());
    return curve;
}

engine::Vec3 VisualBezier::PositionOf(const engine::Handle<engine::Object>& object) {
    // A lost object or one without a transform reads as the origin.
    const engine::Object* found = object.get();
    const engine::Transform* transform = found ? engine::Transform::of(*found) : nullptr;
    return transform ? transform->position() : engine::Vec3{};
}

engine::Vec3 VisualBezier::CalcBezierPoint(engine::Vec3 start, engine::Vec3 end, engine::Vec3 ctr1,
                                           engine::Vec3 ctr2, float t) {
    const float u = 1 - t;
    // The weights sum to 1: t = 0.5 gives 0.125, 0.375, 0.375 and 0.125.
    const float a = u * u * u;
    const float b = 3 * t * u * u;
    const float c = 3 * u * t * t;
    const float d = t * t * t;
    return {a * start.x + b * ctr1.x + c * ctr2.x + d * end.x,
            a * start.y + b * ctr1.y + c * ctr2.y + d * end.y,
            a * start.z + b * ctr1.z + c * ctr2.z + d * end.z};
}

}  // namespace game
