// The win pop-up of the running game, met the way a player meets it: a level won by two taps,
// the pop-up over the page, the arrow sweeping its five zones, the next button and the video
// button, and the won coins flying to the counter on the page.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/input.h"
#include "engine/label.h"
#include "framework/input_manager.h"
#include "framework/localization_manager.h"
#include "meta/module_registry.h"
#include "meta/pop_win_next.h"
#include "meta/user_property_module.h"
#include "play/ctr_default_coin_target.h"
#include "play/ctr_water_bottle.h"
#include "play/fly_coin.h"
#include "play/page_core_play.h"
#include "play/water_game_play.h"
#include "puzzle/water_game.h"
#include "support/captured_log.h"
#include "support/core_play_session.h"
#include "support/offscreen.h"
#include "support/test_video_source.h"
#include "ui/toast.h"
#include "ui/ui_manager.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TestVideoSource;

constexpr const char* kPop = "RootCanvas/RootPop/PopWinNext/PopRoot/popup/";

game::SingleUserDataForLogEvent& Coins() {
    return game::ModuleRegistry::userProperty().coinData;
}

class WinNextTest : public testing_support::CorePlayFixture {
public:
    void SetUp() override {
        CorePlayFixture::SetUp();
        if (!Started())
            return;
        video_ = TestVideoSource::Install(true);
        testing_support::StartMainLevel(2);
        Wait(1.5);
    }

    game::PopWinNext* Pop() { return dynamic_cast<game::PopWinNext*>(game::UIManager::CurPop()); }
    engine::Object* PopPart(const std::string& path) {
        return h_.engine().scene().find(std::string(kPop) + path);
    }
    bool Shown(const std::string& path) {
        engine::Object* o = PopPart(path);
        return o && o->active_in_hierarchy();
    }
    std::string Text(const std::string& path) {
        engine::Object* o = PopPart(path);
        auto* label = o ? o->get_component<engine::Label>() : nullptr;
        return label ? label->text() : "<none>";
    }
    int PageCoins() { return std::stoi(page_->Content()->coinNumText->text()); }

    // Taps bottle `from`, then `to`, the way a player pours.
    void TapPour(int from, int to) {
        for (const int bottle : {from, to}) {
            game::CtrWaterBottle* view = Play().Bottle(bottle);
            ASSERT_NE(view, nullptr);
            const auto point = engine::Input::screen_point_of(view->clickAera->object());
            ASSERT_TRUE(point.has_value());
            h_.input().tap(*point);
            Frames(6);
        }
    }

    // Wins the level with one pour and waits until the win pop-up has come up and takes taps
    // (its arrow then starts unless a video runs); `whileComing` runs each frame it comes.
    void WinAndWaitForPop(const std::function<void()>& whileComing = nullptr) {
        testing_support::SetBoard(*page_, {{0, 0, 0, 0}, {1, 1, 1}, {1}});
        Frames(2);
        TapPour(2, 1);
        for (int i = 0; i < 900 && !(Pop() && !game::InputManger::IsBlocked()); ++i) {
            if (whileComing && Pop())
                whileComing();
            Frames(1);
        }
        ASSERT_NE(Pop(), nullptr) << "the win pop-up never came";
        ASSERT_FALSE(game::InputManger::IsBlocked()) << "the win pop-up never finished coming";
        EXPECT_EQ(Pop()->arrowPaused, Pop()->VideoPending());
    }

    // Taps a part of the pop-up where it is on the screen.
    void TapPop(const std::string& path) {
        engine::Object* o = PopPart(path);
        ASSERT_NE(o, nullptr) << path;
        const auto point = engine::Input::screen_point_of(*o);
        ASSERT_TRUE(point.has_value()) << path;
        h_.input().tap(*point);
        Frames(1);
    }

    // The page's coin label each frame for `seconds`; the values it showed, in order.
    std::vector<int> WatchPageCoins(double seconds) {
        std::vector<int> seen;
        for (int i = 0; i * kFrame < seconds; ++i) {
            Frames(1);
            const int now = PageCoins();
            if (seen.empty() || seen.back() != now)
                seen.push_back(now);
        }
        return seen;
    }

    std::shared_ptr<TestVideoSource::State> video_;
};

// A count-up that starts at `from`, never goes down or past `to`, and lands on `to`.
void ExpectCountUp(const std::vector<int>& seen, int from, int to) {
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), from);
    EXPECT_EQ(seen.back(), to);
    for (std::size_t i = 1; i < seen.size(); ++i) {
        EXPECT_GT(seen[i], seen[i - 1]);
        EXPECT_LE(seen[i], to);
    }
    if (from != to) {
        EXPECT_GT(seen.size(), 2u) << "the counter jumped instead of counting";
    }
}

TEST_F(WinNextTest, NextFliesTheTenWonCoinsAndStartsTheNextLevel) {
    const int before = Coins().Count;
    WinAndWaitForPop();
    EXPECT_EQ(Coins().Count, before + 10);
    EXPECT_EQ(PageCoins(), before) << "the gain waits for its coins";
    EXPECT_EQ(Text("nextBtn/coin/nextCoinText"), "10");
    EXPECT_TRUE(Shown("hadAdBtn"));
    EXPECT_FALSE(Shown("noAdBtn"));

    TapPop("nextBtn");
    EXPECT_EQ(Game().ExtraInfo.main_level, 3);
    EXPECT_EQ(Game().Stats.start_type, "win_next");
    const std::vector<int> seen = WatchPageCoins(5.0);
    ExpectCountUp(seen, before, before + 10);
    EXPECT_EQ(Coins().GetShownCount(), Coins().Count);
    EXPECT_EQ(game::UIManager::ActivePopCount(), 0);
    EXPECT_FALSE(Play().CheckIsPlayOpenAni());
    EXPECT_FALSE(game::InputManger::IsBlocked());
}

TEST_F(WinNextTest, AVideoInTheMiddleZoneGrantsFortyMoreAndFliesFifty) {
    const int before = Coins().Count;
    WinAndWaitForPop();
    std::vector<std::pair<std::string, int>> received;
    auto report = Coins().onCoinsReceived;
    Coins().onCoinsReceived = [&received, report](const std::string& way, int amount) {
        received.emplace_back(way, amount);
        if (report)
            report(way, amount);
    };
    EXPECT_EQ(Pop()->currentMultiple, 5);
    EXPECT_EQ(Text("hadAdBtn/hadAdCoinText"), "50");
    TapPop("hadAdBtn");
    ASSERT_EQ(video_->shown, std::vector<std::string>{"V_B"});
    EXPECT_EQ(Coins().Count, before + 50);
    EXPECT_EQ(received, (std::vector<std::pair<std::string, int>>{{"level_reward_ad", 40}}));
    Coins().onCoinsReceived = report;
    EXPECT_EQ(Game().Stats.start_type, "win_ad_next");
    const std::vector<int> seen = WatchPageCoins(5.0);
    ExpectCountUp(seen, before, before + 50);
    EXPECT_EQ(Coins().GetShownCount(), Coins().Count);
}

TEST_F(WinNextTest, WithoutAVideoTheButtonToastsAndTheArrowGoesOn) {
    TestVideoSource::SetReady(*video_, false);
    WinAndWaitForPop();
    EXPECT_FALSE(Shown("hadAdBtn"));
    ASSERT_TRUE(Shown("noAdBtn"));
    const float sweep = Pop()->sweepTime;
    TapPop("noAdBtn");
    EXPECT_TRUE(video_->shown.empty());
    ASSERT_NE(game::Toast::Instance(), nullptr);
    EXPECT_EQ(game::Toast::Instance()->TextLabel()->text(), "Ad loading, please try again later!");
    Frames(10);
    EXPECT_FALSE(Pop()->arrowPaused);
    EXPECT_NE(Pop()->sweepTime, sweep);
    EXPECT_EQ(game::UIManager::ActivePopCount(), 1);
}

TEST_F(WinNextTest, TheBackKeyLeavesItOpen) {
    WinAndWaitForPop();
    h_.input().press_back();
    Frames(30);
    EXPECT_NE(Pop(), nullptr);
    EXPECT_EQ(game::UIManager::ActivePopCount(), 1);
}

// The arrow starts at the middle of the bar on the first opening (circle time 1 s) and eases
// back and forth, one sweep a second; the zone under it gives the multiple.
TEST_F(WinNextTest, TheArrowSweepsItsZonesByTime) {
    WinAndWaitForPop();
    game::PopWinNext& pop = *Pop();
    EXPECT_EQ(pop.content->circleTime, 1.0f);
    EXPECT_TRUE(pop.sweepForward);
    EXPECT_FLOAT_EQ(pop.content->multipleArrow->anchor_min().x, 0.5f);
    EXPECT_EQ(pop.currentMultiple, 5);
    struct Case {
        double seconds;  // since the opening, the sweep starting at 0.5
        float p;
        int multiple;
    };
    const Case cases[] = {
        {0.25, 0.84375f, 3},  // forward, u 0.75
        {0.45, 0.99275f, 2},  // the far end
        {0.75, 0.84375f, 3},  // the way back, u 0.25
        {1.0, 0.5f, 5},       // the middle again
        {1.4, 0.028f, 2},     // the near end
        {1.65, 0.06075f, 2},  // forward again, u 0.15
        {1.85, 0.28175f, 3},  // u 0.35
    };
    double at = 0;
    for (const Case& c : cases) {
        const int frames = static_cast<int>(std::lround((c.seconds - at) / kFrame));
        Frames(frames);
        at += frames * kFrame;
        EXPECT_NEAR(pop.content->multipleArrow->anchor_min().x, c.p, 0.02f) << c.seconds;
        EXPECT_EQ(pop.currentMultiple, c.multiple) << c.seconds;
        EXPECT_EQ(Text("hadAdBtn/hadAdCoinText"), std::to_string(10 * c.multiple)) << c.seconds;
    }
}

// Only main levels credit the ten coins; a win that credits nothing offers nothing to
// multiply and flies nothing, so the counter never shows coins that were not granted.
TEST_F(WinNextTest, AWinThatCreditsNothingFliesNothing) {
    const int before = Coins().Count;
    Game().Mode = game::GameMode::Special;
    WinAndWaitForPop();
    EXPECT_EQ(Coins().Count, before);
    EXPECT_FALSE(Shown("hadAdBtn"));
    EXPECT_FALSE(Shown("noAdBtn"));
    EXPECT_FALSE(Shown("nextBtn/coin"));
    TapPop("nextBtn");
    const std::vector<int> seen = WatchPageCoins(5.0);
    EXPECT_EQ(seen, std::vector<int>{before});
    EXPECT_EQ(Coins().GetShownCount(), before);
}

// The reward comes when the video ends: it is the multiple shown at the press, whatever
// refreshed the arrow meanwhile (the in-animation ending, the video state changing).
TEST_F(WinNextTest, TheVideoRewardIsTheMultipleOfThePress) {
    video_->answer = TestVideoSource::Answer::Hold;
    const int before = Coins().Count;
    int pressed = 0;
    WinAndWaitForPop([&] {
        // A press while the pop-up still comes in, with the arrow on the middle zone.
        if (!pressed && Pop()->content) {
            pressed = Pop()->currentMultiple;
            Pop()->OnVideoBtnClick();
        }
    });
    ASSERT_EQ(pressed, 5);
    ASSERT_EQ(video_->held.size(), 1u);
    game::UIManager::OnVideoAvailabilityChanged(false);
    game::UIManager::OnVideoAvailabilityChanged(true);
    Frames(25);  // the arrow would have left the middle zone by now
    EXPECT_EQ(Text("hadAdBtn/hadAdCoinText"), "50");
    TestVideoSource::Finish(*video_, true);
    EXPECT_EQ(Coins().Count, before + 50);
    const std::vector<int> seen = WatchPageCoins(5.0);
    ExpectCountUp(seen, before, before + 50);
}

// The next button still works while a video runs; a reward that comes after the pop-up
// closed neither closes it again, nor starts another level, nor credits coins never shown.
TEST_F(WinNextTest, AVideoRewardAfterClosingIsIgnored) {
    video_->answer = TestVideoSource::Answer::Hold;
    const int before = Coins().Count;
    WinAndWaitForPop();
    TapPop("hadAdBtn");
    ASSERT_EQ(video_->held.size(), 1u);
    TapPop("nextBtn");
    EXPECT_EQ(Game().ExtraInfo.main_level, 3);
    testing_support::CapturedLog log;
    TestVideoSource::Finish(*video_, true);
    EXPECT_FALSE(log.has(engine::LogKind::Error, "hide a illegal popup"));
    EXPECT_EQ(Game().ExtraInfo.main_level, 3);
    EXPECT_EQ(Game().Stats.start_type, "win_next");
    WatchPageCoins(5.0);
    EXPECT_EQ(Coins().Count, before + 10);
    EXPECT_EQ(Coins().GetShownCount(), Coins().Count);
}

// The pop-up as it stands once it has come in, in three scripts. To redraw after a
// deliberate change:
//   GAME_UPDATE_REFERENCES=1 build/<dir>/tests/app_tests --gtest_filter='WinNextPicture*'
// then look at each PNG before keeping it.
struct PictureCase {
    game::GameLanguage language;
    const char* file;
};

class WinNextPicture : public WinNextTest, public testing::WithParamInterface<PictureCase> {
public:
    void TearDown() override {
        game::LocalizationManager::SetLanguage(game::GameLanguage::English);
        WinNextTest::TearDown();
    }
};

TEST_P(WinNextPicture, LooksAsReviewed) {
    game::LocalizationManager::SetLanguage(GetParam().language);
    WinAndWaitForPop();
    // The arrow paused where it opened, so every run draws the same picture.
    Pop()->arrowPaused = true;
    Wait(0.3);
    EXPECT_TRUE(testing_support::matches_reference(
        h_.capture(),
        fs::path(__FILE__).parent_path().parent_path() / "reference" / GetParam().file, 8, 400));
}

INSTANTIATE_TEST_SUITE_P(
    Languages, WinNextPicture,
    testing::Values(PictureCase{game::GameLanguage::English, "win_next_en.png"},
                    PictureCase{game::GameLanguage::Arabic, "win_next_ar.png"},
                    PictureCase{game::GameLanguage::Japanese, "win_next_ja.png"}));

}  // namespace
