// The first level's guide as a new player meets it: the hand and the line over the board,
// driven by taps offscreen; the tick marks over the bottles; the hand's fades.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bundles/address_local.h"
#include "engine/animation.h"
#include "engine/bitmap.h"
#include "engine/engine.h"
#include "engine/graphics.h"
#include "engine/input.h"
#include "engine/label.h"
#include "engine/object.h"
#include "engine/particles.h"
#include "engine/rect_transform.h"
#include "framework/localization_manager.h"
#include "play/ctr_arrow_guide.h"
#include "play/ctr_gou_cha.h"
#include "play/ctr_guide_panel.h"
#include "play/ctr_hand.h"
#include "play/ctr_water_bottle.h"
#include "play/page_core_play.h"
#include "play/particle_system_alpha_helper.h"
#include "play/play_assets.h"
#include "play/water_game_play.h"
#include "support/core_play_session.h"
#include "support/offscreen.h"

namespace {

using game::CtrGuidePanel;
using game::CtrWaterBottle;

// Bottles of four units, bottom colour first; the one at `target` is immovable.
struct Board {
    std::vector<std::vector<int>> bottles;
    int target = -1;
};

class GuideTest : public testing_support::CorePlayFixture {
public:
    void SetUp() override {
        CorePlayFixture::SetUp();
        if (!Started())
            return;
        testing_support::StartMainLevel(1);
        ASSERT_NE(page_->Game(), nullptr);
        ASSERT_NE(Play().ctrGuidePanel, nullptr);
        // Started on the shown page, a level opens as after a cold start.
        page_->PlayOpenAni(false, false);
        Wait(1.0);  // the opening slide, then the page asks for the hand
    }

    CtrGuidePanel& Panel() { return *Play().ctrGuidePanel; }
    game::CtrHand& Hand() { return *Panel().ctrHand; }
    CtrWaterBottle& View(int i) { return *Play().Bottle(i); }
    int Count() { return Play().ActiveBottleCount(); }

    void Tap(int i) {
        std::optional<engine::Vec2> p = engine::Input::screen_point_of(View(i).clickAera->object());
        ASSERT_TRUE(p.has_value()) << i;
        h_.input().tap(*p);
        Frames(1);
    }
    // Level 1 on another board, decided about and opened as the page does it.
    void Guide(const Board& board) {
        testing_support::SetBoard(*page_, board.bottles);
        if (board.target >= 0) {
            Game().Bottles[static_cast<std::size_t>(board.target)].isLimitMoveable = true;
            Play().RefreshBottleState();
        }
        bool hand = false, flag = false;
        ASSERT_TRUE(Play().CheckGuideLogic(Game(), hand, flag));
        ASSERT_TRUE(hand);
        Play().ShowGuidePanel(true);
        Play().GuideHand();
        Wait(0.6);
    }
    // The hand's place, as a point of the board.
    engine::Vec2 HandAt() {
        const engine::Vec3 p = Hand().rectTrans->position();
        return {p.x, p.y};
    }
    ::testing::AssertionResult PointsAt(int i) {
        if (!Hand().object().active_in_hierarchy())
            return ::testing::AssertionFailure() << "the hand is hidden";
        const engine::Vec2 at = HandAt(), mid = View(i).GetMidWorldPos();
        if (std::hypot(at.x - mid.x, at.y - mid.y) > 1e-3f)
            return ::testing::AssertionFailure()
                   << "the hand is at (" << at.x << ", " << at.y << "), bottle " << i
                   << "'s middle at (" << mid.x << ", " << mid.y << ")";
        return ::testing::AssertionSuccess();
    }
    int Locked() {
        int n = 0;
        for (int i = 0; i < Count(); ++i)
            n += View(i).upDownLocked;
        return n;
    }
    std::string Line() { return Panel().guideTxt ? Panel().guideTxt->text() : "?"; }

    // Source 0 and 2 (top 1), target 3 (immovable, top 1), bottle 1 neither.
    static Board TwoSources() { return {{{0, 1}, {2, 0}, {0, 1}, {2, 1}, {}}, 3}; }
};

// The generated first level as a fresh player sees it: its immovable bottle is the target,
// the hand fades in on the first bottle in order that could pour into it.
TEST_F(GuideTest, TheFirstLevelPointsAtItsFirstSourceWithThePickUpLine) {
    if (!Started())
        return;
    ASSERT_TRUE(Panel().object().active_self());
    ASSERT_NE(Panel().targetBottle, nullptr) << "the first level has no immovable bottle";
    const int targetColor = Panel().targetBottle->GuideData()->TopColor();
    int first = -1;
    for (int i = 0; i < Count() && first < 0; ++i) {
        const game::BottleData& d = *View(i).data();
        if (!d.isLimitMoveable && !d.IsEmpty() && d.TopColor() == targetColor)
            first = i;
    }
    ASSERT_GE(first, 0);
    EXPECT_EQ(Panel().firstSource, &View(first));
    EXPECT_TRUE(PointsAt(first));
    EXPECT_FLOAT_EQ(Hand().ImageAlpha(), 1);
    EXPECT_FLOAT_EQ(Hand().ParticleAlpha(), 1);
    EXPECT_EQ(Panel().TextKey(), CtrGuidePanel::ClickToPickUp);
    EXPECT_EQ(Line(), game::LocalizationManager::Translate(CtrGuidePanel::ClickToPickUp));
    EXPECT_EQ(Locked(), 0);
}

TEST_F(GuideTest, TheHandFadesInOverHalfASecondAndTheSparklesWithIt) {
    if (!Started())
        return;
    Board board = TwoSources();
    testing_support::SetBoard(*page_, board.bottles);
    Game().Bottles[3].isLimitMoveable = true;
    Play().RefreshBottleState();
    bool hand = false, flag = false;
    Play().CheckGuideLogic(Game(), hand, flag);
    Play().ShowGuidePanel(true);
    Play().GuideHand();
    EXPECT_TRUE(PointsAt(0));
    Wait(0.25);
    EXPECT_GT(Hand().ImageAlpha(), 0.05f);
    EXPECT_LT(Hand().ImageAlpha(), 0.95f);
    EXPECT_GT(Hand().ParticleAlpha(), 0.05f);
    EXPECT_LT(Hand().ParticleAlpha(), 0.95f);
    EXPECT_TRUE(Hand().handAnim->is_playing());
    Wait(0.3);
    EXPECT_FLOAT_EQ(Hand().ImageAlpha(), 1);
    EXPECT_FLOAT_EQ(Hand().ParticleAlpha(), 1);
}

// Lifted before the first fade has ended, the hand shows on the target at once and stays
// fully shown: the first fade no longer pulls it down.
TEST_F(GuideTest, LiftingASourceMovesTheHandToTheTargetAndLocksEveryBottle) {
    if (!Started())
        return;
    Guide(TwoSources());
    Play().GuideHand();  // a fresh 0.5 s fade, still running at the tap
    Frames(3);
    Tap(2);
    EXPECT_EQ(Play().CurCtrWaterTuber, &View(2));
    EXPECT_TRUE(PointsAt(3));
    EXPECT_EQ(Panel().TextKey(), CtrGuidePanel::ClickAnotherToPour);
    EXPECT_EQ(Line(), game::LocalizationManager::Translate(CtrGuidePanel::ClickAnotherToPour));
    EXPECT_EQ(Locked(), Count());
    for (int frame = 0; frame < 40; ++frame) {
        EXPECT_FLOAT_EQ(Hand().ImageAlpha(), 1) << "frame " << frame;
        EXPECT_FLOAT_EQ(Hand().ParticleAlpha(), 1) << "frame " << frame;
        Frames(1);
    }
    // Locked: neither a bottle that cannot take the pour nor the lifted one itself moves
    // the selection.
    Tap(1);
    Tap(2);
    Wait(0.2);
    EXPECT_EQ(Play().CurCtrWaterTuber, &View(2));
    EXPECT_TRUE(PointsAt(3));
    EXPECT_EQ(Panel().TextKey(), CtrGuidePanel::ClickAnotherToPour);
}

TEST_F(GuideTest, ThePourIntoTheTargetEndsTheGuideAndUnlocksTheBoard) {
    if (!Started())
        return;
    Guide(TwoSources());
    Tap(0);
    Tap(3);
    EXPECT_EQ(Game().Stats.moveWaterStep, 1);
    EXPECT_FALSE(Panel().Bound());
    EXPECT_FALSE(Hand().object().active_self());
    EXPECT_EQ(Panel().TextKey(), "");
    EXPECT_EQ(Line(), "");
    EXPECT_EQ(Locked(), 0);
    Wait(2.0);
    Tap(2);
    EXPECT_EQ(Play().CurCtrWaterTuber, &View(2));
    EXPECT_FALSE(Hand().object().active_self());
}

// A pour the guide did not point at (into another source) ends it too; with the board
// locked and nothing lifted, no bottle could be picked up any more.
TEST_F(GuideTest, APourIntoAnyBottleEndsTheGuide) {
    if (!Started())
        return;
    Guide({{{0, 1}, {2, 0}, {0, 1, 1}, {2, 1}, {}}, 3});
    Tap(2);
    Tap(0);
    ASSERT_EQ(Game().Stats.moveWaterStep, 1);
    EXPECT_FALSE(Panel().Bound());
    EXPECT_EQ(Locked(), 0);
    Wait(2.0);
    Tap(1);
    EXPECT_EQ(Play().CurCtrWaterTuber, &View(1));
}

TEST_F(GuideTest, LiftingANonSourceFirstEndsTheGuideForTheLevel) {
    if (!Started())
        return;
    Guide(TwoSources());
    Tap(1);
    EXPECT_EQ(Play().CurCtrWaterTuber, &View(1));
    EXPECT_FALSE(Panel().Bound());
    EXPECT_FALSE(Hand().object().active_self());
    EXPECT_EQ(Line(), "");
    // No empty line stays over the board.
    EXPECT_FALSE(Panel().object().find_child("guideTxt")->active_self());
    Wait(0.2);
    Tap(1);  // put back
    Wait(0.2);
    Tap(0);
    EXPECT_EQ(Play().CurCtrWaterTuber, &View(0));
    EXPECT_FALSE(Hand().object().active_self());
    EXPECT_EQ(Locked(), 0);
    EXPECT_EQ(Line(), "");
}

// Put back (as an undo puts the lifted bottle back), the source gets the hand and the
// pick-up line again, and the bottles can be lifted again.
TEST_F(GuideTest, PuttingTheSourceBackReturnsTheHandAndThePickUpLine) {
    if (!Started())
        return;
    Guide(TwoSources());
    Tap(2);
    ASSERT_TRUE(PointsAt(3));
    View(2).UnSelectSelfAni();
    Play().CurCtrWaterTuber = nullptr;
    EXPECT_TRUE(PointsAt(0));
    EXPECT_FLOAT_EQ(Hand().ImageAlpha(), 1);
    EXPECT_EQ(Panel().TextKey(), CtrGuidePanel::ClickToPickUp);
    EXPECT_EQ(Locked(), 0);
    Wait(0.2);
    Tap(0);
    EXPECT_EQ(Play().CurCtrWaterTuber, &View(0));
    EXPECT_TRUE(PointsAt(3));
    EXPECT_EQ(Locked(), Count());
}

TEST_F(GuideTest, UnbindingUnlocksAndTheBottlesNoLongerReachTheGuide) {
    if (!Started())
        return;
    Guide(TwoSources());
    Tap(0);
    ASSERT_EQ(Locked(), Count());
    Panel().UnbindGuideBottles();
    EXPECT_EQ(Locked(), 0);
    EXPECT_FALSE(Hand().object().active_self());
    Tap(0);  // put back
    Wait(0.2);
    Tap(2);
    EXPECT_EQ(Play().CurCtrWaterTuber, &View(2));
    EXPECT_EQ(Panel().TextKey(), "");
    EXPECT_FALSE(Hand().object().active_self());
}

// With no bottle to point at, the hand stays hidden rather than showing somewhere else.
TEST_F(GuideTest, TheHandStaysHiddenWithoutASource) {
    if (!Started())
        return;
    struct Case {
        const char* what;
        Board board;
    };
    const Case cases[] = {
        {"no bottle tops the target's colour", {{{0, 1}, {2, 0}, {0, 2}, {2, 3}, {}}, 3}},
        {"no immovable bottle", {{{0, 1}, {2, 0}, {0, 1}, {2, 1}, {}}, -1}},
        {"an empty target", {{{0, 1}, {2, 0}, {0, 1}, {}, {}}, 3}},
    };
    for (const Case& c : cases) {
        Guide(c.board);
        EXPECT_TRUE(Panel().Bound()) << c.what;
        EXPECT_EQ(Panel().firstSource, nullptr) << c.what;
        EXPECT_FALSE(Hand().object().active_self()) << c.what;
        EXPECT_EQ(Panel().TextKey(), CtrGuidePanel::ClickToPickUp) << c.what;
    }
}

TEST_F(GuideTest, OnlyTheUntouchedFirstMainLevelIsGuided) {
    if (!Started())
        return;
    Guide(TwoSources());
    Tap(0);
    Tap(3);
    Wait(2.0);
    // The first level again, after a pour: the line's place shows, nothing is bound.
    bool hand = true, flag = true;
    EXPECT_TRUE(Play().CheckGuideLogic(Game(), hand, flag));
    EXPECT_FALSE(hand);
    EXPECT_FALSE(Panel().Bound());
    EXPECT_FALSE(Panel().object().active_self());
    testing_support::StartMainLevel(2);
    Wait(1.0);
    EXPECT_FALSE(Panel().object().active_self());
    EXPECT_FALSE(Panel().Bound());
    EXPECT_EQ(Locked(), 0);
}

// Another level started on the shown page (as the next level after a win is) is not
// played under the first level's guide.
TEST_F(GuideTest, AnotherLevelOnThePageEndsTheGuide) {
    if (!Started())
        return;
    ASSERT_TRUE(Panel().Bound());
    testing_support::StartMainLevel(2);
    Frames(2);
    EXPECT_FALSE(Panel().Bound());
    EXPECT_FALSE(Panel().object().active_self());
    Wait(1.0);
    Tap(0);
    EXPECT_EQ(Play().CurCtrWaterTuber, &View(0));
    EXPECT_EQ(Locked(), 0);
    EXPECT_FALSE(Panel().object().active_self());
}

TEST_F(GuideTest, TheWinHidesTheGuidePanel) {
    if (!Started())
        return;
    Guide({{{1, 1, 1}, {0, 0, 0, 0}, {2, 2, 2, 2}, {1}}, 3});
    ASSERT_TRUE(Panel().object().active_self());
    Tap(0);
    Tap(3);
    Wait(0.1);
    ASSERT_TRUE(Game().IsWin);
    EXPECT_FALSE(Panel().object().active_self());
}

// Each guide text is a key of the shipped tables that every language answers.
TEST_F(GuideTest, TheGuideTextsAreTranslatedInEveryLanguage) {
    if (!Started())
        return;
    for (const char* key :
         {CtrGuidePanel::ClickToPickUp, CtrGuidePanel::ClickAnotherToPour, CtrGuidePanel::Guide2}) {
        int index = -1;
        ASSERT_TRUE(game::LocalizationManager::TryGetKeyIndex(key, index)) << key;
        for (game::GameLanguage language : game::LocalizationManager::GetLanguages()) {
            const std::string text = game::LocalizationManager::TranslateIndex(index, language);
            EXPECT_FALSE(text.empty()) << key << " in " << game::GameLanguageName(language);
            if (language != game::GameLanguage::English) {
                EXPECT_NE(text, key) << key << " in " << game::GameLanguageName(language);
            }
        }
    }
    EXPECT_EQ(game::LocalizationManager::GetLanguages().size(), 17u);
    // The line follows the language it is shown in.
    game::LocalizationManager::SetLanguage(game::GameLanguage::German);
    Guide(TwoSources());
    int index = -1;
    game::LocalizationManager::TryGetKeyIndex(CtrGuidePanel::ClickToPickUp, index);
    EXPECT_EQ(Line(), game::LocalizationManager::TranslateIndex(index, game::GameLanguage::German));
    game::LocalizationManager::SetLanguage(game::GameLanguage::English);
}

// The events a bottle view raises for the guide: an unselect before the select that
// replaces it, the put-back before its unselect, and on a pour only the target's pour-in.
TEST_F(GuideTest, BottleViewsRaiseTheirGuideEventsInOrder) {
    if (!Started())
        return;
    testing_support::SetBoard(*page_, {{0, 1}, {2, 0}, {1}, {}});
    Frames(2);
    std::vector<std::string> events;
    using Handler = game::Delegate<game::IGuideBottle&>;
    std::vector<Handler> handlers;
    const auto record = [&](game::IGuideBottle::Event& event, std::string name) {
        handlers.emplace_back([&events, name](game::IGuideBottle&) { events.push_back(name); });
        event.Add(handlers.back());
    };
    for (int i = 0; i < Count(); ++i) {
        const std::string n = std::to_string(i);
        record(View(i).OnSelect, "select " + n);
        record(View(i).OnUnSelect, "unselect " + n);
        record(View(i).OnUnSelectSelf, "back " + n);
        record(View(i).OnPouringIn, "in " + n);
    }
    for (int i : {0, 1, 1, 0, 2}) {
        Tap(i);
        Wait(0.1);
    }
    const std::vector<std::string> expected = {"select 0",   "unselect 0", "select 1", "back 1",
                                               "unselect 1", "select 0",   "in 2"};
    EXPECT_EQ(events, expected);
    for (int i = 0; i < Count(); ++i)
        for (game::IGuideBottle::Event* event : {&View(i).OnSelect, &View(i).OnUnSelect,
                                                 &View(i).OnUnSelectSelf, &View(i).OnPouringIn})
            for (const Handler& h : handlers)
                event->Remove(h);
}

// --- Tick marks

class TickMarksTest : public GuideTest {
public:
    game::CtrGouChaHelps<CtrWaterBottle>& Marks() { return Play().GouChaHelps(); }
    // The mark shown over bottle i, or null.
    game::CtrGouCha* MarkOver(int i) {
        const engine::Vec3 p = Marks().MarkPoints()[static_cast<std::size_t>(i)];
        for (game::CtrGouCha* mark : Marks().ShownMarks()) {
            const engine::Vec2 at = mark->rectTrans->anchored_position();
            if (at.x == p.x && at.y == p.y)
                return mark;
        }
        return nullptr;
    }
};

// On demand, a tick over every bottle the lifted one could pour into and a cross over every
// other one, none over the lifted or a complete bottle; more marks than the pool's first
// six when the board asks for them.
TEST_F(TickMarksTest, ALiftedBottleShowsATickOrACrossOverEveryOtherBottle) {
    if (!Started())
        return;
    testing_support::SetBoard(
        *page_, {{0, 1}, {1}, {2, 2, 2, 2}, {}, {0, 2}, {1, 1, 0, 1}, {3}, {1, 1}, {0, 1, 1}});
    Frames(2);
    Marks().Bind(Game());
    Tap(0);
    ASSERT_EQ(Play().CurCtrWaterTuber, &View(0));
    // 9 bottles less the lifted and the complete one.
    EXPECT_EQ(Marks().ShownMarks().size(), 7u);
    const bool tick[] = {false, true, false, true, false, false, false, true, true};
    for (int i = 0; i < Count(); ++i) {
        game::CtrGouCha* mark = MarkOver(i);
        if (i == 0 || i == 2) {
            EXPECT_EQ(mark, nullptr) << i;
            continue;
        }
        ASSERT_NE(mark, nullptr) << i;
        EXPECT_TRUE(mark->Shown()) << i;
        EXPECT_EQ(mark->GouShown(), tick[i]) << i;
        EXPECT_EQ(mark->ChaShown(), !tick[i]) << i;
        EXPECT_EQ(tick[i], View(i).CheckPourInFrom(View(0))) << i;
    }
    // The points lie over the bottles: above each one's middle.
    for (int i = 0; i < Count(); ++i) {
        const engine::Vec3 p = Marks().MarkPoints()[static_cast<std::size_t>(i)];
        EXPECT_FLOAT_EQ(p.x, View(i).initAnchorPos.x) << i;
        EXPECT_GT(p.y, View(i).initAnchorPos.y + 60) << i;
    }
    // Switching to another bottle shows its marks; putting it back clears them.
    Tap(4);
    ASSERT_EQ(Play().CurCtrWaterTuber, &View(4));
    EXPECT_EQ(Marks().ShownMarks().size(), 7u);
    EXPECT_EQ(MarkOver(4), nullptr);
    ASSERT_NE(MarkOver(0), nullptr);
    EXPECT_TRUE(MarkOver(3)->GouShown());
    EXPECT_TRUE(MarkOver(1)->ChaShown());
    Tap(4);
    EXPECT_TRUE(Marks().ShownMarks().empty());
    EXPECT_EQ(Marks().FreeMarks(), 7);
}

TEST_F(TickMarksTest, APourClearsTheMarksAndARefreshStopsThem) {
    if (!Started())
        return;
    testing_support::SetBoard(*page_, {{0, 1}, {1}, {2}, {}});
    Frames(2);
    Marks().Bind(Game());
    Tap(0);
    ASSERT_EQ(Marks().ShownMarks().size(), 3u);
    Tap(1);
    EXPECT_TRUE(Marks().ShownMarks().empty());
    Wait(2.0);
    Marks().Refresh();
    Tap(1);
    ASSERT_EQ(Play().CurCtrWaterTuber, &View(1));
    EXPECT_TRUE(Marks().ShownMarks().empty());
}

// The level start refreshes the marks: a level bound to them shows none after a restart.
TEST_F(TickMarksTest, TheGuideDecisionAtLevelStartUnbindsTheMarks) {
    if (!Started())
        return;
    testing_support::SetBoard(*page_, {{0, 1}, {1}, {2}, {}});
    Frames(2);
    Marks().Bind(Game());
    bool hand = false, flag = false;
    Play().CheckGuideLogic(Game(), hand, flag);
    Tap(0);
    EXPECT_TRUE(Marks().ShownMarks().empty());
}

// --- The hand's pieces

// Two systems fade together; a fade started while another runs takes over at once.
TEST_F(GuideTest, TwoFadesNeverFightOverTheSparklesAlpha) {
    if (!Started())
        return;
    engine::Object& root = Panel().object().create_child("sparkles");
    auto& a = root.create_child("a").add_component<engine::ParticleSystem>();
    auto& b = root.create_child("b").create_child("c").add_component<engine::ParticleSystem>();
    auto& helper = root.add_component<game::ParticleSystemAlphaHelper>();
    helper.SetAlpha(0.3f);
    EXPECT_FLOAT_EQ(a.color().a, 1) << "applied before its set-up";
    helper.Init();
    helper.DOFade(0, 1, 0.5);
    Wait(0.25);
    EXPECT_GT(a.color().a, 0.05f);
    EXPECT_LT(a.color().a, 0.95f);
    EXPECT_FLOAT_EQ(b.color().a, a.color().a);
    helper.DOFade(1, 0, 0);
    for (int frame = 0; frame < 30; ++frame) {
        EXPECT_FLOAT_EQ(a.color().a, 0) << "frame " << frame;
        Frames(1);
    }
    helper.SetAlpha(-2);
    EXPECT_FLOAT_EQ(b.color().a, 0);
}

TEST_F(GuideTest, TheArrowMovesOntoItsPointAndBobs) {
    if (!Started())
        return;
    engine::Object* arrow =
        game::PlayAssets::MakeTemplate(game::AddressLocal::GuideArrow, Panel().object());
    ASSERT_NE(arrow, nullptr);
    auto* ctr = arrow->get_component<game::CtrArrowGuide>();
    ASSERT_NE(ctr, nullptr);
    const engine::Vec2 mid = View(1).GetMidWorldPos();
    ctr->PlayAt(mid);
    const engine::Vec3 at = engine::RectTransform::of(*arrow)->position();
    EXPECT_NEAR(at.x, mid.x, 1e-4f);
    EXPECT_NEAR(at.y, mid.y, 1e-4f);
    auto* anim = arrow->get_component<engine::Animation>();
    ASSERT_NE(anim, nullptr);
    EXPECT_TRUE(anim->is_playing());
    engine::Object* tip = arrow->find("arrow");
    ASSERT_NE(tip, nullptr);
    const float y0 = engine::RectTransform::of(*tip)->anchored_position().y;
    Wait(0.4);
    EXPECT_LT(engine::RectTransform::of(*tip)->anchored_position().y, y0 - 20);
}

}  // namespace

namespace {

// The first level as a new player first sees it: the hand on the first source, the
// sparkles at its fingertip, the pick-up line over the board, against a reviewed picture
// in tests/reference/ (GAME_UPDATE_REFERENCES=1 writes it anew).
TEST_F(GuideTest, TheFirstLevelsGuideLooksAsReviewed) {
    if (!Started())
        return;
    Wait(0.6);
    engine::Bitmap shot;
    h_.game()->graphics().capture_next_frame(
        [&shot](engine::Bitmap frame) { shot = std::move(frame); });
    Frames(1);
    ASSERT_GT(shot.width(), 0);
    const auto reference = std::filesystem::path(__FILE__).parent_path().parent_path() /
                           "reference" / "guide_level1.png";
    // A few pixels of particles and anti-aliased edges may differ between drivers.
    EXPECT_TRUE(testing_support::matches_reference(shot, reference, 8,
                                                   testing_support::kBoardDifferingPixels));
}

}  // namespace
