/*
 * Checks the counted input block and the click component that respects it. SetBlock raises or
 * lowers one shared count; above zero, a full-screen blocker catches touches and BtnClick runs no
 * actions. A tap on the blocker more than 10 seconds after the last change takes one block off and
 * logs the recent history. The count, the event listeners and the global click hooks are static,
 * so the fixture resets them before and after each test.
 */
#include "framework/input_manager.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/canvas.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/input.h"
#include "engine/rect_transform.h"
#include "framework/event_bus.h"
#include "log_lines.h"

namespace {

using game::BtnClick;
using game::GEventType;
using game::InputManger;

// These types are empty because only their names count: the type name of the object passed to
// SetBlock or SetBlockByObject ends up in history lines and error messages.
struct PageHome {};
struct PopupReward {};

// A page's code path that releases its block: the error names this operation.
void CloseRewardPopup(const PopupReward& popup) {
    InputManger::SetBlock(popup, false, "");
}

class InputMangerTest : public ::testing::Test {
protected:
    void SetUp() override {
        InputManger::Reset();
        game::EventManager::ResetInstance();
        BtnClick::ClearOnClickAct();
        InputManger::Init();
        // Added after ResetInstance, since a listener registered earlier would be lost with the
        // old instance.
        game::EventManager::GetInstance().AddListener(GEventType::OnUIClick,
                                                      [this] { ++ui_clicks_; });
    }
    void TearDown() override {
        InputManger::Reset();
        // The listener holds this fixture's address, so it has to be gone before the fixture is
        // destroyed.
        game::EventManager::ResetInstance();
        BtnClick::ClearOnClickAct();
    }
    // A touch landing on the full-screen blocker.
    void TapBlocker() {
        engine::Object* blocker = engine_.scene().find(
            std::string(InputManger::kBlockerObjectName) + "/" + InputManger::kBlockerChildName);
        ASSERT_NE(blocker, nullptr);
        blocker->get_component<game::BlockInputOverTimeDetect>()->OnPointerClick();
    }
    // Reading drains the history, so a test gets the lines once and has to keep the result if it
    // needs them again.
    std::vector<std::string> HistoryLines() {
        std::vector<std::string> lines;
        std::istringstream in(InputManger::TakeHistoryText());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    engine::Engine engine_;
    testing_support::CapturedLog log_;
    PageHome page_;
    PopupReward popup_;
    int ui_clicks_ = 0;
};

TEST_F(InputMangerTest, CountedBlockSwitchesTheBlocker) {
    InputManger::SetBlock(page_, true, "open");
    InputManger::SetBlock(page_, true, "open");
    InputManger::SetBlock(page_, false, "open");
    EXPECT_TRUE(InputManger::IsBlocked());
    EXPECT_EQ(InputManger::BlockCount(), 1);
    EXPECT_TRUE(InputManger::Blocker()->raycast_target());
    InputManger::SetBlockByObject(page_, false);
    EXPECT_FALSE(InputManger::IsBlocked());
    EXPECT_FALSE(InputManger::Blocker()->raycast_target());
    // "timer" is the count after the operation, hence 1, 2, 1, 0. SetBlockByObject takes no key,
    // so its line carries the type name instead.
    EXPECT_EQ(HistoryLines(), (std::vector<std::string>{
                                  "open frame:0 op:+ timer:1",
                                  "open frame:0 op:+ timer:2",
                                  "open frame:0 op:- timer:1",
                                  "PageHome frame:0 op:- timer:0",
                              }));
    EXPECT_TRUE(log_.entries().empty());
}

TEST_F(InputMangerTest, ReleaseBelowZeroIsReportedWithKeyAndCallerThenReset) {
    // Nothing was blocked, so this release would bring the count to -1; it is reported and the
    // count goes back to 0.
    CloseRewardPopup(popup_);
    EXPECT_EQ(InputManger::BlockCount(), 0);
    EXPECT_FALSE(InputManger::Blocker()->raycast_target());
    EXPECT_EQ(framework_testing::Messages(log_),
              std::vector<std::string>{"[Input] PopupReward_CloseRewardPopup block < 0"});
    // The next block counts from 0 again.
    InputManger::SetBlock(popup_, true, "again");
    EXPECT_EQ(InputManger::BlockCount(), 1);
}

TEST_F(InputMangerTest, StuckBlockIsRescuedOnceByATapAfterTheLimit) {
    InputManger::SetBlock(page_, true, "a");
    InputManger::SetBlock(page_, true, "b");
    engine_.advance_seconds(5);
    TapBlocker();  // 5 s: a block may be that long
    EXPECT_EQ(InputManger::BlockCount(), 2);
    EXPECT_TRUE(log_.entries().empty());

    // 5 s + 6 s = 11 s. The tap at 5 s changed nothing, so it did not restart the measurement.
    engine_.advance_seconds(6);  // 11 s since the last change
    TapBlocker();
    EXPECT_EQ(InputManger::BlockCount(), 1);
    EXPECT_TRUE(InputManger::OverTimeReported());
    const auto lines = framework_testing::Messages(log_);
    ASSERT_EQ(lines.size(), 1u);
    // The rescue writes its own history line under the blocker's type name, with the count already
    // lowered from 2 to 1. Its frame number is read from the engine because advancing the time has
    // also moved the frame count.
    EXPECT_EQ(lines[0],
              "[Input] block input for over 10 sec \n"
              "a frame:0 op:+ timer:1\n"
              "b frame:0 op:+ timer:2\n"
              "InputBlockerGraphic frame:" +
                  std::to_string(engine_.time().frame_count()) + " op:- timer:1\n");

    // Again well past the limit and with one block left, yet this tap neither lowers the count nor
    // logs a second message.
    engine_.advance_seconds(20);
    TapBlocker();
    EXPECT_EQ(InputManger::BlockCount(), 1);
    EXPECT_EQ(log_.entries().size(), 1u);
}

TEST_F(InputMangerTest, BlockAndBlockerOutliveASceneLoad) {
    InputManger::SetBlock(page_, true, "transition");
    // The blocker object has to survive the load together with the count; if only the count
    // remained, IsBlocked would be true with nothing there to catch touches.
    engine_.scene().load_scene();
    engine_.advance_frames(1);
    ASSERT_NE(InputManger::Blocker(), nullptr);
    EXPECT_TRUE(InputManger::Blocker()->raycast_target());
    EXPECT_TRUE(InputManger::IsBlocked());
}

TEST_F(InputMangerTest, TapOnAnIdleBlockerDoesNothing) {
    // Long past the limit, but with a count of 0 there is no block to lift, so time alone triggers
    // nothing.
    engine_.advance_seconds(30);
    TapBlocker();
    EXPECT_FALSE(InputManger::OverTimeReported());
    EXPECT_TRUE(log_.entries().empty());
}

TEST_F(InputMangerTest, HistoryKeepsTheLast20AndDrainsWhenWritten) {
    // One more than the history holds, so k1 drops out and k2 is the oldest line. The count is not
    // limited in the same way and reaches 21.
    for (int i = 1; i <= 21; ++i)
        InputManger::SetBlock(page_, true, "k" + std::to_string(i));
    EXPECT_EQ(InputManger::HistoryCount(), 20);
    const auto lines = HistoryLines();
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(lines.front(), "k2 frame:0 op:+ timer:2");
    EXPECT_EQ(lines.back(), "k21 frame:0 op:+ timer:21");
    EXPECT_TRUE(InputManger::TakeHistoryText().empty());
}

TEST_F(InputMangerTest, ClicksWhileBlockedOnlyRaiseTheEvent) {
    engine::Object& button = engine_.scene().create("button");
    int clicks = 0;
    int downs = 0;
    int hooks = 0;
    BtnClick& click = InputManger::AddClick(button, [&](engine::Object& o) {
        EXPECT_EQ(&o, &button);
        ++clicks;
    });
    click.onDown = [&](engine::Object&) { ++downs; };
    BtnClick::add_OnClickAct([&](engine::Object& o) {
        EXPECT_EQ(&o, &button);
        ++hooks;
    });

    InputManger::SetBlock(page_, true, "anim");
    click.OnPointerDown();
    click.OnPointerClick();
    // Down and click each raise OnUIClick even while blocked; the block only holds back onDown,
    // the action and the global hook.
    EXPECT_EQ(ui_clicks_, 2);
    EXPECT_EQ(clicks + downs + hooks, 0);

    InputManger::SetBlock(page_, false, "anim");
    // Moves away from frame 0, so that LastClickFrame can be told apart from its value at the
    // start.
    engine_.advance_frames(3);
    click.OnPointerDown();
    click.OnPointerClick();  // one tap: down and click each raise the event
    EXPECT_EQ(ui_clicks_, 4);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(hooks, 1);
    EXPECT_EQ(InputManger::LastClickFrame(), 3);
}

TEST_F(InputMangerTest, ClickWithoutActionRunsNoGlobalHook) {
    engine::Object& button = engine_.scene().create("button");
    int hooks = 0;
    // Kept as a named Delegate because remove_OnClickAct needs the same delegate that was added; a
    // lambda written out a second time would be a different one.
    game::Delegate<engine::Object&> hook([&](engine::Object&) { ++hooks; });
    BtnClick::add_OnClickAct(hook);
    BtnClick& click = InputManger::GetClick(button);
    EXPECT_EQ(&InputManger::GetClick(button), &click);  // one component per object
    click.OnPointerClick();
    // The global hook is tied to the button's own action: without an action the click still raises
    // the UI event, but the hook stays silent.
    EXPECT_EQ(hooks, 0);
    EXPECT_EQ(ui_clicks_, 1);

    // AddClick replaces the action; a removed hook no longer runs.
    int first = 0;
    int second = 0;
    InputManger::AddClick(button, [&](engine::Object&) { ++first; });
    InputManger::AddClick(button, [&](engine::Object&) { ++second; });
    BtnClick::remove_OnClickAct(hook);
    click.OnPointerClick();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(hooks, 0);
    // Two calls each of GetClick and AddClick have left a single BtnClick on the button.
    EXPECT_EQ(button.component_count(), 1u);
}

// Real touches through the engine's input: the blocker sits above every page.
TEST_F(InputMangerTest, RealTapsReachTheButtonUnlessTheBlockerCatchesThem) {
    engine::Input input(engine_);
    engine::Object& page = engine_.scene().create("page");
    // A high order for the page makes the later part meaningful: the blocker has to lie above even
    // this canvas.
    page.add_component<engine::Canvas>().set_sorting_order(100);
    engine::Object& button = page.create_child("button");
    button.add_component<engine::RectTransform>();
    button.add_component<engine::Image>();
    int clicks = 0;
    InputManger::AddClick(button, [&](engine::Object&) { ++clicks; });

    EXPECT_TRUE(input.tap("page/button"));
    engine_.advance_frames(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(ui_clicks_, 2);  // the down and the click

    InputManger::SetBlock(page_, true, "popup");
    engine_.advance_seconds(11);
    // The tap returns true here as well although the blocker takes the touch, so only the counters
    // tell who received it.
    EXPECT_TRUE(input.tap("page/button"));
    engine_.advance_frames(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(ui_clicks_, 2);  // the blocker took it, and lifted the stuck block
    EXPECT_TRUE(InputManger::OverTimeReported());
    // 11 s exceed the limit and there was a single block, so the rescue brings the count from 1 to
    // 0 and the next tap gets through.
    EXPECT_FALSE(InputManger::IsBlocked());

    EXPECT_TRUE(input.tap("page/button"));
    engine_.advance_frames(1);
    EXPECT_EQ(clicks, 2);
}

TEST(InputMangerNames, TypeAndOperationNamesAreBare) {
    EXPECT_EQ(game::ShortTypeName(typeid(game::InputBlockerGraphic)), "InputBlockerGraphic");
    EXPECT_EQ(game::ShortTypeName(typeid(std::vector<int>)), "vector");
    EXPECT_EQ(game::ShortTypeName(typeid(int)), "int");
    // Called from within a lambda, the result is still the enclosing function, which for a gtest
    // body is TestBody.
    auto lambda_name = [] { return game::OperationName(std::source_location::current()); };
    EXPECT_EQ(lambda_name(), "TestBody");
}

}  // namespace
