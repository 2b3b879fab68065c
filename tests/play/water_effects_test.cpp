// The pour effects: the stream's fall, follow and retract, the effect pools, the rising
// effect's fades and the cap's completion, on the fixed-step clock.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "engine/animation.h"
#include "engine/engine.h"
#include "engine/object.h"
#include "engine/particles.h"
#include "engine/rect_transform.h"
#include "engine/sprite_renderer.h"
#include "engine/tween.h"
#include "play/ctr_water_bottle_cap.h"
#include "play/ctr_water_flow.h"
#include "play/ctr_water_rising_effect.h"
#include "play/water_effect_pool.h"
#include "play/water_sprites.h"

namespace {

using game::CtrWaterFlow;

class WaterEffectsTest : public testing::Test {
protected:
    void SetUp() override {
        // The sprite loader is static. It is cleared here so that the tests need no image files,
        // and TearDown puts the bundle loading back for whatever runs next.
        game::WaterSprites::SetLoader(nullptr);
        streams_ = &engine_.scene().create("streams");
        streams_->add_component<engine::RectTransform>();
        rising_ = &engine_.scene().create("rising");
        rising_->add_component<engine::RectTransform>();
        pool_.Init(*streams_, *rising_);
    }
    void TearDown() override { game::WaterSprites::UseBundles(); }

    engine::Engine engine_;
    engine::Tweens tweens_{engine_};
    engine::Object* streams_ = nullptr;
    engine::Object* rising_ = nullptr;
    // Declared last and so destroyed first, while the engine that owns its objects still exists.
    game::WaterEffectPool pool_;
};

TEST_F(WaterEffectsTest, StreamReachesOnceWithinItsFallTimeThenFollowsTheSurface) {
    CtrWaterFlow& flow = pool_.GetFlow();
    float surface = 100;
    std::vector<float> reached;
    // The surface is given as a function and captured by reference, so raising the local variable
    // later moves the target under a running stream.
    flow.ShowWaterFlow(
        {0, 600}, {0, 100},
        [&] {
            return engine::Vec2{0, surface};
        },
        0.15f, [&](float elapsed) { reached.push_back(elapsed); });
    EXPECT_TRUE(flow.object().active_self());
    // Four frames are about 0.067 s of a fall of 0.15 s, so the stream is still above the surface.
    // The eight that follow bring it to 0.2 s, past the arrival.
    engine_.advance_frames(4);
    EXPECT_TRUE(reached.empty());
    EXPECT_GT(flow.GetLowerEndY(), 100);
    engine_.advance_frames(8);
    ASSERT_EQ(reached.size(), 1u);
    // Arrival is noticed on a frame, so the reported time may miss the nominal one by up to a
    // frame.
    EXPECT_NEAR(reached[0], 0.15f, 1.0f / 60 + 1e-4);
    EXPECT_NEAR(flow.GetLowerEndY(), 100, 1e-2);
    // The target's water rises, slowly at first: the stream shortens with it, and its drawn
    // size never blows up past its length (a squash to a zero scale would).
    for (int i = 0; i < 80; ++i) {
        // Forty steps of 0.019 lift the surface by 0.76 and forty steps of 5 by another 200, so it
        // ends near 300.76 and the stream shrinks from 500 to about 299.
        surface += i < 40 ? 0.019f : 5.0f;
        engine_.advance_frames(1);
        const float length = 600 - flow.GetLowerEndY();
        EXPECT_GT(flow.LocalScaleY(), 0) << i;
        EXPECT_TRUE(std::isfinite(flow.DrawnHeight())) << i;
        EXPECT_LE(flow.DrawnHeight(), length + 1e-3f) << i;
    }
    EXPECT_NEAR(flow.GetLowerEndY(), surface, 1e-2);
    // Following the surface must not report the arrival a second time.
    EXPECT_EQ(reached.size(), 1u);
}

TEST_F(WaterEffectsTest, StreamOverARaisedSurfaceReachesAtOnce) {
    CtrWaterFlow& flow = pool_.GetFlow();
    std::vector<float> reached;
    flow.ShowWaterFlow(
        {0, 600}, {0, 100},
        [] {
            // The surface is higher than the stream's start at 600, so there is nothing to fall
            // through. The callback runs inside ShowWaterFlow with a time of 0, before any frame.
            return engine::Vec2{0, 700};
        },
        0.15f, [&](float elapsed) { reached.push_back(elapsed); });
    ASSERT_EQ(reached.size(), 1u);
    EXPECT_FLOAT_EQ(reached[0], 0);
}

TEST_F(WaterEffectsTest, RetractBeforeArrivalReportsTheArrivalFirst) {
    CtrWaterFlow& flow = pool_.GetFlow();
    std::vector<std::string> events;
    flow.ShowWaterFlow(
        {0, 600}, {0, 100},
        [] {
            return engine::Vec2{0, 100};
        },
        0.15f, [&](float) { events.push_back("reached"); });
    engine_.advance_frames(2);
    // Two frames in, the stream has not landed. Retract makes up the missing arrival before it
    // returns, so an owner that starts its work on arrival gets that call ahead of the end.
    flow.Retract(0.1f, [&] { events.push_back("done"); });
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], "reached");
    engine_.advance_seconds(0.15);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1], "done");
    EXPECT_NEAR(flow.DrawnHeight(), 0, 1e-4);
}

TEST_F(WaterEffectsTest, PoolsNeverRefuseAndReuseWhatWasGivenBack) {
    std::set<CtrWaterFlow*> taken;
    // One more than the capacity of 64: the pool grows past it and does not fail. The set drops
    // repeated pointers, so a size of 65 proves that no stream was handed out twice.
    for (int i = 0; i < game::WaterEffectPool::kFlowCapacity + 1; ++i)
        taken.insert(&pool_.GetFlow());
    EXPECT_EQ(taken.size(), 65u);
    EXPECT_EQ(pool_.Created(), 65);
    CtrWaterFlow& back = **taken.begin();
    // The stream is given back while still falling, and without a surface function or arrival
    // callback, both of which may be null. Releasing hides it.
    back.ShowWaterFlow({0, 10}, {0, 0}, nullptr, 0.1f, nullptr);
    pool_.ReleaseFlow(back);
    EXPECT_FALSE(back.object().active_self());
    EXPECT_EQ(&pool_.GetFlow(), &back);
    EXPECT_EQ(pool_.Created(), 65);

    // Big and small effects have separate free lists. Both are free when the last request is made,
    // and it must bring back the small one.
    game::CtrWaterRisingEffect& big = pool_.GetBigRisingEffect();
    game::CtrWaterRisingEffect& small = pool_.GetSmallRisingEffect();
    EXPECT_TRUE(big.IsBigEffect());
    EXPECT_FALSE(small.IsBigEffect());
    pool_.ReleaseRisingEffect(big);
    pool_.ReleaseRisingEffect(small);
    EXPECT_EQ(pool_.FreeRising(true), 1);
    EXPECT_EQ(pool_.FreeRising(false), 1);
    EXPECT_EQ(&pool_.GetSmallRisingEffect(), &small);
}

// Something given back twice stays one free entry: the next two takes are two objects.
// Giving back an effect that fades out ends the fade, whose own end gives it back too.
TEST_F(WaterEffectsTest, WhatIsGivenBackTwiceIsHandedOutOnce) {
    CtrWaterFlow& flow = pool_.GetFlow();
    pool_.ReleaseFlow(flow);
    pool_.ReleaseFlow(flow);
    EXPECT_EQ(pool_.FreeFlows(), 1);
    // Each side of the comparison takes a stream. The first take uses up the free entry and the
    // second has to make a new one; a double entry would give the same object twice, in whichever
    // order the sides run.
    EXPECT_NE(&pool_.GetFlow(), &pool_.GetFlow());

    game::CtrWaterRisingEffect& effect = pool_.GetSmallRisingEffect();
    effect.SetColor(2);
    effect.Show(true);
    effect.PlayAni();
    // The fade's callback gives the effect back by itself. The release below comes 0.2 s into the
    // fade and ends it, so this callback runs in the middle of that release and asks for a second
    // one.
    effect.FadeOut([&] { pool_.ReleaseRisingEffect(effect); });
    engine_.advance_seconds(0.2);
    pool_.ReleaseRisingEffect(effect);
    EXPECT_EQ(pool_.FreeRising(false), 1);
    EXPECT_NE(&pool_.GetSmallRisingEffect(), &pool_.GetSmallRisingEffect());
}

TEST_F(WaterEffectsTest, RisingEffectFadesInAndAnInterruptedFadeOutEndsAtOnce) {
    game::CtrWaterRisingEffect& effect = pool_.GetBigRisingEffect();
    effect.SetColor(2);
    effect.Show(true);
    effect.PlayAni();
    EXPECT_GT(effect.EmissionRateOfBubbles(), 0);
    engine_.advance_seconds(0.15);
    EXPECT_FLOAT_EQ(effect.CurrentAlpha(), 1);
    int done = 0;
    effect.FadeOut([&] { ++done; });
    // The bubbles stop as soon as the fade begins, while the effect itself is still fading.
    EXPECT_EQ(effect.EmissionRateOfBubbles(), 0);
    engine_.advance_seconds(0.3);
    EXPECT_EQ(done, 0);
    // Playing again cuts the fade short and runs its callback before returning. An owner waiting
    // for the end is therefore told once, and the later check shows that the old fade neither
    // reports again nor pulls the alpha down.
    effect.PlayAni();
    EXPECT_EQ(done, 1);
    engine_.advance_seconds(1.2);
    EXPECT_EQ(done, 1);
    EXPECT_FLOAT_EQ(effect.CurrentAlpha(), 1);
}

struct CapCase {
    int effectId;
    bool withClip;
};

class CapTest : public WaterEffectsTest, public testing::WithParamInterface<CapCase> {};

TEST_P(CapTest, CapPlaysOnceAndBurstsInTheGivenColour) {
    const CapCase c = GetParam();
    engine::Object& bottle = engine_.scene().create("bottle");
    bottle.add_component<engine::RectTransform>();
    game::CtrWaterBottleCap& cap = game::CtrWaterBottleCap::Create(bottle, c.effectId, c.withClip);
    // Setting the cap up for a bottle leaves it hidden; PlayCapAnim is what shows it.
    cap.InitUIByBottleId(1);
    EXPECT_FALSE(cap.object().active_self());
    // No front sprite on this cap: only the cap sprite changes.
    cap.SetSprites(game::WaterSprites::StandIn("cap.png"), game::WaterSprites::StandIn("x.png"));
    // Also has to cope with the front renderer that is missing here.
    cap.SetAlpha(0.5f);
    EXPECT_EQ(cap.capFrontRenderer, nullptr);
    // The background renderer exists for effect 2 alone, so code that uses it has to expect null
    // for the other looks.
    EXPECT_EQ(cap.capBgRenderer != nullptr, c.effectId == 2);

    const engine::Color light{0.4f, 0.8f, 1, 1};
    int done = 0;
    cap.PlayCapAnim(light, [&] { ++done; });
    EXPECT_TRUE(cap.object().active_self());
    ASSERT_FALSE(cap.particleColors.empty());
    // The colour is on the particles before the first frame, so the burst does not begin in an old
    // colour.
    EXPECT_EQ(cap.particleColors.front()->color(), light);
    // The end has to fall between 0.4 and 0.7 s for every look, with or without a clip, and must
    // not be reported again during the second after it.
    engine_.advance_seconds(0.4);
    EXPECT_EQ(done, 0);
    engine_.advance_seconds(0.3);
    EXPECT_EQ(done, 1);
    EXPECT_GT(cap.particleColors.front()->particle_count(), 0u);
    engine_.advance_seconds(1.0);
    EXPECT_EQ(done, 1);
}

// A pooled bottle restarted while its cap drops shows the cap of its next level (one that
// starts complete) resting on the mouth, not finishing the old drop.
TEST_P(CapTest, CapShownAtOnceAfterAnInterruptedDropRestsOnTheMouth) {
    const CapCase c = GetParam();
    engine::Object& bottle = engine_.scene().create("bottle");
    bottle.add_component<engine::RectTransform>();
    game::CtrWaterBottleCap& cap = game::CtrWaterBottleCap::Create(bottle, c.effectId, c.withClip);
    cap.InitUIByBottleId(1);
    auto* image = engine::RectTransform::of(cap.capRenderer->object());
    ASSERT_NE(image, nullptr);
    // Read before the drop starts, because the animation moves this transform and the resting
    // place could not be recovered from it later.
    const engine::Vec2 rest = image->anchored_position();
    cap.PlayCapAnim(engine::Color::white(), nullptr);
    // 0.05 s is early in the drop, so position, scale and alpha may all be away from their resting
    // values when the cap is hidden.
    engine_.advance_seconds(0.05);
    cap.ShowAtOnce(false);
    engine_.advance_seconds(0.5);
    cap.ShowAtOnce(true);
    // Half a second is checked frame by frame, because a leftover drop that woke up on showing
    // might look right at first and move the cap a few frames later.
    for (int frame = 0; frame < 30; ++frame) {
        EXPECT_NEAR(image->anchored_position().x, rest.x, 1e-3) << frame;
        EXPECT_NEAR(image->anchored_position().y, rest.y, 1e-3) << frame;
        EXPECT_NEAR(image->local_scale().x, 1, 1e-3) << frame;
        EXPECT_NEAR(image->local_scale().y, 1, 1e-3) << frame;
        EXPECT_FLOAT_EQ(cap.capRenderer->color().a, 1) << frame;
        engine_.advance_frames(1);
    }
}

// Effect 2 is tried with its clip only; the look without a clip is covered by effect 1.
INSTANTIATE_TEST_SUITE_P(Looks, CapTest,
                         testing::Values(CapCase{1, true}, CapCase{2, true}, CapCase{1, false}));

}  // namespace
