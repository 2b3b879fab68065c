#include "engine/scroll_rect.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/canvas.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/input.h"
#include "engine/rect_transform.h"
#include "engine/screen.h"

namespace {

using engine::ScrollMovementType;
using engine::Vec2;

// Without a camera the canvas is the 540 x 960 screen in pixels, centred.
Vec2 ScreenAt(Vec2 canvas) {
    return {270 + canvas.x, 480 + canvas.y};
}

class ScrollRectTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Object& canvas = engine_.scene().create("Canvas");
        canvas.add_component<engine::Canvas>();
        engine::Object& view = canvas.create_child("View");
        view.add_component<engine::RectTransform>().set_size_delta({200, 300});
        view.add_component<engine::Image>();
        engine::Object& content = view.create_child("Content");
        content_ = &content.add_component<engine::RectTransform>();
        // A column hung from the top, three views tall.
        content_->set_anchors({0.5f, 1}, {0.5f, 1});
        content_->set_pivot({0.5f, 1});
        content_->set_size_delta({200, 900});
        scroll_ = &view.add_component<engine::ScrollRect>();
        scroll_->content_path = "Content";
    }
    void TearDown() override { engine::reset_screen(); }

    void Frame(int frames = 1) { engine_.advance_frames(frames); }
    void Press(Vec2 at) {
        at_ = ScreenAt(at);
        input_.push({engine::InputEventKind::PointerDown, at_});
        Frame();
        // Past the drag threshold, so that what follows moves the content one for one.
        at_ = at_ + Vec2{0, 10};
        input_.push({engine::InputEventKind::PointerMove, at_});
        Frame();
    }
    void Move(Vec2 step, int frames) {
        for (int i = 0; i < frames; ++i) {
            at_ = at_ + step;
            input_.push({engine::InputEventKind::PointerMove, at_});
            Frame();
        }
    }
    void Release() {
        input_.push({engine::InputEventKind::PointerUp, at_});
        Frame();
    }
    float Y() const { return content_->anchored_position().y; }

    engine::Engine engine_;
    engine::Input input_{engine_};
    engine::ScrollRect* scroll_ = nullptr;
    engine::RectTransform* content_ = nullptr;
    Vec2 at_;
};

TEST_F(ScrollRectTest, DraggingPastTheEndFollowsTheMovementType) {
    struct Case {
        ScrollMovementType type;
        // Where the content is after dragging 100 past its top and after letting go.
        bool followsExactly;
        bool staysWithinBounds;
        bool springsBack;
    };
    const Case cases[] = {
        {ScrollMovementType::Unrestricted, true, false, false},
        {ScrollMovementType::Elastic, false, false, true},
        {ScrollMovementType::Clamped, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        scroll_->movement_type = c.type;
        content_->set_anchored_position({0, 0});
        scroll_->stop_movement();
        Press({0, 0});
        // Pulling down moves the content down, past its top edge.
        float lowest = 0;
        for (int i = 0; i < 10; ++i) {
            Move({0, -10}, 1);
            lowest = std::min(lowest, Y());
        }
        if (c.followsExactly)
            EXPECT_FLOAT_EQ(Y(), -100);
        else if (c.staysWithinBounds)
            EXPECT_FLOAT_EQ(lowest, 0);
        else
            EXPECT_TRUE(Y() < 0 && Y() > -100) << Y();
        Release();
        Frame(60);
        if (c.springsBack) {
            EXPECT_NEAR(Y(), 0, 0.5f);
            EXPECT_FLOAT_EQ(scroll_->velocity().y, 0);
        } else {
            // Nothing holds it: it coasts on, further out.
            EXPECT_LT(Y(), -100);
        }
    }
}

TEST_F(ScrollRectTest, AFlingCoastsSlowerAndSlowerUntilItStops) {
    content_->set_size_delta({200, 3000});
    Press({0, 0});
    Move({0, 20}, 8);
    const float released = Y();
    Release();
    ASSERT_GT(scroll_->velocity().y, 500);
    float last = Y();
    float lastStep = 1e9f;
    int frames = 0;
    while (scroll_->velocity().y != 0 && frames < 600) {
        Frame();
        const float step = Y() - last;
        EXPECT_GE(step, 0);
        EXPECT_LE(step, lastStep + 1e-3f);
        lastStep = step;
        last = Y();
        ++frames;
    }
    EXPECT_LT(frames, 600);
    EXPECT_GT(Y(), released + 100);
}

TEST_F(ScrollRectTest, WithoutInertiaOrOnALockedAxisNothingMoves) {
    scroll_->inertia = false;
    scroll_->horizontal = false;
    Press({0, 0});
    Move({15, 20}, 8);
    EXPECT_FLOAT_EQ(content_->anchored_position().x, 0);
    EXPECT_FLOAT_EQ(Y(), 160);
    Release();
    Frame(30);
    EXPECT_FLOAT_EQ(Y(), 160);
}

TEST_F(ScrollRectTest, ASmallContentRestsWherePivotPutsIt) {
    content_->set_size_delta({200, 120});
    Press({0, 0});
    Move({0, 10}, 6);
    Release();
    Frame(60);
    EXPECT_NEAR(Y(), 0, 0.5f);
}

}  // namespace
