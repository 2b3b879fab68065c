// The application root as the game runs it: its tables, the launch sequence's states, the
// permission wait, the per-frame work, pause and resume.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/input.h"
#include "engine/screen.h"
#include "framework/app_pause_info.h"
#include "framework/date_time_tool.h"
#include "framework/event_bus.h"
#include "framework/input_manager.h"
#include "framework/save_tool.h"
#include "meta/app_manager.h"
#include "meta/hot_start_ad_splash.h"
#include "play/core_play_services.h"
#include "play/page_core_play.h"
#include "puzzle/water_game.h"
#include "support/game_harness.h"
#include "support/package_dir.h"
#include "support/screen_tests.h"
#include "support/temp_dir.h"
#include "ui/ui_manager.h"

namespace {

using game::AppManager;

// The expected values fit dpi / 24, cut to a whole number and held between 10 and 30: 300 gives
// 12.5 and so 12, 719 gives 29, and 1200 would give 50 but stops at 30. A density of 0 lands on
// the lower bound.
TEST(AppManagerTables, DragThresholdFollowsTheScreenDensity) {
    const struct {
        float dpi;
        int threshold;
    } cases[] = {{0, 10},   {160, 10}, {240, 10}, {300, 12},
                 {480, 20}, {719, 29}, {720, 30}, {1200, 30}};
    for (const auto& c : cases)
        EXPECT_EQ(AppManager::DragThresholdForDpi(c.dpi), c.threshold) << c.dpi << " dpi";
}

// Fractional rates are cut, not rounded: 144000/1001 is about 143.86 and gives 143, while
// 60000/1001, about 59.94, is raised to 120.
TEST(AppManagerTables, TargetFrameRateIsTheRefreshRateButAtLeast120) {
    const struct {
        engine::RefreshRate rate;
        int fps;
    } cases[] = {{{60, 1}, 120},  {{90, 1}, 120},       {{120, 1}, 120},      {{144, 1}, 144},
                 {{165, 1}, 165}, {{60000, 1001}, 120}, {{144000, 1001}, 143}};
    for (const auto& c : cases)
        EXPECT_EQ(AppManager::GetTargetFrameRate(c.rate), c.fps)
            << c.rate.numerator << "/" << c.rate.denominator;
}

// A game started on a fresh data folder with the consent stored, watched frame by frame.
class AppRun : public testing::Test {
protected:
    void SetUp() override {
        // Consent has to be on disk before the harness is made, since the harness starts the game
        // and is told to take the consent as stored.
        testing_support::GameHarness::GiveConsent(data_);
        harness_ = std::make_unique<testing_support::GameHarness>(
            testing_support::PackageDir(), data_, testing_support::Consent::AsStored);
        // Root() dereferences the manager without a check, so no test body may run without a game.
        if (!harness_->game())
            GAME_SKIP_WITHOUT_SCREEN("no offscreen window here");
    }
    AppManager& Root() { return *AppManager::Instance(); }
    void Frames(int n) { harness_->engine().advance_frames(n); }

    // The order matters: data_ is built from dir_, and harness_, declared last, is destroyed
    // first, so the game is gone before its folder.
    testing_support::TempDir dir_;
    std::filesystem::path data_ = dir_ / "data";
    std::unique_ptr<testing_support::GameHarness> harness_;
};

TEST_F(AppRun, TheLaunchSequenceRunsItsStatesInOrderAndHandsOverToTheLevel) {
    std::vector<int> states;
    int inited = 0;
    const game::EventAction onInited([&] { ++inited; });
    game::EventManager::GetInstance().AddListener(game::GEventType::OnGameInited, onInited);
    // The limit of 2000 frames keeps a stuck launch from hanging the test.
    for (int i = 0; i < 2000 && !Root().LaunchFinished(); ++i) {
        // Sampled once before each frame and noted only on a change. A state that begins and ends
        // within one frame goes unseen, which is why the checks below ask for a rising order and
        // not for a full list.
        if (states.empty() || states.back() != Root().LaunchState())
            states.push_back(Root().LaunchState());
        Frames(1);
        // Frames here are not paced, so the short sleep gives work on other threads time to
        // finish.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(Root().LaunchFinished());
    EXPECT_TRUE(Root().Inited_Data());
    EXPECT_TRUE(Root().Inited_All());
    EXPECT_EQ(inited, 1);
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back(), 6);
    for (std::size_t i = 1; i < states.size(); ++i)
        EXPECT_LT(states[i - 1], states[i]) << "state " << states[i] << " after " << states[i - 1];
    const game::PageCorePlay* page = game::CurrentCorePlayPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Game()->ExtraInfo.main_level, 1);
    game::EventManager::GetInstance().RemoveListener(game::GEventType::OnGameInited, onInited);
}

TEST_F(AppRun, APauseBeforeTheLaunchEndedNeitherSavesNorRecords) {
    int exits = 0;
    const game::EventAction onExit([&] { ++exits; });
    game::EventManager::GetInstance().AddListener(game::GEventType::OnExitGame, onExit);
    ASSERT_FALSE(Root().Inited_All());
    Root().OnApplicationPause(true);
    Root().OnApplicationPause(false);
    EXPECT_EQ(exits, 0);
    // A default DateTime stands for no pause recorded.
    EXPECT_EQ(AppManager::LastPasueDateTime(), game::DateTime{});
    // The same pause is repeated after the launch. That it now counts shows that the launch state,
    // not a deaf listener, kept the first one silent.
    ASSERT_TRUE(harness_->WaitForLaunch());
    Root().OnApplicationPause(true);
    EXPECT_EQ(exits, 1);
    EXPECT_NE(AppManager::LastPasueDateTime(), game::DateTime{});
    Root().OnApplicationPause(false);
    game::EventManager::GetInstance().RemoveListener(game::GEventType::OnExitGame, onExit);
}

TEST_F(AppRun, AReturnFromAnAdvertClearsTheReasonAndIsNoHotStart) {
    ASSERT_TRUE(harness_->WaitForLaunch());
    int enters = 0;
    const game::EventAction onEnter([&] { ++enters; });
    game::EventManager::GetInstance().AddListener(game::GEventType::OnEnterGame, onEnter);
    // Set by hand in place of a real advert; the return must use it up, yet still raise
    // OnEnterGame.
    game::AppPauseInfo::hotQuitReason = game::HotQuitReason::AD;
    Root().OnApplicationPause(true);
    Root().OnApplicationPause(false);
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(game::AppPauseInfo::hotQuitReason, game::HotQuitReason::None);
    EXPECT_FALSE(game::HotStartADSplash::IsShowing);
    // The action refers to a local counter, so it leaves the event manager before that counter
    // goes out of scope.
    game::EventManager::GetInstance().RemoveListener(game::GEventType::OnEnterGame, onEnter);
}

// Counts the exit offers the play page asks for.
class ExitOffers final : public game::ICorePlayPopups {
public:
    explicit ExitOffers(int& count) : count_(count) {}
    void OpenMenu() override {}
    void OpenGetProp(game::ShopType, std::function<void()>) override {}
    void OpenExitGame(game::WaterGame&) override { ++count_; }
    void OpenWinNext(std::function<void(bool)>, std::function<void()>) override {}

private:
    int& count_;
};

TEST_F(AppRun, TheBackKeyEscapesOnlyWhileInputIsFree) {
    ASSERT_TRUE(harness_->WaitForLaunch());
    int offers = 0;
    game::CorePlayServices::SetPopups(std::make_unique<ExitOffers>(offers));
    game::InputManger::SetBlock(nullptr, true, "test");
    harness_->input().press_back();
    Frames(2);
    EXPECT_EQ(offers, 0);
    game::InputManger::SetBlock(nullptr, false, "test");
    harness_->input().press_back();
    Frames(2);
    // Exactly one offer: the press made during the block was dropped, not saved up for the
    // release.
    EXPECT_EQ(offers, 1);
}

TEST_F(AppRun, ANewLocalDayRaisesCrossDayAtTheNextCheck) {
    ASSERT_TRUE(harness_->WaitForLaunch());
    // Shared, so that the clock's copy of the lambda sees the time this test moves.
    auto now =
        std::make_shared<std::chrono::system_clock::time_point>(std::chrono::system_clock::now());
    game::DeviceClock clock = game::SystemDeviceClock();
    // Only the current time is replaced; the rest of the clock stays the system's.
    clock.utc_now = [now] { return *now; };
    game::DateTimeTool::UseClock(clock);
    int days = 0;
    const game::EventAction onDay([&] { ++days; });
    game::EventManager::GetInstance().AddListener(game::GEventType::CrossDay, onDay);
    // The test counts on 61 frames containing at least one check. This first stretch shows that
    // changing the clock does not raise the event by itself.
    Frames(61);
    EXPECT_EQ(days, 0);
    *now += std::chrono::hours(24);
    Frames(61);
    EXPECT_EQ(days, 1);
    // Two more stretches on the same day: the event comes once for a change of date, not at every
    // check.
    Frames(122);
    EXPECT_EQ(days, 1);
    game::EventManager::GetInstance().RemoveListener(game::GEventType::CrossDay, onDay);
    // The clock was set through a static call and would otherwise outlast this test.
    game::DateTimeTool::Reset();
}

}  // namespace

namespace {

// Frames the launch sequence spends in its permission wait, the request answering after
// `answerAfter` frames (never when negative).
int PermissionWaitFrames(const std::filesystem::path& data, int answerAfter, int* asked) {
    auto done = std::make_shared<std::function<void()>>();
    // Set before the harness starts the game, so that the launch sequence finds this request. It
    // only stores the answer callback, which leaves the loop below to choose the frame of the
    // answer.
    AppManager::SetPermissionRequest([done, asked](std::function<void()> answer) {
        ++*asked;
        *done = std::move(answer);
    });
    testing_support::GameHarness::GiveConsent(data);
    testing_support::GameHarness harness(testing_support::PackageDir(), data,
                                         testing_support::Consent::AsStored);
    if (!harness.game())
        return -1;
    int waited = 0;
    for (int i = 0; i < 3000 && !AppManager::Instance()->Inited_Data(); ++i) {
        if (AppManager::Instance()->LaunchState() == 4) {
            // With answerAfter 5, frames 0 to 4 of the wait pass unanswered and the answer comes
            // just before the sixth. A negative value never equals the count.
            if (waited == answerAfter && *done)
                (*done)();
            ++waited;
        }
        harness.engine().advance_frames(1);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return waited;
}

TEST(AppPermissionWait, EndsAfterItsFrameBudgetOrAtTheAnswer) {
    testing_support::TempDir dir;
    int asked = 0;
    // Each case has its own data folder, so nothing stored by the unanswered run can keep the next
    // one from asking.
    const int unanswered = PermissionWaitFrames(dir / "unanswered", -1, &asked);
    if (unanswered < 0)
        GAME_SKIP_WITHOUT_SCREEN("no offscreen window here");
    EXPECT_EQ(asked, 1);
    // The count is taken before each frame, so it includes the frame on which the wait ends: the
    // budget plus one here, and 5 + 1 = 6 for the answered run.
    EXPECT_EQ(unanswered, AppManager::kPermissionFrameBudget + 1);
    asked = 0;
    EXPECT_EQ(PermissionWaitFrames(dir / "answered", 5, &asked), 6);
    EXPECT_EQ(asked, 1);
    // The second cold start of the install never asks.
    asked = 0;
    // Reusing the answered folder is what makes this a second start; the launch is never seen in
    // its permission state, hence 0 frames.
    EXPECT_EQ(PermissionWaitFrames(dir / "answered", -1, &asked), 0);
    EXPECT_EQ(asked, 0);
}

}  // namespace
