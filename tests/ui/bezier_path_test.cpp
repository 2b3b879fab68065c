#include "ui/bezier_path.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/transform.h"

namespace {

using engine::Vec3;
using game::VisualBezier;

void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(VisualBezierTest, PointsOfTheCurve) {
    const Vec3 p0{0, 0, 0}, p3{8, 0, 4}, c1{0, 8, 0}, c2{8, 8, 0};
    struct Case {
        float t;
        Vec3 expected;
    };
    const Case cases[] = {
        {0, p0},
        {1, p3},
        // (P0 + 3 P1 + 3 P2 + P3) / 8
        {0.5f, {4, 6, 0.5f}},
        // u = 0.75: 27/64 P0 + 27/64 P1 + 9/64 P2 + 1/64 P3
        {0.25f, {(9 * 8 + 8) / 64.0f, (27 * 8 + 9 * 8) / 64.0f, 4 / 64.0f}},
        // Outside 0..1 the curve goes on: u = -1 gives -P0 + 6 P1 - 12 P2 + 8 P3.
        {2, {-96 + 64, 48 - 96, 32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        ExpectNear(VisualBezier::CalcBezierPoint(p0, p3, c1, c2, c.t), c.expected);
    }
}

class BezierObjectsTest : public ::testing::Test {
protected:
    engine::Object& Point(const char* name, Vec3 at) {
        engine::Object& o = root_.create_child(name);
        o.add_component<engine::Transform>().set_local_position(at);
        return o;
    }

    engine::Engine engine_;
    engine::Object& root_ = engine_.scene().create("Path");
};

TEST_F(BezierObjectsTest, SamplingAStraightPathAtTheCurvesTimes) {
    auto& path = root_.add_component<VisualBezier>();
    path.start = Point("start", {10, 20, 0});
    path.target = Point("target", {40, -10, 0});
    // Controls a third and two thirds of the way: the curve is the straight line, evenly.
    path.control_start = Point("c1", {20, 10, 0});
    path.control_target = Point("c2", {30, 0, 0});
    path.flyTime = 2;

    auto curve = path.Curve();
    ASSERT_TRUE(curve);
    EXPECT_EQ(path.Curve(), curve) << "the default curve is made once";
    for (int k = 0; k <= 10; ++k) {
        const float elapsed = path.FlyTime() * static_cast<float>(k) / 10;
        const float t = curve->evaluate(elapsed / path.FlyTime());
        const Vec3 at = VisualBezier::CalcBezierPoint(path.StartPos(), path.TargetPos(),
                                                      path.Ctr1Pos(), path.Ctr2Pos(), t);
        ExpectNear(at, {10 + 3.0f * static_cast<float>(k), 20 - 3.0f * static_cast<float>(k), 0});
    }
    ExpectNear(path.GetCtr1_Start(), {10, -10, 0});
    ExpectNear(path.GetCtr2_End(), {-10, 10, 0});
}

TEST_F(BezierObjectsTest, MovingAnObjectBendsThePathAtTheNextRead) {
    auto& path = root_.add_component<VisualBezier>();
    engine::Object& c1 = Point("c1", {1, 1, 0});
    path.control_start = c1;
    ExpectNear(path.Ctr1Pos(), {1, 1, 0});
    engine::Transform::of(c1)->set_local_position({5, -2, 0});
    ExpectNear(path.Ctr1Pos(), {5, -2, 0});
    // Objects placed under a moved parent move with it.
    engine::Transform& parent = root_.add_component<engine::Transform>();
    parent.set_local_position({100, 0, 0});
    ExpectNear(path.Ctr1Pos(), {105, -2, 0});
    // A point whose object is gone reads as the origin rather than failing.
    c1.destroy();
    ExpectNear(path.Ctr1Pos(), {0, 0, 0});
}

}  // namespace
