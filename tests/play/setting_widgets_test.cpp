// The settings switch: it shows what its owner's state says, a click runs the owner's
// action, reads the state back and slides there with its own sound, and its click area
// is kept out of the general click sound.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/image.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/tween.h"
#include "framework/object_tag.h"
#include "play/ctr_switch_with_img.h"
#include "play/water_hooks.h"
#include "support/recording_audio.h"

namespace {

using game::CtrSwitchWithImg;

// A tween's last step may round a channel by an ulp.
testing::AssertionResult Near(engine::Color a, engine::Color b) {
    // Compares channel by channel and reports the first difference above 1e-5. That is far wider
    // than a rounding step near 1, yet far too small for a wrong colour to pass.
    const float d[] = {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a};
    for (float x : d)
        if (std::abs(x) > 1e-5f)
            return testing::AssertionFailure() << "colours differ by " << x;
    return testing::AssertionSuccess();
}

class SwitchTest : public testing::Test {
protected:
    void SetUp() override {
        // The recorder writes into played_, a member of this fixture. TearDown takes it out again
        // so that the static hook does not keep pointing at a destroyed vector.
        game::WaterHooks::SetAudio(std::make_unique<testing_support::RecordingAudio>(played_));
        engine::Object& root = engine_.scene().create("switch");
        root.add_component<engine::RectTransform>();
        engine::Object& bg = root.create_child("bg");
        bg.add_component<engine::RectTransform>();
        bg.add_component<engine::Image>();
        engine::Object& knob = bg.create_child("checkMark");
        // The height of 5 is there to be preserved: the slide may change x and must leave y alone.
        // The whole tree exists before the switch component is added below, because the switch
        // finds its parts in it.
        knob.add_component<engine::RectTransform>().set_anchored_position({0, 5});
        knob.add_component<engine::Image>();
        switch_ = &root.add_component<CtrSwitchWithImg>();
    }
    void TearDown() override { game::WaterHooks::SetAudio(nullptr); }

    float KnobX() const { return switch_->checkMark->anchored_position().x; }
    engine::Color Track() const { return switch_->bg->color(); }

    engine::Engine engine_;
    engine::Tweens tweens_{engine_};
    std::vector<std::string> played_;
    CtrSwitchWithImg* switch_ = nullptr;
};

// With actionFlips false the owner runs its action but keeps its state, as when a change is
// refused.
struct ClickCase {
    const char* name;
    bool startsOn;
    bool actionFlips;
};

class SwitchClick : public SwitchTest, public testing::WithParamInterface<ClickCase> {};

TEST_P(SwitchClick, SlidesToTheStateTheOwnerReportsWithTheToggleSound) {
    bool setting = GetParam().startsOn;
    int actions = 0;
    // Both callbacks hold references to locals of the test, so they follow setting as it changes
    // and must not be called after the test body ends.
    switch_->Init([&] { return setting; },
                  [&] {
                      ++actions;
                      if (GetParam().actionFlips)
                          setting = !setting;
                  });
    // The knob's two rest positions mirror each other around the centre: plus btOff is on, minus
    // btOff is off.
    const float off = switch_->btOff;
    EXPECT_EQ(KnobX(), setting ? off : -off);
    EXPECT_EQ(switch_->checkMark->anchored_position().y, 5);
    EXPECT_EQ(Track(), setting ? switch_->onColor : switch_->offColor);
    EXPECT_EQ(game::ObjectTag::Of(*switch_->clickArea), "IgnoreClick");

    switch_->OnClick();
    EXPECT_EQ(actions, 1);
    // The logical state is settled inside the click, before any frame runs; the slide just catches
    // up with it. The sound is expected exactly once even when the owner kept its state.
    EXPECT_EQ(switch_->IsOn(), setting);
    EXPECT_EQ(played_, std::vector<std::string>{CtrSwitchWithImg::ToggleAudioClip().assetName});
    engine_.advance_frames(3, 0.01);
    if (GetParam().actionFlips) {
        // At 0.03 s the knob has to be between its two ends, and the absolute value makes one
        // check serve both directions. When the state did not change there is no slide to look at.
        EXPECT_GT(std::abs(KnobX()), 0.0f);
        EXPECT_LT(std::abs(KnobX()), off) << "no slide: the knob jumped";
    }
    engine_.advance_frames(30, 0.01);
    EXPECT_EQ(KnobX(), setting ? off : -off);
    EXPECT_EQ(switch_->checkMark->anchored_position().y, 5);
    EXPECT_TRUE(Near(Track(), setting ? switch_->onColor : switch_->offColor));
}

// The case names become part of the test names, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SwitchClick,
                         testing::Values(ClickCase{"OnToOff", true, true},
                                         ClickCase{"OffToOn", false, true},
                                         ClickCase{"OwnerKeepsItOn", true, false},
                                         ClickCase{"OwnerKeepsItOff", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SwitchTest, ASetStateDuringASlideWins) {
    bool setting = false;
    // The owner says on from the click onwards, yet SetState below is given off. The switch must
    // show the value it was given, without asking the owner again.
    switch_->Init([&] { return setting; }, [&] { setting = true; });
    switch_->OnClick();
    engine_.advance_frames(5, 0.01);
    switch_->SetState(false);
    engine_.advance_frames(30, 0.01);
    // Had the first slide gone on, it would have carried the knob to plus btOff within these 30
    // frames.
    EXPECT_EQ(KnobX(), -switch_->btOff) << "the killed slide still moved the knob";
    EXPECT_EQ(Track(), switch_->offColor);
}

}  // namespace
