// The rolling number: what it shows each frame and when it ends.

#include "framework/number_counter.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/engine.h"
#include "support/captured_log.h"

namespace {

using game::NumberCounter;

// An empty component, needed only because a counter must have a host on a live object.
struct Host : engine::Cloneable<Host> {};

class NumberCounterTest : public ::testing::Test {
protected:
    auto Setter() {
        return [this](int v) { shown_.push_back(v); };
    }
    // Records the last value shown at the moment the count ends: -1 means nothing had been shown,
    // and the initial -2 that the end never ran. An end called before the final value would leave
    // an earlier number here.
    auto Ender() {
        return [this] { endedWith_ = shown_.empty() ? -1 : shown_.back(); };
    }

    engine::Engine engine_;
    // Members are built in order of declaration: the host needs the engine's scene, and the
    // counter needs the host.
    Host& host_ = engine_.scene().create("Coins").add_component<Host>();
    NumberCounter counter_{host_};
    std::vector<int> shown_;
    int endedWith_ = -2;
};

TEST_F(NumberCounterTest, ANoTimeCountEndsAtOnceShowingNothing) {
    for (float duration : {0.0f, -1.0f}) {
        shown_.clear();
        endedWith_ = -2;
        counter_.Run(Setter(), 5, 500, duration, Ender());
        EXPECT_EQ(endedWith_, -1) << duration;
        EXPECT_TRUE(shown_.empty());
        EXPECT_FALSE(counter_.IsRunning());
    }
}

TEST_F(NumberCounterTest, ACountOverASecondRisesEachFrameAndEndsOnTheEndValue) {
    engine_.advance_frames(1);
    counter_.Run(Setter(), 100, 150, 1.0f, Ender());
    engine_.advance_seconds(1.5);
    ASSERT_EQ(endedWith_, 150);
    ASSERT_GE(shown_.size(), 55u);
    EXPECT_LE(shown_.size(), 62u);
    for (size_t i = 1; i < shown_.size(); ++i)
        EXPECT_LE(shown_[i - 1], shown_[i]);
    EXPECT_GE(shown_.front(), 100);
    // A rise of 50 in a second is less than one per frame at some sixty frames, so the first value
    // is 100 or 101.
    EXPECT_LT(shown_.front(), 102);
    // Counting down works the same way.
    shown_.clear();
    counter_.Run(Setter(), 10, 0, 0.5f, Ender());
    engine_.advance_seconds(1);
    EXPECT_EQ(endedWith_, 0);
    EXPECT_EQ(shown_.back(), 0);
}

TEST_F(NumberCounterTest, ANewCountReplacesTheRunningOne) {
    int firstEnded = 0;
    engine_.advance_frames(1);
    counter_.Run(Setter(), 0, 1000, 1.0f, [&] { ++firstEnded; });
    engine_.advance_frames(10);
    counter_.Run(Setter(), 0, 3, 0.1f, Ender());
    // Longer than both counts together, so a late end of the first one would be noticed.
    engine_.advance_seconds(2);
    EXPECT_EQ(firstEnded, 0);
    EXPECT_EQ(endedWith_, 3);
}

TEST_F(NumberCounterTest, WithoutASetterOnlyTheEndRunsAndWithoutAHostTheEndIsShown) {
    bool ended = false;
    counter_.Run(nullptr, 0, 10, 1.0f, [&] { ended = true; });
    // No frame has been stepped: without a setter the end runs inside Run itself.
    EXPECT_TRUE(ended);

    // An inactive host cannot carry a count over frames, so Run shows the end value and ends at
    // once.
    host_.object().set_active(false);
    testing_support::CapturedLog log;
    counter_.Run(Setter(), 0, 10, 1.0f, Ender());
    EXPECT_EQ(shown_, std::vector<int>{10});
    EXPECT_EQ(endedWith_, 10);
    EXPECT_TRUE(log.has(engine::LogKind::Error, "NumberCounter has no live host"));
}

}  // namespace
