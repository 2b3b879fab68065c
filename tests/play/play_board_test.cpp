// The core-play page driven through the whole game offscreen, by taps on the bottles' hit
// areas and on the page's buttons, on the fixed-step clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/rect_transform.h"
#include "engine/sprite_renderer.h"
#include "engine/time.h"
#include "framework/event_bus.h"
#include "framework/input_manager.h"
#include "framework/save_tool.h"
#include "meta/audio_manager.h"
#include "meta/module_registry.h"
#include "meta/pop_win_next.h"
#include "meta/user_progress_module.h"
#include "play/bottle_look.h"
#include "play/core_play_services.h"
#include "play/ctr_water_bottle.h"
#include "play/ctr_water_bottle_cap.h"
#include "play/ctr_water_circle.h"
#include "play/ctr_water_elipse.h"
#include "play/ctr_water_flow.h"
#include "play/ctr_water_rising_effect.h"
#include "play/page_core_play.h"
#include "play/water_effect_pool.h"
#include "play/water_game_play.h"
#include "play/water_hooks.h"
#include "puzzle/bottle_module.h"
#include "puzzle/puzzle_modules.h"
#include "puzzle/water_ani_const.h"
#include "puzzle/water_game_module.h"
#include "support/core_play_session.h"
#include "support/game_harness.h"
#include "support/offscreen.h"
#include "support/package_dir.h"
#include "support/screen_tests.h"
#include "ui/ui_manager.h"

namespace {

using game::CtrWaterBottle;
using game::WaterGamePlay;

constexpr double kFrame = 1.0 / 60.0;

class PlayBoardTest : public testing_support::CorePlayFixture {
public:
    void SetUp() override {
        CorePlayFixture::SetUp();
        if (!Started())
            return;
        // Level 1 is the guided first level without tools: play the second.
        testing_support::StartMainLevel(2);
        ASSERT_NE(page_->Game(), nullptr);
        ASSERT_EQ(page_->Game()->ExtraInfo.main_level, 2);
        winListener_ = game::EventAction([this] { ++levelsWon_; });
        game::EventManager::GetInstance().AddListener(game::GEventType::OnGameWin, winListener_);
        Wait(1.0);  // the opening slide
    }
    void TearDown() override {
        if (winListener_)
            game::EventManager::GetInstance().RemoveListener(game::GEventType::OnGameWin,
                                                             winListener_);
    }

    CtrWaterBottle& View(int i) {
        CtrWaterBottle* view = Play().Bottle(i);
        EXPECT_NE(view, nullptr) << i;
        return *view;
    }
    double Now() { return h_.engine().time().time(); }

    // Three bottles and a fourth as the level's closed extra bottle, drawn closed.
    void SetBoardWithClosedExtra() {
        SetBoard({{0, 1, 1}, {1, 0}, {0, 1}, {}});
        game::WaterGame& g = Game();
        ASSERT_TRUE(g.LevelData.has_value());
        g.LevelData->adBottleCount = 1;
        g.LevelData->empty_bottle_capacity = 4;
        g.Bottles.back().capacity = 0;
        Play().RefreshBottleState();
        Frames(2);
    }

    // A press on the bottle's hit area, handled in the next frame.
    void Tap(int i) {
        std::optional<engine::Vec2> p = engine::Input::screen_point_of(View(i).clickAera->object());
        ASSERT_TRUE(p.has_value()) << i;
        h_.input().tap(*p);
        Frames(1);
    }
    // A tap on a part of the page, by its path in the page template.
    void TapObject(const char* name) {
        engine::Object* o = page_->GetViewObject()->find(name);
        ASSERT_NE(o, nullptr) << name;
        std::optional<engine::Vec2> p = engine::Input::screen_point_of(*o);
        ASSERT_TRUE(p.has_value()) << name;
        h_.input().tap(*p);
        Frames(1);
    }
    // Lifts `from`, waits for the lift, then taps `to`.
    void Pour(int from, int to) {
        Tap(from);
        Wait(0.1);
        Tap(to);
    }
    bool Settled() {
        if (WaterGamePlay::CurMovingCount != 0)
            return false;
        for (int i = 0; i < Play().ActiveBottleCount(); ++i)
            if (View(i).PouringInCount > 0 || View(i).IsBusyReceiving())
                return false;
        return true;
    }
    void Settle() {
        for (int i = 0; i < 600 && !Settled(); ++i)
            Frames(1);
        Wait(0.3);
    }

    // Replaces the level's bottles (capacity 4 each) and restarts the views on them.
    void SetBoard(const std::vector<std::vector<int>>& bottles) {
        testing_support::SetBoard(*page_, bottles);
        Frames(2);
    }
    int Selected() {
        CtrWaterBottle* s = Play().CurCtrWaterTuber;
        return s && s->data() ? s->data()->index : -1;
    }
    float Unit(int i) { return View(i).GetWaterHeight_PerLayer(); }
    // The undo button's action; true when a pour was undone.
    bool Undo() {
        const std::size_t before = Game().OpStack.opSaveStrList.size();
        page_->OnUndoBtnClick();
        return Game().OpStack.opSaveStrList.size() < before;
    }

    // Restarts one view as a bottle of `kind`, with the kind's measures and sprites.
    void ShowAsKind(int i, int kind) {
        CtrWaterBottle& view = View(i);
        game::BottleShapeMetrics m = game::BottleLook::KindBottleSize(kind);
        m.SizeScale = view.GetBottleSize().SizeScale;
        view.StartGame(Game(), i, m, game::BottleLook::KindBottleSprites(kind), view.initAnchorPos,
                       0);
        Frames(1);
    }
    static bool SameSprite(const engine::Sprite& a, const engine::Sprite& b) {
        return a.texture && a.texture == b.texture && a.name == b.name;
    }

    static constexpr const char* kUndoButton = "bottom/bar/undoBtn";
    static constexpr const char* kRestartButton = "bottom/bar/restartBtn";
    static constexpr const char* kAddBottleButton = "bottom/bar/addBtn";

    game::EventAction winListener_;
    int levelsWon_ = 0;
};

// Depth-first search for a winning list of pours under the model's pour rule.
using Move = std::pair<int, int>;
bool Solve(std::vector<game::BottleData>& bottles, std::vector<Move>& moves,
           std::set<std::string>& seen) {
    auto won = [&] {
        for (const auto& b : bottles)
            if (!b.IsEmpty() && !b.IsComplete())
                return false;
        return true;
    };
    if (won())
        return true;
    std::string key;
    for (const auto& b : bottles)
        key += b.ToString() + "|";
    if (!seen.insert(key).second || moves.size() > 200)
        return false;
    game::WaterGame rules;
    for (std::size_t s = 0; s < bottles.size(); ++s)
        for (std::size_t t = 0; t < bottles.size(); ++t) {
            // A complete bottle takes no taps.
            if (s == t || bottles[s].IsComplete() || !rules.CanPour(bottles[t], bottles[s]))
                continue;
            const std::vector<game::BottleData> before = bottles;
            const int n = std::min(bottles[s].MovableTopCount(), bottles[t].EmptyCount());
            if (n <= 0 || !bottles[t].PourFrom(bottles[s], n))
                continue;
            moves.emplace_back(static_cast<int>(s), static_cast<int>(t));
            if (Solve(bottles, moves, seen))
                return true;
            moves.pop_back();
            bottles = before;
        }
    return false;
}

TEST_F(PlayBoardTest, LevelIsWonByTapsAndTheNextLevelStarts) {
    const int level = Game().ExtraInfo.main_level;
    std::vector<game::BottleData> bottles = Game().Bottles;
    std::vector<Move> moves;
    std::set<std::string> seen;
    ASSERT_TRUE(Solve(bottles, moves, seen));
    ASSERT_FALSE(moves.empty());
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const int steps = Game().Stats.moveWaterStep;
        Pour(moves[i].first, moves[i].second);
        ASSERT_EQ(Game().Stats.moveWaterStep, steps + 1) << "move " << i;
        Settle();
    }
    // The hand-over, then the win queue's interstitial wait and the win pop-up, whose next
    // button starts the next level.
    Wait(CtrWaterBottle::kWinHandOverSeconds + 1.6);
    EXPECT_EQ(levelsWon_, 1);
    EXPECT_FALSE(game::InputManger::IsBlocked());
    EXPECT_EQ(game::ModuleRegistry::userProgress().GetMainLevel(), level + 1);
    // The win was written at once, not at a later save point.
    EXPECT_EQ(game::SaveTool::GetString(game::UserProgressModule::kSaveKey),
              testing_support::ProgressRecord(level + 1));
    ASSERT_TRUE(game::UIManager::ActivePopContains<game::PopWinNext>());
    engine::Object* next =
        h_.engine().scene().find("RootCanvas/RootPop/PopWinNext/PopRoot/popup/nextBtn");
    ASSERT_NE(next, nullptr);
    std::optional<engine::Vec2> p = engine::Input::screen_point_of(*next);
    ASSERT_TRUE(p.has_value());
    h_.input().tap(*p);
    Wait(1.0);
    EXPECT_FALSE(game::InputManger::IsBlocked());
    EXPECT_EQ(game::UIManager::ActivePopCount(), 0);
    EXPECT_EQ(Game().ExtraInfo.main_level, level + 1);
    EXPECT_FALSE(Game().IsWin);
    Wait(2);
    EXPECT_EQ(Play().ActiveBottleCount(), static_cast<int>(Game().Bottles.size()));
}

TEST_F(PlayBoardTest, PourTimingsHold) {
    // Two units of colour 1 go from bottle 0 onto bottle 1.
    SetBoard({{0, 1, 1}, {2, 1}, {2, 0}, {}});
    CtrWaterBottle& source = View(0);
    CtrWaterBottle& target = View(1);
    Tap(0);
    Wait(0.2);
    const float u = Unit(1);
    const float startTop = target.DrawnWaterTop();
    ASSERT_NEAR(startTop, 2 * u, 0.01f);
    Tap(1);
    const double t0 = Now();
    const engine::Vec2 q =
        target.initAnchorPos +
        engine::Vec2{0, target.Height_Rect * 0.5f +
                            CtrWaterBottle::kAboveTargetUnits * source.GetBottleSize().SizeScale};
    // The move starts from the lifted position, with the pouring corner as the pivot.
    const engine::Vec2 from = source.rectTrans->anchored_position();
    const double move = game::WaterAniConst::GetMoveDuration({from.x, from.y}, {q.x, q.y});
    const double tilt = game::WaterAniConst::GetRotateTime(2);
    // A target left of the centre line is served from the mirrored corner, turning
    // counter-clockwise; the tilt ends where the one remaining unit would reach the mouth.
    const float sign = target.initAnchorPos.x < 0 ? 1.0f : -1.0f;
    const float overDegrees = sign * source.Geometry()[0].thetaPourOutStart / CtrWaterBottle::PI *
                              CtrWaterBottle::DEG_180;
    std::optional<double> arrived, tilted, riseStart, riseEnd;
    float midRise = -1;
    for (int i = 0; i < 120; ++i) {
        Frames(1);
        const double t = Now() - t0;
        const engine::Vec2 p = source.rectTrans->anchored_position();
        if (!arrived && (p - q).length() < 0.5f)
            arrived = t;
        if (!tilted && std::abs(source.TiltDegrees() - overDegrees) < 0.05f)
            tilted = t;
        const float top = target.DrawnWaterTop();
        if (!riseStart && top > startTop + 0.01f)
            riseStart = t;
        if (riseStart && !riseEnd && midRise < 0 && t > *riseStart + 0.15)
            midRise = top;
        if (!riseEnd && top >= 4 * u - 0.01f)
            riseEnd = t;
    }
    constexpr double kSlack = 3 * kFrame;
    ASSERT_TRUE(arrived && tilted && riseStart && riseEnd);
    EXPECT_NEAR(*arrived, move, kSlack);
    EXPECT_NEAR(*tilted, move + tilt, kSlack);
    EXPECT_NEAR(*riseStart, move + CtrWaterBottle::kStreamFallSeconds, kSlack);
    EXPECT_NEAR(*riseEnd, move + tilt + CtrWaterBottle::kExtraRisingSeconds, kSlack);
    // The surface climbs with the stream, not in one step.
    EXPECT_GT(midRise, startTop + 0.05f * u);
    EXPECT_LT(midRise, 4 * u - 0.05f * u);
    Settle();
    EXPECT_EQ(source.ShownLayerCount(), 1);
    EXPECT_EQ(target.ShownLayerCount(), 4);
    EXPECT_EQ(source.TiltDegrees(), 0);
    EXPECT_EQ(WaterGamePlay::CurMaxLayer, WaterGamePlay::kBaseMaxLayer);
}

TEST_F(PlayBoardTest, TwoPoursIntoOneTargetCompleteItOnce) {
    // Bottle 1 gets three units from 0 and then its last unit from 2, which completes it;
    // the shorter second pour ends first.
    SetBoard({{1, 0, 0, 0}, {}, {2, 2, 2, 0}});
    CtrWaterBottle& target = View(1);
    Pour(0, 1);
    Frames(2);
    Pour(2, 1);
    EXPECT_EQ(target.PouringInFrom, 2);
    // Each moving bottle draws in its own band above the idle ones.
    EXPECT_EQ(View(0).GetBorderLayer(), WaterGamePlay::kBaseMaxLayer + WaterGamePlay::kLayerBand);
    EXPECT_EQ(View(2).GetBorderLayer(),
              WaterGamePlay::kBaseMaxLayer + 2 * WaterGamePlay::kLayerBand);
    ASSERT_TRUE(Game().Bottles[1].IsComplete());
    bool flagAfterBothEnds = false;
    bool seenOneEnd = false;
    for (int i = 0; i < 120 && target.PouringInFrom > 0; ++i) {
        Frames(1);
        if (target.PouringInFrom == 1 && !seenOneEnd) {
            seenOneEnd = true;
            // The completing pour has ended first and its completion plays.
            EXPECT_TRUE(target.PlayingCompleteAni());
        }
    }
    ASSERT_TRUE(seenOneEnd);
    flagAfterBothEnds = target.PlayingCompleteAni();
    EXPECT_TRUE(flagAfterBothEnds) << "the other pour's end cleared the running completion";
    EXPECT_TRUE(target.IsBusyReceiving());
    Settle();
    Wait(1.5);
    EXPECT_EQ(target.CompletionsPlayed(), 1);
    EXPECT_FALSE(target.PlayingCompleteAni());
    EXPECT_TRUE(target.CapShown());
    EXPECT_EQ(target.ShownLayerCount(), 4);
    EXPECT_EQ(WaterGamePlay::CurMovingCountEffect, 0);
}

// The rising surface wobbles; when the rise ends the new top surface goes on with that
// wobble from where it had got to, so it ends sooner than a fresh one would.
TEST_F(PlayBoardTest, NewTopSurfaceContinuesTheRisingWobble) {
    SetBoard({{0, 1}, {2, 1}, {}});
    CtrWaterBottle& target = View(1);
    Pour(0, 1);
    ASSERT_EQ(Game().Bottles[1].TotalColorCount(), 3);
    ASSERT_GT(target.PouringInCount, 0);
    for (int i = 0; i < 120 && target.PouringInCount > 0; ++i)
        Frames(1);
    ASSERT_EQ(target.PouringInCount, 0);
    EXPECT_TRUE(target.SurfaceWobbling(2)) << "the new top surface did not take the wobble";
    const double start = Now();
    for (int i = 0; i < 120 && target.SurfaceWobbling(2); ++i)
        Frames(1);
    EXPECT_FALSE(target.SurfaceWobbling(2));
    // A fresh wobble of a standard bottle lasts 0.8 s.
    EXPECT_LT(Now() - start, 0.7);
}

// A special-shape bottle takes a pour with the big rising effect, masked by the shape's own
// surface, and its surfaces and reflections are the shape's. Its rising surface wobbles on
// the big frame set for 1 s, and when the rise ends the new top surface goes on with that
// wobble where it had got to.
TEST_F(PlayBoardTest, SpecialShapeRisesWithTheBigEffectAndKeepsItsWobble) {
    std::vector<std::vector<int>> board(Game().Bottles.size());
    ASSERT_GE(board.size(), 2u);
    SetBoard(board);
    const int shaped = testing_support::MakeShapedBottle(*page_);
    ASSERT_GE(shaped, 0) << "the level's mode has no shaped bottle";
    const int source = shaped == 0 ? 1 : 0;
    board[static_cast<std::size_t>(shaped)] = {1, 2};
    board[static_cast<std::size_t>(source)] = {0, 2, 2};
    SetBoard(board);
    ASSERT_EQ(testing_support::MakeShapedBottle(*page_), shaped);
    Frames(2);
    CtrWaterBottle& target = View(shaped);
    ASSERT_TRUE(target.isSpecialShapeBottle());
    game::BottleModule& bottles = game::PuzzleModules::Bottle();
    const game::BottleSprite surface = bottles.GetSurfaceSprite(Game().PlayMode, shaped);
    const game::BottleSprite reflection = bottles.GetReflectionSprite(Game().PlayMode, shaped);
    ASSERT_TRUE(surface && reflection);
    const game::CtrWaterElipse& top = *target.Layer(1)->top()->elipses[0];
    EXPECT_EQ(top.surfaceSprite.texture, surface->texture);
    EXPECT_EQ(top.reflectionSprite.texture, reflection->texture);

    Pour(source, shaped);
    ASSERT_EQ(Game().Bottles[static_cast<std::size_t>(shaped)].TotalColorCount(), 4);
    ASSERT_NE(target.RisingEffect(), nullptr);
    EXPECT_TRUE(target.RisingEffect()->IsBigEffect());
    ASSERT_NE(target.RisingEffect()->waveMask, nullptr);
    EXPECT_EQ(target.RisingEffect()->waveMask->sprite().texture, surface->texture);
    bool swayed = false;
    for (int i = 0; i < 120 && target.PouringInCount > 0; ++i) {
        Frames(1);
        if (target.SurfaceWobbling(1)) {
            swayed = true;
            const auto [elapsed, total, big] = target.Layer(1)->GetTopAnimState();
            EXPECT_FLOAT_EQ(total, CtrWaterBottle::kSpecialSwaySeconds);
            EXPECT_TRUE(big);
        }
    }
    ASSERT_EQ(target.PouringInCount, 0);
    EXPECT_TRUE(swayed) << "the rising surface never wobbled";
    ASSERT_TRUE(target.SurfaceWobbling(3)) << "the new top surface did not take the wobble";
    const auto [elapsed, total, big] = target.Layer(3)->GetTopAnimState();
    EXPECT_FLOAT_EQ(total, CtrWaterBottle::kSpecialSwaySeconds);
    EXPECT_TRUE(big);
    EXPECT_GT(elapsed, 0.1f);
    const double start = Now();
    for (int i = 0; i < 120 && target.SurfaceWobbling(3); ++i)
        Frames(1);
    EXPECT_FALSE(target.SurfaceWobbling(3));
    EXPECT_LT(Now() - start, CtrWaterBottle::kSpecialSwaySeconds - 0.1);
    Settle();
    EXPECT_EQ(target.RisingEffect(), nullptr);
}

// The cap is made for the skin's cap effect id: the standard skin's style 2 has the skin's
// cap background behind a mask at the skin's cap centre, a skin with id 1 the plain cap.
// The cap is kept while the id stays and shows as the bottle's completion says.
TEST_F(PlayBoardTest, CapLookFollowsTheSkinsCapEffectId) {
    SetBoard({{1, 1, 1, 1}, {2, 0}, {0, 2}, {}});
    CtrWaterBottle& view = View(0);
    game::BottleModule& bottles = game::PuzzleModules::Bottle();
    ASSERT_EQ(bottles.GetCapEffectId(104), 2);
    ASSERT_EQ(bottles.GetCapEffectId(101), 1);
    // The cap of the step before and its id (the cap may be gone: only its address is kept).
    const game::CtrWaterBottleCap* previous = nullptr;
    int previousEffect = 0;
    for (int kind : {104, 104, 101, 104}) {
        ShowAsKind(0, kind);
        const int effect = bottles.GetCapEffectId(kind);
        const game::CtrWaterBottleCap* cap = view.bottleCap;
        ASSERT_NE(cap, nullptr) << kind;
        EXPECT_EQ(cap->EffectId, effect) << kind;
        EXPECT_EQ(cap->object().name(), "WaterCap" + std::to_string(effect)) << kind;
        EXPECT_TRUE(view.CapShown()) << kind;
        if (previous && previousEffect == effect) {
            EXPECT_EQ(cap, previous) << "the cap of the same id was made anew";
        }
        previous = cap;
        previousEffect = effect;
        if (effect != 2) {
            EXPECT_EQ(cap->capBgRenderer, nullptr) << kind;
            continue;
        }
        ASSERT_NE(cap->capBgRenderer, nullptr) << kind;
        ASSERT_NE(cap->capMask, nullptr) << kind;
        const game::BottleSprite background = bottles.GetCapSprite(kind);
        ASSERT_TRUE(background.has_value());
        EXPECT_TRUE(SameSprite(cap->capBgRenderer->sprite(), *background));
        const engine::Vec2 centre =
            engine::RectTransform::of(cap->capBgRenderer->object())->anchored_position();
        EXPECT_EQ(centre, bottles.GetCapCenter(kind));
        // The background draws at the bottle's back order, inside the cap's mask.
        EXPECT_EQ(cap->capBgRenderer->sorting_order(), view.baseLayer);
        EXPECT_GT(view.baseLayer, cap->capMask->range_back());
        EXPECT_LE(view.baseLayer, cap->capMask->range_front());
    }
}

// The ring of an extra bottle and the completion burst take the kind's measured sizes.
TEST_F(PlayBoardTest, ShapeMetricsCarryTheKindsRingAndBurstSizes) {
    SetBoardWithClosedExtra();
    for (int kind : {104, 120}) {
        const game::BottleSize measured = game::PuzzleModules::Bottle().GetBottleSize(kind);
        ASSERT_GT(measured.circleSize.x, 0) << kind;
        ASSERT_GT(measured.completeEffectWidth, 0) << kind;
        const game::BottleShapeMetrics m = game::BottleLook::KindBottleSize(kind);
        EXPECT_EQ(m.circleSize, measured.circleSize) << kind;
        EXPECT_EQ(m.completeEffectWidth, measured.completeEffectWidth) << kind;
        ShowAsKind(3, kind);
        EXPECT_EQ(View(3).waterCircle->circleSize, measured.circleSize) << kind;
    }
}

TEST_F(PlayBoardTest, UndoPutsBothBottlesBack) {
    SetBoard({{1, 0, 0}, {0, 0}, {1, 1, 1}, {}});
    Pour(0, 1);
    Settle();
    ASSERT_TRUE(Game().Bottles[1].IsComplete());
    EXPECT_TRUE(View(1).CapShown());
    TapObject(kUndoButton);
    EXPECT_EQ(Game().Bottles[0].TotalColorCount(), 3);
    EXPECT_EQ(View(0).ShownLayerCount(), 3);
    EXPECT_EQ(View(1).ShownLayerCount(), 2);
    EXPECT_FALSE(View(1).CapShown());
    EXPECT_TRUE(Game().OpStack.opSaveStrList.empty());
    EXPECT_EQ(game::CorePlayServices::UserProperties().Undo().GetShownCount(), 2);
    EXPECT_EQ(Game().Stats.used_items, std::vector<std::string>{"undo"});
    EXPECT_FALSE(Undo());  // nothing left to undo
    // The board plays on from the undone state.
    Pour(0, 1);
    EXPECT_EQ(Game().Stats.moveWaterStep, 2);
    Settle();
    EXPECT_TRUE(View(1).CapShown());
}

TEST_F(PlayBoardTest, UndoThatLeavesTheSourceCompleteReplaysItsCompletion) {
    SetBoard({{2, 2, 2, 2}, {1, 1, 1}, {0, 0, 0}, {}});
    // Only a bottle that may not complete can pour out of a full single colour; the undo
    // then finds it complete.
    Game().Bottles[0].SetCanComplete(false);
    Pour(0, 3);
    Settle();
    Game().Bottles[0].SetCanComplete(true);
    ASSERT_EQ(View(0).CompletionsPlayed(), 0);
    ASSERT_TRUE(Undo());
    EXPECT_TRUE(Game().Bottles[0].IsComplete());
    EXPECT_TRUE(View(0).PlayingCompleteAni());
    EXPECT_EQ(View(3).ShownLayerCount(), 0);
    Wait(1.6);
    EXPECT_EQ(View(0).CompletionsPlayed(), 1);
    EXPECT_TRUE(View(0).CapShown());
    EXPECT_FALSE(View(0).PlayingCompleteAni());
}

TEST_F(PlayBoardTest, RestartDuringAPourLeavesNothingRunning) {
    const std::vector<game::BottleData> start = Game().Bottles;
    std::vector<game::BottleData> bottles = start;
    std::vector<Move> moves;
    std::set<std::string> seen;
    ASSERT_TRUE(Solve(bottles, moves, seen));
    const auto [from, to] = moves.front();
    Pour(from, to);
    ASSERT_EQ(Game().Stats.moveWaterStep, 1);
    Frames(20);  // mid-flight
    ASSERT_GT(WaterGamePlay::CurMovingCount, 0);
    // The button waits for the board to rest; the restart itself may come at any time.
    TapObject(kRestartButton);
    EXPECT_EQ(Game().Stats.restart_times, 0);
    page_->RestartGame();
    Wait(2);
    EXPECT_EQ(WaterGamePlay::CurMovingCount, 0);
    EXPECT_FALSE(game::InputManger::IsBlocked());
    EXPECT_EQ(Game().Stats.moveWaterStep, 0);
    EXPECT_EQ(Game().Stats.restart_times, 1);
    ASSERT_EQ(Game().Bottles.size(), start.size());
    for (int i = 0; i < Play().ActiveBottleCount(); ++i) {
        const auto k = static_cast<std::size_t>(i);
        EXPECT_EQ(Game().Bottles[k].colorList, start[k].colorList) << i;
        EXPECT_EQ(View(i).ShownLayerCount(), start[k].TotalColorCount()) << i;
        EXPECT_EQ(View(i).PouringInCount, 0) << i;
        EXPECT_EQ(View(i).TiltDegrees(), 0) << i;
        EXPECT_EQ(View(i).HeldBlocks(), 0) << i;
    }
    // Restarted on its way back, the source's earlier end steps never run: they would
    // count down a new pour that is still moving.
    Pour(from, to);
    for (int i = 0; i < 300 && View(from).AniState != game::WaterBottleAniState::Backing; ++i)
        Frames(1);
    ASSERT_EQ(View(from).AniState, game::WaterBottleAniState::Backing);
    Game().Restart();
    page_->StartGame(Game(), false);
    Pour(from, to);
    ASSERT_EQ(WaterGamePlay::CurMovingCount, 1);
    Wait(0.25);
    EXPECT_EQ(WaterGamePlay::CurMovingCount, 1);
    EXPECT_GT(WaterGamePlay::CurMaxLayer, WaterGamePlay::kBaseMaxLayer);
    Settle();
    EXPECT_EQ(Game().Stats.moveWaterStep, 1);
    EXPECT_EQ(View(to).ShownLayerCount(),
              Game().Bottles[static_cast<std::size_t>(to)].TotalColorCount());
    EXPECT_EQ(View(from).ShownLayerCount(),
              Game().Bottles[static_cast<std::size_t>(from)].TotalColorCount());
}

TEST_F(PlayBoardTest, TapsFollowTheTapProtocol) {
    // 0: [0,1,1]  1: [2,1]  2: complete  3: empty  4: [2,2]
    const std::vector<std::vector<int>> board = {{0, 1, 1}, {2, 1}, {3, 3, 3, 3}, {}, {2, 2}};
    struct Case {
        const char* name;
        std::function<void(PlayBoardTest&)> taps;
        int selected;  // board index, -1 none
        int moves;
    };
    const Case cases[] = {
        {"tap lifts a bottle", [](PlayBoardTest& t) { t.Tap(0); }, 0, 0},
        {"tap on the lifted bottle puts it down",
         [](PlayBoardTest& t) {
             t.Tap(0);
             t.Wait(0.1);
             t.Tap(0);
         },
         -1, 0},
        {"complete bottle ignores taps", [](PlayBoardTest& t) { t.Tap(2); }, -1, 0},
        {"empty bottle is not lifted", [](PlayBoardTest& t) { t.Tap(3); }, -1, 0},
        {"refused pour moves the selection to a bottle that can pour",
         [](PlayBoardTest& t) { t.Pour(0, 4); }, 4, 0},
        {"refused pour onto a complete bottle keeps the selection",
         [](PlayBoardTest& t) { t.Pour(0, 2); }, 0, 0},
        {"accepted pour clears the selection", [](PlayBoardTest& t) { t.Pour(0, 1); }, -1, 1},
        {"the pouring source cannot be tapped",
         [](PlayBoardTest& t) {
             t.Pour(0, 3);
             t.Frames(10);
             t.Tap(0);
         },
         -1, 1},
        {"a bottle receiving a pour cannot be lifted",
         [](PlayBoardTest& t) {
             t.Pour(0, 3);
             t.Frames(25);
             t.Tap(3);
         },
         -1, 1},
        {"another bottle may pour into a receiving one",
         [](PlayBoardTest& t) {
             t.Pour(0, 3);
             t.Frames(3);
             t.Pour(1, 3);
         },
         -1, 2},
    };
    for (const Case& c : cases) {
        SetBoard(board);
        c.taps(*this);
        EXPECT_EQ(Selected(), c.selected) << c.name;
        EXPECT_EQ(Game().Stats.moveWaterStep, c.moves) << c.name;
        for (int i = 0; i < Play().ActiveBottleCount(); ++i)
            EXPECT_EQ(View(i).BorderLightShown(), i == c.selected) << c.name << " bottle " << i;
        Settle();
        for (int i = 0; i < Play().ActiveBottleCount(); ++i)
            EXPECT_EQ(View(i).ShownLayerCount(), Game().Bottles[i].TotalColorCount())
                << c.name << " bottle " << i;
    }
}

TEST_F(PlayBoardTest, AddBottleRequestOpensTheClosedExtraBottleOnce) {
    SetBoardWithClosedExtra();
    game::WaterGame& g = Game();
    CtrWaterBottle& extra = View(3);
    ASSERT_TRUE(extra.isAdState);
    Tap(3);  // a tap on the closed bottle is the add-bottle request
    EXPECT_EQ(g.Bottles[3].capacity, 4);
    EXPECT_EQ(CtrWaterBottle::PlayAddBottleAnimCount, 1);
    EXPECT_TRUE(game::InputManger::IsBlocked());
    Wait(1.0);
    EXPECT_FALSE(game::InputManger::IsBlocked());
    EXPECT_FALSE(extra.isAdState);
    Wait(1.0);
    EXPECT_EQ(CtrWaterBottle::PlayAddBottleAnimCount, 0);
    EXPECT_EQ(game::CorePlayServices::UserProperties().AddBottle().GetShownCount(), 0);
    EXPECT_EQ(g.Stats.used_items, std::vector<std::string>{"bottle"});
    // The opened bottle takes a pour; a second request finds no closed bottle.
    Pour(0, 3);
    EXPECT_EQ(g.Stats.moveWaterStep, 1);
    Settle();
    TapObject(kAddBottleButton);
    EXPECT_EQ(CtrWaterBottle::PlayAddBottleAnimCount, 0);
    EXPECT_EQ(g.Bottles.size(), 4u);
}

// An add animation started again while the first one's glow still rises completes the
// first: its input block comes back at once and the bottle is drawn opened.
TEST_F(PlayBoardTest, AddAnimationRestartedMidGlowGivesItsBlockBack) {
    SetBoardWithClosedExtra();
    CtrWaterBottle& extra = View(3);
    Tap(3);
    Wait(0.2);  // the glow tween runs
    ASSERT_EQ(extra.HeldBlocks(), 1);
    extra.PlayAddBottleAni();
    EXPECT_EQ(extra.HeldBlocks(), 1) << "the first animation kept its block";
    EXPECT_TRUE(extra.clickAera->raycast_target()) << "the first animation did not rebuild";
    Wait(2.5);
    EXPECT_EQ(extra.HeldBlocks(), 0);
    EXPECT_FALSE(game::InputManger::IsBlocked());
    EXPECT_EQ(CtrWaterBottle::PlayAddBottleAnimCount, 0);
    EXPECT_FALSE(extra.isAdState);
}

// A pour that completes a bottle again, after an undo taken while its first completion
// still played, caps it again.
TEST_F(PlayBoardTest, CompletingAgainAfterAnUndoMidCompletionCapsTheBottle) {
    SetBoard({{1, 0, 0}, {0, 0}, {1, 1}, {}});
    Pour(0, 1);
    for (int i = 0; i < 120 && !View(1).PlayingCompleteAni(); ++i)
        Frames(1);
    ASSERT_TRUE(View(1).PlayingCompleteAni());
    ASSERT_TRUE(Undo());
    EXPECT_FALSE(View(1).CapShown());
    Pour(0, 1);
    ASSERT_TRUE(Game().Bottles[1].IsComplete());
    Settle();
    Wait(1.5);
    EXPECT_TRUE(View(1).CapShown());
    EXPECT_EQ(View(1).bottleCap->capRenderer->color().a, 1.0f);
    EXPECT_EQ(View(1).CompletionsPlayed(), 2);
    EXPECT_FALSE(View(1).PlayingCompleteAni());
}

// A level restarted while a bottle's clip or add glow still plays starts with nothing of
// them left on the pooled views.
TEST_F(PlayBoardTest, RestartDuringACompletionOrAnAddLeavesNoGlow) {
    struct Case {
        const char* name;
        std::function<void(PlayBoardTest&)> start;
    };
    const Case cases[] = {
        {"completion clip",
         [](PlayBoardTest& t) {
             t.SetBoard({{1, 0, 0}, {0, 0}, {1, 1}, {}});
             t.Pour(0, 1);
             for (int i = 0; i < 120 && !t.View(1).PlayingCompleteAni(); ++i)
                 t.Frames(1);
             t.Frames(6);
         }},
        {"add animation",
         [](PlayBoardTest& t) {
             t.SetBoardWithClosedExtra();
             t.Tap(3);
             t.Frames(6);
         }},
    };
    ASSERT_TRUE(Game().LevelData.has_value());
    for (const Case& c : cases) {
        testing_support::StartMainLevel(2);
        Wait(1.0);
        c.start(*this);
        bool glowing = false;
        for (int i = 0; i < Play().ActiveBottleCount(); ++i) {
            engine::Object* glow = View(i).bottleOpenAni->object().find("glow");
            glowing = glowing || (glow && glow->active_self()) || View(i).AddGlowEffect();
        }
        ASSERT_TRUE(glowing) << c.name;
        page_->RestartGame();
        Wait(3.0);
        for (int i = 0; i < Play().ActiveBottleCount(); ++i) {
            engine::Object* glow = View(i).bottleOpenAni->object().find("glow");
            ASSERT_NE(glow, nullptr);
            EXPECT_FALSE(glow->active_self()) << c.name << " bottle " << i;
            EXPECT_EQ(View(i).AddGlowEffect(), nullptr) << c.name << " bottle " << i;
            EXPECT_EQ(View(i).HeldBlocks(), 0) << c.name << " bottle " << i;
        }
        EXPECT_FALSE(game::InputManger::IsBlocked()) << c.name;
        EXPECT_EQ(CtrWaterBottle::PlayAddBottleAnimCount, 0) << c.name;
    }
}

TEST_F(PlayBoardTest, PausedGameIsSavedAndResumed) {
    std::vector<game::BottleData> bottles = Game().Bottles;
    std::vector<Move> moves;
    std::set<std::string> seen;
    ASSERT_TRUE(Solve(bottles, moves, seen));
    ASSERT_GE(moves.size(), 3u);
    for (int i = 0; i < 2; ++i) {
        Pour(moves[static_cast<std::size_t>(i)].first, moves[static_cast<std::size_t>(i)].second);
        Settle();
    }
    const std::vector<game::BottleData> played = Game().Bottles;
    h_.input().push({engine::InputEventKind::FocusLost, {}});
    Frames(1);
    ASSERT_TRUE(game::SaveTool::HasKey(game::WaterGameModule::kSaveKey));
    h_.input().push({engine::InputEventKind::FocusGained, {}});
    Frames(1);
    // Play on past the save, then start from it as the next run does.
    Pour(moves[2].first, moves[2].second);
    Settle();
    game::PuzzleModules::WaterGame().StartLevelFromSave(game::GameStartEntrance::ColdStart, false);
    Frames(2);
    ASSERT_EQ(Game().Bottles.size(), played.size());
    for (std::size_t i = 0; i < played.size(); ++i) {
        EXPECT_EQ(Game().Bottles[i].colorList, played[i].colorList) << i;
        EXPECT_EQ(View(static_cast<int>(i)).ShownLayerCount(), played[i].TotalColorCount()) << i;
    }
    EXPECT_EQ(Game().OpStack.opSaveStrList.size(), 2u);
    EXPECT_TRUE(Undo());
    EXPECT_EQ(Game().OpStack.opSaveStrList.size(), 1u);
}

// The sounds and vibrations the board asks for, in order.
class RecordedAudio : public game::IGameAudio {
public:
    explicit RecordedAudio(std::vector<std::string>& log) : log_(log) {}
    void PlaySound(const game::AudioAddress& address) override {
        log_.push_back(address.assetName);
    }
    void PlaySound(const game::AudioAddress& address, engine::AudioSource&) override {
        log_.push_back(address.assetName);
    }
    // One source, lent again once it is back.
    engine::AudioSource* GetAudioSource() override {
        if (!lent_)
            lent_ = engine::Handle<engine::AudioSource>(engine::Engine::current()
                                                            .scene()
                                                            .create("lent")
                                                            .add_component<engine::AudioSource>());
        return lent_.get();
    }
    void Vibrate(game::VibrateStrength strength) override {
        log_.push_back("vibrate" + std::to_string(static_cast<int>(strength)));
    }

private:
    std::vector<std::string>& log_;
    engine::Handle<engine::AudioSource> lent_;
};

class PlayBoardEffectsTest : public PlayBoardTest {
public:
    void SetUp() override {
        PlayBoardTest::SetUp();
        game::WaterHooks::SetAudio(std::make_unique<RecordedAudio>(log_));
    }
    void TearDown() override { game::WaterHooks::SetAudio(nullptr); }

    int Count(const std::string& entry) const {
        return static_cast<int>(std::count(log_.begin(), log_.end(), entry));
    }
    // The stream objects drawn now.
    std::vector<game::CtrWaterFlow*> ShownFlows() {
        std::vector<game::CtrWaterFlow*> shown;
        Collect(*page_->GetViewObject(), shown);
        return shown;
    }
    static void Collect(engine::Object& o, std::vector<game::CtrWaterFlow*>& out) {
        if (auto* flow = o.get_component<game::CtrWaterFlow>(); flow && o.active_in_hierarchy())
            out.push_back(flow);
        for (std::size_t i = 0; i < o.child_count(); ++i)
            Collect(o.child(i), out);
    }

    // The rising effects drawn now under `o`.
    static void CollectRising(engine::Object& o, std::vector<game::CtrWaterRisingEffect*>& out) {
        if (auto* effect = o.get_component<game::CtrWaterRisingEffect>();
            effect && o.active_in_hierarchy())
            out.push_back(effect);
        for (std::size_t i = 0; i < o.child_count(); ++i)
            CollectRising(o.child(i), out);
    }

    std::vector<std::string> log_;
};

TEST_F(PlayBoardEffectsTest, LiftAndPutDownClick) {
    SetBoard({{1, 0}, {1}, {0}, {}});
    Tap(0);
    Wait(0.1);
    Tap(0);
    const std::vector<std::string> expected = {game::GameSounds::ClickTubeUp().assetName,
                                               game::GameSounds::ClickTubeDown().assetName};
    EXPECT_EQ(log_, expected);
    // A press that cannot select (an empty bottle) makes no sound.
    log_.clear();
    Tap(3);
    EXPECT_TRUE(log_.empty());
}

TEST_F(PlayBoardEffectsTest, PourSoundFollowsTheSizeClassAndAlternates) {
    // Bottles of four: one unit is small, two middle, three large; each class takes its
    // two sounds in turn.
    struct Case {
        std::vector<std::vector<int>> board;
        int from, to;
        int sound;
    };
    const std::vector<Case> cases = {
        {{{2, 1}, {3}, {}, {}}, 0, 2, 0},
        {{{2, 1, 1}, {3}, {}, {}}, 0, 2, 2},
        {{{1, 1, 1}, {3}, {}, {}}, 0, 2, 4},
    };
    for (const Case& c : cases) {
        SetBoard(c.board);
        for (int round = 0; round < 2; ++round) {
            log_.clear();
            Pour(c.from, c.to);
            Settle();
            EXPECT_EQ(Count(game::GameSounds::PourShort(c.sound + round).assetName), 1)
                << c.sound << " round " << round;
            // Back again for the second round.
            std::swap(Game().Bottles[static_cast<std::size_t>(c.from)].colorList,
                      Game().Bottles[static_cast<std::size_t>(c.to)].colorList);
            SetBoard(c.board);
        }
    }
}

TEST_F(PlayBoardEffectsTest, StreamLandsOnTheRisingSurfaceAndGoesBackToThePool) {
    SetBoard({{1, 0, 0}, {0, 0}, {1, 1}, {}});
    game::WaterEffectPool& pool = Play().EffectPool();
    CtrWaterBottle& target = View(1);
    Pour(0, 1);
    bool streamSeen = false;
    for (int i = 0; i < 60 && !streamSeen; ++i) {
        Frames(1);
        std::vector<game::CtrWaterFlow*> flows = ShownFlows();
        if (flows.empty() || flows[0]->IsFalling() == false || flows[0]->DrawnHeight() <= 0)
            continue;
        if (target.DrawnWaterTop() <= 2 * Unit(1) + 0.01f)
            continue;  // not landed yet
        streamSeen = true;
        ASSERT_EQ(flows.size(), 1u);
        // Its lower end sits on the target's rising surface (within a frame's rise).
        const float unitWorld = target.animLayer->transform_point({0, Unit(1)}).y -
                                target.animLayer->transform_point({0, 0}).y;
        EXPECT_NEAR(flows[0]->GetLowerEndY(), target.WaterTopWorldPos().y, 0.15f * unitWorld);
    }
    EXPECT_TRUE(streamSeen);
    Settle();
    Wait(1.5);  // the rising effect fades out
    EXPECT_TRUE(ShownFlows().empty());
    EXPECT_EQ(pool.FreeFlows(), 1);
    EXPECT_EQ(pool.FreeRising(false), 1);
    // A second pour reuses them.
    const int created = pool.Created();
    Pour(2, 3);
    Settle();
    Wait(1.5);
    EXPECT_EQ(pool.Created(), created);
}

// Pours started a frame or two apart on a full board: each one in flight has its own
// stream from its mouth and its target its own rising effect, and all go back to the pools.
TEST_F(PlayBoardEffectsTest, EveryPourInFlightHasItsStreamAndRisingEffect) {
    // Fourteen bottles: seven sources of two units, each pouring into an empty bottle.
    std::vector<std::vector<int>> board;
    std::vector<Move> pours;
    for (int i = 0; i < 7; ++i) {
        board.push_back({i % 5, (i + 1) % 5});
        board.push_back({});
        pours.emplace_back(2 * i, 2 * i + 1);
    }
    const auto risingOn = [this](int target) {
        std::vector<game::CtrWaterRisingEffect*> shown;
        CollectRising(View(target).object(), shown);
        return shown.size();
    };
    game::WaterEffectPool& pool = Play().EffectPool();
    // Laid out as a plain level: the shaped layouts place fewer bottles.
    Game().PlayMode = game::GamePlayMode::Normal;
    for (const std::size_t count : {std::size_t{4}, pours.size()}) {
        SetBoard(board);
        for (std::size_t p = 0; p < count; ++p) {
            Tap(pours[p].first);
            Tap(pours[p].second);
        }
        ASSERT_EQ(Game().Stats.moveWaterStep, static_cast<int>(count));
        std::vector<bool> streamed(count, false), rose(count, false);
        std::size_t most = 0;
        for (int f = 0; f < 90; ++f) {
            Frames(1);
            std::size_t drawn = 0;
            for (game::CtrWaterFlow* flow : ShownFlows()) {
                if (flow->DrawnHeight() <= 0)
                    continue;
                ++drawn;
                for (std::size_t p = 0; p < count; ++p)
                    if ((flow->startPos - View(pours[p].first).MouthWorldPos()).length() < 1e-3f)
                        streamed[p] = true;
            }
            most = std::max(most, drawn);
            for (std::size_t p = 0; p < count; ++p)
                if (risingOn(pours[p].second) == 1)
                    rose[p] = true;
        }
        EXPECT_EQ(most, count) << count << " pours";
        for (std::size_t p = 0; p < count; ++p) {
            EXPECT_TRUE(streamed[p]) << "pour " << p << " of " << count;
            EXPECT_TRUE(rose[p]) << "pour " << p << " of " << count;
        }
        Settle();
        Wait(1.5);  // the rising effects fade out
        EXPECT_TRUE(ShownFlows().empty()) << count;
        for (std::size_t p = 0; p < count; ++p) {
            EXPECT_EQ(risingOn(pours[p].second), 0u) << "pour " << p << " of " << count;
            EXPECT_EQ(View(pours[p].second).ShownLayerCount(), 1) << "pour " << p;
            EXPECT_EQ(View(pours[p].first).ShownLayerCount(), 1) << "pour " << p;
        }
        EXPECT_GE(pool.FreeFlows(), static_cast<int>(count));
        EXPECT_GE(pool.FreeRising(false), static_cast<int>(count));
        // A second round of as many pours takes everything from the pools.
        const int created = pool.Created();
        SetBoard(board);
        for (std::size_t p = 0; p < count; ++p) {
            Tap(pours[p].first);
            Tap(pours[p].second);
        }
        Settle();
        Wait(1.5);
        EXPECT_EQ(pool.Created(), created) << count;
    }
}

TEST_F(PlayBoardEffectsTest, CompletionCapsWithItsSoundsAndVibrations) {
    SetBoard({{1, 0, 0}, {0, 0}, {1, 1}, {}});
    Pour(0, 1);
    Settle();
    Wait(1.5);
    EXPECT_TRUE(View(1).CapShown());
    EXPECT_EQ(Count(game::GameSounds::TubeComplete().assetName), 1);
    EXPECT_EQ(Count(game::GameSounds::CapAppear().assetName), 1);
    EXPECT_EQ(Count("vibrate" + std::to_string(static_cast<int>(game::VibrateStrength::Medium))),
              3);
    // The cap sound comes after the completion sound, once the cap drops.
    const auto complete =
        std::find(log_.begin(), log_.end(), game::GameSounds::TubeComplete().assetName);
    const auto cap = std::find(log_.begin(), log_.end(), game::GameSounds::CapAppear().assetName);
    EXPECT_LT(complete - log_.begin(), cap - log_.begin());
}

// The page drawn with a board at rest and capped, against reviewed pictures in
// tests/reference/ (GAME_UPDATE_REFERENCES=1 writes them anew).
TEST_F(PlayBoardTest, BoardLooksAsReviewed) {
    const auto reference = [](const char* name) {
        return std::filesystem::path(__FILE__).parent_path().parent_path() / "reference" / name;
    };
    const auto allowance = [](const engine::Bitmap&) {
        return testing_support::kBoardDifferingPixels;
    };
    SetBoard({{1, 0, 0}, {0, 0}, {2, 1, 2}, {2, 1}, {}});
    Wait(0.5);
    engine::Bitmap rest = h_.capture();
    EXPECT_TRUE(testing_support::matches_reference(rest, reference("core_play_rest.png"), 8,
                                                   allowance(rest)));
    Pour(0, 1);
    Settle();
    Wait(2.0);
    engine::Bitmap capped = h_.capture();
    EXPECT_TRUE(testing_support::matches_reference(capped, reference("core_play_capped.png"), 8,
                                                   allowance(capped)));
}

}  // namespace

namespace {

// The music starts a moment after the play page is first shown, not with the game.
TEST(PlayMusic, StartsTwoSecondsAfterThePageIsFirstShown) {
    testing_support::GameHarness h{testing_support::PackageDir()};
    if (!h.game())
        GAME_SKIP_WITHOUT_SCREEN("no offscreen window here");
    ASSERT_NE(testing_support::WaitForCorePlayPage(h), nullptr);
    auto playing = [] {
        const engine::AudioSource* music = game::BgMusicManager::Instance().MusicSource();
        return music && music->is_playing();
    };
    EXPECT_FALSE(playing());
    h.engine().advance_frames(150, kFrame);
    EXPECT_TRUE(playing());
}

}  // namespace
