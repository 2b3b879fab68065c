/*
 * Runs the width fitter on a label inside a live engine and compares the rectangle's width with
 * the width the fitter reports. The fixture builds an object with a rectangle and a label but no
 * fitter; each test adds the fitter itself, because adding it already performs the first fit.
 * After that a text change is picked up on the next frame, or at once through SetLayoutHorizontal.
 */
#include "framework/h_size_fitter_with_limit_bound.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/label.h"
#include "engine/rect_transform.h"

namespace {

using game::HSizeFitterWithLimitBound;

class HSizeFitterTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Object& object = engine_.scene().create("label");
        rect_ = &object.add_component<engine::RectTransform>();
        rect_->set_size_with_current_anchors({100, 50});
        label_ = &object.add_component<engine::Label>();
        label_->set_text("Play");
    }
    float Width() const { return rect_->rect().width; }

    engine::Engine engine_;
    engine::RectTransform* rect_ = nullptr;
    engine::Label* label_ = nullptr;
};

TEST_F(HSizeFitterTest, WidthFollowsTheTextUpToTheBoundAndHeightStays) {
    auto& fitter = rect_->object().add_component<HSizeFitterWithLimitBound>();
    const float shortWidth = fitter.PreferredWidth();
    ASSERT_GT(shortWidth, 0) << "no font to measure with";
    EXPECT_FLOAT_EQ(Width(), shortWidth);
    EXPECT_FLOAT_EQ(rect_->rect().height, 50);
    EXPECT_TRUE(fitter.DrivesWidth());

    // A longer text fits again on the next frame and stops at the bound.
    label_->set_text("A text that is far too long to fit in a narrow box at this size");
    label_->set_font_size(60);
    engine_.advance_frames(1);
    // PreferredWidth reports the uncut width, so it has to exceed 400 here or the next check would
    // not show the bound at work.
    ASSERT_GT(fitter.PreferredWidth(), 400);
    EXPECT_FLOAT_EQ(Width(), 400);
    fitter.LimitHBound = 1e6f;
    fitter.SetLayoutHorizontal();
    EXPECT_FLOAT_EQ(Width(), fitter.PreferredWidth());
    EXPECT_FLOAT_EQ(rect_->rect().height, 50);
}

TEST_F(HSizeFitterTest, DisablingReleasesTheWidth) {
    auto& fitter = rect_->object().add_component<HSizeFitterWithLimitBound>();
    fitter.set_enabled(false);
    EXPECT_FALSE(fitter.DrivesWidth());
    // Read after disabling, so the test only demands that later text changes leave this width
    // alone.
    const float width = Width();
    label_->set_text("Something much longer than before");
    engine_.advance_frames(1);
    EXPECT_FLOAT_EQ(Width(), width);
}

}  // namespace
