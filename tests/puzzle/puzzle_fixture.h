/*
 * PuzzleTest installs five fakes into ModelHooks, and they share one HookCalls record by
 * reference. When the model calls a hook, the fake notes the call there or answers from it, so a
 * test can read what happened or set an answer beforehand. SetUp resets the shared state before
 * installing the fakes, and TearDown resets it again while the record they refer to still exists.
 */
#pragma once
// A fixture for the puzzle model: fake hooks that record every call into the
// layers above, a captured log, and class-wide state reset around each test.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "puzzle/model_hooks.h"
#include "puzzle/water_ani_const.h"
#include "puzzle/water_game.h"
#include "support/captured_log.h"

namespace puzzle_test {

struct HookCalls {
    std::vector<std::string> fails;  // "fail" per LogEvent_Fail
    // Pairs of restart number and step, in the order of the calls.
    std::vector<std::pair<int, int>> restarts;
    std::vector<game::NewPlayerFunnelStep> funnelSteps;
    int flushes = 0;
    int scaleQueries = 0;
    // Unlike the counters and lists above, mainLevel and logicScale are inputs: a test changes
    // them to steer what the fakes answer.
    int mainLevel = 1;
    float logicScale = 1.5f;
};

class FakeWaterPlayDot : public game::IWaterPlayDot {
public:
    explicit FakeWaterPlayDot(HookCalls& calls) : calls_(calls) {}
    void LogEvent_Fail(const game::WaterGame& game) override {
        // The entry keeps the counter as it stood at the call, for example "noacts=2" when
        // noacts_times was 2.
        calls_.fails.push_back("noacts=" + std::to_string(game.Stats.noacts_times));
    }
    void LogEvent_Restart(const game::WaterGame&, int restartNumber, int step) override {
        calls_.restarts.emplace_back(restartNumber, step);
    }

private:
    HookCalls& calls_;
};

class FakeFunnel : public game::INewPlayerFunnel {
public:
    explicit FakeFunnel(HookCalls& calls) : calls_(calls) {}
    void LogStep(game::NewPlayerFunnelStep step) override { calls_.funnelSteps.push_back(step); }

private:
    HookCalls& calls_;
};

class FakeProgress : public game::IUserProgress {
public:
    explicit FakeProgress(HookCalls& calls) : calls_(calls) {}
    int GetCurrentMainLevel() const override { return calls_.mainLevel; }

private:
    HookCalls& calls_;
};

class FakeFlush : public game::IStoredSettingsFlush {
public:
    explicit FakeFlush(HookCalls& calls) : calls_(calls) {}
    void Flush() override { ++calls_.flushes; }

private:
    HookCalls& calls_;
};

class FakeScale : public game::IUiLogicScale {
public:
    explicit FakeScale(HookCalls& calls) : calls_(calls) {}
    float GetRootCanvasLogicScale() override {
        // The count tells a test whether the scale was asked for again or a value kept earlier was
        // used.
        ++calls_.scaleQueries;
        return calls_.logicScale;
    }

private:
    HookCalls& calls_;
};

class PuzzleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetShared();
        // ModelHooks is handed ownership of the fake, while the record stays with the test object.
        game::ModelHooks::SetWaterPlayDot(std::make_unique<FakeWaterPlayDot>(calls));
        game::ModelHooks::SetNewPlayerFunnel(std::make_unique<FakeFunnel>(calls));
        game::ModelHooks::SetUserProgress(std::make_unique<FakeProgress>(calls));
        game::ModelHooks::SetSettingsFlush(std::make_unique<FakeFlush>(calls));
        game::ModelHooks::SetUiLogicScale(std::make_unique<FakeScale>(calls));
    }
    void TearDown() override { ResetShared(); }

    // These are class-wide, so a listener or cached value left behind by one test would otherwise
    // reach the next.
    static void ResetShared() {
        game::ModelHooks::Reset();
        game::WaterGame::ClearGameWinListeners();
        game::WaterAniConst::ResetCache();
        game::BallAniConst::ResetCache();
    }

    // A member of the test object, which GoogleTest destroys after TearDown, so it outlasts the
    // hooks' use of it.
    HookCalls calls;
    testing_support::CapturedLog log;
};

// Bottles from a picture: each entry bottom first.
inline std::vector<game::BottleData> MakeBottles(const std::vector<std::vector<int>>& units,
                                                 int capacity) {
    std::vector<game::BottleData> bottles;
    for (size_t i = 0; i < units.size(); ++i) {
        // Bottles are fully open, with no hidden units and no locks, and index equals position.
        // Nothing checks that the units fit the capacity.
        bottles.push_back(game::BottleData(static_cast<int>(i), 0, capacity, capacity, units[i],
                                           false, {}, -1, false));
    }
    return bottles;
}

// Copies the colours alone; a comparison through this does not notice changes to masks, capacities
// or locks.
inline std::vector<std::vector<int>> Units(const std::vector<game::BottleData>& bottles) {
    std::vector<std::vector<int>> out;
    for (const auto& b : bottles)
        out.push_back(b.colorList);
    return out;
}

}  // namespace puzzle_test
