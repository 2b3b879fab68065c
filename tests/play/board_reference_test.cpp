// The water of the play board as a player sees it while bottles pour: drawn offscreen on
// the fixed-step clock, each frame captured after exactly one fixed step.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/bitmap.h"
#include "engine/engine.h"
#include "engine/graphics.h"
#include "engine/input.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/scene.h"
#include "engine/sprite_renderer.h"
#include "framework/save_tool.h"
#include "play/bottle_look.h"
#include "play/ctr_water_bottle.h"
#include "play/ctr_water_flow.h"
#include "play/page_core_play.h"
#include "play/water_game_play.h"
#include "puzzle/bottle_module.h"
#include "puzzle/game_modes.h"
#include "puzzle/puzzle_modules.h"
#include "puzzle/water_game_module.h"
#include "support/core_play_session.h"
#include "support/game_harness.h"
#include "support/offscreen.h"
#include "support/package_dir.h"

namespace {

using game::CtrWaterBottle;
using game::WaterGamePlay;

constexpr double kFrame = 1.0 / 60.0;

std::filesystem::path Reference(const char* name) {
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "reference" / name;
}

int Allowance(const engine::Bitmap&) {
    return testing_support::kBoardDifferingPixels;
}

using Quad = std::array<engine::Vec2, 4>;

bool InsideQuad(const Quad& q, engine::Vec2 p, float margin) {
    // Convex, corners in turn: inside when on the inner side of every edge, `margin` outward.
    float area = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const engine::Vec2 a = q[i], b = q[(i + 1) % 4];
        area += a.x * b.y - b.x * a.y;
    }
    const float sign = area >= 0 ? 1.0f : -1.0f;
    for (std::size_t i = 0; i < 4; ++i) {
        const engine::Vec2 a = q[i], b = q[(i + 1) % 4];
        const engine::Vec2 e{b.x - a.x, b.y - a.y};
        const float length = std::sqrt(e.x * e.x + e.y * e.y);
        if (length == 0)
            return false;
        const float cross = (e.x * (p.y - a.y) - e.y * (p.x - a.x)) / length;
        if (cross * sign < -margin)
            return false;
    }
    return true;
}

class BoardReferenceTest : public testing_support::CorePlayFixture {
public:
    void SetUp() override {
        CorePlayFixture::SetUp();
        if (!Started())
            return;
        // Level 1 is the guided first level: play the second.
        testing_support::StartMainLevel(2);
        ASSERT_NE(page_->Game(), nullptr);
        Wait(1.0);  // the opening slide
    }

    CtrWaterBottle& View(int i) { return *Play().Bottle(i); }
    // The next frame, one fixed step on.
    engine::Bitmap Shot() {
        engine::Bitmap shot;
        h_.game()->graphics().capture_next_frame(
            [&shot](engine::Bitmap frame) { shot = std::move(frame); });
        Frames(1);
        return shot;
    }
    void Tap(int i) {
        std::optional<engine::Vec2> p = engine::Input::screen_point_of(View(i).clickAera->object());
        ASSERT_TRUE(p.has_value()) << i;
        h_.input().tap(*p);
        Frames(1);
    }
    void Pour(int from, int to) {
        Tap(from);
        Wait(0.1);
        Tap(to);
    }
    // Bottles of four units, bottom colour first.
    void SetBoard(const std::vector<std::vector<int>>& bottles) {
        testing_support::SetBoard(*page_, bottles);
        Frames(2);
    }

    // The bottle's glass on the screen, in bitmap pixels (y down), through probe points
    // placed at its tilting rectangle's corners.
    Quad GlassOnScreen(CtrWaterBottle& view, int shotHeight) {
        Quad quad{};
        const std::array<engine::Vec2, 4> corners{engine::Vec2{0, 0}, engine::Vec2{0, 1},
                                                  engine::Vec2{1, 1}, engine::Vec2{1, 0}};
        for (std::size_t i = 0; i < 4; ++i) {
            engine::Object& probe = view.rotationTrans->object().create_child("probe");
            auto& rect = probe.add_component<engine::RectTransform>();
            rect.set_anchors(corners[i], corners[i]);
            rect.set_size_delta({0, 0});
            const std::optional<engine::Vec2> p = engine::Input::screen_point_of(probe);
            probe.destroy();
            EXPECT_TRUE(p.has_value());
            if (p)
                quad[i] = {p->x, static_cast<float>(shotHeight) - p->y};
        }
        return quad;
    }
    // Near-white pixels (surfaces, reflections, frames) outside every glass that were not
    // near-white in `before` (the page's own bright parts stay where they are).
    int BrightOutsideGlass(const engine::Bitmap& shot, const engine::Bitmap& before) {
        std::vector<Quad> glasses;
        for (int i = 0; i < Play().ActiveBottleCount(); ++i)
            glasses.push_back(GlassOnScreen(View(i), shot.height()));
        const auto bright = [](engine::Color32 c) { return std::min({c.r, c.g, c.b}) >= 200; };
        int outside = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                if (!bright(shot.at(x, y)) || bright(before.at(x, y)))
                    continue;
                const engine::Vec2 p{x + 0.5f, y + 0.5f};
                if (std::none_of(glasses.begin(), glasses.end(),
                                 [&](const Quad& q) { return InsideQuad(q, p, 2.5f); }))
                    ++outside;
            }
        return outside;
    }
    // Water renderers that ask to be clipped by the glass but whose order the glass's mask
    // does not cover (the engine draws those unclipped).
    static int UnclippedWater(const CtrWaterBottle& view) {
        const int back = view.waterMask->range_back(), front = view.waterMask->range_front();
        int count = 0;
        CountUnclipped(view.animLayer->object(), back, front, count);
        return count;
    }
    static void CountUnclipped(const engine::Object& o, int back, int front, int& count) {
        if (!o.active_in_hierarchy())
            return;
        if (auto* r = o.get_component<engine::SpriteRenderer>();
            r && r->enabled() &&
            r->mask_interaction() == engine::MaskInteraction::VisibleInsideMask &&
            (r->sorting_order() <= back || r->sorting_order() > front))
            ++count;
        for (std::size_t i = 0; i < o.child_count(); ++i)
            CountUnclipped(o.child(i), back, front, count);
    }
    engine::Object* Surface(CtrWaterBottle& view, int layer) {
        return view.animLayer->object().find_child("waterTop" + std::to_string(layer));
    }
    bool StreamShown() {
        const engine::Scene& scene = h_.engine().scene();
        for (std::size_t i = 0; i < scene.root_count(); ++i)
            if (StreamUnder(scene.root(i)))
                return true;
        return false;
    }
    bool HideStream() {
        engine::Scene& scene = h_.engine().scene();
        for (std::size_t i = 0; i < scene.root_count(); ++i)
            if (HideStreamUnder(scene.root(i)))
                return true;
        return false;
    }
    static bool HideStreamUnder(engine::Object& o) {
        if (auto* flow = o.get_component<game::CtrWaterFlow>();
            flow && o.active_in_hierarchy() && flow->DrawnHeight() > 0) {
            o.set_active(false);
            return true;
        }
        for (std::size_t i = 0; i < o.child_count(); ++i)
            if (HideStreamUnder(o.child(i)))
                return true;
        return false;
    }
    static bool StreamUnder(const engine::Object& o) {
        if (auto* flow = o.get_component<game::CtrWaterFlow>();
            flow && o.active_in_hierarchy() && flow->DrawnHeight() > 0)
            return true;
        for (std::size_t i = 0; i < o.child_count(); ++i)
            if (StreamUnder(o.child(i)))
                return true;
        return false;
    }
};

// A pour to the left of the centre line tilts one way from the mirrored corner, one to the
// right the other way; at every step of the move, the tilt and the way back, what is drawn
// white stays inside some glass (a surface or reflection out of its mask's range would not).
TEST_F(BoardReferenceTest, SurfacesStayInsideTheGlassThroughWholePours) {
    struct Case {
        int from, to;
    };
    for (const Case c : {Case{0, 1}, Case{3, 4}}) {
        SetBoard({{1, 0, 0}, {0}, {2, 1, 2}, {2, 1, 1}, {1}});
        const engine::Bitmap before = Shot();
        Pour(c.from, c.to);
        int tilted = 0;
        for (int frame = 0; frame < 60; frame += 2) {
            const engine::Bitmap shot = Shot();
            if (std::fabs(View(c.from).TiltDegrees()) > 10)
                ++tilted;
            EXPECT_EQ(BrightOutsideGlass(shot, before), 0)
                << "pour " << c.from << " to " << c.to << ", frame " << frame << ", tilt "
                << View(c.from).TiltDegrees();
            for (int i = 0; i < Play().ActiveBottleCount(); ++i)
                EXPECT_EQ(UnclippedWater(View(i)), 0) << "bottle " << i << ", frame " << frame;
            Frames(1);
        }
        EXPECT_GT(tilted, 5) << c.from;
        Wait(2.5);
    }
}

// The water of a tilted bottle is level: its surface turns back by the bottle's tilt in the
// frame the tilt is drawn (the tilt tween runs after the late update), and while the top
// layer flows out it lies at the mouth corner's height.
TEST_F(BoardReferenceTest, SurfaceOfATiltedBottleIsLevelAndAtTheMouthWhilePouring) {
    SetBoard({{1, 0, 0}, {0}, {2, 1, 2}, {2, 1}, {}});
    CtrWaterBottle& source = View(0);
    Pour(0, 1);
    engine::Object* top = Surface(source, 2);
    ASSERT_NE(top, nullptr);
    auto* rect = engine::RectTransform::of(*top);
    ASSERT_NE(rect, nullptr);
    const float startTilt = source.Geometry()[2].thetaPourOutStart * 180 / 3.1415927f;
    const engine::Vec2 u0 = source.animLayer->transform_point({0, 0});
    const engine::Vec2 u1 = source.animLayer->transform_point({0, 1});
    const float unit = std::hypot(u1.x - u0.x, u1.y - u0.y);
    int atMouth = 0;
    for (int frame = 0; frame < 40 && top->active_in_hierarchy(); ++frame) {
        Frames(1);
        const float tilt = source.TiltDegrees();
        float world = std::fmod(rect->rotation(), 360.0f);
        if (world > 180)
            world -= 360;
        if (world < -180)
            world += 360;
        EXPECT_NEAR(world, 0, 0.01f) << "frame " << frame << ", tilt " << tilt;
        if (std::fabs(tilt) > startTilt + 1) {
            ++atMouth;
            EXPECT_NEAR(rect->position().y, source.MouthWorldPos().y, 0.5f * unit)
                << "frame " << frame << ", tilt " << tilt;
        }
    }
    EXPECT_GT(atMouth, 3);
}

// The board at rest, mid-pour (the source tilted over its target, the stream falling from
// its mouth, the target's layer rising) against reviewed pictures in tests/reference/
// (GAME_UPDATE_REFERENCES=1 writes them anew).
TEST_F(BoardReferenceTest, MidPourLooksAsReviewed) {
    SetBoard({{1, 0, 0}, {0}, {2, 1, 2}, {2, 1}, {}});
    Wait(0.5);
    Pour(0, 1);
    // Moved over the target (0.22 s), then a third of the way through the tilt.
    Wait(0.22 + 0.2);
    ASSERT_TRUE(StreamShown());
    ASSERT_GT(View(1).PouringInCount, 0);
    const engine::Bitmap shot = Shot();
    EXPECT_TRUE(testing_support::matches_reference(shot, Reference("board_pouring.png"), 8,
                                                   Allowance(shot)));

    // The same moment without its stream no longer passes for it.
    h_.engine().time().set_time_scale(0);
    const engine::Bitmap still = Shot();
    EXPECT_LE(testing_support::differing_from_reference(still, Reference("board_pouring.png")),
              Allowance(still));
    ASSERT_TRUE(HideStream());
    const engine::Bitmap streamless = Shot();
    EXPECT_GT(testing_support::differing_from_reference(streamless, Reference("board_pouring.png")),
              Allowance(streamless));
    h_.engine().time().set_time_scale(1);
}

// Every bottle of the board restarted as a bottle of `kind`, with the kind's measures and
// sprites from its bundle, scaled into the standard bottle's room, in the same places.
void ShowAsKind(WaterGamePlay& play, game::WaterGame& game, int kind) {
    const game::BottleShapeMetrics shape = game::BottleLook::KindBottleSize(kind);
    ASSERT_EQ(shape.bottleID, kind) << "no measures of kind " << kind;
    const game::BottleSpriteSet sprites = game::BottleLook::KindBottleSprites(kind);
    for (int i = 0; i < play.ActiveBottleCount(); ++i) {
        CtrWaterBottle& view = *play.Bottle(i);
        const game::BottleShapeMetrics standard = view.GetBottleSize();
        game::BottleShapeMetrics m = shape;
        // As large as fits the standard bottle's box, so neighbours do not overlap.
        m.SizeScale =
            standard.SizeScale * std::min(standard.borderSize.y / shape.borderSize.y,
                                          standard.borderSize.x * 1.3f / shape.borderSize.x);
        view.StartGame(game, i, m, sprites, view.initAnchorPos, 0);
    }
}

// A board of a shaped kind at rest: each layer's body fills the glass's inside and its
// surface spans the glass at that height, where the shape is narrow or wide.
TEST_F(BoardReferenceTest, ShapedBoardAtRestLooksAsReviewed) {
    SetBoard({{1, 0, 0}, {0}, {2, 1, 2}, {2, 1}, {}});
    ShowAsKind(Play(), *page_->Game(), 120);
    Wait(0.5);
    const engine::Bitmap shot = Shot();
    EXPECT_TRUE(testing_support::matches_reference(shot, Reference("board_shaped_rest.png"), 8,
                                                   Allowance(shot)));
}

// The level's special-shape bottle mid-pour: its layer rises under the stream with the big
// splash, its surfaces are the shape's own.
TEST_F(BoardReferenceTest, SpecialShapeMidPourLooksAsReviewed) {
    std::vector<std::vector<int>> board(page_->Game()->Bottles.size());
    ASSERT_GE(board.size(), 3u);
    SetBoard(board);
    const int shaped = testing_support::MakeShapedBottle(*page_);
    ASSERT_GE(shaped, 0) << "the level's mode has no shaped bottle";
    const int source = shaped == 0 ? 1 : 0;
    const int other = shaped == 2 ? 1 : 2;
    board[static_cast<std::size_t>(shaped)] = {1, 0};
    board[static_cast<std::size_t>(source)] = {2, 0, 0};
    board[static_cast<std::size_t>(other)] = {1, 2, 2};
    SetBoard(board);
    ASSERT_EQ(testing_support::MakeShapedBottle(*page_), shaped);
    Wait(0.5);
    Pour(source, shaped);
    Wait(0.22 + 0.3);
    ASSERT_TRUE(StreamShown());
    ASSERT_GT(View(shaped).PouringInCount, 0);
    const engine::Bitmap shot = Shot();
    EXPECT_TRUE(testing_support::matches_reference(shot, Reference("board_special_pouring.png"), 8,
                                                   Allowance(shot)));
}

}  // namespace

namespace {
// The level's own arrangement: an immovable bottle of a special layout is drawn as the
// layout's kind, every other bottle as the standard one, and no two frames overlap.
TEST_F(BoardReferenceTest, SpecialLayoutDrawsItsImmovableBottleAsItsKind) {
    game::WaterGame& g = *page_->Game();
    ASSERT_TRUE(g.IsSpecialLayoutMode());
    int shaped = -1;
    for (int i = 0; i < static_cast<int>(g.Bottles.size()) && shaped < 0; ++i) {
        if (game::GamePlayConst::GetPuzzleShapeId(g.PlayMode, i) !=
            game::GamePlayConst::DefaultPuzzleId)
            shaped = i;
    }
    ASSERT_GE(shaped, 0) << "the level's mode has no shaped bottle";
    const int kind = game::GamePlayConst::GetPuzzleShapeId(g.PlayMode, shaped);
    for (std::size_t i = 0; i < g.Bottles.size(); ++i)
        g.Bottles[i].isLimitMoveable = static_cast<int>(i) == shaped;
    Play().RefreshBottleState();
    Frames(2);

    struct Box {
        float left, right, bottom, top;
    };
    std::vector<Box> boxes;
    for (int i = 0; i < Play().ActiveBottleCount(); ++i) {
        const game::BottleShapeMetrics m = View(i).GetBottleSize();
        EXPECT_EQ(m.bottleID, i == shaped ? kind : game::GamePlayConst::DefaultPuzzleId) << i;
        const engine::Vec2 at = View(i).initAnchorPos;
        const engine::Vec2 half = m.borderSize * (m.SizeScale / 2);
        boxes.push_back({at.x - half.x, at.x + half.x, at.y - half.y, at.y + half.y});
    }
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        for (std::size_t k = i + 1; k < boxes.size(); ++k) {
            const float dx =
                std::min(boxes[i].right, boxes[k].right) - std::max(boxes[i].left, boxes[k].left);
            const float dy =
                std::min(boxes[i].top, boxes[k].top) - std::max(boxes[i].bottom, boxes[k].bottom);
            EXPECT_FALSE(dx > 0.5f && dy > 0.5f) << "bottles " << i << " and " << k << " overlap";
        }
    }
}

}  // namespace
