/*
 * Drives tweens by stepping the engine with chosen frame lengths and compares the written values
 * with numbers worked out by hand. A tween is made through the fixture's Tweens object, is
 * configured by chained calls, and writes through a setter as frames advance. The tests go from
 * single tweens (eases, curves, delays, loops, kills) to sequences, which take over the tweens put
 * into them, and end with the helpers that animate components. Completion counts and
 * tweens.count() show whether a tween ended once and was let go.
 */
#include "engine/tween.h"

#include "engine/canvas.h"
#include "engine/component_tweens.h"
#include "engine/engine.h"
#include "engine/rect_transform.h"
#include "engine/sprite_renderer.h"
#include "support/captured_log.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using engine::Ease;

class Tweening : public ::testing::Test {
protected:
    engine::Engine e;
    // Works on e, so it is declared after it.
    engine::Tweens tweens{e};
    float value = 0;
    // Setter and getter share the fixture's value, so a test can change it between frames and see
    // whether a tween reads it again.
    std::function<void(float)> write() {
        return [this](float v) { value = v; };
    }
    std::function<float()> read() {
        return [this] { return value; };
    }
};

// One row of the ease table. Rows may go past 100 on the way, as OutBack does at half time with
// about 108.77.
struct EaseCase {
    Ease ease;
    // Values of a tween from 0 to 100 over 1 s, a quarter, half and three quarters in.
    float quarter, half, three_quarters;
};

// Values worked out by hand from each ease's formula.
const EaseCase kEaseCases[] = {
    {Ease::Linear, 25, 50, 75},
    {Ease::InQuad, 6.25f, 25, 56.25f},
    {Ease::OutQuad, 43.75f, 75, 93.75f},
    {Ease::InOutQuad, 12.5f, 50, 87.5f},
    {Ease::InCubic, 1.5625f, 12.5f, 42.1875f},
    {Ease::OutCubic, 57.8125f, 87.5f, 98.4375f},
    {Ease::InOutCubic, 6.25f, 50, 93.75f},
    {Ease::InSine, 7.612047f, 29.289322f, 61.731657f},
    {Ease::OutSine, 38.268343f, 70.710678f, 92.387953f},
    {Ease::InOutSine, 14.644661f, 50, 85.355339f},
    {Ease::OutBack, 81.740969f, 108.76975f, 106.413656f},
};

// Steps of 0.125 s are exact in binary, so two of them land on each quarter without rounding
// drift.
TEST_F(Tweening, EachEaseGivesItsValuesAtChosenTimes) {
    for (const auto& c : kEaseCases) {
        SCOPED_TRACE(std::string(engine::ease_name(c.ease)));
        // Outside the 0 to 100 range, so the 100 left by the previous ease cannot pass for a new
        // result.
        value = -1;
        tweens.from_to<float>(0, 100, 1.0, write()).set_ease(c.ease);
        e.advance_frames(2, 0.125);
        EXPECT_NEAR(value, c.quarter, 1e-3);
        e.advance_frames(2, 0.125);
        EXPECT_NEAR(value, c.half, 1e-3);
        e.advance_frames(2, 0.125);
        EXPECT_NEAR(value, c.three_quarters, 1e-3);
        e.advance_frames(2, 0.125);
        EXPECT_FLOAT_EQ(value, 100);
        // A finished tween is dropped, so the rows do not pile up in one Tweens object.
        EXPECT_EQ(tweens.count(), 0);
    }
}

TEST_F(Tweening, TheDefaultEaseIsOutQuadAndNamesRoundTrip) {
    tweens.from_to<float>(0, 100, 1.0, write());
    e.advance_frames(2, 0.25);
    // No ease is set here. OutQuad at half time gives 1 - 0.5 * 0.5 = 0.75 of the way, so 75.
    EXPECT_FLOAT_EQ(value, 75);
    EXPECT_EQ(engine::ease_from_name("default"), engine::kDefaultEase);
    for (const auto& c : kEaseCases)
        EXPECT_EQ(engine::ease_from_name(engine::ease_name(c.ease)), c.ease);
    // An unknown name gives an empty result and not the default ease.
    EXPECT_FALSE(engine::ease_from_name("in_bounce"));
}

TEST_F(Tweening, ACustomCurveEasesByItsKeys) {
    // Up to 0.8 at half time, then back down to 1 at the end: an overshooting shape
    // that plain eases do not have.
    auto curve = engine::Curve::from_json(engine::Json::parse(
        R"({"keys": [{"t": 0, "v": 0}, {"t": 0.5, "v": 0.8}, {"t": 1, "v": 1}]})"));
    ASSERT_TRUE(curve);
    // The keys carry no slopes, so the curve runs straight between them. Over 2 s, the frames
    // reach t = 0.25, 0.5 and 0.75, where the curve gives 0.4, 0.8 and 0.9, or 4, 8 and 9 on a
    // range of 10.
    tweens.from_to<float>(0, 10, 2.0, write()).set_ease(std::make_shared<engine::Curve>(*curve));
    e.advance_frames(1, 0.5);
    EXPECT_NEAR(value, 4, 1e-4);
    e.advance_frames(1, 0.5);
    EXPECT_NEAR(value, 8, 1e-4);
    e.advance_frames(1, 0.5);
    EXPECT_NEAR(value, 9, 1e-4);
}

TEST(Curves, HermiteSlopesStepsAndBadInput) {
    // A bare array of keys is accepted as well as an object with a "keys" member.
    auto smooth = engine::Curve::from_json(engine::Json::parse(
        R"([{"t": 0, "v": 0, "out": 0}, {"t": 1, "v": 1, "in": 0}, {"t": 2, "v": 5, "step": true}])"));
    ASSERT_TRUE(smooth);
    // Flat slopes at both ends: the smoothstep shape, 3t^2 - 2t^3.
    EXPECT_NEAR(smooth->evaluate(0.25f), 0.15625f, 1e-6);
    // Outside the keys the curve holds its end values: 0 before the first key and 5 after the
    // last.
    EXPECT_FLOAT_EQ(smooth->evaluate(-3), 0);
    EXPECT_FLOAT_EQ(smooth->evaluate(9), 5);
    // A key without a value, or JSON that is no list of keys, gives no curve at all.
    EXPECT_FALSE(engine::Curve::from_json(engine::Json::parse(R"({"keys": [{"t": 0}]})")));
    EXPECT_FALSE(engine::Curve::from_json(engine::Json::parse(R"("x")")));
}

TEST_F(Tweening, ATweenMadeBetweenFramesHasMovedOneStepByTheNextFrame) {
    tweens.from_to<float>(0, 10, 1.0, write()).set_ease(Ease::Linear);
    // One step of 0.1 s counts in full for a tween made before the frame, so it shows 1 and not
    // its start value 0.
    e.advance_frames(1, 0.1);
    EXPECT_FLOAT_EQ(value, 1);
}

TEST_F(Tweening, ATweenMadeDuringAFrameShowsItsStartValueInThatFrame) {
    // The timer only serves to run code in the middle of a frame, where a tween is made after the
    // frame has begun.
    auto& host = e.scene().create("host");
    e.timers().after_frames(
        host, 1, [&] { tweens.from_to<float>(5, 10, 1.0, write()).set_ease(Ease::Linear); });
    e.advance_frames(1, 0.1);
    EXPECT_FLOAT_EQ(value, 5);
    e.advance_frames(1, 0.1);
    // The step of the frame that made the tween is not counted. The next 0.1 s moves it by a tenth
    // of 5 to 5.5.
    EXPECT_FLOAT_EQ(value, 5.5f);
}

TEST_F(Tweening, ADelayedTweenReadsItsStartWhenItStarts) {
    // A decoy start: if the getter were read when the tween is made, the result below would be 2 +
    // 10 * 0.3 = 5 and not 6.4.
    value = 2;
    int writes = 0;
    tweens
        .to<float>(
            read(),
            [&](float v) {
                ++writes;
                value = v;
            },
            12.0f, 1.0)
        .set_ease(Ease::Linear)
        .set_delay(0.5);
    // 0.4 s lies within the 0.5 s delay, during which the setter is not called, not even with a
    // start value.
    e.advance_frames(2, 0.2);
    EXPECT_EQ(writes, 0);
    value = 4;                 // changed during the delay: the tween starts from here
    e.advance_frames(2, 0.2);  // 0.3 s past the delay
    EXPECT_NEAR(value, 4 + 8 * 0.3f, 1e-5);
}

TEST_F(Tweening, RestartLoopsReplayAndYoyoLoopsComeBack) {
    int completions = 0;
    tweens.from_to<float>(0, 10, 1.0, write()).set_ease(Ease::Linear).set_loops(3).on_complete([&] {
        ++completions;
    });
    e.advance_frames(5, 0.25);  // 1.25 s: a quarter into the second play
    EXPECT_FLOAT_EQ(value, 2.5f);
    // Twelve quarter steps make 3 s, the end of the third play. The completion callback runs once
    // for the whole tween, not once for each play.
    e.advance_frames(7, 0.25);
    EXPECT_FLOAT_EQ(value, 10);
    EXPECT_EQ(completions, 1);

    float back = 0;
    tweens.from_to<float>(0, 10, 1.0, [&](float v) { back = v; })
        .set_ease(Ease::Linear)
        .set_loops(2, engine::LoopType::Yoyo);
    e.advance_frames(5, 0.25);  // a quarter of the way back
    EXPECT_FLOAT_EQ(back, 7.5f);
    e.advance_frames(3, 0.25);
    // Two yoyo plays end where they began, so the final value is 0 and not the target 10.
    EXPECT_FLOAT_EQ(back, 0);
    EXPECT_EQ(tweens.count(), 0);
}

TEST_F(Tweening, KillWithCompletionJumpsToTheEndAndCallsBackOnce) {
    int completions = 0;
    auto t = tweens.from_to<float>(0, 10, 1.0, write()).on_complete([&] { ++completions; });
    e.advance_frames(1, 0.1);
    // The first kill writes the end value and completes the tween within the call, without a
    // frame. The second finds nothing left to do.
    t.kill(true);
    t.kill(true);
    EXPECT_FLOAT_EQ(value, 10);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(t.active());
    EXPECT_TRUE(t.is_complete());
    e.advance_frames(20, 0.1);
    EXPECT_EQ(completions, 1);
}

TEST_F(Tweening, KillWithCompletionEndsAnEndlessLoopOnItsCurrentPlaysEnd) {
    // An endless loop has no last play, so a kill with completion aims at the end of the play it
    // is in. Five quarters are 1.25 s, in the second play: a restart loop still ends on 10, while
    // a yoyo loop is on its way back to 0.
    struct Case {
        engine::LoopType type;
        int quarters;  // played before the kill, a quarter second each
        float end;
    };
    const Case cases[] = {
        {engine::LoopType::Restart, 1, 10},
        {engine::LoopType::Restart, 5, 10},
        {engine::LoopType::Yoyo, 1, 10},
        {engine::LoopType::Yoyo, 5, 0},  // the second play runs back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quarters);
        int completions = 0;
        auto t = tweens.from_to<float>(0, 10, 1.0, write())
                     .set_ease(Ease::Linear)
                     .set_loops(-1, c.type)
                     .on_complete([&] { ++completions; });
        e.advance_frames(c.quarters, 0.25);
        t.kill(true);
        EXPECT_FLOAT_EQ(value, c.end);
        // Completion is reported even though the loop would not have ended by itself.
        EXPECT_EQ(completions, 1);
    }
}

TEST_F(Tweening, KillWithoutCompletionStopsWhereItIs) {
    int completions = 0;
    auto t = tweens.from_to<float>(0, 10, 1.0, write()).set_ease(Ease::Linear).on_complete([&] {
        ++completions;
    });
    e.advance_frames(2, 0.1);
    // By default kill does not complete: the value stays at 2, reached after 0.2 s, and no
    // callback runs.
    t.kill();
    t.kill(true);  // already over: nothing more happens
    e.advance_frames(20, 0.1);
    EXPECT_FLOAT_EQ(value, 2);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(t.is_complete());
}

TEST_F(Tweening, ACompletedTweenIsNotCompletedAgainByAKill) {
    int completions = 0;
    auto t = tweens.from_to<float>(0, 10, 0.1, write()).on_complete([&] { ++completions; });
    // The tween lasts a single step, so it has completed in the normal way before the kill.
    e.advance_frames(2, 0.1);
    t.kill(true);
    EXPECT_EQ(completions, 1);
}

TEST_F(Tweening, ALinkedTweenOfADestroyedObjectNeverRuns) {
    auto& object = e.scene().create("bottle");
    int writes = 0, completions = 0;
    tweens.from_to<float>(0, 1, 0.5, [&](float) { ++writes; }).set_link(object).on_complete([&] {
        ++completions;
    });
    // Destroyed before any frame has run, so not even the start value may be written.
    object.destroy();
    e.advance_frames(60);
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(completions, 0);
    // The dead tween must also leave the list, not just fall silent.
    EXPECT_EQ(tweens.count(), 0);

    // Destroyed half way: no write after the destroy, and a kill with completion does
    // nothing either.
    auto& other = e.scene().create("cap");
    writes = 0;
    auto t =
        tweens.from_to<float>(0, 1, 0.5, [&](float) { ++writes; }).set_link(other).on_complete([&] {
            ++completions;
        });
    e.advance_frames(3);
    // Taken before the destroy, so one stray write by the kill or by later frames shows up as a
    // difference.
    const int before = writes;
    other.destroy();
    t.kill(true);
    e.advance_frames(60);
    EXPECT_EQ(writes, before);
    EXPECT_EQ(completions, 0);
}

// The sequence places a at 0 to 0.2 s, "half" at 0.2, b at 0.2 to 0.4, c beside b at 0.2 to 0.6,
// and "end" at 0.6. The inserted callback has its own absolute time of 0.1 s, although it is added
// last.
TEST_F(Tweening, SequencesRunTheirStepsInOrder) {
    std::vector<std::string> events;
    float a = 0, b = 0, c = 0;
    bool b_started = false;
    auto first = tweens.from_to<float>(0, 1, 0.2, [&](float v) { a = v; }).on_complete([&] {
        events.push_back("a done");
    });
    auto second = tweens
                      .from_to<float>(0, 1, 0.2,
                                      [&](float v) {
                                          // Marks b's first write, which shows that b does not
                                          // touch its value before its turn.
                                          if (!b_started)
                                              events.push_back("b starts");
                                          b_started = true;
                                          b = v;
                                      })
                      .set_ease(Ease::Linear);
    auto beside = tweens.from_to<float>(0, 1, 0.4, [&](float v) { c = v; })
                      .set_ease(Ease::Linear)
                      .on_complete([&] { events.push_back("c done"); });
    int completions = 0;
    tweens.sequence()
        .append(first)
        .append_callback([&] { events.push_back("half"); })
        .append(second)
        .join(beside)
        .append_callback([&] { events.push_back("end"); })
        .insert_callback(0.1, [&] { events.push_back("inserted"); })
        .on_complete([&] { ++completions; });
    EXPECT_EQ(tweens.count(), 1);  // the steps run only inside the sequence

    e.advance_frames(1, 0.1);
    EXPECT_GT(a, 0);
    EXPECT_EQ(b, 0);
    e.advance_frames(2, 0.1);  // 0.3 s: b and c a quarter in
    // At 0.3 s, b has run 0.1 of its 0.2 s and c 0.1 of its 0.4 s, which gives 0.5 and 0.25.
    EXPECT_FLOAT_EQ(a, 1);
    EXPECT_NEAR(b, 0.5f, 1e-5);
    EXPECT_NEAR(c, 0.25f, 1e-5);
    // The frame jumps from 0.3 to 0.8 s. Everything due in between still has to happen in time
    // order, so "c done" at 0.6 s comes before "end".
    e.advance_frames(1, 0.5);  // past the end in one frame
    EXPECT_FLOAT_EQ(b, 1);
    EXPECT_FLOAT_EQ(c, 1);
    EXPECT_EQ(events, (std::vector<std::string>{"inserted", "a done", "half", "b starts", "c done",
                                                "end"}));
    EXPECT_EQ(completions, 1);
}

TEST_F(Tweening, ASequenceReadsItsLaterStepsStartsWhenTheyStart) {
    value = 0;
    // Both getters read the same value. Had the second tween read its start when it was made, it
    // would run from 0 to 20 and show 10 at 0.75 s and not 15.
    auto up = tweens.to<float>(read(), write(), 10.0f, 0.5).set_ease(Ease::Linear);
    auto on = tweens.to<float>(read(), write(), 20.0f, 0.5).set_ease(Ease::Linear);
    tweens.sequence().append(up).append(on);
    e.advance_frames(3, 0.25);  // 0.75 s: half way from 10 to 20
    EXPECT_FLOAT_EQ(value, 15);
}

TEST_F(Tweening, AnEndlessStepHoldsItsEndOnceItsPlaceIsOver) {
    // Inside a sequence an endless step takes the room of one play, 0.5 s. Otherwise the interval
    // after it would have no start.
    auto spin = tweens.from_to<float>(0, 10, 0.5, write()).set_ease(Ease::Linear).set_loops(-1);
    tweens.sequence().append(spin).append_interval(0.5);
    e.advance_frames(3, 0.25);  // 0.75 s: past the step's one play
    EXPECT_FLOAT_EQ(value, 10);
}

TEST_F(Tweening, ALoopingSequenceReplaysItsCallbacks) {
    int calls = 0;
    auto step = tweens.from_to<float>(0, 1, 0.5, write()).set_ease(Ease::Linear);
    tweens.sequence().append(step).append_callback([&] { ++calls; }).set_loops(3);
    e.advance_frames(5, 0.25);  // 1.25 s: the second play half way
    // The callback sits at the end of each 0.5 s play, so 1.25 s has passed it at 0.5 and 1.0.
    EXPECT_EQ(calls, 2);
    EXPECT_FLOAT_EQ(value, 0.5f);
    // These frames reach 2.25 s, past the end at 1.5, and the calls must stop at three.
    e.advance_frames(4, 0.25);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(tweens.count(), 0);
}

TEST_F(Tweening, KillingASequenceWithCompletionRunsItsRemainingSteps) {
    std::vector<std::string> events;
    auto move = tweens.from_to<float>(0, 1, 0.4, write());
    auto seq = tweens.sequence()
                   .append(move)
                   .append_callback([&] { events.push_back("half"); })
                   .append_interval(0.2)
                   .append_callback([&] { events.push_back("end"); });
    seq.on_complete([&] { events.push_back("done"); });
    e.advance_frames(1, 0.1);
    // Killed at 0.1 s, before "half" is due. The steps left over run in order within the call, and
    // the sequence's own completion comes last.
    seq.kill(true);
    EXPECT_FLOAT_EQ(value, 1);
    EXPECT_EQ(events, (std::vector<std::string>{"half", "end", "done"}));
    // Its steps belong to it: killing one alone is refused.
    testing_support::CapturedLog log;
    auto lone = tweens.from_to<float>(0, 1, 1, write());
    tweens.sequence().append(lone);
    // A refused kill leaves the tween active and logs a warning that mentions the sequence.
    lone.kill();
    EXPECT_TRUE(lone.active());
    EXPECT_TRUE(log.has(engine::LogKind::Warning, "sequence"));
}

TEST_F(Tweening, AReplacedSetterTakesOverARunningTween) {
    // A fade interrupted by another: its setter becomes a no-op, then it completes at once.
    int completions = 0;
    auto fade = tweens.from_to<float>(1, 0, 1.0, write()).on_complete([&] { ++completions; });
    e.advance_frames(3, 0.1);
    const float shown = value;
    // An empty setter is allowed and means write nothing. The tween itself goes on and can still
    // complete.
    EXPECT_TRUE(fade.set_setter<float>(nullptr));
    // The value type must match the one the tween was made with. A mismatch returns false and
    // changes nothing.
    EXPECT_FALSE(fade.set_setter<int>([](int) {}));
    fade.kill(true);
    EXPECT_EQ(value, shown);
    EXPECT_EQ(completions, 1);

    float other = 0;
    auto t = tweens.from_to<float>(0, 1, 1.0, write()).set_ease(Ease::Linear);
    e.advance_frames(1, 0.5);
    // The new setter takes over from the current position: value stays at 0.5, and other gets 0.75
    // from the next quarter second.
    t.set_setter<float>([&](float v) { other = v; });
    e.advance_frames(1, 0.25);
    EXPECT_FLOAT_EQ(value, 0.5f);
    EXPECT_FLOAT_EQ(other, 0.75f);
}

TEST_F(Tweening, UnscaledTweensRunWhileTheGameIsPaused) {
    float game = 0, real = 0;
    tweens.from_to<float>(0, 1, 0.5, [&](float v) { game = v; });
    tweens.from_to<float>(0, 1, 0.5, [&](float v) { real = v; })
        .set_clock(engine::TweenClock::Unscaled);
    // With a scale of 0 the frames still advance, but game time stands still. A tween on the
    // unscaled clock uses the step as it was before scaling.
    e.time().set_time_scale(0);
    e.advance_frames(60);
    EXPECT_FLOAT_EQ(game, 0);
    EXPECT_FLOAT_EQ(real, 1);
}

TEST_F(Tweening, TheTweenTimeScaleSpeedsEveryTween) {
    tweens.set_time_scale(2);
    tweens.from_to<float>(0, 10, 1.0, write()).set_ease(Ease::Linear);
    // 0.25 s at double speed counts as 0.5 s, half of the way to 10.
    e.advance_frames(1, 0.25);
    EXPECT_FLOAT_EQ(value, 5);
}

TEST_F(Tweening, IntegerTweensRound) {
    int shown = -1;
    tweens.from_to<int>(0, 10, 1.0, [&](int v) { shown = v; }).set_ease(Ease::Linear);
    // The exact value is 2.6. Cutting off the fraction would give 2.
    e.advance_frames(1, 0.26);
    EXPECT_EQ(shown, 3);
}

TEST_F(Tweening, AThrowingSetterKillsOnlyItsTween) {
    testing_support::CapturedLog log;
    tweens.from_to<float>(0, 1, 1.0, [](float) { throw std::runtime_error("broken"); });
    tweens.from_to<float>(0, 1, 1.0, write());
    e.advance_frames(3);
    EXPECT_GT(value, 0);
    // The tween that threw is removed, so its exception does not come back in later frames. The
    // other keeps running.
    EXPECT_EQ(tweens.count(), 1);
    EXPECT_TRUE(log.has(engine::LogKind::Exception, "broken"));
}

TEST_F(Tweening, ComponentTweensAreLinkedAndKilledByTheirComponent) {
    auto& object = e.scene().create("popup");
    auto& rect = object.add_component<engine::RectTransform>();
    auto& group = object.add_component<engine::CanvasGroup>();
    auto& sprite = e.scene().create("mark").add_component<engine::SpriteRenderer>();
    rect.set_anchored_position({0, 0});
    group.set_alpha(0);

    // These helpers are given the component and no Tweens object. The checks below show that their
    // tweens still land in the fixture's tweens.
    engine::tween_anchored_position(rect, {100, 50}, 1.0).set_ease(Ease::Linear);
    engine::tween_local_rotation(rect, 90, 1.0).set_ease(Ease::Linear);
    engine::tween_alpha(group, 1, 1.0).set_ease(Ease::Linear);
    engine::tween_color(sprite, {0, 0, 0, 0}, 1.0).set_ease(Ease::Linear);
    e.advance_frames(1, 0.5);
    EXPECT_EQ(rect.anchored_position(), (engine::Vec2{50, 25}));
    EXPECT_FLOAT_EQ(rect.local_rotation(), 45);
    EXPECT_FLOAT_EQ(group.alpha(), 0.5f);
    EXPECT_FLOAT_EQ(sprite.color().a, 0.5f);

    EXPECT_TRUE(tweens.is_tweening(&rect));
    // The component serves as the key for its tweens. Position and rotation make two, and both
    // jump to their targets. The tweens of group and sprite are left alone.
    EXPECT_EQ(tweens.kill(&rect, true), 2);
    EXPECT_EQ(rect.anchored_position(), (engine::Vec2{100, 50}));
    EXPECT_FALSE(tweens.is_tweening(&rect));

    // Removing the component alone ends its tweens too.
    group.destroy();
    // The frame lets the tweens notice that their component is gone, although its object still
    // exists.
    e.advance_frames(1, 0.1);
    EXPECT_FALSE(tweens.is_tweening(&group));
    // The sprite's colour tween is the one left, at 0.6 of its 1 s.
    EXPECT_EQ(tweens.count(), 1);
}

}  // namespace
