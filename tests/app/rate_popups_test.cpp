// The rating prompt, the get-tool and the exit pop-ups in a running game, by taps where a
// player taps: the prompt at its win counts, the store's review sheet and its fallbacks, the
// tool bought or watched for, and quitting.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/bitmap.h"
#include "engine/input.h"
#include "engine/url_opener.h"
#include "framework/app_pause_info.h"
#include "framework/date_time_tool.h"
#include "framework/input_manager.h"
#include "meta/meta_analytics.h"
#include "meta/module_registry.h"
#include "meta/pop_exit_game.h"
#include "meta/pop_get_prop.h"
#include "meta/pop_rate.h"
#include "meta/rate_module.h"
#include "meta/statistics_module.h"
#include "meta/user_property_module.h"
#include "play/ctr_water_bottle.h"
#include "play/water_game_play.h"
#include "puzzle/water_game.h"
#include "sdk/review/review_service.h"
#include "services/review/store_in_app_review.h"
#include "support/core_play_session.h"
#include "support/test_video_source.h"
#include "ui/toast.h"
#include "ui/ui_manager.h"

namespace {

using game::UIManager;

// The game's clock runs with the test's frames (plus the real time they take), so a pause
// the review sheet holds for a second of frames is a second long to the game.
class SteppedClock {
public:
    // The installed function holds a copy of the shared pointer, not the value, so later calls to
    // advance move a clock that is already in use. Only the time is replaced; the zone offset
    // still comes from the system clock.
    void install() {
        game::DeviceClock clock;
        clock.utc_now = [extra = extra_] { return std::chrono::system_clock::now() + *extra; };
        clock.utc_offset_at = game::SystemDeviceClock().utc_offset_at;
        game::DateTimeTool::UseClock(std::move(clock));
    }
    // Adds to the offset and never sets it, so the game's time is the real time plus all the
    // frames stepped so far.
    void advance(double seconds) {
        *extra_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::duration<double>(seconds));
    }

private:
    // Shared, because the function given to DateTimeTool keeps its own reference and may outlive
    // this object.
    std::shared_ptr<std::chrono::system_clock::duration> extra_ =
        std::make_shared<std::chrono::system_clock::duration>();
};

// Runs the game on level 2 with its outside contacts replaced: the clock, the analytics recorder,
// the link opener and the review service. Tests act by taps and then read what was recorded. Time
// passes only through Step and the helpers built on it, which keep the clock and the frames
// together.
class PopupsRun : public testing_support::CorePlayFixture {
public:
    void SetUp() override {
        CorePlayFixture::SetUp();
        // Without a started game nothing below is installed, which is why each test also returns
        // at once when Started() is false.
        if (!Started())
            return;
        clock_.install();
        sdk::review::Reset();
        game::MetaAnalytics::SetRecorder(
            [this](const game::MetaEvent& event) { events_.push_back(event); });
        // Records the address and reports success, so the game believes the page opened while
        // nothing leaves the test.
        engine::set_url_opener([this](const std::string& url) {
            opened_.push_back(url);
            return true;
        });
        testing_support::StartMainLevel(2);
        Step(1.0);
    }
    // The recorder and the opener capture this fixture, so they must be taken out before it is
    // destroyed. It resets the shared clock and review state too, or they would leak into the next
    // test.
    void TearDown() override {
        game::MetaAnalytics::SetRecorder(nullptr);
        engine::set_url_opener(nullptr);
        sdk::review::Reset();
        game::DateTimeTool::Reset();
    }

    // Moves the clock before each frame, so a frame already sees the time it stands for. Time is
    // rounded up to whole frames: any positive span runs at least one.
    void Step(double seconds) {
        for (double t = 0; t < seconds; t += kFrame) {
            clock_.advance(kFrame);
            Frames(1);
        }
    }
    // Taps where the object is drawn, so whatever lies over it takes the tap as it would for a
    // player. A failed assertion leaves only this helper, not the test that called it.
    void TapObject(const engine::Object* object) {
        ASSERT_NE(object, nullptr);
        const auto point = engine::Input::screen_point_of(*object);
        ASSERT_TRUE(point.has_value()) << object->name();
        h_.input().tap(*point);
        // One frame lets the game take the tap before the caller looks at the result.
        Step(kFrame);
    }
    void TapPage(const char* path) { TapObject(page_->GetViewObject()->find(path)); }
    template <typename T>
    T* Open() {
        // Null when the top pop-up is of another type, even if a T lies further down;
        // ActivePopContains is the check that does not depend on the top.
        return dynamic_cast<T*>(UIManager::CurPop());
    }
    // Waits until a pop-up of type T is on top and shown; null when none came within `limit`.
    template <typename T>
    T* WaitFor(double limit = 6) {
        // Looks before it steps, so a pop-up that is already open costs no frame. Blocked input
        // means the opening is still going on, and a tap sent then would be lost.
        for (double t = 0; t < limit; t += kFrame) {
            if (T* pop = Open<T>(); pop && !game::InputManger::IsBlocked())
                return pop;
            Step(kFrame);
        }
        return nullptr;
    }
    // Wins the level with one pour the way a player pours.
    void WinWithWinsBefore(int wins) {
        // Adds the difference, so the total becomes exactly `wins` and the win that follows is
        // number wins + 1. With 4 the level ends as the fifth win.
        game::ModuleRegistry::statistics().AddMainWins(
            wins - game::ModuleRegistry::statistics().GetTotalWins());
        testing_support::SetBoard(*page_, {{0, 0, 0, 0}, {1, 1, 1}, {1}});
        Step(2 * kFrame);
        for (const int bottle : {2, 1}) {
            TapObject(&Play().Bottle(bottle)->clickAera->object());
            Step(0.1);
        }
        // The win comes some time after the second tap, so wait for it, up to ten seconds of game
        // time.
        for (double t = 0; t < 10 && !Game().IsWin; t += kFrame)
            Step(kFrame);
        ASSERT_TRUE(Game().IsWin);
    }
    std::vector<std::string> EventNames() const {
        std::vector<std::string> names;
        for (const auto& e : events_)
            names.push_back(e.name);
        return names;
    }
    // The int parameters of the last event of that name, as "key=value" texts.
    std::vector<std::string> Params(const std::string& name) const {
        // Searches from the newest event backwards and stops at the first match, so a repeated
        // event reports its latest values. Parameters that are not int are left out. An empty
        // result can mean either no such event or one without int parameters.
        std::vector<std::string> out;
        for (auto it = events_.rbegin(); it != events_.rend(); ++it) {
            if (it->name != name)
                continue;
            for (const auto& p : it->params)
                if (const int* v = std::get_if<int>(&p.Value()))
                    out.push_back(p.Key() + "=" + std::to_string(*v));
            break;
        }
        return out;
    }
    // Counts stars from 1 as a player does: star 5 is allStars[4].
    const engine::Object* Star(game::PopRate& pop, int n) {
        return &pop.Content()->allStars[n - 1]->object();
    }
    // Empty when there is no toast or it has no label, so a comparison fails with a readable
    // message instead of crashing.
    std::string ToastText() {
        game::Toast* toast = game::Toast::Instance();
        return toast && toast->TextLabel() ? toast->TextLabel()->text() : std::string();
    }
    // The rating pop-up of the first prompt (five wins), with its intro played out.
    game::PopRate* RatePromptSettled() {
        // Four wins before plus this one make five, the count at which the first prompt appears.
        WinWithWinsBefore(4);
        game::PopRate* pop = WaitFor<game::PopRate>();
        if (!pop)
            return nullptr;
        for (double t = 0; t < 4 && !pop->IntroDone(); t += kFrame)
            Step(kFrame);
        // An intro still running after four seconds also gives null, so the caller's one null
        // check covers both failures.
        return pop->IntroDone() ? pop : nullptr;
    }
    // The sheet is found by name in the scene, and `part` is a path below it, such as
    // "panel/submit".
    void TapSheet(const std::string& part) {
        ASSERT_TRUE(
            h_.input().tap(std::string(sdk::review::ReviewManager::kSheetName) + "/" + part))
            << part;
        Step(kFrame);
    }

    // Five stars on the first prompt while the store's review fails in `failing`.
    void FiveStarsFallBack(sdk::review::Behaviour failing) {
        // Set before the win, so the failure is in place before any review can be requested.
        sdk::review::SetSettings({failing});
        game::PopRate* pop = RatePromptSettled();
        ASSERT_NE(pop, nullptr);
        TapObject(Star(*pop, 5));
        Step(0.2);
        TapObject(&pop->Content()->likeBtn->object());
        // Long enough for the failed attempt to run out and the fallback to open the page.
        Step(3.0);
        EXPECT_FALSE(UIManager::ActivePopContains<game::PopRate>());
        // Compares the whole list, so a page opened twice fails as well as one that never opened.
        EXPECT_EQ(opened_, std::vector<std::string>{kStorePage});
        // The win pop-up comes next and holds the input while it opens; the review's own
        // block is gone.
        for (double t = 0; t < 3 && game::InputManger::IsBlocked(); t += kFrame)
            Step(kFrame);
        EXPECT_FALSE(game::InputManger::IsBlocked());
        // The same values as when the sheet does appear: the event reports the player's choice,
        // not what the store made of it.
        EXPECT_EQ(Params("R_C"), (std::vector<std::string>{"way=1", "num=1"}));
    }

    static inline const std::string kStorePage =
        "http://127.0.0.1:8080/store/apps/details?id=com.kelpo.colorsort";

    SteppedClock clock_;
    // Events in the order the game reported them; Params relies on that order to find the latest.
    std::vector<game::MetaEvent> events_;
    std::vector<std::string> opened_;
};

// --- The rating prompt

TEST_F(PopupsRun, TheFifthWinAsksAndFiveStarsGoThroughTheStoresReviewSheet) {
    if (!Started())
        return;
    game::PopRate* pop = RatePromptSettled();
    ASSERT_NE(pop, nullptr);
    // The open event carries the number of the prompt, here the first.
    EXPECT_EQ(Params("R_O"), std::vector<std::string>{"num=1"});
    EXPECT_EQ(pop->Step(), game::RateStep::Step1);
    EXPECT_EQ(pop->Content()->txt->text(), game::PopRateParam::kFirstMessage);

    TapObject(Star(*pop, 5));
    Step(0.2);
    EXPECT_EQ(pop->SelectedStars(), 5);
    EXPECT_TRUE(pop->Content()->likeBtn->like_on->active_self());
    TapObject(&pop->Content()->likeBtn->object());
    Step(0.5);
    // Half a second after the confirming tap the sheet must be up, and the game's own input is
    // paused underneath it.
    ASSERT_NE(sdk::review::OpenSheet(), nullptr) << "the store's sheet is up";
    EXPECT_TRUE(h_.input().paused());
    EXPECT_TRUE(game::ModuleRegistry::rate().SaveData().first_ok_clicked);
    // The stored count is that of the win that brought the prompt: 4 set beforehand plus 1.
    EXPECT_EQ(game::ModuleRegistry::rate().SaveData().first_ok_clicked_wincount, 5);

    // The player rates on the sheet: only the sheet takes the taps while the game is away.
    Step(1.0);
    // Four stars here against five in the prompt, so the submitted number checked below can only
    // have come from the sheet.
    TapSheet("panel/stars/star4");
    TapSheet("panel/submit");
    Step(1.0);
    EXPECT_EQ(sdk::review::OpenSheet(), nullptr);
    EXPECT_EQ(sdk::review::LastSubmittedStars(), 4);
    EXPECT_FALSE(h_.input().paused());
    EXPECT_FALSE(UIManager::ActivePopContains<game::PopRate>());
    // The review helper has to be gone once the sheet closes, along with its pause and its input
    // block.
    EXPECT_FALSE(game::StoreInAppReview::HasInstance());
    EXPECT_TRUE(opened_.empty()) << "a shown sheet opens no store page";
    EXPECT_EQ(Params("R_C"), (std::vector<std::string>{"way=1", "num=1"}));
    EXPECT_FALSE(game::InputManger::IsBlocked());
}

TEST_F(PopupsRun, AFailingReviewRequestFallsBackToTheStoresWebPage) {
    if (!Started())
        return;
    // The request itself fails, so the store never gets as far as a sheet.
    FiveStarsFallBack(sdk::review::Behaviour::RequestError);
}

TEST_F(PopupsRun, AReviewSheetThatNeverCameFallsBackToTheStoresWebPage) {
    if (!Started())
        return;
    // No sheet appears in this case, yet the player must end up on the same page as when the
    // request fails.
    FiveStarsFallBack(sdk::review::Behaviour::NoSheet);
}

TEST_F(PopupsRun, AStorePromptSendsFiveStarsStraightToTheStorePage) {
    if (!Started())
        return;
    // Makes this win number 485, which brings the prompt that leads to the store page.
    WinWithWinsBefore(484);
    game::PopRate* pop = WaitFor<game::PopRate>();
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->Type(), game::PopRateType::Popup_JumpToStore_3);
    EXPECT_EQ(pop->Content()->txt->text(), game::PopRateParam::kMoreMessage);
    // No wait for the intro here: a star tapped during it is selected at once, as the next test
    // checks.
    TapObject(Star(*pop, 5));
    TapObject(&pop->Content()->likeBtn->object());
    Step(1.0);
    EXPECT_EQ(sdk::review::OpenSheet(), nullptr) << "no in-app review for a store prompt";
    EXPECT_FALSE(game::StoreInAppReview::HasInstance());
    EXPECT_EQ(opened_, std::vector<std::string>{kStorePage});
    EXPECT_FALSE(UIManager::ActivePopContains<game::PopRate>());
    // Store prompts have a counter of their own, apart from the first prompt's first_ok_clicked.
    EXPECT_EQ(game::ModuleRegistry::rate().SaveData().second_ok_clicked_times, 1);
    EXPECT_EQ(game::AppPauseInfo::hotQuitReason, game::HotQuitReason::Review);
}

TEST_F(PopupsRun, FewerStarsCloseThePromptAndATouchDuringTheIntroSelectsAtOnce) {
    if (!Started())
        return;
    // Does not use RatePromptSettled, which would play the intro out; this test needs it still
    // running when the star is tapped.
    WinWithWinsBefore(4);
    game::PopRate* pop = WaitFor<game::PopRate>();
    ASSERT_NE(pop, nullptr);
    ASSERT_TRUE(pop->IntroRunning());
    TapObject(Star(*pop, 3));
    EXPECT_FALSE(pop->IntroRunning()) << "the touch ends the intro";
    EXPECT_EQ(pop->SelectedStars(), 3);
    // All the stars must jump to their final state, not only the three selected, or an unfinished
    // animation could still move the others.
    for (const game::CtrStar* star : pop->Content()->allStars)
        EXPECT_TRUE(star->settled);
    // Three stars selected: index 2, the third, is fully drawn, and index 3, the fourth, is fully
    // transparent.
    EXPECT_EQ(pop->Content()->allStars[2]->star->color().a, 1);
    EXPECT_EQ(pop->Content()->allStars[3]->star->color().a, 0);

    TapObject(&pop->Content()->likeBtn->object());
    Step(1.0);
    EXPECT_FALSE(UIManager::ActivePopContains<game::PopRate>());
    // Way 2 is a confirmation with fewer than five stars; it neither counts as an accepted first
    // prompt nor opens a page.
    EXPECT_EQ(Params("R_C"), (std::vector<std::string>{"way=2", "num=1"}));
    EXPECT_FALSE(game::ModuleRegistry::rate().SaveData().first_ok_clicked);
    EXPECT_TRUE(opened_.empty());
}

TEST_F(PopupsRun, ConfirmingWithoutStarsOnlyShowsTheToastAndCloseLogsWayZero) {
    if (!Started())
        return;
    game::PopRate* pop = RatePromptSettled();
    ASSERT_NE(pop, nullptr);
    TapObject(&pop->Content()->likeBtn->object());
    Step(0.2);
    EXPECT_EQ(ToastText(), game::Toast::Txt_Rate);
    // The same object is still on top, so the prompt stayed open and was not closed and shown
    // again.
    EXPECT_EQ(Open<game::PopRate>(), pop);
    // Nothing may be logged yet, because the prompt has not been answered. The event comes with
    // the close button, as way 0.
    EXPECT_TRUE(Params("R_C").empty());
    TapObject(pop->Content()->closeBtn);
    Step(1.0);
    EXPECT_FALSE(UIManager::ActivePopContains<game::PopRate>());
    EXPECT_EQ(Params("R_C"), (std::vector<std::string>{"way=0", "num=1"}));
}

TEST_F(PopupsRun, TheHundredAndFifthWinStartsTheReviewWithoutThePopUp) {
    if (!Started())
        return;
    // The review is made to fail at once, which shows that this path, unlike the five-star one,
    // opens no page in its place.
    sdk::review::SetSettings({sdk::review::Behaviour::NoManager});
    // 104 wins before make this the 105th, where the review starts directly.
    WinWithWinsBefore(104);
    bool blocked = false;
    bool shown = false;
    for (double t = 0; t < 5; t += kFrame) {
        Step(kFrame);
        // Looked at on every frame, because the input block or a pop-up could come and go between
        // two checks further apart.
        blocked = blocked || game::InputManger::IsBlocked();
        shown = shown || UIManager::ActivePopContains<game::PopRate>();
    }
    EXPECT_FALSE(shown);
    EXPECT_TRUE(blocked);
    // The block was seen during the run and must be gone by its end, or a failed review would
    // leave the player unable to tap.
    EXPECT_FALSE(game::InputManger::IsBlocked());
    EXPECT_EQ(game::ModuleRegistry::rate().SaveData().showCount, 0);
    EXPECT_TRUE(opened_.empty()) << "a failing direct review is ignored";
    const std::vector<std::string> names = EventNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "R_O"), 0);
}

// --- Get tool

TEST_F(PopupsRun, TwoHundredCoinsBuyTheToolAndOneFewerShowsTheToast) {
    if (!Started())
        return;
    auto& props = game::ModuleRegistry::userProperty();
    struct Case {
        int coins;
        int coinsAfter;
        bool got;
    };
    // The two sides of the price: 199 coins buy nothing and stay 199, 200 buy the tool and leave
    // 0. The failing case comes first, and its pop-up has to be closed before the next pass can
    // tap the undo button.
    for (const Case c : {Case{199, 199, false}, Case{200, 0, true}}) {
        SCOPED_TRACE(c.coins);
        // Uses up every undo, so the button offers the tool instead of undoing.
        props.undoData.Use(props.undoData.Count);
        // Adds only what is missing: the second pass starts with 199 coins and gets 1 more.
        props.coinData.Add(c.coins - props.coinData.Count);
        TapPage("bottom/bar/undoBtn");
        game::PopGetProp* pop = WaitFor<game::PopGetProp>();
        ASSERT_NE(pop, nullptr);
        EXPECT_EQ(pop->Type(), game::ShopType::Undo);
        EXPECT_TRUE(pop->Content()->undoIcon->active_self());
        EXPECT_FALSE(pop->Content()->bottleIcon->active_self());
        EXPECT_EQ(pop->Content()->titleText1->text(), "Extra Undo");
        TapObject(pop->Content()->coinBtn);
        Step(1.0);
        EXPECT_EQ(props.coinData.Count, c.coinsAfter);
        // Checks only that some undo arrived, so the number given for the price may change without
        // breaking the test.
        EXPECT_EQ(props.undoData.Count > 0, c.got);
        EXPECT_EQ(UIManager::ActivePopContains<game::PopGetProp>(), !c.got);
        if (!c.got) {
            EXPECT_EQ(ToastText(), game::Toast::InsufficientCoin);
            // The back key closes it.
            h_.input().press_back();
            Step(1.0);
            EXPECT_FALSE(UIManager::ActivePopContains<game::PopGetProp>());
        }
    }
}

TEST_F(PopupsRun, AWatchedVideoGetsTheToolAndNoVideoShowsItsButton) {
    if (!Started())
        return;
    auto video = testing_support::TestVideoSource::Install(true);
    // The UI subscribed to the source it started with; this one tells it too.
    video->listeners.push_back([](bool ready) { UIManager::OnVideoAvailabilityChanged(ready); });
    auto& props = game::ModuleRegistry::userProperty();
    // With no extra bottle held, the button opens the pop-up instead of using one.
    props.addBottleData.Use(props.addBottleData.Count);
    TapPage("bottom/bar/addBtn");
    game::PopGetProp* pop = WaitFor<game::PopGetProp>();
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->Type(), game::ShopType::Bottle);
    EXPECT_EQ(pop->Content()->titleText1->text(), "Extra Bottle");
    EXPECT_TRUE(pop->Content()->bottleIcon->active_self());
    EXPECT_TRUE(pop->Content()->hasAdBtn->active_self());
    EXPECT_FALSE(pop->Content()->noAdBtn->active_self());
    // The video goes away while the pop-up is up: the button follows.
    testing_support::TestVideoSource::SetReady(*video, false);
    EXPECT_FALSE(pop->Content()->hasAdBtn->active_self());
    // Tapping the button shown without a video must only bring the toast and leave the pop-up open
    // for another try.
    TapObject(pop->Content()->noAdBtn);
    Step(0.3);
    EXPECT_EQ(ToastText(), game::Toast::Txt_NoAD);
    EXPECT_TRUE(UIManager::ActivePopContains<game::PopGetProp>());
    testing_support::TestVideoSource::SetReady(*video, true);
    // Taken just before the video, so the comparison below counts only what the reward did. One
    // more used item means the bottle went straight into the level.
    const auto usedBefore = Game().Stats.used_items.size();
    TapObject(pop->Content()->hasAdBtn);
    Step(1.5);
    EXPECT_EQ(video->shown, std::vector<std::string>{"V_P_A"});
    EXPECT_FALSE(UIManager::ActivePopContains<game::PopGetProp>());
    EXPECT_EQ(Game().Stats.used_items.size(), usedBefore + 1) << "the extra bottle came";
}

// --- Exit

TEST_F(PopupsRun, TheBackKeyAsksBeforeQuittingAndExitFinishesTheApp) {
    if (!Started())
        return;
    // The three ways to stay in the game: the continue button, the close button and a second press
    // of the back key. After each the pop-up is gone and no quit has been requested.
    for (const char* leave : {"bg/Bottom/BtnContinue", "bg/Top/BtnClose", "back"}) {
        SCOPED_TRACE(leave);
        h_.input().press_back();
        game::PopExitGame* pop = WaitFor<game::PopExitGame>();
        ASSERT_NE(pop, nullptr);
        // Params reads the latest event, so each pass checks the one logged by its own opening.
        EXPECT_EQ(Params("Q_C"),
                  (std::vector<std::string>{
                      "LevelId=2", "Type=" + std::to_string(static_cast<int>(Game().PlayMode))}));
        const auto* des = pop->GetPopupRect()->object().find("bg/Panel/Des");
        ASSERT_NE(des, nullptr);
        EXPECT_EQ(des->get_component<engine::Label>()->text(), game::PopExitGame::kDescription);
        if (std::string(leave) == "back")
            h_.input().press_back();
        else
            TapObject(pop->GetPopupRect()->object().find(leave));
        Step(1.0);
        EXPECT_FALSE(UIManager::ActivePopContains<game::PopExitGame>());
        EXPECT_FALSE(h_.game()->quit_requested());
    }
    // Opened a fourth time, now to leave through the exit button.
    h_.input().press_back();
    game::PopExitGame* pop = WaitFor<game::PopExitGame>();
    ASSERT_NE(pop, nullptr);
    // Drawn over the board: where a bottle stands behind the panel, the panel shows. The
    // panel's own parts are put away for the picture, so all of it is the panel's colour.
    Step(0.5);
    engine::Object& bg = *pop->GetPopupRect()->object().find("bg");
    for (std::size_t i = 0; i < bg.child_count(); ++i)
        bg.child(i).set_active(false);
    const engine::Bitmap shot = h_.capture();
    // The parts must be active again before the end of the test, which taps the exit button among
    // them.
    for (std::size_t i = 0; i < bg.child_count(); ++i)
        bg.child(i).set_active(true);
    const auto panel = engine::Input::screen_rect_of(pop->GetPopupRect()->object());
    ASSERT_TRUE(panel.has_value());
    int covered = 0;
    for (int i = 0; i < static_cast<int>(Game().Bottles.size()); ++i) {
        const auto at = engine::Input::screen_point_of(Play().Bottle(i)->clickAera->object());
        // Skips bottles with no point on the screen or outside the panel, where the board is meant
        // to be seen, and every bottle when no picture could be taken.
        if (!at || !panel->contains(*at) || shot.empty())
            continue;
        // Screen points count y from the bottom and bitmap rows from the top, so y is turned
        // round: in a picture 100 high, y 0 is row 99. The sum of the three channels must then
        // pass 600 of at most 765, as on the bright panel.
        const engine::Color32 c =
            shot.at(static_cast<int>(at->x), shot.height() - 1 - static_cast<int>(at->y));
        EXPECT_GT(c.r + c.g + c.b, 3 * 200) << "bottle " << i << " shows through the pop-up";
        ++covered;
    }
    // Guards against a check that looked at nothing: with a picture, at least one bottle must have
    // been behind the panel.
    if (!shot.empty()) {
        EXPECT_GT(covered, 0) << "no bottle behind the panel to look at";
    }
    // TapObject runs a single frame, so the next line sees the state straight after the tap: the
    // pop-up must be gone without playing its closing animation.
    TapObject(pop->BtnExit());
    EXPECT_FALSE(UIManager::ActivePopContains<game::PopExitGame>()) << "closed without its clip";
    Step(kFrame);
    EXPECT_TRUE(h_.game()->quit_requested());
}

}  // namespace
