// Covered bottles on the play page as a player sees them: drawn offscreen on the
// fixed-step clock and tapped with synthetic touches.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "engine/bitmap.h"
#include "engine/graphics.h"
#include "engine/input.h"
#include "play/ctr_cover_mask.h"
#include "play/ctr_water_bottle.h"
#include "play/water_game_play.h"
#include "support/core_play_session.h"
#include "support/offscreen.h"

namespace {

using game::CtrWaterBottle;

std::filesystem::path Reference(const char* name) {
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "reference" / name;
}

class CoverBoardTest : public testing_support::CorePlayFixture {
public:
    void SetUp() override {
        CorePlayFixture::SetUp();
        if (!Started())
            return;
        testing_support::StartMainLevel(2);
        ASSERT_NE(page_->Game(), nullptr);
        Wait(1.0);
    }
    void TearDown() override {
        if (page_ && page_->Game())
            Game().PlayMode = played_;
    }

    // Bottles of four units as a deliver level; bottle 1 under a bag of 2, bottle 3 under a
    // cloth of 1 waiting for colour 2.
    void CoveredBoard() {
        testing_support::SetBoard(*page_, {{1, 0, 0}, {0, 1}, {2, 1, 2}, {2, 2}, {}});
        played_ = Game().PlayMode;
        Game().PlayMode = game::GamePlayMode::Deliver_1;
        Game().Bottles[1].uncoverRemainingCount = 2;
        Game().Bottles[3].uncoverRemainingCount = 1;
        Game().Bottles[3].uncoverTargetColor = 2;
        Play().RefreshBottleState();
        Frames(2);
    }
    void Deliver(int colour) {
        for (game::BottleData& b : Game().Bottles)
            if (b.uncoverRemainingCount > 0 &&
                (b.uncoverTargetColor == -1 || b.uncoverTargetColor == colour))
                --b.uncoverRemainingCount;
        Play().UncoverForColor(colour);
    }
    CtrWaterBottle& View(int i) { return *Play().Bottle(i); }
    void Tap(int i) {
        std::optional<engine::Vec2> p = engine::Input::screen_point_of(View(i).clickAera->object());
        ASSERT_TRUE(p.has_value()) << i;
        h_.input().tap(*p);
        Frames(1);
    }
    engine::Bitmap Shot() {
        engine::Bitmap shot;
        h_.game()->graphics().capture_next_frame(
            [&shot](engine::Bitmap frame) { shot = std::move(frame); });
        Frames(1);
        return shot;
    }

    game::GamePlayMode played_ = game::GamePlayMode::Normal;
};

// A tap on a covered bottle lifts nothing; once its cover has opened (a bag at once, a
// cloth after its uncover effect) the same tap lifts it.
TEST_F(CoverBoardTest, ACoveredBottleIsPickedUpOnlyAfterItsCoverOpened) {
    CoveredBoard();
    for (int i : {1, 3}) {
        Tap(i);
        EXPECT_EQ(Play().CurCtrWaterTuber, nullptr) << i;
    }
    Deliver(2);
    Wait(0.6);
    EXPECT_EQ(View(1).CoverNumberView(), 1);
    Tap(1);
    EXPECT_EQ(Play().CurCtrWaterTuber, nullptr);
    // The cloth is opening: its bottle waits for the effect.
    Tap(3);
    EXPECT_EQ(Play().CurCtrWaterTuber, nullptr);
    Wait(1.5);
    Tap(3);
    EXPECT_EQ(Play().CurCtrWaterTuber, &View(3));
    Tap(3);
    Wait(0.3);

    Deliver(4);
    Wait(0.3);
    Tap(1);
    EXPECT_EQ(Play().CurCtrWaterTuber, &View(1));
}

// A board with a bag cover and a tinted cloth cover at rest, against a reviewed picture in
// tests/reference/ (GAME_UPDATE_REFERENCES=1 writes it anew).
TEST_F(CoverBoardTest, CoveredBottlesLookAsReviewed) {
    CoveredBoard();
    Wait(0.5);
    const engine::Bitmap shot = Shot();
    EXPECT_TRUE(testing_support::matches_reference(shot, Reference("board_covered.png"), 8,
                                                   testing_support::kBoardDifferingPixels));
}

}  // namespace
