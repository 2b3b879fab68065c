// The water inside a bottle: layer geometry for a tilt, the shapes that draw it, their
// colours and rises, on the fixed-step clock.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/json.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/sprite_renderer.h"
#include "engine/tween.h"
#include "play/ctr_water_layer.h"
#include "play/ctr_water_rising_effect.h"
#include "play/water_body_geometry.h"
#include "play/water_hooks.h"
#include "play/water_shape_host.h"
#include "play/water_sprites.h"
#include "puzzle/bottle_shape.h"
#include "support/captured_log.h"
#include "support/package_dir.h"

namespace {

using game::CtrWaterLayer;
using game::WaterBottleGeometry;

constexpr float kPi = 3.14159265f;

// With these numbers the mouth lies at 0.97 * 500 = 485 and the water's bottom at 22. Several
// tests derive their expected values from them.
game::BottleSize StandardSize() {
    game::BottleSize size;
    size.bottleID = 104;
    size.pivot = {0.86f, 0.97f};
    size.borderSize = {150, 500};
    size.bottom_start = 22;
    size.waterRate = 0.9f;
    size.SizeScale = 1;
    return size;
}

// A bottle view stand-in: its geometry, and regions a test may set.
class Host : public game::IWaterShapeHost {
public:
    WaterBottleGeometry geometry;
    // Left empty, the real geometry answers. Once set, these positions replace it, and the widths
    // need the same number of entries.
    std::vector<float> regionPositions;
    std::vector<float> regionWidths;

    float GetWidthRect() const override { return geometry.Width_Rect; }
    // Fixed at the standard pivot. Tests that change the pivot in the size change the geometry
    // alone, not this answer.
    float GetRotationPivotX() const override { return 0.86f; }
    void CalcWaterAnchorPosAndWidth(float angle, float height, float limit, bool pourOut,
                                    float& pos, float& width, float& h) override {
        geometry.CalcWaterAnchorPosAndWidth(angle, height, limit, pourOut, pos, width, h);
    }
    void GetMultipleRegion(float height, float limit, std::vector<float>& positions,
                           std::vector<float>& widths, std::vector<float>& heights) override {
        if (regionPositions.empty())
            return geometry.GetMultipleRegion(height, limit, positions, widths, heights);
        positions = regionPositions;
        widths = regionWidths;
        // The heights borrow the widths so that all three lists come back with the same length.
        heights = regionWidths;
    }
    game::GamePlayMode GetPlayMode() const override { return game::GamePlayMode::Normal; }
    int GetBottleIndex() const override { return 0; }
};

class Palette : public game::IWaterColors {
public:
    // The id shows in red, so id 3 gives 0.3, while green and blue tell the water colour from the
    // light one. A check can thus catch a wrong id as well as a wrong kind of colour.
    engine::Color GetColor(int id) override { return {0.1f * id, 0.2f, 0.3f, 1}; }
    engine::Color GetLightColor(int id) override { return {0.1f * id, 0.6f, 0.7f, 1}; }
};

class WaterShapesTest : public testing::Test {
protected:
    void SetUp() override {
        game::WaterSprites::SetLoader(nullptr);
        game::WaterHooks::SetColors(std::make_unique<Palette>());
        root_ = &engine_.scene().create("bottle");
        root_->add_component<engine::RectTransform>().set_size_delta({150, 500});
    }
    void TearDown() override {
        // The colours and the loader are static hooks, so both are put back for the tests that
        // follow.
        game::WaterHooks::SetColors(nullptr);
        game::WaterSprites::UseBundles();
    }

    // A bottle of `capacity` of `maxCapacity` units with its layers built.
    void Build(int capacity, int maxCapacity, game::BottleSize size = StandardSize()) {
        // The measures come first, then the layers, then the layer geometry, which needs both.
        // There is a layer for each of maxCapacity slots even when capacity is smaller. Layers are
        // appended, so a second Build in one test has to clear layers_ first.
        host_.geometry.Setup(size, capacity, maxCapacity, nullptr, false, true);
        for (int i = 0; i < maxCapacity; ++i)
            layers_.push_back(CtrWaterLayer::Create(host_, *root_, i, size.borderSize.x));
        host_.geometry.BuildLayerGeometry(layers_);
    }
    void Run(double seconds) { engine_.advance_seconds(seconds); }

    engine::Engine engine_;
    engine::Tweens tweens_{engine_};
    engine::Object* root_ = nullptr;
    // The layers are created with a reference to this host, so it is declared before them and
    // outlives them.
    Host host_;
    std::vector<CtrWaterLayer> layers_;
};

TEST_F(WaterShapesTest, UprightLayersSitAtTheirOwnTops) {
    Build(4, 4);
    host_.geometry.ForceUpdataWaterPos(0, layers_, 4);
    // One unit of height: layer i fills the space from u * i to u * (i + 1), so layer 2 lies
    // between 2u and 3u.
    const float u = host_.geometry.GetWaterHeight_PerLayer();
    ASSERT_GT(u, 0);
    for (int i = 0; i < 4; ++i) {
        const CtrWaterLayer& layer = layers_[static_cast<std::size_t>(i)];
        EXPECT_NEAR(layer.top()->GetCurHeight(), u * (i + 1), 1e-3) << i;
        EXPECT_NEAR(layer.body()->GetCurHeight(), u * (i + 1), 1e-3) << i;
        // The lowest layer has no layer under it and is left out here; its reach down to the glass
        // is checked through its body below.
        if (i > 0) {
            EXPECT_NEAR(layer.bottom()->GetCurHeight(), u * i, 1e-3) << i;
        }
    }
    // The lowest layer reaches down to the bottle's bottom, the others to the layer below.
    EXPECT_NEAR(layers_[0].body()->GetWaterSpriteHeight(), host_.geometry.GetFirstWaterHeight(),
                1e-3);
    EXPECT_NEAR(layers_[2].body()->GetWaterSpriteHeight(), u, 1e-3);
}

TEST_F(WaterShapesTest, TiltedGeometryFollowsTheLayerAngles) {
    Build(4, 4);
    const auto& g = host_.geometry;
    const game::BottleSize size = StandardSize();
    // The corner's sideways distance over half the mouth's height: 0.14 * 150 = 21 over 0.97 * 500
    // * 0.5 = 242.5, so phi is about 0.086 and the lowest layer's start angle about 1.657 rad.
    const float phi = std::atan((1 - size.pivot.x) * size.borderSize.x /
                                (size.pivot.y * size.borderSize.y * 0.5f));
    EXPECT_NEAR(g.geometryList[0].startAngle, phi + kPi / 2, 1e-4);
    // Each layer starts at the very angle where the one below it ends, so the angle ranges join
    // without a gap or an overlap.
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_FLOAT_EQ(g.geometryList[i].startAngle, g.geometryList[i - 1].emptyAngle);
    // Tilted past a layer's start angle its surface lies at the mouth.
    for (std::size_t i = 0; i < 4; ++i) {
        // A copy, so that asking for a height leaves the built geometry as it was. The angle asked
        // for is 0.01 rad past the layer's emptyAngle, where the height is held at the mouth.
        game::WaterGeometryData record = g.geometryList[i];
        EXPECT_FLOAT_EQ(
            record.GetTiltedHeight(record.emptyAngle + 0.01f, g.Width_Calc, g.Height_Calc),
            g.Height_Calc)
            << i;
    }
    // Pouring over the right corner, a surface rises as the bottle turns, never past the mouth.
    host_.geometry.ForceUpdataWaterPos(0, layers_, 4);
    const float upright = layers_[1].top()->GetCurHeight();
    // A negative angle tilts the bottle over its right corner, the side the geometry was set up
    // for.
    host_.geometry.ForceUpdataWaterPos(-0.6f, layers_, 4);
    const float tilted = layers_[1].top()->GetCurHeight();
    EXPECT_GT(tilted, upright);
    EXPECT_LE(tilted, g.Height_Calc + 1e-3);
}

TEST_F(WaterShapesTest, ExtraBottleUsesItsCapacityLineAndLeavesUpperSlots) {
    Build(2, 4);
    const game::BottleSize size = StandardSize();
    // For two units of four this is 2.3 * 0.9 * 478 / 4, about 247.4, well below the mouth of a
    // full bottle.
    EXPECT_NEAR(host_.geometry.Height_Calc,
                2.3f * size.waterRate * (size.borderSize.y - size.bottom_start) / 4, 1e-3);
    const float before = layers_[3].top()->GetCurHeight();
    // The last argument limits the update to the two lower layers. The fourth keeps its old
    // height, although it exists and has geometry.
    host_.geometry.ForceUpdataWaterPos(-0.4f, layers_, 2);
    EXPECT_FLOAT_EQ(layers_[3].top()->GetCurHeight(), before);
    EXPECT_NE(layers_[1].top()->GetCurHeight(), before);
}

TEST_F(WaterShapesTest, CentredMouthStillGivesFiniteGeometry) {
    testing_support::CapturedLog log;
    // The pivot sits on the middle and then left of it, while the bottle still pours to the right.
    // Formulas that take the distance from the middle to the corner would meet zero and a negative
    // number.
    for (float pivotX : {0.5f, 0.3f}) {
        // Without this the second round would hand the geometry eight layers for four units.
        layers_.clear();
        game::BottleSize size = StandardSize();
        size.pivot.x = pivotX;
        Build(4, 4, size);
        EXPECT_GT(host_.geometry.Width_Calc, 0) << pivotX;
        host_.geometry.ForceUpdataWaterPos(-0.5f, layers_, 4);
        for (const auto& record : host_.geometry.geometryList) {
            EXPECT_TRUE(std::isfinite(record.emptyAngle)) << pivotX;
            EXPECT_TRUE(std::isfinite(record.fullAngle)) << pivotX;
            EXPECT_TRUE(std::isfinite(record.lastHeight)) << pivotX;
        }
    }
}

// Measures a downloaded size file may hold: the water's layers and surfaces stay finite
// at every tilt and between the water bottom and the mouth.
struct OddSize {
    const char* name;
    float bottomStart;
    float pivotY;
    float waterRate;
    float sizeScale;
    int capacity;
    int maxCapacity;
    // The number of drawn layers, kept apart from maxCapacity so that a case can have more layers
    // than units.
    int views;
};

TEST_F(WaterShapesTest, OddMeasuresKeepTheWaterFiniteAndInsideAtEveryTilt) {
    testing_support::CapturedLog log;
    // The mouth is at 485, so a bottom of 600 turns the water's height negative and a bottom of
    // 485 makes it zero. The other rows put zero or a negative number into a factor, or let the
    // counts disagree.
    const std::vector<OddSize> cases = {
        {"standard", 22, 0.97f, 0.9f, 1, 4, 4, 4},
        {"bottom above the mouth", 600, 0.97f, 0.9f, 1, 4, 4, 4},
        {"bottom at the mouth", 485, 0.97f, 0.9f, 1, 4, 4, 4},
        {"no pivot height", 22, 0, 0.9f, 1, 4, 4, 4},
        {"negative water rate", 22, 0.97f, -0.5f, 1, 4, 4, 4},
        {"zero scale", 22, 0.97f, 0.9f, 0, 4, 4, 4},
        {"negative extra capacity", 22, 0.97f, 0.9f, 1, -2, 4, 4},
        {"more views than units", 22, 0.97f, 0.9f, 1, 6, 4, 7},
        {"one unit", 22, 0.97f, 0.9f, 1, 1, 1, 1},
    };
    for (const OddSize& c : cases) {
        layers_.clear();
        game::BottleSize size = StandardSize();
        size.bottom_start = c.bottomStart;
        size.pivot.y = c.pivotY;
        size.waterRate = c.waterRate;
        size.SizeScale = c.sizeScale;
        WaterBottleGeometry& g = host_.geometry;
        // Done by hand and not through Build, because Build makes exactly maxCapacity layers.
        g.Setup(size, c.capacity, c.maxCapacity, nullptr, false, true);
        for (int i = 0; i < c.views; ++i)
            layers_.push_back(CtrWaterLayer::Create(host_, *root_, i, size.borderSize.x));
        g.BuildLayerGeometry(layers_);
        // The height itself may come out negative for such measures. The limit is then 0, and the
        // surfaces have to stay at the bottom within the tolerance.
        const float mouth = std::max(g.Height_Calc, 0.0f);
        // Upright, tilts both ways, upside down, and the exact quarter turn, where a cosine is
        // almost zero and a tangent has no useful value.
        for (float theta : {0.0f, -0.3f, -1.2f, -kPi / 2, -1.9f, kPi, 0.7f}) {
            g.ForceUpdataWaterPos(theta, layers_, c.capacity);
            for (std::size_t i = 0; i < g.geometryList.size(); ++i) {
                const game::WaterGeometryData& r = g.geometryList[i];
                EXPECT_TRUE(std::isfinite(r.fullAngle) && std::isfinite(r.emptyAngle) &&
                            std::isfinite(r.startAngle))
                    << c.name << " slot " << i;
                // Slots above the capacity take no part in the update, so just their angles are
                // checked. A capacity of -2 skips every slot this way, while 6 skips none.
                if (static_cast<int>(i) >= c.capacity)
                    continue;
                EXPECT_GE(r.lastHeight, -1e-3f) << c.name << " slot " << i << " tilt " << theta;
                EXPECT_LE(r.lastHeight, mouth + 1e-3f)
                    << c.name << " slot " << i << " tilt " << theta;
            }
            for (std::size_t i = 0; i < layers_.size(); ++i) {
                const auto* body = layers_[i].body();
                const auto* top = layers_[i].top()->elipses.front();
                // The casts give both shapes one pointer type, so the same checks run on the body
                // and on the surface ellipse. A division by a zero height or width would show up
                // here as an infinite or undefined position or scale.
                for (const game::CtrWaterBase* shape :
                     {static_cast<const game::CtrWaterBase*>(body),
                      static_cast<const game::CtrWaterBase*>(top)}) {
                    const engine::Vec2 p = shape->rectTrans->anchored_position();
                    const engine::Vec3 s = shape->GetScale();
                    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(s.x) &&
                                std::isfinite(s.y))
                        << c.name << " layer " << i << " tilt " << theta;
                }
            }
        }
    }
}

TEST_F(WaterShapesTest, ColourIdGivesBodyWaterColourAndSurfaceLightColour) {
    Build(4, 4);
    Palette palette;
    // The colour applies at once and to three shapes: the body and the lower ellipse take the
    // water colour, the upper ellipse the light one.
    layers_[2].SetColorId(3);
    EXPECT_EQ(layers_[2].body()->shapeRenderer->color(), palette.GetColor(3));
    EXPECT_EQ(layers_[2].bottom()->shapeRenderer->color(), palette.GetColor(3));
    EXPECT_EQ(layers_[2].top()->elipses.front()->shapeRenderer->color(), palette.GetLightColor(3));
    // A colour change tweened over 0.2 s arrives at the new colours.
    layers_[2].TweenToColorId(5, 0.2f);
    Run(0.25);
    // Exact equality is asked for, so the tween has to finish on the target colour itself and not
    // close to it.
    EXPECT_EQ(layers_[2].body()->shapeRenderer->color(), palette.GetColor(5));
    EXPECT_EQ(layers_[2].top()->elipses.front()->shapeRenderer->color(), palette.GetLightColor(5));
}

TEST_F(WaterShapesTest, RiseReachesItsTargetAndASecondRiseEndsTheFirstAtOnce) {
    Build(4, 4);
    host_.geometry.ForceUpdataWaterPos(0, layers_, 4);
    CtrWaterLayer& layer = layers_[1];
    const float u = host_.geometry.GetWaterHeight_PerLayer();
    game::CtrWaterRisingEffect& effect = game::CtrWaterRisingEffect::Create(*root_, 3);
    effect.Show(true);
    int firstDone = 0, secondDone = 0;
    // Starts at 2u, where the top of the second layer already rests, so nothing jumps when the
    // rise begins.
    layer.TweenRise(&effect, 2 * u, 2.5f * u, 0.3f, [&] { ++firstDone; });
    // A third of the way in time. The check asks for a place strictly between the two ends and so
    // does not depend on the easing.
    Run(0.1);
    const float midway = layer.top()->GetCurHeight();
    EXPECT_GT(midway, 2 * u);
    EXPECT_LT(midway, 2.5f * u);
    // The effect rides on the rising surface.
    const engine::Vec3 fx = engine::RectTransform::of(effect.object())->position();
    EXPECT_NEAR(fx.y, layer.top()->GetWorldPos().y, 1e-3);

    // Given 2u as its start although the surface is already higher. The rise has to go on from
    // where the surface stands, or the water would visibly drop back. The first rise's callback
    // runs within this call.
    layer.TweenRise(&effect, 2 * u, 3 * u, 0.3f, [&] { ++secondDone; });
    EXPECT_EQ(firstDone, 1);
    EXPECT_NEAR(layer.top()->GetCurHeight(), midway, 1e-3);
    Run(0.35);
    EXPECT_EQ(firstDone, 1);
    EXPECT_EQ(secondDone, 1);
    EXPECT_NEAR(layer.top()->GetCurHeight(), 3 * u, 1e-3);
    EXPECT_NEAR(layer.body()->GetCurHeight(), 3 * u, 1e-3);
    // The body moves up with its surface but keeps the length of one unit: a rise does not stretch
    // it down to its old bottom.
    EXPECT_NEAR(layer.body()->GetWaterSpriteHeight(), u, 1e-3);
}

TEST_F(WaterShapesTest, SurfaceSizingKeepsScaleAndSkipsInactiveShapes) {
    Build(4, 4);
    game::CtrWaterElipse& elipse = *layers_[1].top()->elipses.front();
    // Repeated on purpose: if each call scaled the result of the one before, five calls would
    // drive the scale away from scaleFactor.
    for (int i = 0; i < 5; ++i)
        elipse.SetAnchorPosXAndWidth(3, 136, 50);
    EXPECT_FLOAT_EQ(elipse.GetScale().z, elipse.scaleFactor);
    EXPECT_FLOAT_EQ(elipse.GetScale().x, elipse.scaleFactor);

    // A height at zero gives a zero-size ellipse, upright or tilted.
    for (float angle : {0.0f, 0.5f}) {
        layers_[1].bottom()->SetHeightAndWidth(angle, 0, 1, false);
        EXPECT_FLOAT_EQ(layers_[1].bottom()->GetScale().x, 0) << angle;
    }
    // Sizing an inactive group changes nothing, not even its height.
    game::CtrWaterElipseGroup& group = *layers_[2].top();
    group.SetHeightAndWidth(0, 100, 1, false);
    group.SetVisible(false);
    // The group is hidden, so this call is dropped and the height from the first one, 100, is
    // still reported.
    group.SetHeightAndWidth(0, 40, 1, false);
    EXPECT_NEAR(group.GetCurHeight(), 100, 1e-3);
}

TEST_F(WaterShapesTest, SeparateRegionsShowOneEllipseEachNearestFirst) {
    Build(4, 4);
    game::CtrWaterElipseGroup& group = *layers_[3].top();
    // Given from left to right. The ellipses are assigned by distance from the middle instead, so
    // 6 comes first, then -40, then 45.
    host_.regionPositions = {-40, 6, 45};
    host_.regionWidths = {30, 50, 20};
    group.SetHeightAndWidth(0, 120, 1, false);
    ASSERT_EQ(group.ActiveCount(), 3);
    const auto anchored = [&](int i) {
        return group.elipses[static_cast<std::size_t>(i)]->rectTrans->anchored_position().x;
    };
    EXPECT_FLOAT_EQ(anchored(0), 6);
    EXPECT_FLOAT_EQ(anchored(1), -40);
    EXPECT_FLOAT_EQ(anchored(2), 45);
    host_.regionPositions = {2};
    host_.regionWidths = {60};
    group.SetHeightAndWidth(0, 120, 1, false);
    // Going from three regions to one turns two ellipses off but keeps them in the list, where a
    // later split can use them again.
    EXPECT_EQ(group.ActiveCount(), 1);
    EXPECT_EQ(group.elipses.size(), 3u);
}

TEST_F(WaterShapesTest, WobbleShowsEveryFrameAndReturnsToTheHeldSprite) {
    std::vector<std::string> asked;
    game::WaterSprites::SetLoader([&](const std::string&, const std::string& name) {
        asked.push_back(name);
        return std::optional<engine::Sprite>(game::WaterSprites::StandIn(name));
    });
    Build(4, 4);
    game::CtrWaterElipse& elipse = *layers_[0].top()->elipses.front();
    // Noted before the wobble starts, as the sprite that has to come back when it ends.
    const std::string held = elipse.shapeRenderer->sprite().name;
    std::vector<std::string> shown;
    elipse.PlayRotateAnim(0, 1, false);
    // The name is noted before each step, so the frame set by the start is included and the held
    // sprite, which returns on the last step, is not. The empty check lets the first pass through,
    // and the limit of 80 ends the loop if the wobble never stops.
    for (int frame = 0; frame < 80 && (shown.empty() || elipse.IsWobbling()); ++frame) {
        shown.push_back(elipse.shapeRenderer->sprite().name);
        engine_.advance_frames(1);
    }
    // Frames 00 to 44 make 45. There may be more entries, since one picture can stay up for
    // several engine frames.
    ASSERT_GE(shown.size(), 45u);
    EXPECT_EQ(shown.front(), "shuimian_00.png");
    // The last frame shown is 44; one frame later the held sprite is back.
    const std::string lastFrame = shown[shown.size() - 1];
    EXPECT_EQ(lastFrame, "shuimian_44.png");
    EXPECT_EQ(elipse.shapeRenderer->sprite().name, held);
    for (int k = 0; k < 45; ++k) {
        char name[32];
        // Two digits with a leading zero, to match the sprite names. Each picture has to appear at
        // least once, so skipping frames to keep up with time would fail here.
        std::snprintf(name, sizeof name, "shuimian_%02d.png", k);
        EXPECT_NE(std::find(shown.begin(), shown.end(), name), shown.end()) << name;
    }
}

}  // namespace

// The shipped bottle kinds as the content build wrote them: size and inside shape.
struct ShippedKind {
    int id = 0;
    game::BottleSize size;
    game::BottleShape shape;
};

// Reads one folder per kind. The error code form of the iterator gives an empty range when the
// directory cannot be opened, so the result is then an empty list and no exception from opening
// it.
std::vector<ShippedKind> ShippedKinds() {
    namespace fs = std::filesystem;
    const fs::path dir =
        testing_support::RemoteDir().parent_path() / ".content_generated/bottles/remote/pathbottle";
    std::vector<ShippedKind> kinds;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
        const auto text = [&](const char* name) {
            std::ifstream in(entry.path() / name);
            return std::string(std::istreambuf_iterator<char>(in), {});
        };
        // A file that cannot be opened reads as empty text, which is not valid JSON, so a folder
        // without a bottle.json is passed over.
        const std::optional<engine::Json> json = engine::parse_json(text("bottle.json"));
        if (!json)
            continue;
        ShippedKind kind;
        kind.size = json->get<game::BottleSize>();
        // Set to 1 so that the geometry works in the same units as the rows and columns of the
        // shape.
        kind.size.SizeScale = 1;
        kind.id = kind.size.bottleID;
        kind.shape = game::BottleShape(text("shape.txt"));
        kinds.push_back(std::move(kind));
    }
    return kinds;
}

// Whether a point of the upright bottle (its bottom middle the origin) is inside the
// shape, within `slack` units.
bool InsideShape(const ShippedKind& kind, engine::Vec2 q, float slack) {
    // Moves the origin from the bottom's middle to the left edge: for a border 150 wide, x = -75
    // becomes column 0.
    const float column = q.x + kind.size.borderSize.x * 0.5f;
    const int row = static_cast<int>(std::lround(q.y));
    // The slack is cut to a whole number for rows but used in full for columns: 4.5 looks four
    // rows up and down and lets a point lie 4.5 columns outside.
    for (int r = row - static_cast<int>(slack); r <= row + static_cast<int>(slack); ++r) {
        if (r < 0 || r >= kind.shape.Height())
            continue;
        const game::ShapeRow& span = kind.shape.Rows()[static_cast<std::size_t>(r)];
        // A row of zero width has no inside, so it must not accept a point that happens to be near
        // its start.
        if (span.width > 0 && column >= span.start - slack &&
            column <= span.start + span.width + slack)
            return true;
    }
    return false;
}

// The ends of every layer's tilted surface line, turned back into the upright bottle
// (its bottom middle the origin), for a geometry already built.
struct SurfaceEnd {
    std::size_t layer;
    float theta;
    engine::Vec2 q;
};
// Works in three steps for each tilt and layer: take the surface's height and extent in the tilted
// view, form its two end points, and turn them back around the pour corner by the opposite angle.
// The result can then be compared with the upright glass.
std::vector<SurfaceEnd> TiltedSurfaceEnds(WaterBottleGeometry& geometry, float pivotX,
                                          std::initializer_list<float> tilts) {
    std::vector<SurfaceEnd> ends;
    const engine::Vec2 p = geometry.PourCornerLocal(pivotX);
    for (float theta : tilts) {
        for (std::size_t i = 0; i < geometry.geometryList.size(); ++i) {
            game::WaterGeometryData record = geometry.geometryList[i];
            const float d =
                record.GetTiltedHeight(theta, geometry.Width_Calc, geometry.Height_Calc);
            float pos = 0, width = 0, h = 0;
            // The pour flag is set once the tilt is larger than the layer's emptyAngle, whichever
            // way the bottle leans.
            geometry.CalcWaterAnchorPosAndWidth(theta, d, 1, std::fabs(theta) > record.emptyAngle,
                                                pos, width, h);
            // A layer with no visible surface at this tilt gives no ends, so the list may be
            // shorter than two for each layer and tilt.
            if (width <= 0)
                continue;
            // The height counts from the water's bottom line, so BaseY brings it to the origin
            // used by the shape.
            const float level = geometry.BaseY() + d;
            const float c = std::cos(theta), s = std::sin(theta);
            for (float x : {pos - width * 0.5f, pos + width * 0.5f}) {
                const engine::Vec2 v{x - p.x, level - p.y};
                // A turn by minus theta around p. With theta at a quarter turn, an offset of (1,
                // 0) from the corner becomes (0, -1).
                ends.push_back({i, theta, {p.x + v.x * c + v.y * s, p.y - v.x * s + v.y * c}});
            }
        }
    }
    return ends;
}

// In every shipped kind, straight, long and shaped, the level surface line of each layer
// at pouring tilts ends on the glass's inside, not in its wall or beyond it.
TEST_F(WaterShapesTest, ShippedKindsPutTiltedSurfacesInsideTheirGlass) {
    const std::vector<ShippedKind> kinds = ShippedKinds();
    if (kinds.empty())
        GTEST_SKIP() << "no bottle kinds built here";
    // These make sure that the loop met both sorts of kinds; without them the test would still
    // pass if one sort were absent from the folder.
    bool sawLong = false, sawShaped = false;
    for (const ShippedKind& kind : kinds) {
        sawLong = sawLong || kind.id == 101 || kind.id == 102;
        sawShaped = sawShaped || kind.id >= 120;
        WaterBottleGeometry geometry;
        geometry.Setup(kind.size, 4, 4, &kind.shape, kind.id >= 120, true);
        // No layers are needed: the records alone are used, and nothing is drawn.
        std::vector<CtrWaterLayer> none;
        geometry.BuildLayerGeometry(none);
        // Three percent of the width, 4.5 units for a bottle 150 wide, allows for a shape stored
        // in whole rows and columns.
        const float slack = 0.03f * kind.size.borderSize.x;
        for (const SurfaceEnd& end :
             TiltedSurfaceEnds(geometry, kind.size.pivot.x, {-0.3f, -0.6f, -0.9f, -1.2f}))
            EXPECT_TRUE(InsideShape(kind, end.q, slack))
                << "kind " << kind.id << " layer " << end.layer << " tilt " << end.theta << " end ("
                << end.q.x << ", " << end.q.y << ")";
    }
    EXPECT_TRUE(sawLong);
    EXPECT_TRUE(sawShaped);
}

// A bottle without a shape file: the tilted surface spans its straight inside from wall
// (or bottom) to wall (or mouth), over either corner.
TEST_F(WaterShapesTest, StraightBottleSurfaceSpansItsInsideAtEveryTilt) {
    const game::BottleSize size = StandardSize();
    for (const bool right : {true, false}) {
        WaterBottleGeometry geometry;
        geometry.Setup(size, 4, 4, nullptr, false, right);
        std::vector<CtrWaterLayer> none;
        geometry.BuildLayerGeometry(none);
        // For the left corner the pivot is mirrored, so 0.86 becomes 0.14, and the tilt changes
        // sign with it.
        const float px = right ? size.pivot.x : 1 - size.pivot.x;
        const float sign = right ? -1.0f : 1.0f;
        // The straight inside takes 90 percent of the border's width: 67.5 to each side of the
        // middle for a width of 150.
        const float half = size.borderSize.x * 0.45f;
        const float mouth = size.borderSize.y * size.pivot.y;
        const std::vector<SurfaceEnd> ends =
            TiltedSurfaceEnds(geometry, px, {sign * 0.2f, sign * 0.7f, sign * 1.1f, sign * 1.45f});
        // Four tilts, four layers and two ends make 32 at most. Asking for 24 leaves room for four
        // lines without width, but keeps the checks below from passing on a nearly empty list.
        EXPECT_GE(ends.size(), 24u);
        int onWall = 0;
        for (const SurfaceEnd& end : ends) {
            EXPECT_LE(std::fabs(end.q.x), half + 0.01f) << end.layer << " " << end.theta;
            EXPECT_GE(end.q.y, geometry.BaseY() - 0.01f) << end.layer << " " << end.theta;
            EXPECT_LE(end.q.y, mouth + 0.01f) << end.layer << " " << end.theta;
            // Counts the ends within 0.01 of either wall. A surface drawn too short would stay
            // within all three limits above, and this count is what reveals it.
            onWall += std::fabs(std::fabs(end.q.x) - half) < 0.01f ? 1 : 0;
        }
        // Most ends touch a wall; the others the bottom or the mouth.
        EXPECT_GT(onWall, static_cast<int>(ends.size()) / 2) << right;
    }
}
