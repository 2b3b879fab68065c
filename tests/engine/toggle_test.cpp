/*
 * Builds a page with a switch from template text and checks how the toggle's state, its check-mark
 * image and its listeners stay in step. State changes come by two paths: a simulated tap, which
 * takes effect once a frame has run, and direct calls from code. The fixture's listener collects
 * the values it is told in heard_, so a test can tell a silent change from an announced one.
 */
#include "engine/toggle.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/canvas.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/input.h"
#include "engine/rect_transform.h"
#include "engine/template.h"

namespace {

// A switch with a check-mark child, on a canvas, pressed by real taps.
constexpr const char* kSwitch = R"({
  "name": "page",
  "components": [{"type": "Canvas"}],
  "children": [{
    "name": "switch",
    "components": [
      {"type": "RectTransform", "size_delta": [100, 100]},
      {"type": "Image"},
      {"type": "Toggle", "is_on": false, "graphic": "check"}
    ],
    "children": [{
      "name": "check",
      "components": [
        {"type": "RectTransform", "size_delta": [60, 60]},
        {"type": "Image"}
      ]
    }]
  }]
})";

class ToggleTest : public ::testing::Test {
protected:
    void SetUp() override {
        page_ = engine::instantiate_template_text(engine_.scene(), kSwitch);
        ASSERT_NE(page_, nullptr);
        toggle_ = page_->find("switch")->get_component<engine::Toggle>();
        check_ = page_->find("switch/check")->get_component<engine::Image>();
        ASSERT_NE(toggle_, nullptr);
        // Added after the template is built, so heard_ holds changes made by the test and not the
        // initial state.
        toggle_->add_value_changed([this](bool on) { heard_.push_back(on); });
    }
    // A tap is handled in the next frame.
    void Tap(const char* path) {
        // A fatal failure here leaves Tap but not the calling test, so the path is added to the
        // message to show which tap went wrong.
        ASSERT_TRUE(input_.tap(path)) << path;
        engine_.advance_frames(1);
    }

    engine::Engine engine_;
    // Bound to engine_, so it has to be declared after it.
    engine::Input input_{engine_};
    engine::Object* page_ = nullptr;
    engine::Toggle* toggle_ = nullptr;
    engine::Image* check_ = nullptr;
    std::vector<bool> heard_;
};

TEST_F(ToggleTest, TheTemplateGraphicIsFoundAndShowsOnlyWhileOn) {
    // The template names the graphic by a path, "check", that is looked up from the switch's own
    // object.
    EXPECT_EQ(toggle_->graphic(), check_);
    EXPECT_FALSE(toggle_->is_on());
    EXPECT_FALSE(check_->enabled());
}

TEST_F(ToggleTest, EachTapFlipsItAndTellsTheNewState) {
    Tap("page/switch");
    EXPECT_TRUE(toggle_->is_on());
    EXPECT_TRUE(check_->enabled());
    // The check mark takes touches too: the press reaches the switch above it.
    Tap("page/switch/check");
    EXPECT_FALSE(toggle_->is_on());
    EXPECT_FALSE(check_->enabled());
    EXPECT_EQ(heard_, (std::vector<bool>{true, false}));
}

TEST_F(ToggleTest, NotInteractableIgnoresTapsButCodeStillSetsIt) {
    toggle_->set_interactable(false);
    // The tap itself is delivered, as Tap asserts. It is the toggle that ignores it.
    Tap("page/switch");
    EXPECT_FALSE(toggle_->is_on());
    EXPECT_TRUE(heard_.empty());

    toggle_->set_is_on(true);
    toggle_->set_is_on(true);  // no change, nothing to tell
    EXPECT_TRUE(check_->enabled());
    toggle_->set_is_on_without_notify(false);
    EXPECT_FALSE(check_->enabled());
    // Three calls, one entry: the first set_is_on is told, the repeated value is not, and the last
    // call updates the check mark silently.
    EXPECT_EQ(heard_, (std::vector<bool>{true}));
}

TEST_F(ToggleTest, ARemovedListenerHearsNothingAndACopyKeepsNoListeners) {
    int other = 0;
    const int id = toggle_->add_value_changed([&](bool) { ++other; });
    toggle_->remove_value_changed(id);
    toggle_->set_is_on(true);
    EXPECT_EQ(other, 0);

    engine::Object& copy = engine_.scene().instantiate(*page_->find("switch"), page_);
    auto* copied = copy.get_component<engine::Toggle>();
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(copied->is_on());
    // The copy's graphic is its own child, not the check mark of the switch it was copied from.
    EXPECT_EQ(copied->graphic(), copy.find("check")->get_component<engine::Image>());
    copied->set_is_on(false);
    // The single entry comes from the original's change above. Switching the copy off reaches no
    // listener.
    EXPECT_EQ(heard_, (std::vector<bool>{true}));
}

TEST_F(ToggleTest, AGraphicPathThatFindsNothingLeavesItWithout) {
    toggle_->set_graphic_path("nowhere");
    EXPECT_EQ(toggle_->graphic(), nullptr);
    Tap("page/switch");
    // State does not depend on having a graphic, so a tap still flips the toggle.
    EXPECT_TRUE(toggle_->is_on());
}

}  // namespace
