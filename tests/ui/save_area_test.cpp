/*
 * Checks how SaveArea turns the screen's safe area into insets in UI units and applies them to a
 * rectangle. Screen sets the global screen and clears SaveAreaConst, the insets are then read or
 * applied, and TearDown clears both again. A rectangle is adjusted either by calling Apply
 * directly or by creating the object from a template.
 */
#include "ui/save_area.h"

#include <gtest/gtest.h>

#include "engine/component_registry.h"
#include "engine/engine.h"
#include "engine/rect_transform.h"
#include "engine/screen.h"
#include "engine/template.h"
#include "ui/ui_components.h"

namespace {

using game::SaveArea;
using game::SaveAreaConst;
using game::SaveAreaType;

class SaveAreaTest : public ::testing::Test {
protected:
    void TearDown() override {
        SaveAreaConst::Reset();
        engine::reset_screen();
    }
    // Safe area given as pixels kept clear at the bottom and at the top.
    void Screen(int w, int h, float bottom, float top) {
        engine::screen().set_size(w, h);
        // The rectangle is x, y, width, height with y counted from the bottom. For 1080 x 2400
        // with 80 and 100 kept clear it is {0, 80, 1080, 2220}.
        engine::screen().set_safe_area(
            {0, bottom, static_cast<float>(w), static_cast<float>(h) - bottom - top});
        // Comes after the new size is set, so that nothing SaveAreaConst holds from the previous
        // screen is used for this one.
        SaveAreaConst::Reset();
    }
    engine::Engine engine_;
};

TEST_F(SaveAreaTest, InsetsInUIUnits) {
    // The expected scale is 1080 divided by the width: 1080 / 1440 = 0.75. Insets are cut to whole
    // units, so 90 pixels give 67.5 and then 67.
    struct Case {
        int w, h;
        float bottom, top;
        float scale;
        int topUI, bottomUI;
    };
    for (const Case& c : {Case{1080, 2400, 80, 100, 1, 100, 80},
                          Case{1440, 2560, 0, 90, 0.75f, 67, 0}, Case{1080, 1920, 0, 0, 1, 0, 0}}) {
        Screen(c.w, c.h, c.bottom, c.top);
        EXPECT_FLOAT_EQ(SaveAreaConst::GetPixelToUIScale(), c.scale) << c.w << "x" << c.h;
        EXPECT_EQ(SaveArea::GetTopInset(), c.topUI) << c.w << "x" << c.h;
        EXPECT_EQ(SaveArea::GetBottomInset(), c.bottomUI) << c.w << "x" << c.h;
    }
}

TEST_F(SaveAreaTest, EachTypeMovesOrResizesItsRectangleOnce) {
    Screen(1080, 2400, 80, 100);
    // Start: anchors stretched, offsets (10, 5) and (-10, -5); checked fields below.
    for (SaveAreaType type :
         {SaveAreaType::Panel, SaveAreaType::Top, SaveAreaType::Bottom, SaveAreaType::MoveDown,
          SaveAreaType::MoveUp, SaveAreaType::PanelTop, SaveAreaType::PanelBottom}) {
        engine::Object& object = engine_.scene().create("panel");
        auto& rect = object.add_component<engine::RectTransform>();
        rect.set_anchors({0, 0}, {1, 1});
        rect.set_offset_min({10, 5});
        rect.set_offset_max({-10, -5});
        // Taken after the offsets are set, as the base that the size and move cases compare with.
        const engine::Vec2 size = rect.size_delta();
        const engine::Vec2 pos = rect.anchored_position();
        auto& area = object.add_component<SaveArea>();
        area.type = type;
        // Reapply from the start state (the component woke before its type was set).
        rect.set_offset_min({10, 5});
        rect.set_offset_max({-10, -5});
        area.Apply();
        switch (type) {
            // Panel drops the side offsets to 0 but adds the insets to the vertical ones: 5 + 80 =
            // 85 and -5 - 100 = -105.
            case SaveAreaType::Panel:
                EXPECT_EQ(rect.offset_min().x, 0);
                EXPECT_EQ(rect.offset_min().y, 85);
                EXPECT_EQ(rect.offset_max().x, 0);
                EXPECT_EQ(rect.offset_max().y, -105);
                break;
            case SaveAreaType::Top:
                EXPECT_EQ(rect.size_delta().y, size.y + 100);
                break;
            case SaveAreaType::Bottom:
                EXPECT_EQ(rect.size_delta().y, size.y + 80);
                break;
            // Moves keep to one inset each: down by the top one, up by the bottom one.
            case SaveAreaType::MoveDown:
                EXPECT_EQ(rect.anchored_position().y, pos.y - 100);
                break;
            case SaveAreaType::MoveUp:
                EXPECT_EQ(rect.anchored_position().y, pos.y + 80);
                break;
            // Unlike Panel, the one-sided types pull in a single edge and leave the side offsets
            // at 10 and -10.
            case SaveAreaType::PanelTop:
                EXPECT_EQ(rect.offset_max().y, -105);
                EXPECT_EQ(rect.offset_min().x, 10);
                break;
            case SaveAreaType::PanelBottom:
                EXPECT_EQ(rect.offset_min().y, 85);
                EXPECT_EQ(rect.offset_max().x, -10);
                break;
        }
    }
}

// A template's SaveArea applies its type as the object is made.
TEST_F(SaveAreaTest, ATemplatesSaveAreaAppliesOnCreation) {
    // The screen must be ready first, because the area reads it while the object is being made.
    Screen(1080, 2400, 80, 100);
    // The template names its components by type, so they have to be registered before it is read.
    game::RegisterUIComponents();
    engine::Object* made = engine::instantiate_template_text(engine_.scene(), R"({
        "name": "bar", "components": [
            {"type": "RectTransform", "anchored_position": [0, 0]},
            {"type": "SaveArea", "areaType": "MoveDown"}]})");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->get_component<engine::RectTransform>()->anchored_position().y, -100);
    // The registry is global; this keeps the registered types out of later tests.
    engine::reset_component_registry();
}

}  // namespace
