// The draw calls of a full board: a shipped level with 14 bottles (and its closed extra
// bottle) on the play controller, at rest and with two pours in flight, counted by the
// recording device. A change that stops the
// bottles' pieces merging across bottles shows here long before anyone sees a slow phone.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/object.h"
#include "engine/screen.h"
#include "play/ctr_deliver_bag.h"
#include "play/ctr_water_bottle.h"
#include "play/water_game_play.h"
#include "support/deliver_collect.h"
#include "support/pouring_board.h"
#include "support/recording_device.h"

namespace {

constexpr int kDrawCallBudget = 40;
using testing_support::PouringBoard;

class FrameBudgetTest : public testing::Test {
protected:
    void SetUp() override {
        engine::reset_screen();
        engine::screen().set_size(1080, 1920);
        auto device = std::make_unique<testing_support::RecordingDevice>();
        drawn_ = device.get();
        board_ = std::make_unique<PouringBoard>(std::move(device));
    }
    void TearDown() override {
        board_.reset();
        engine::reset_screen();
    }
    void Frames(int n) { board_->Frames(n); }
    static int ActiveChildren(const engine::Object& parent) {
        int n = 0;
        for (std::size_t i = 0; i < parent.child_count(); ++i)
            n += parent.child(i).active_self() ? 1 : 0;
        return n;
    }

    testing_support::RecordingDevice* drawn_ = nullptr;
    std::unique_ptr<PouringBoard> board_;
};

TEST_F(FrameBudgetTest, FullBoardStaysWithinTheDrawCallBudgetAtRestAndWhilePouring) {
    ASSERT_TRUE(board_->ready()) << "no shipped 14-bottle level with two pours";
    game::WaterGamePlay& play = board_->play();
    const auto& pours = board_->pours();
    ASSERT_GE(play.ActiveBottleCount(), PouringBoard::kBoardBottles);
    const int atRest = drawn_->draw_calls;
    EXPECT_GT(atRest, 0);
    EXPECT_LE(atRest, kDrawCallBudget);

    // Both pours start, one right after the other; every frame until they are done counts.
    int worst = atRest;
    int bothStreams = 0;
    int bothReceiving = 0;
    auto receiving = [&](int bottle) { return play.Bottle(bottle)->PouringInFrom > 0; };
    auto frame = [&] {
        Frames(1);
        worst = std::max(worst, drawn_->draw_calls);
        if (ActiveChildren(board_->flows()) >= 2) {
            ++bothStreams;
            bothReceiving += receiving(pours[0].second) && receiving(pours[1].second) ? 1 : 0;
        }
    };
    for (const auto& [from, to] : pours) {
        ASSERT_TRUE(board_->Tap(from)) << from;
        worst = std::max(worst, drawn_->draw_calls);
        for (int i = 0; i < 5; ++i)
            frame();
        ASSERT_TRUE(board_->Tap(to)) << to;
        worst = std::max(worst, drawn_->draw_calls);
    }
    for (int i = 0; i < 180; ++i)
        frame();
    // The pours really ran together, with their effects.
    EXPECT_GT(bothStreams, 5);
    EXPECT_GT(bothReceiving, 0);
    EXPECT_LE(worst, kDrawCallBudget);
    EXPECT_EQ(board_->game()->Stats.moveWaterStep, 2);
    RecordProperty("draw_calls_at_rest", atRest);
    RecordProperty("draw_calls_worst", worst);
}

TEST_F(FrameBudgetTest, DeliverBoardWithFourBagsStaysWithinTheBudgetWhileCollecting) {
    ASSERT_TRUE(board_->ready());
    ASSERT_TRUE(testing_support::StartDeliverCollect(*board_));
    game::WaterGamePlay& play = board_->play();
    ASSERT_EQ(play.bagList.size(), 4u);
    int worst = 0;
    int frames = 0;
    int allBagsWorking = 0;
    while (testing_support::Collecting(*board_) && frames < 600) {
        Frames(1);
        ++frames;
        worst = std::max(worst, drawn_->draw_calls);
        allBagsWorking += std::all_of(play.bagList.begin(), play.bagList.end(),
                                      [](const game::CtrDeliverBag* b) { return b->IsWorking; });
    }
    EXPECT_GT(frames, 60) << "bottles flew for a while";
    EXPECT_LT(frames, 600) << "the animation settles";
    EXPECT_GT(allBagsWorking, 0) << "all four bags were busy at once";
    EXPECT_LE(worst, kDrawCallBudget);
    RecordProperty("deliver_draw_calls_worst", worst);
}

}  // namespace
