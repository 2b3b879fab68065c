/*
 * Builds small canvas scenes in a real engine, feeds pointer, finger, back key and focus events to
 * an Input, and checks which objects hear what and in what order. The fixture owns the engine, the
 * input and one log; recorder components on the scene's objects append "object:event" strings to
 * that log. A test normally makes its scene, queues events, runs a frame so that they are handled,
 * and then compares the whole log, so an extra or misplaced event fails it just as a missing one
 * does. Hit tests skip the queue and ask the raycast directly. The window coordinate test stands
 * apart and needs no engine.
 */
#include "engine/input.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "drawing_fixtures.h"
#include "engine/canvas.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/rect_transform.h"
#include "engine/screen.h"
#include "engine/texture.h"
#include "engine/window_events.h"
#include "support/captured_log.h"

#include <stdexcept>

namespace {

using engine::Object;
using engine::PointerEvent;
using engine::Vec2;
using Log = std::vector<std::string>;

// Without a camera a root canvas is the 540 x 960 screen in pixels, centred: canvas
// point (x, y) is screen point (270 + x, 480 + y).
Vec2 at(float x, float y) {
    return {270 + x, 480 + y};
}

// Common base of the listening components. They share one log, which keeps the order of events
// across different objects. The pointer has to be set before the first event arrives, as note()
// uses it unchecked; record() does that.
class Recorder : public engine::Component {
public:
    Log* log = nullptr;
    // Gives no copy, since no test here clones an object that carries a recorder.
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }

protected:
    // Joins the owner's name and the event, so a press on object "b" is logged as "b:down".
    void note(const char* what) { log->push_back(object().name() + ":" + what); }
};

// Kept apart from Drags so that an object can take clicks without being a drag target; the test of
// a list with an item inside it depends on that.
struct Clicks : Recorder,
                engine::PointerDownHandler,
                engine::PointerUpHandler,
                engine::PointerClickHandler {
    void on_pointer_down(const PointerEvent&) override { note("down"); }
    void on_pointer_up(const PointerEvent&) override { note("up"); }
    void on_pointer_click(const PointerEvent&) override { note("click"); }
};

// May sit on the same object as Clicks. Both then write to the same log, which shows how drag
// events fall between the press and the release.
struct Drags : Recorder, engine::BeginDragHandler, engine::DragHandler, engine::EndDragHandler {
    void on_begin_drag(const PointerEvent&) override { note("begin"); }
    void on_drag(const PointerEvent&) override { note("drag"); }
    void on_end_drag(const PointerEvent&) override { note("end"); }
};

// Logs only the crossings, so a move that stays within the same object leaves no entry.
struct Hovers : Recorder, engine::PointerEnterHandler, engine::PointerExitHandler {
    void on_pointer_enter(const PointerEvent&) override { note("enter"); }
    void on_pointer_exit(const PointerEvent&) override { note("exit"); }
};

class InputTest : public ::testing::Test {
protected:
    // Restores the global screen state, so that a size left by one test does not shift the points
    // that at() works out for the next.
    void TearDown() override { engine::reset_screen(); }

    // Makes a root canvas. With equal orders the one created later lies on top.
    Object& canvas(const char* name, int order = 0) {
        Object& o = engine_.scene().create(name);
        o.add_component<engine::Canvas>().set_sorting_order(order);
        return o;
    }
    // A 100 x 100 image centred at canvas point `centre`.
    Object& box(Object& parent, const char* name, Vec2 centre = {}, Vec2 size = {100, 100}) {
        Object& o = parent.create_child(name);
        auto& rt = o.add_component<engine::RectTransform>();
        rt.set_anchored_position(centre);
        rt.set_size_delta(size);
        o.add_component<engine::Image>();
        return o;
    }
    // Adds a recorder and joins it to the fixture's log at once. R has to derive from Recorder;
    // calling it twice with different types puts both on one object.
    template <typename R>
    R& record(Object& o) {
        R& r = o.add_component<R>();
        r.log = &log_;
        return r;
    }
    // Needs no frame, as it calls the raycast itself. A null result becomes "none", so no object
    // should bear that name.
    std::string hit(Vec2 screen) {
        engine::Graphic* g = input_.raycast(screen);
        return g ? g->object().name() : "none";
    }
    void frame() { engine_.advance_frames(1); }

    // Has to stay ahead of input_, whose constructor takes it. Members are destroyed in reverse
    // order, so the engine also outlives the input.
    engine::Engine engine_;
    engine::Input input_{engine_};
    Log log_;
};

// One change to a scene that already holds both boxes, and the name of the object that should then
// be hit at the centre.
struct RaycastCase {
    const char* name;
    std::function<void(InputTest&, Object& low, Object& high)> setup;
    const char* expected;
};

// "low" and "high" overlap at the centre; "high" is later in the hierarchy.
TEST_F(InputTest, RaycastFindsTheTopmostTargetHonouringSortingAndGroups) {
    const std::vector<RaycastCase> cases = {
        {"later sibling is on top", [](InputTest&, Object&, Object&) {}, "high"},
        {"not a raycast target",
         [](InputTest&, Object&, Object& high) {
             high.get_component<engine::Image>()->set_raycast_target(false);
         },
         "low"},
        {"invisible click area still hit",
         [](InputTest&, Object&, Object& high) {
             // Zero alpha hides the image but does not stop it from being hit, unlike clearing its
             // raycast target flag.
             high.get_component<engine::Image>()->set_alpha(0);
         },
         "high"},
        {"disabled graphic",
         [](InputTest&, Object&, Object& high) {
             high.get_component<engine::Image>()->set_enabled(false);
         },
         "low"},
        {"inactive object", [](InputTest&, Object&, Object& high) { high.set_active(false); },
         "low"},
        {"group that lets touches through",
         [](InputTest&, Object&, Object& high) {
             // The group sits on the same object as the image and covers it too, so the ray passes
             // on to "low".
             high.add_component<engine::CanvasGroup>().set_blocks_raycasts(false);
         },
         "low"},
        {"a group ignoring its parents blocks again",
         [](InputTest&, Object&, Object& high) {
             // The outer group lets touches through, which would also cover the child. The child's
             // own group ignores its parents, so "inner" is hit although "high" around it is not.
             high.add_component<engine::CanvasGroup>().set_blocks_raycasts(false);
             Object& inner = high.create_child("inner");
             inner.add_component<engine::RectTransform>();
             inner.add_component<engine::Image>();
             inner.add_component<engine::CanvasGroup>().set_ignore_parent_groups(true);
         },
         "inner"},
        {"fully faded group still takes touches",
         [](InputTest&, Object&, Object& high) {
             // Fading a group changes only how it looks; whether it blocks is a separate setting.
             high.add_component<engine::CanvasGroup>().set_alpha(0);
         },
         "high"},
        {"higher canvas order wins over hierarchy",
         [](InputTest&, Object& low, Object&) {
             low.add_component<engine::Canvas>().set_sorting_order(3);
             // The flag is what makes the order of 3 count inside the root canvas. The next case
             // sets the same order without it, and "high" stays on top.
             low.get_component<engine::Canvas>()->set_override_sorting(true);
         },
         "low"},
        {"nested canvas without override sorts with its root",
         [](InputTest&, Object& low, Object&) {
             low.add_component<engine::Canvas>().set_sorting_order(3);
         },
         "high"},
        {"graphic outside any canvas is not hit",
         [](InputTest&, Object&, Object& high) { high.set_parent(nullptr); }, "low"},
        {"point outside the rectangle",
         [](InputTest&, Object&, Object& high) {
             // The box is 100 wide, so it now spans x from 150 to 250 and leaves the centre to
             // "low".
             high.get_component<engine::RectTransform>()->set_anchored_position({200, 0});
         },
         "low"},
        {"rotated rectangle",
         [](InputTest&, Object& low, Object& high) {
             // A thin bar turned upright covers the centre; the low box moved away.
             low.get_component<engine::RectTransform>()->set_anchored_position({200, 200});
             auto* rt = high.get_component<engine::RectTransform>();
             rt->set_size_delta({200, 10});
             rt->set_local_rotation(90);
         },
         "high"},
    };
    for (const RaycastCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a scene of its own; boxes left from the case before would still
        // lie under the tested point.
        engine_.scene().load_scene();
        frame();
        Object& root = canvas("canvas");
        Object& low = box(root, "low");
        Object& high = box(root, "high");
        // Runs after both boxes exist, so a case changes the finished hierarchy. The hit test
        // follows without a frame between, so the raycast has to see the changes at once.
        c.setup(*this, low, high);
        EXPECT_EQ(hit(at(0, 0)), c.expected);
    }
}

// The orders start as 5, 7 and 5, so "front" wins by order. With all three at 5 the last one in
// the hierarchy wins, and once that canvas is disabled the next one down, "front", wins again.
TEST_F(InputTest, RootCanvasesSortByOrderThenHierarchy) {
    Object& back = canvas("back", 5);
    box(back, "in back");
    Object& front = canvas("front", 7);
    box(front, "in front");
    Object& last = canvas("last", 5);
    box(last, "in last");
    EXPECT_EQ(hit(at(0, 0)), "in front");
    front.get_component<engine::Canvas>()->set_sorting_order(5);
    EXPECT_EQ(hit(at(0, 0)), "in last");
    last.get_component<engine::Canvas>()->set_enabled(false);
    EXPECT_EQ(hit(at(0, 0)), "in front");
}

TEST_F(InputTest, NonInteractableGroupTakesTheTouchButDeliversNothing) {
    Object& root = canvas("canvas");
    // Lies under the panel and listens as well. An empty log therefore shows that the panel keeps
    // the touch to itself and does not pass it down.
    record<Clicks>(box(root, "below"));
    Object& panel = box(root, "panel");
    panel.add_component<engine::CanvasGroup>().set_interactable(false);
    record<Clicks>(box(panel, "button"));
    input_.tap(at(0, 0));
    frame();
    // The message is only evaluated when the check fails, so front() is never called on an empty
    // log.
    EXPECT_TRUE(log_.empty()) << log_.front();
    panel.get_component<engine::CanvasGroup>()->set_interactable(true);
    input_.tap(at(0, 0));
    frame();
    EXPECT_EQ(log_, (Log{"button:down", "button:up", "button:click"}));
}

// The disc's box spans -50 to 50 on both axes. The point (45, 45) is inside the box but about 64
// from the centre, beyond a radius of 50, so only the alpha test can tell it from the disc.
TEST_F(InputTest, AlphaHitTestFollowsTheShapeOfTheSprite) {
    Object& root = canvas("canvas");
    box(root, "background", {}, {400, 400});
    Object& disc = box(root, "disc", {}, {100, 100});
    auto& image = *disc.get_component<engine::Image>();
    image.set_sprite(drawing::sprite("disc"));
    // The whole rectangle counts until a threshold is set.
    EXPECT_EQ(hit(at(45, 45)), "disc");
    // From here on the sprite's alpha at the touched point decides. Points 40 and 44 from the
    // centre still hit, while the corners fall through to the background.
    image.set_alpha_hit_test_threshold(0.5f);
    EXPECT_EQ(hit(at(0, 0)), "disc");
    EXPECT_EQ(hit(at(40, 0)), "disc");
    EXPECT_EQ(hit(at(-45, 45)), "background");
    EXPECT_EQ(hit(at(45, -45)), "background");
    EXPECT_EQ(hit(at(0, 44)), "disc");
    // Kept aspect: a wide rectangle draws the disc only in its middle.
    disc.get_component<engine::RectTransform>()->set_size_delta({300, 100});
    // In a 300 x 100 box the disc is now drawn 100 x 100, from x = -50 to 50, so x = 100 is in the
    // box but beside the picture.
    image.set_preserve_aspect(true);
    EXPECT_EQ(hit(at(0, 0)), "disc");
    EXPECT_EQ(hit(at(100, 0)), "background");
    // Stretched over the full width, the disc reaches x = 150 and covers x = 100 again.
    image.set_preserve_aspect(false);
    EXPECT_EQ(hit(at(100, 0)), "disc");
}

TEST_F(InputTest, AlphaHitTestOnASlicedSpriteFollowsItsBorders) {
    // A 12 x 12 ring: 4 opaque pixels round a clear centre.
    engine::Bitmap ring(12, 12, drawing::kWhite);
    ring.fill_rect(4, 4, 4, 4, {0, 0, 0, 0});
    engine::Sprite sprite = engine::Sprite::whole(engine::Texture::create(ring));
    // Each border is as wide as the ring's opaque band, so the stretched middle piece holds only
    // clear pixels.
    sprite.border = {4, 4, 4, 4};
    Object& root = canvas("canvas");
    box(root, "background", {}, {400, 400});
    Object& frame_box = box(root, "frame", {}, {200, 200});
    auto& image = *frame_box.get_component<engine::Image>();
    image.set_sprite(sprite);
    // The box reaches from -100 to 100, so x = -98 is 2 units in and falls on the 4 unit border,
    // while x = -90 is 10 units in and falls in the clear middle. Plain stretching would make the
    // band 200 * 4 / 12, about 67 units wide, and x = -90 would hit it.
    image.set_type(engine::ImageType::Sliced);
    image.set_alpha_hit_test_threshold(0.5f);
    // Borders keep their pixels (4 canvas units); the clear centre stretches over the rest.
    EXPECT_EQ(hit(at(-98, 0)), "frame");
    EXPECT_EQ(hit(at(0, 97)), "frame");
    EXPECT_EQ(hit(at(-90, 0)), "background");
    EXPECT_EQ(hit(at(0, 0)), "background");
    EXPECT_EQ(hit(at(97, -97)), "frame");
}

// A swipe from the centre of the button to the canvas point "to", with the complete log it should
// leave.
struct DragCase {
    const char* name;
    float threshold;
    Vec2 to;
    Log expected;
};

TEST_F(InputTest, PressBecomesADragPastTheThresholdAndIsThenNoClick) {
    // Each swipe is made in 4 equal moves. Going to 40 passes 10, 20, 30 and 40, all at or past
    // the threshold of 10, hence one begin and four drags. Going to 10 passes 2.5, 5 and 7.5
    // first, so only the last move drags. In the last case 300 is short of the threshold of 500
    // but outside the box, which ends at 50, so the pressed object hears the release without a
    // click.
    const std::vector<DragCase> cases = {
        {"small move clicks", 10, {5, 0}, {"b:down", "b:up", "b:click"}},
        {"move to the threshold drags",
         10,
         {10, 0},
         {"b:down", "b:begin", "b:drag", "b:up", "b:end"}},
        {"long move drags",
         10,
         {40, 0},
         {"b:down", "b:begin", "b:drag", "b:drag", "b:drag", "b:drag", "b:up", "b:end"}},
        {"higher threshold keeps it a click", 50, {40, 0}, {"b:down", "b:up", "b:click"}},
        {"released outside: up but no click", 500, {300, 0}, {"b:down", "b:up"}},
    };
    Object& root = canvas("canvas");
    Object& button = box(root, "b");
    record<Clicks>(button);
    record<Drags>(button);
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The scene is shared by all cases, so the log has to be emptied before each.
        log_.clear();
        input_.set_drag_threshold(c.threshold);
        input_.swipe(at(0, 0), at(c.to.x, c.to.y), 4);
        frame();
        EXPECT_EQ(log_, c.expected);
    }
}

// The item has no drag handler, so its parent, the list, gets the drag. The release comes 30 units
// from the item's centre, still inside its box; the missing click is therefore due to the drag and
// not to the distance.
TEST_F(InputTest, DragGoesToTheNearestDragHandlerAboveAndCancelsTheClick) {
    Object& root = canvas("canvas");
    Object& list = box(root, "list", {}, {400, 400});
    record<Drags>(list);
    Object& item = box(list, "item");
    record<Clicks>(item);
    input_.swipe(at(0, 0), at(0, 30), 1);
    frame();
    EXPECT_EQ(log_, (Log{"item:down", "list:begin", "list:drag", "item:up", "list:end"}));
}

TEST_F(InputTest, EnterAndExitFollowTheChainUnderThePointer) {
    Object& root = canvas("canvas");
    Object& a = box(root, "a", {-150, 0});
    Object& b = box(root, "b", {150, 0}, {200, 200});
    // Placed relative to "b", so its centre is canvas point (200, 50) and it spans x from 175 to
    // 225, wholly inside "b".
    Object& c = box(b, "c", {50, 50}, {50, 50});
    record<Hovers>(a);
    record<Hovers>(b);
    record<Hovers>(c);
    const auto move = [&](Vec2 p) { input_.push({engine::InputEventKind::PointerMove, p}); };
    move(at(-150, 0));
    // Stays inside "a", so nothing is logged.
    move(at(-140, 0));
    move(at(150, 0));
    // Goes from "b" into its child. "b" is still in the chain above the pointer, so only "c" hears
    // an enter, and "b" hears no exit until the pointer leaves altogether.
    move(at(200, 50));
    move(at(150, 0));
    move(at(200, 50));
    // Ends the hover of the whole chain, the child before its parent.
    input_.push({engine::InputEventKind::PointerLeave, {}});
    frame();
    EXPECT_EQ(log_, (Log{"a:enter", "a:exit", "b:enter", "c:enter", "c:exit", "c:enter", "c:exit",
                         "b:exit"}));
}

// The path form of tap() finds the position itself: the button lies at canvas point (120, -200).
// An unknown path returns false, logs a warning that names the path and sends no touch.
TEST_F(InputTest, TapOnAnObjectByPath) {
    Object& root = canvas("canvas");
    Object& panel = box(root, "panel", {100, -200});
    record<Clicks>(box(panel, "button", {20, 0}, {30, 30}));
    // Created before the taps, so that it catches the warning of the second one.
    testing_support::CapturedLog captured;
    EXPECT_TRUE(input_.tap("canvas/panel/button"));
    EXPECT_FALSE(input_.tap("canvas/panel/nothing"));
    frame();
    EXPECT_EQ(log_, (Log{"button:down", "button:up", "button:click"}));
    EXPECT_TRUE(captured.has(engine::LogKind::Warning, "canvas/panel/nothing"));
}

TEST_F(InputTest, BackKeyIsSeenForOneFrameAndHeardOnce) {
    int heard = 0;
    const auto id = input_.add_back_listener([&] { ++heard; });
    std::vector<bool> seen;
    // Notes the state once a frame. The two frames after a single press give true and then false,
    // so the press is cleared without any help from the game. The hook refers to a local variable,
    // so no frame may run once the test body has ended.
    engine_.add_phase_hook(engine::Phase::Update, [&] { seen.push_back(input_.back_pressed()); });
    input_.press_back();
    engine_.advance_frames(2);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    input_.remove_listener(id);
    input_.press_back();
    frame();
    EXPECT_EQ(heard, 1);
}

TEST_F(InputTest, AListenerRemovedByAnEarlierOneIsNotCalled) {
    // The first listener closes what owns the second one, which forgets its listener.
    Log heard;
    // Declared before the first listeners, which refer to these ids but read them only when
    // called; by then the second listeners have been added and the ids filled in.
    engine::ListenerId second_back = 0;
    engine::ListenerId second_pause = 0;
    input_.add_back_listener([&] {
        heard.push_back("first back");
        input_.remove_listener(second_back);
    });
    input_.add_pause_listener([&](bool) {
        heard.push_back("first pause");
        input_.remove_listener(second_pause);
    });
    second_back = input_.add_back_listener([&] { heard.push_back("second back"); });
    second_pause = input_.add_pause_listener([&](bool) { heard.push_back("second pause"); });
    // Both lists are run in the same frame, and each loses a listener that is still waiting for
    // its turn.
    input_.press_back();
    input_.push({engine::InputEventKind::FocusLost, {}});
    frame();
    EXPECT_EQ(heard, (Log{"first back", "first pause"}));
}

TEST_F(InputTest, FocusPausesAndResumesAndClosingPausesBeforeQuitting) {
    Log order;
    input_.add_pause_listener([&](bool paused) {
        // Records whether the quit was already visible when the listener ran. The plain "pause"
        // expected after closing shows that listeners hear the pause first.
        order.push_back(std::string(paused ? "pause" : "resume") +
                        (input_.quit_requested() ? " after quit" : ""));
    });
    Object& root = canvas("canvas");
    record<Clicks>(box(root, "b"));
    using K = engine::InputEventKind;
    input_.push({K::FocusLost, {}});
    // Repeats a state that already holds, so listeners are not called a second time.
    input_.push({K::FocusLost, {}});
    input_.push({K::FocusGained, {}});
    // A press cut by a focus loss ends without a click; touches while paused are dropped.
    input_.push({K::PointerDown, at(0, 0)});
    // Sends the "up" that the log expects. The PointerUp after it arrives while paused and adds
    // nothing.
    input_.push({K::FocusLost, {}});
    input_.push({K::PointerUp, at(0, 0)});
    input_.push({K::PointerDown, at(0, 0)});
    input_.push({K::FocusGained, {}});
    frame();
    EXPECT_EQ(order, (Log{"pause", "resume", "pause", "resume"}));
    EXPECT_EQ(log_, (Log{"b:down", "b:up"}));
    EXPECT_FALSE(input_.paused());

    order.clear();
    input_.push({K::Quit, {}});
    // Focus that returns after the quit does not resume: the log stays at one "pause" and the
    // input stays paused.
    input_.push({K::FocusGained, {}});
    frame();
    EXPECT_EQ(order, (Log{"pause"}));
    EXPECT_TRUE(input_.quit_requested());
    EXPECT_TRUE(input_.paused());
}

// A store's sheet over the game: the paused game takes no touches, the sheet does, even
// under a canvas that sorts above it; once it is gone the game takes them again.
TEST_F(InputTest, ASystemSheetTakesTheTouchesWhileTheGameIsPaused) {
    Object& game = canvas("game", 30000);
    // Covers the whole 540 x 960 screen, so any touch that reached the game would show up in the
    // log.
    record<Clicks>(box(game, "blocker", {0, 0}, {540, 960}));
    Object& sheet = canvas("sheet", 10);
    record<Clicks>(box(sheet, "star"));
    using K = engine::InputEventKind;
    input_.set_system_sheet(&sheet);
    input_.push({K::FocusLost, {}});
    input_.tap(at(0, 0));
    // Over the blocker but outside the star, which ends at 50. While the sheet is set, such a
    // touch reaches neither of them.
    input_.tap(at(200, 400));
    frame();
    EXPECT_EQ(log_, (Log{"star:down", "star:up", "star:click"}));
    EXPECT_EQ(hit(at(200, 400)), "none");

    log_.clear();
    input_.set_system_sheet(nullptr);
    input_.tap(at(0, 0));
    frame();
    EXPECT_TRUE(log_.empty()) << "paused, with no sheet";
    input_.push({K::FocusGained, {}});
    // The sheet's canvas is still in the scene, but it is an ordinary canvas now, and order 30000
    // beats its order of 10.
    input_.tap(at(0, 0));
    frame();
    EXPECT_EQ(log_, (Log{"blocker:down", "blocker:up", "blocker:click"}));
}

TEST(WindowEvents, WindowPointsBecomeScreenPixelsFromTheBottomLeft) {
    struct Case {
        Vec2 window_point, window_size, drawable, expected;
    };
    // The centre of the window unit is scaled to drawable pixels and y is turned over. In the high
    // dpi case x is (100 + 0.5) * 2 = 201 and y is 1920 - (10 + 0.5) * 2 = 1899.
    const Case cases[] = {
        {{0, 0}, {540, 960}, {540, 960}, {0.5f, 959.5f}},
        {{539, 959}, {540, 960}, {540, 960}, {539.5f, 0.5f}},
        // High dpi: two drawable pixels a window unit.
        {{100, 10}, {540, 960}, {1080, 1920}, {201, 1899}},
    };
    for (const Case& c : cases) {
        const Vec2 got = engine::window_to_screen(c.window_point, c.window_size, c.drawable);
        EXPECT_FLOAT_EQ(got.x, c.expected.x);
        EXPECT_FLOAT_EQ(got.y, c.expected.y);
    }
}

// Fails only on the click, so the press and the release of the same tap go through undisturbed.
struct Throws : engine::Component, engine::PointerClickHandler {
    void on_pointer_click(const PointerEvent&) override { throw std::runtime_error("boom"); }
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
};

TEST_F(InputTest, AThrowingHandlerIsLoggedAndTheOthersStillRun) {
    Object& root = canvas("canvas");
    Object& b = box(root, "b");
    // Shares its object with the recorder. The exception has to be caught inside the input
    // handling, or it would leave frame() and end the test.
    b.add_component<Throws>();
    record<Clicks>(b);
    testing_support::CapturedLog captured;
    input_.tap(at(0, 0));
    frame();
    EXPECT_EQ(log_, (Log{"b:down", "b:up", "b:click"}));
    EXPECT_TRUE(captured.has(engine::LogKind::Error, "boom"));
}

TEST_F(InputTest, HandlerThatDestroysItsObjectMidPressIsSafe) {
    Object& root = canvas("canvas");
    Object& b = box(root, "b");
    record<Clicks>(b);
    input_.push({engine::InputEventKind::PointerDown, at(0, 0)});
    frame();
    // Comes between the press and the release, so the release finds the pressed object gone and is
    // delivered to nobody. The reference b must not be used after this.
    b.destroy();
    frame();
    input_.push({engine::InputEventKind::PointerUp, at(0, 0)});
    frame();
    EXPECT_EQ(log_, (Log{"b:down"}));
}

}  // namespace

namespace {

TEST_F(InputTest, FingersAreCountedAndOnlyTheFirstMovesThePointer) {
    Object& root = canvas("canvas");
    record<Clicks>(box(root, "a", {-150, 0}));
    record<Clicks>(box(root, "b", {150, 0}));
    struct Case {
        const char* name;
        bool multi_touch;
        // Fingers down after the second finger came down on "b".
        int with_second;
    };
    const Case cases[] = {
        {"multitouch on: the second finger counts", true, 2},
        {"multitouch off: the second finger is ignored", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log_.clear();
        input_.set_multi_touch_enabled(c.multi_touch);
        // The ids 7 and 8 tell the fingers apart. The first one down owns the pointer until it
        // lifts, so its press and release alone make up the click.
        input_.finger_down(7, at(-150, 0));
        frame();
        EXPECT_EQ(input_.touch_count(), 1);
        input_.finger_down(8, at(150, 0));
        input_.finger_move(8, at(150, 10));
        frame();
        EXPECT_EQ(input_.touch_count(), c.with_second);
        // With multitouch off this finger was never counted, and its lift must not take the first
        // one off the count.
        input_.finger_up(8, at(150, 10));
        frame();
        EXPECT_EQ(input_.touch_count(), 1);
        input_.finger_up(7, at(-150, 0));
        frame();
        EXPECT_EQ(input_.touch_count(), 0);
        // The second finger never pressed "b"; the first made a whole click on "a".
        EXPECT_EQ(log_, (Log{"a:down", "a:up", "a:click"}));
    }
}

TEST_F(InputTest, TheMouseCountsAsOneFingerAndPausingLiftsEverything) {
    Object& root = canvas("canvas");
    record<Clicks>(box(root, "b"));
    input_.set_multi_touch_enabled(false);
    using K = engine::InputEventKind;
    input_.push({K::PointerDown, at(0, 0)});
    frame();
    EXPECT_EQ(input_.touch_count(), 1);
    // A finger while the mouse is down is a second finger.
    input_.finger_down(1, at(0, 0));
    frame();
    EXPECT_EQ(input_.touch_count(), 1);
    // The count drops to 0 although finger 1 was never lifted, so a finger ignored when it came
    // down is not taken up later.
    input_.push({K::PointerUp, at(0, 0)});
    frame();
    EXPECT_EQ(input_.touch_count(), 0);

    input_.set_multi_touch_enabled(true);
    // Uses id 1 again with no lift in between; as the earlier touch was ignored, it counts as new.
    input_.finger_down(1, at(0, 0));
    input_.finger_down(2, at(0, 0));
    frame();
    EXPECT_EQ(input_.touch_count(), 2);
    // Clears both fingers without a lift from either.
    input_.push({K::FocusLost, {}});
    frame();
    EXPECT_EQ(input_.touch_count(), 0);
    // Their lifts, reported late, change nothing; a fresh finger starts a fresh press.
    input_.push({K::FocusGained, {}});
    input_.finger_up(1, at(0, 0));
    input_.finger_up(2, at(0, 0));
    input_.finger_down(3, at(0, 0));
    frame();
    EXPECT_EQ(input_.touch_count(), 1);
}

}  // namespace
