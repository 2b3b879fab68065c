// The core-play page's own rules: its layout measures, the player's counters, the tool
// buttons' looks, the level caption, and the page's answers to taps on its buttons, driven
// through the whole game offscreen.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/image.h"
#include "engine/input.h"
#include "engine/label.h"
#include "framework/action_queue_holders.h"
#include "framework/input_manager.h"
#include "framework/save_tool.h"
#include "meta/color_module.h"
#include "meta/module_registry.h"
#include "play/core_play_services.h"
#include "play/core_play_tools.h"
#include "play/ctr_water_bottle.h"
#include "play/page_core_play.h"
#include "play/water_game_play.h"
#include "play/water_hooks.h"
#include "puzzle/puzzle_modules.h"
#include "puzzle/water_game_module.h"
#include "support/captured_log.h"
#include "support/core_play_session.h"
#include "support/game_harness.h"
#include "support/package_dir.h"
#include "ui/ui_manager.h"

namespace {

using game::PageCorePlay;
using game::SingleUserData;

// One frame at 60 frames a second, in seconds. The timing checks below give their tolerances as
// multiples of it, because an event can land no finer than on a frame.
constexpr double kFrame = 1.0 / 60.0;

TEST(CorePlayMeasures, TallScreensGiveTheBottleAreaAWholeNumberOfExtraUnits) {
    struct Case {
        float scale, width, height, extra;
    };
    // The height is first brought to a width of 1080, the part above 1920 is multiplied by 0.288
    // and the scale, and the fraction is dropped, not rounded. For 720 x 1600 that is 2400 tall,
    // 480 over, 138.24, so 138. The excess counts up to 600, which gives the cap of 172.8.
    const Case cases[] = {
        {1, 1080, 1920, 0},     {1, 1080, 2340, 120},  // 420 * 0.288 = 120.96
        {1, 1080, 2520, 172},                          // the cap: 172.8
        {1, 1080, 3200, 172},                          // taller still: capped
        {1, 720, 1600, 138},                           // 2400 tall at 1080 wide
        {0.5f, 1080, 2520, 86},                        // 86.4
    };
    for (const Case& c : cases)
        EXPECT_EQ(PageCorePlay::TallExtra(c.scale, c.width, c.height), c.extra)
            << c.width << "x" << c.height << " at " << c.scale;
}

TEST(CorePlayMeasures, DeliverLevelsLowerTheBottleAreaTopByScreenHeight) {
    EXPECT_FLOAT_EQ(PageCorePlay::DeliverTopOffset(-300, 1080, 1920), -400);
    // Against the 1920 case, the 420 extra units of height lower the top by another 50. The 1440 x
    // 1920 screen below is only 1440 tall at a width of 1080, so its height term must stop at zero
    // instead of raising the top.
    EXPECT_FLOAT_EQ(PageCorePlay::DeliverTopOffset(-300, 1080, 2340), -450);
    // Wider than 9:16 adds nothing below the reference height.
    EXPECT_FLOAT_EQ(PageCorePlay::DeliverTopOffset(-300, 1440, 1920), -400);
}

TEST(CorePlayMeasures, BackgroundCoversEveryPortraitScreen) {
    struct Case {
        float aspect, expected;
    };
    // A background of 1080 x 2340 (aspect 2.1667).
    const Case cases[] = {
        {1.7777778f, 1},           // exactly 9:16
        {1.3333334f, 1.3333333f},  // 3:4
        {2.0f, 1},                 // within the picture's own height
        {2.6f, 2.6f / (2340.0f / 1080.0f)},
    };
    // The aspect is height over width. At 3:4 the layout is 1440 wide for a height of 1920, so a
    // picture 1080 wide must grow by 1.3333. At 2.6 it is 2808 tall for a width of 1080, so a
    // picture 2340 tall must grow by 1.2.
    for (const Case& c : cases)
        EXPECT_NEAR(game::CtrBg::CoverScale(c.aspect, 1080, 2340), c.expected, 1e-5) << c.aspect;
}

TEST(SingleUserData, GainsShowOnlyWhenConsumedAndSpendsShowAtOnce) {
    testing_support::CapturedLog log;
    int saves = 0;
    int changes = 0;
    std::vector<int> used;
    SingleUserData coins("Coin", 10, [&saves] { ++saves; });
    // Kept as a named delegate because the same object is needed again at the end to take the
    // listener off.
    const game::Delegate<> onChanged([&changes] { ++changes; });
    coins.AddChangedListener(onChanged);
    coins.AddUsedListener([&used](int n) { used.push_back(n); });

    // Count holds everything owned and Cache the part not yet shown, so the shown number is their
    // difference. Here Count becomes 60 with 50 held back and 10 still shown. The gain is saved at
    // once, but the change listeners wait until part of it is consumed.
    coins.Add(50);
    EXPECT_EQ(coins.Count, 60);
    EXPECT_EQ(coins.GetShownCount(), 10);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(changes, 0);
    coins.ConsumeCache(30);
    EXPECT_EQ(coins.GetShownCount(), 40);
    EXPECT_EQ(changes, 1);

    // More than is held back: the rest shows, nothing is raised, the mismatch is logged.
    coins.ConsumeCache(30);
    EXPECT_EQ(coins.Cache, 0);
    EXPECT_EQ(changes, 1);
    // The message carries the amount still held, 20 after the first 30 of 50 were consumed, and
    // the amount asked for, 30. It must therefore be built from the cache as it was before it is
    // set to zero.
    EXPECT_TRUE(log.has(engine::LogKind::Error, "Coin ConsumeCache: cache20 _cache:30"));

    // A negative gain is a spend.
    coins.Add(-5);
    EXPECT_EQ(coins.Count, 55);
    EXPECT_EQ(changes, 2);
    // The used listener gets the size of the spend as a positive number, although the call passed
    // -5.
    EXPECT_EQ(used, std::vector<int>{5});
    EXPECT_TRUE(log.has(engine::LogKind::Error, "add _count:-5"));

    coins.RemoveChangedListener(onChanged);
    coins.Use(1);
    EXPECT_EQ(changes, 2);
}

TEST(SingleUserData, ANewPlayerHoldsThreeUndosAndOneExtraBottle) {
    // The services live outside any one test, so they are reset first. Otherwise counts spent or
    // granted by an earlier test in the same process would show up here.
    game::CorePlayServices::Reset();
    auto& props = game::CorePlayServices::UserProperties();
    EXPECT_EQ(props.Undo().GetShownCount(), 3);
    EXPECT_EQ(props.AddBottle().GetShownCount(), 1);
    EXPECT_EQ(props.Coin().GetShownCount(), 0);
    EXPECT_EQ(props.Undo().Cache, 0);
}

// Counters that tell whether anyone still listens to them.
class ListenedCounter : public SingleUserData {
public:
    using SingleUserData::SingleUserData;
    // Looks at the change listeners alone; listeners for used amounts do not count.
    bool Listened() const { return !onChanged.Empty(); }
};

// The game reaches the counters through the base-class references, while the test reads the same
// objects as ListenedCounter and can ask whether a listener is left.
class ListenedProperties : public game::IUserProperties {
public:
    SingleUserData& Coin() override { return coin; }
    SingleUserData& Undo() override { return undo; }
    SingleUserData& AddBottle() override { return addBottle; }
    ListenedCounter coin{"Coin", 0}, undo{"Undo", 1}, addBottle{"AddBottle", 1};
};

// A tool button whose object goes (its page's view destroyed) no longer listens: its
// listener would call into freed memory at the next change of the count.
TEST(ToolButtons, StopListeningToTheirCounterWhenTheirObjectGoes) {
    auto owned = std::make_unique<ListenedProperties>();
    // The reference is taken before the move, since the pointer is null afterwards. It is good
    // only while the services keep the object, so nothing may touch props after the Reset at the
    // end of the test.
    ListenedProperties& props = *owned;
    game::CorePlayServices::SetUserProperties(std::move(owned));
    {
        // The inner scope ends the engine, and with it the button, before the services are reset.
        // The counters thus outlive the components that listen to them.
        engine::Engine engine;
        engine::Object& undo = engine.scene().create("undoBtn");
        undo.add_component<game::CtrUndoBtn>().Init();
        ASSERT_TRUE(props.undo.Listened());
        undo.destroy();
        // The check comes after a frame has run, so the component may leave its counter either
        // within destroy() or when the frame clears the object away.
        engine.advance_frames(1, kFrame);
        EXPECT_FALSE(props.undo.Listened());
        props.undo.Use(1);
    }
    game::CorePlayServices::Reset();
}

// What the page asks of the meta game, recorded.
struct Requests {
    std::vector<game::ShopType> getProp;
    // The page's own callback, kept and not run. A test calls it when the tool is to be granted,
    // and can check the state before and after.
    std::function<void()> grant;
    int menus = 0;
    int exits = 0;
    std::vector<std::pair<std::string, double>> ads;
    std::function<void(bool)> winNext;
    std::function<void()> winHidden;
    // Engine time at which the win pop-up was asked for; -1 means that it was not.
    double winOpenedAt = -1;
    std::vector<std::string> levelEnds;
    int levelGos = 0;
    // Sounds and vibrations share this list in the order they were played, each with its engine
    // time, so a test can measure the gap between two entries.
    std::vector<std::pair<std::string, double>> audio;
};

// Opens nothing: each request is counted or stored, and the callbacks handed over wait in Requests
// until a test plays the part of the pop-up. It holds only a reference, so the Requests must
// outlive it.
class RecordingPopups : public game::ICorePlayPopups {
public:
    explicit RecordingPopups(Requests& r) : r_(r) {}
    void OpenMenu() override { ++r_.menus; }
    void OpenGetProp(game::ShopType type, std::function<void()> onGranted) override {
        r_.getProp.push_back(type);
        r_.grant = std::move(onGranted);
    }
    void OpenExitGame(game::WaterGame&) override { ++r_.exits; }
    void OpenWinNext(std::function<void(bool)> onNext, std::function<void()> onHidden) override {
        r_.winOpenedAt = engine::Engine::current().time().time();
        r_.winNext = std::move(onNext);
        r_.winHidden = std::move(onHidden);
    }

private:
    Requests& r_;
};

// Every interstitial is shown at once.
class ShowingAds : public game::ICorePlayAds {
public:
    explicit ShowingAds(Requests& r) : r_(r) {}
    bool HasRewardVideo() override { return false; }
    void ShowBanner() override {}
    void TryShowInterstitial(const std::string& placement,
                             std::function<void(bool)> done) override {
        // The time is noted before done runs. Whatever the page starts from that callback is
        // therefore measured from the moment the advert was asked for.
        r_.ads.emplace_back(placement, engine::Engine::current().time().time());
        done(true);
    }
    void ShowRewardVideo(const std::string& placement, std::function<void(bool)> done) override {
        r_.ads.emplace_back(placement, engine::Engine::current().time().time());
        done(false);
    }

private:
    Requests& r_;
};

class RecordingAnalytics : public game::ICorePlayAnalytics {
public:
    explicit RecordingAnalytics(Requests& r) : r_(r) {}
    void LogEvent_Level_End(const game::WaterGame&, bool result,
                            const std::string& reason) override {
        // No test here finishes a level through a reported win, so a level end with a true result
        // is itself a failure.
        EXPECT_FALSE(result);
        r_.levelEnds.push_back(reason);
    }
    void LogEvent_Level_Go(const game::WaterGame&) override { ++r_.levelGos; }

private:
    Requests& r_;
};

// A vibration is entered as "vibrate" followed by the number of its strength, for example
// "vibrate1", and Vibrations() finds it by that prefix. Times come from the engine's clock, the
// same one the adverts and the win pop-up are stamped with.
class TimedAudio : public game::IGameAudio {
public:
    explicit TimedAudio(Requests& r) : r_(r) {}
    void PlaySound(const game::AudioAddress& address) override {
        r_.audio.emplace_back(address.assetName, Now());
    }
    void Vibrate(game::VibrateStrength strength) override {
        r_.audio.emplace_back("vibrate" + std::to_string(static_cast<int>(strength)), Now());
    }

private:
    static double Now() { return engine::Engine::current().time().time(); }
    Requests& r_;
};

// A pop-up made in code, standing for any pop-up over the page.
class PlainPop : public game::PopUI {
public:
    const game::AssetAddress& GetAddress() override {
        // Static because the method returns a reference, which must stay good after the call.
        static const game::AssetAddress address{"test", "PlainPop"};
        return address;
    }
    void OnBackKey() override {}
};

// Runs the page in the whole game with pop-ups, analytics and audio replaced by recorders that
// write into r_. Adverts are not replaced here; the win tests put in ShowingAds themselves. Each
// test starts on level 2, where the menu and the tools are shown.
class CorePlayPageTest : public testing_support::CorePlayFixture {
public:
    void SetUp() override {
        CorePlayFixture::SetUp();
        if (!Started())
            return;
        game::CorePlayServices::SetPopups(std::make_unique<RecordingPopups>(r_));
        game::CorePlayServices::SetAnalytics(std::make_unique<RecordingAnalytics>(r_));
        game::WaterHooks::SetAudio(std::make_unique<TimedAudio>(r_));
        // The level starts only after the recorders are in place, so that its own reports and
        // sounds go to them as well.
        StartLevel(2);
    }
    void TearDown() override {
        // The recording services write into r_, which goes before the game does.
        game::WaterHooks::SetAudio(nullptr);
        game::CorePlayServices::Reset();
        // Drops the loader that the pop-up test installs, also when that test stopped early at a
        // failed assertion, so it cannot serve the pop-ups of a later test.
        game::UIManager::SetViewLoader(nullptr);
    }

    void StartLevel(int level) {
        testing_support::StartMainLevel(level);
        // Lets the opening animation end. Until then the page counts as busy and ignores its
        // buttons. The audio is cleared after the wait so that a test's list begins with its own
        // sounds.
        Wait(1.0);
        r_.audio.clear();
    }
    engine::Object* Part(const char* path) { return page_->GetViewObject()->find(path); }
    // Taps the part's place on the screen and does not call its handler, so a part that is hidden
    // or covered is not reached as if it were open. A failed ASSERT leaves only this helper; the
    // calling test runs on.
    void TapPart(const char* path) {
        engine::Object* o = Part(path);
        ASSERT_NE(o, nullptr) << path;
        std::optional<engine::Vec2> p = engine::Input::screen_point_of(*o);
        ASSERT_TRUE(p.has_value()) << path;
        h_.input().tap(*p);
        Frames(1);
    }
    void SetBoard(const std::vector<std::vector<int>>& bottles) {
        testing_support::SetBoard(*page_, bottles);
        Frames(2);
    }
    // The first tap lifts the source and the second pours it. The 2 seconds let the pour finish,
    // and the check on CurMovingCount proves it: with a bottle still in motion the page would be
    // busy and the next button tap would be ignored.
    void PourAndSettle(int from, int to) {
        std::optional<engine::Vec2> p =
            engine::Input::screen_point_of(Play().Bottle(from)->clickAera->object());
        ASSERT_TRUE(p);
        h_.input().tap(*p);
        Wait(0.1);
        p = engine::Input::screen_point_of(Play().Bottle(to)->clickAera->object());
        ASSERT_TRUE(p);
        h_.input().tap(*p);
        Wait(2.0);
        ASSERT_EQ(game::WaterGamePlay::CurMovingCount, 0);
    }
    int Vibrations() const {
        int n = 0;
        for (const auto& [name, t] : r_.audio)
            n += name.rfind("vibrate", 0) == 0;
        return n;
    }
    SingleUserData& Undo() { return game::CorePlayServices::UserProperties().Undo(); }

    static constexpr const char* kUndo = "bottom/bar/undoBtn";
    static constexpr const char* kAdd = "bottom/bar/addBtn";
    static constexpr const char* kRestart = "bottom/bar/restartBtn";
    static constexpr const char* kMenu = "top/bar/menuBtn";

    Requests r_;
};

TEST_F(CorePlayPageTest, TheFirstMainLevelHidesMenuRestartCoinsAndTools) {
    // Level 1 comes again after level 2, so both directions are covered: the parts must hide after
    // having been shown and show after having been hidden.
    for (int level : {1, 2, 1, 3}) {
        StartLevel(level);
        const bool shown = level != 1;
        for (const char* path : {kMenu, kRestart, "top/bar/coin", "bottom"})
            EXPECT_EQ(Part(path)->active_self(), shown) << path << " on level " << level;
    }
}

TEST_F(CorePlayPageTest, UndoWithNoneHeldAsksForTheToolAndAGrantAddsFive) {
    SetBoard({{1, 0, 0}, {0, 0}, {1, 1}, {}});
    // Moves the two units of colour 0 onto the two in bottle 1 and so leaves one entry in the
    // history. Without it the tap on undo would meet an empty history and not ask for the tool.
    PourAndSettle(0, 1);
    Undo().Use(Undo().Count);
    ASSERT_EQ(Undo().GetShownCount(), 0);
    TapPart(kUndo);
    EXPECT_EQ(Game().OpStack.opSaveStrList.size(), 1u) << "no undo without the tool";
    ASSERT_EQ(r_.getProp, std::vector<game::ShopType>{game::ShopType::Undo});
    EXPECT_TRUE(Part("bottom/bar/undoBtn/ad")->active_self());
    ASSERT_TRUE(r_.grant);
    r_.grant();
    EXPECT_EQ(Undo().GetShownCount(), 5);
    // The grant is consumed at once. Had the five stayed held back, the counter would own them but
    // the button would still show none.
    EXPECT_EQ(Undo().Cache, 0);
    // The button follows the counter.
    EXPECT_TRUE(Part("bottom/bar/undoBtn/number")->active_self());
    EXPECT_FALSE(Part("bottom/bar/undoBtn/ad")->active_self());
    EXPECT_EQ(page_->Content()->ctrUndoBtn->countText->text(), "5");
    TapPart(kUndo);
    EXPECT_TRUE(Game().OpStack.opSaveStrList.empty());
    EXPECT_EQ(Undo().GetShownCount(), 4);
}

TEST_F(CorePlayPageTest, UndoWithAnEmptyHistoryVibratesTwiceAndRecordsNothing) {
    // A fresh board has no pours to take back, while the player still holds three undos, so the
    // tap fails for want of history and not for want of the tool.
    SetBoard({{1, 0, 0}, {0, 0}, {1, 1}, {}});
    TapPart(kUndo);
    Wait(0.5);
    ASSERT_EQ(Vibrations(), 2);
    EXPECT_NEAR(r_.audio[1].second - r_.audio[0].second, PageCorePlay::kSecondVibrateDelay,
                1.5 * kFrame);
    EXPECT_EQ(Undo().GetShownCount(), 3);
    EXPECT_TRUE(Game().Stats.used_items.empty());
    EXPECT_TRUE(r_.getProp.empty());
}

TEST_F(CorePlayPageTest, RestartReportsWhetherTheLevelWasAtADeadEnd) {
    struct Case {
        std::vector<std::vector<int>> board;
        const char* reason;
    };
    // In the first board both bottles are full, so no pour is possible and the reason is
    // fail_replay. In the second, bottle 0 can pour its colour 0 onto bottle 1, so the restart
    // counts as level_replay.
    const Case cases[] = {
        {{{0, 1, 0, 1}, {1, 0, 1, 0}}, "fail_replay"},
        {{{1, 0, 0}, {0, 0}, {1, 1}, {}}, "level_replay"},
    };
    for (const Case& c : cases) {
        SetBoard(c.board);
        r_.levelEnds.clear();
        r_.levelGos = 0;
        // Read anew in each round, because the check is on the rise by one and not on a fixed
        // total.
        const int restarts = Game().Stats.restart_times;
        TapPart(kRestart);
        EXPECT_EQ(r_.levelEnds, std::vector<std::string>{c.reason});
        EXPECT_EQ(r_.levelGos, 1) << c.reason;
        EXPECT_EQ(Game().Stats.restart_times, restarts + 1) << c.reason;
        EXPECT_FALSE(page_->Content()->ctrUndoBtn->DeadStateShown()) << c.reason;
        // The restart plays the opening animation again. Without this wait the next round's tap
        // would find the page busy and be ignored.
        Wait(1.0);
    }
}

TEST_F(CorePlayPageTest, ADeadEndLightsBothToolsUntilAnUndoClearsIt) {
    // Bottle 0 pours into 1 and leaves no pour at all.
    SetBoard({{1, 2, 3}, {3}, {2, 1, 2, 1}});
    ASSERT_FALSE(page_->Content()->ctrUndoBtn->DeadStateShown());
    PourAndSettle(0, 1);
    // The pour leaves {1, 2}, {3, 3} and the full {2, 1, 2, 1}. The tops are 2, 3 and 1, so no two
    // match and there is no empty bottle to pour into.
    ASSERT_TRUE(Game().GetOrComputeDeadEndFlag(true));
    page_->RefreshDeadState();
    for (game::CtrToolBtn* tool : {static_cast<game::CtrToolBtn*>(page_->Content()->ctrUndoBtn),
                                   static_cast<game::CtrToolBtn*>(page_->Content()->ctrAddBtn)}) {
        EXPECT_TRUE(tool->DeadStateShown());
        EXPECT_TRUE(tool->Lighting->active_self());
        EXPECT_TRUE(tool->tex_new_light->active_self());
        EXPECT_EQ(tool->StarAlpha(), 1);
    }
    // Taking the pour back makes it possible again, so both tools must go dark, not just the one
    // that was tapped.
    TapPart(kUndo);
    for (game::CtrToolBtn* tool : {static_cast<game::CtrToolBtn*>(page_->Content()->ctrUndoBtn),
                                   static_cast<game::CtrToolBtn*>(page_->Content()->ctrAddBtn)}) {
        EXPECT_FALSE(tool->DeadStateShown());
        EXPECT_FALSE(tool->Lighting->active_self());
        EXPECT_EQ(tool->StarAlpha(), 0);
    }
}

TEST_F(CorePlayPageTest, EveryButtonWaitsWhileTheBoardIsBusy) {
    struct Case {
        const char* name;
        std::function<void()> makeBusy;
        std::function<void()> endBusy;
    };
    // Three separate causes of IsBusy, each with its own way to end. The first two set a static
    // counter by hand; the third plays the real opening animation and waits it out.
    const Case cases[] = {
        {"add-bottle animation", [] { game::CtrWaterBottle::PlayAddBottleAnimCount = 1; },
         [] { game::CtrWaterBottle::PlayAddBottleAnimCount = 0; }},
        {"a bottle in motion", [] { game::WaterGamePlay::SetCurMovingCount(1); },
         [] { game::WaterGamePlay::SetCurMovingCount(0); }},
        {"open animation", [this] { page_->PlayOpenAni(false, false); }, [this] { Wait(1.0); }},
    };
    for (const Case& c : cases) {
        SetBoard({{1, 0, 0}, {0, 0}, {1, 1}, {}});
        // Makes the last bottle an extra one that is still closed, so the add button has something
        // to open. With the pour below giving undo its entry, a tap without effect can be laid to
        // the busy page and not to a lack of work.
        Game().LevelData->adBottleCount = 1;
        Game().Bottles.back().capacity = 0;
        Play().RefreshBottleState();
        PourAndSettle(0, 1);
        const int restarts = Game().Stats.restart_times;
        c.makeBusy();
        // Cleared after the board is made busy, so sounds from the pour or from the start of the
        // animation do not count against the buttons.
        r_.audio.clear();
        ASSERT_TRUE(page_->IsBusy()) << c.name;
        for (const char* path : {kUndo, kAdd, kRestart, kMenu})
            TapPart(path);
        EXPECT_EQ(Game().OpStack.opSaveStrList.size(), 1u) << c.name;
        EXPECT_EQ(Game().Bottles.back().capacity, 0) << c.name;
        EXPECT_EQ(Game().Stats.restart_times, restarts) << c.name;
        EXPECT_EQ(r_.menus, 0) << c.name;
        EXPECT_EQ(Vibrations(), 0) << c.name;
        c.endBusy();
        ASSERT_FALSE(page_->IsBusy()) << c.name;
        // Shows that the block ends with its cause: the same tap that was ignored above now opens
        // the menu.
        TapPart(kMenu);
        EXPECT_EQ(r_.menus, 1) << c.name;
        r_.menus = 0;
    }
}

TEST_F(CorePlayPageTest, TheCaptionNamesTheLevelByItsMode) {
    game::CtrLevelTxt& caption = *page_->Content()->ctrLevelTxt;
    struct Case {
        game::GameMode mode;
        game::ModeExtraInfo info;
        const char* text;
    };
    // The daily caption shows the short month name and a day of two digits, so month 3 and day 5
    // read "Mar 05"; the year is not shown.
    game::ModeExtraInfo daily;
    daily.year = 2026;
    daily.month = 3;
    daily.day = 5;
    game::ModeExtraInfo main;
    main.main_level = 7;
    game::ModeExtraInfo special;
    special.special_level = 3;
    const Case cases[] = {
        {game::GameMode::MainLevel, main, "Level 7"},
        {game::GameMode::Special, special, "Special 3"},
        {game::GameMode::DailyChallenge_1, daily, "Mar 05"},
        {game::GameMode::DailyChallenge_2, daily, "Mar 05"},
    };
    for (const Case& c : cases) {
        game::WaterGame g;
        g.Mode = c.mode;
        g.ExtraInfo = c.info;
        caption.UpdateLevelTxt(g);
        EXPECT_EQ(caption.levelTxt->text(), c.text);
    }
    testing_support::CapturedLog log;
    game::WaterGame odd;
    // A value for which there is no caption. The call logs an error and leaves the label alone, so
    // it still reads "Mar 05" from the last case above.
    odd.Mode = static_cast<game::GameMode>(9);
    caption.UpdateLevelTxt(odd);
    EXPECT_EQ(caption.levelTxt->text(), "Mar 05");
    EXPECT_TRUE(log.has(engine::LogKind::Error, "Error in UpdateLevelTxt type:"));

    // A daily level's date comes from its save: one that is no date is reported.
    struct BadDate {
        int year, month, day;
    };
    // Month too high, month zero, 30 February, 29 February in a year that is not a leap year, and
    // day zero. The fourth shows that the year takes part in the check even though the caption
    // leaves it out.
    for (const BadDate& d : {BadDate{2026, 13, 5}, BadDate{2026, 0, 5}, BadDate{2026, 2, 30},
                             BadDate{2025, 2, 29}, BadDate{2026, 3, 0}}) {
        // A new log for each date, so a report about an earlier one cannot pass for this one.
        testing_support::CapturedLog dateLog;
        game::WaterGame g;
        g.Mode = game::GameMode::DailyChallenge_1;
        g.ExtraInfo.year = d.year;
        g.ExtraInfo.month = d.month;
        g.ExtraInfo.day = d.day;
        caption.UpdateLevelTxt(g);
        EXPECT_TRUE(dateLog.has(engine::LogKind::Error, "Error in UpdateLevelTxt date:"))
            << d.year << "-" << d.month << "-" << d.day;
    }
    testing_support::CapturedLog leapLog;
    game::WaterGame leap;
    leap.Mode = game::GameMode::DailyChallenge_2;
    // 2028 is a leap year, so 29 February is a real date and must be shown without an error.
    leap.ExtraInfo.year = 2028;
    leap.ExtraInfo.month = 2;
    leap.ExtraInfo.day = 29;
    caption.UpdateLevelTxt(leap);
    EXPECT_EQ(caption.levelTxt->text(), "Feb 29");
    EXPECT_FALSE(leapLog.has(engine::LogKind::Error, "Error in UpdateLevelTxt date:"));
}

TEST_F(CorePlayPageTest, TheWinShowsTheInterstitialThenTheWinPopUpThatStartsTheNextLevel) {
    game::CorePlayServices::SetAds(std::make_unique<ShowingAds>(r_));
    SetBoard({{1, 0, 0}, {0, 0}, {1, 1}, {}});
    const double start = engine::Engine::current().time().time();
    // Called directly on a board that is not solved: the test starts at the point where the win
    // animation has ended and follows only the steps after it.
    page_->OnGameWinAfterAni();
    Frames(2);
    // Input is blocked before the advert appears, so the player cannot tap the finished board in
    // the quarter of a second before it.
    EXPECT_TRUE(game::InputManger::IsBlocked());
    EXPECT_TRUE(r_.ads.empty());
    Wait(1.0);
    ASSERT_EQ(r_.ads.size(), 1u);
    EXPECT_EQ(r_.ads[0].first, "I_W");
    EXPECT_NEAR(r_.ads[0].second - start, 0.25, 3 * kFrame);
    // A shown advert is followed by 0.4 s before the win pop-up, with input blocked.
    ASSERT_TRUE(r_.winNext && r_.winHidden);
    EXPECT_NEAR(r_.winOpenedAt - r_.ads[0].second, 0.4, 3 * kFrame);
    EXPECT_FALSE(game::InputManger::IsBlocked());
    bool winSound = false;
    for (const auto& [name, t] : r_.audio)
        winSound = winSound || name == game::GameSounds::Win().assetName;
    EXPECT_TRUE(winSound);

    // The pop-up's two callbacks do separate work. This one starts the next level while the pop-up
    // is still up; the opening animation waits for winHidden, so it is not played behind the
    // pop-up.
    r_.winNext(true);
    EXPECT_EQ(Game().Stats.start_type, "win_ad_next");
    EXPECT_EQ(Game().Stats.moveWaterStep, 0);
    r_.winHidden();
    EXPECT_TRUE(Play().CheckIsPlayOpenAni());
    Wait(1.0);
    EXPECT_FALSE(Play().CheckIsPlayOpenAni());
    EXPECT_EQ(game::CorePlayServices::GameWinActionQueue()->State(),
              game::ActionQueueState::Complete);
}

TEST_F(CorePlayPageTest, APromptStepAddedThroughTheWinHolderComesBeforeTheInterstitial) {
    game::CorePlayServices::SetAds(std::make_unique<ShowingAds>(r_));
    SetBoard({{1, 0, 0}, {0, 0}, {1, 1}, {}});
    // As a prompt module adds its step from the game-won event, before the win animation.
    double promptAt = -1;
    bool promptClosed = false;
    // The first function runs once and the second is asked whether the step is over. Until
    // promptClosed turns true the queue stays on this step, and the steps behind it do not begin.
    game::GameWinActionQueue::GetInstance().Add(
        game::ActionQueue::CreateDoOnce([&] { promptAt = engine::Engine::current().time().time(); },
                                        [&] { return promptClosed; }),
        0);
    page_->OnGameWinAfterAni();
    // Without the prompt the advert comes after about 0.25 s, so a whole second with none shows
    // that the queue is held and not merely slow.
    Wait(1.0);
    EXPECT_GE(promptAt, 0);
    EXPECT_TRUE(r_.ads.empty());
    EXPECT_FALSE(r_.winNext);
    promptClosed = true;
    Wait(1.0);
    ASSERT_EQ(r_.ads.size(), 1u);
    EXPECT_GT(r_.ads[0].second, promptAt);
    EXPECT_TRUE(r_.winNext);
}

TEST_F(CorePlayPageTest, APopUpOverTheEndOfTheOpenAnimationClearsTheQueuesUnplayed) {
    // Builds the pop-up's object in code and hands it over within the call, so no asset is loaded
    // and the address is ignored.
    game::UIManager::SetViewLoader([](const game::AssetAddress&, bool, engine::Object& parent,
                                      std::function<void(engine::Object*)> done) {
        engine::Object& pop = parent.create_child("PlainPop");
        pop.add_component<engine::RectTransform>();
        done(&pop);
    });
    int ran = 0;
    // Used twice, because the first step is thrown away when the opening animation ends under the
    // pop-up.
    auto addStep = [&ran] {
        game::CorePlayServices::GameOpenAniQueue()->AddDoOnce([&ran] { ++ran; }, nullptr, nullptr,
                                                              1);
    };
    SetBoard({{1, 2, 3}, {3}, {2, 1, 2, 1}});
    PourAndSettle(0, 1);  // a dead end: both tools lit
    page_->RefreshDeadState();
    ASSERT_TRUE(page_->Content()->ctrUndoBtn->DeadStateShown());

    game::UIManager::ShowPop<PlainPop>();
    Wait(0.5);
    ASSERT_EQ(game::UIManager::ActivePopCount(), 1);
    EXPECT_FALSE(page_->Content()->ctrUndoBtn->DeadStateShown()) << "covered by the pop-up";
    addStep();
    page_->PlayOpenAni(false, false);
    Wait(1.0);
    EXPECT_EQ(ran, 0);
    // The queue is emptied, not put off: a step left in it would run once the pop-up has gone, and
    // the count at the end would be 2 instead of 1.
    EXPECT_EQ(game::CorePlayServices::GameOpenAniQueue()->Count(), 0);

    game::UIManager::HidePopNoAnimation<PlainPop>();
    Frames(2);
    // The board is still at its dead end, so the tools light up again without another call to
    // RefreshDeadState by the test.
    EXPECT_TRUE(page_->Content()->ctrUndoBtn->DeadStateShown()) << "uncovered again";
    addStep();
    page_->PlayOpenAni(false, false);
    Wait(1.0);
    EXPECT_EQ(ran, 1);
}

TEST_F(CorePlayPageTest, TheBackKeyAsksToQuitOnMainLevelsOnly) {
    struct Case {
        game::GameMode mode;
        int exits;
    };
    const Case cases[] = {{game::GameMode::MainLevel, 1},
                          {game::GameMode::Special, 0},
                          {game::GameMode::DailyChallenge_1, 0}};
    const game::GameMode played = Game().Mode;
    for (const Case& c : cases) {
        r_.exits = 0;
        Game().Mode = c.mode;
        // The key goes through the UI manager, as a real press does, and reaches the page from
        // there. Only the mode of the running level is changed between the rounds, and it is put
        // back at the end.
        game::UIManager::Escape();
        EXPECT_EQ(r_.exits, c.exits) << static_cast<int>(c.mode);
    }
    Game().Mode = played;
}

TEST_F(CorePlayPageTest, TheBackgroundGoesBackToItsOwnPlaceAfterADeliverLevel) {
    game::CtrBg& bg = *page_->Content()->ctrBg;
    engine::RectTransform& rect = *engine::RectTransform::of(bg.bg->object());
    struct Geometry {
        engine::Vec2 pos, size;
        engine::Vec3 scale;
    };
    auto now = [&rect] {
        return Geometry{rect.anchored_position(), rect.size_delta(), rect.local_scale()};
    };
    auto expectSame = [](const Geometry& got, const Geometry& want, const char* when) {
        EXPECT_FLOAT_EQ(got.pos.x, want.pos.x) << when;
        EXPECT_FLOAT_EQ(got.pos.y, want.pos.y) << when;
        EXPECT_FLOAT_EQ(got.size.x, want.size.x) << when;
        EXPECT_FLOAT_EQ(got.size.y, want.size.y) << when;
        EXPECT_FLOAT_EQ(got.scale.y, want.scale.y) << when;
    };
    // The page goes behind another page and comes back to the front.
    auto coverAndReturn = [this] {
        // Calls the page's order events directly with its own order values, so the page reacts as
        // if covered and uncovered without a second page being opened.
        page_->OnBackOrderApplied(page_->BackOrder());
        page_->OnFrontOrderApplied(page_->FrontOrder());
    };
    const game::GamePlayMode played = Game().PlayMode;
    const Geometry normal = now();
    Game().PlayMode = game::GamePlayMode::Deliver_Base;
    bg.RefreshBg();
    const Geometry deliver = now();
    coverAndReturn();
    bg.RefreshBg();
    // The layout must be worked out from the background's own place. If it started from the
    // present one, the deliver shift would be added again on each refresh and the background would
    // creep.
    expectSame(now(), deliver, "the next deliver level");
    coverAndReturn();
    Game().PlayMode = played;
    bg.RefreshBg();
    expectSame(now(), normal, "the next normal level");
}

TEST_F(CorePlayPageTest, ToolBadgesFollowTheCountAndTheVideoLook) {
    game::CtrToolBtn& button = *page_->Content()->ctrUndoBtn;
    const engine::Sprite authored = button.ad_bg->sprite();
    engine::Sprite other;
    // A sprite with a different name, set before each look is applied. If the button's own badge
    // is there afterwards, the look must have put it back.
    other.name = "another badge";
    struct Case {
        int count;
        bool hasVideo;
        bool number, ad, badgeBack;
    };
    // The number shows while any are held, whatever the video state. With none held the ad badge
    // shows, and its back picture is restored only when a video is ready.
    const Case cases[] = {
        {2, true, true, false, false},
        {2, false, true, false, false},
        {0, true, false, true, true},
        {0, false, false, true, false},
    };
    for (const Case& c : cases) {
        // Spends down to the wanted count: 3 to 2, nothing, 2 to 0, nothing. The cases must stay
        // in falling order, since a higher count would make this a negative spend.
        Undo().Use(Undo().Count - c.count);
        button.ad_bg->set_sprite(other);
        if (c.hasVideo)
            button.ShowHasVideoLook();
        else
            button.ShowNoVideoLook();
        const std::string name = std::to_string(c.count) + (c.hasVideo ? " video" : " none");
        EXPECT_EQ(button.number->active_self(), c.number) << name;
        EXPECT_EQ(button.ad->active_self(), c.ad) << name;
        EXPECT_EQ(button.ad_bg->sprite().name == authored.name, c.badgeBack) << name;
    }
}

}  // namespace

namespace {

// The bottles take their colours from the theme: picking another one rebuilds them.
TEST_F(CorePlayPageTest, AnotherColourThemeRebuildsTheBoard) {
    game::ColorModule& colours = game::ModuleRegistry::color();
    const std::uint64_t before = Play().Bottle(0)->Generation();
    // Picks whichever of themes 1 and 2 is not in use, so the selection is a real change whatever
    // theme was current before.
    colours.Select(colours.GetCurrentId() == 1 ? 2 : 1);
    EXPECT_GT(Play().Bottle(0)->Generation(), before);
}

// A page whose view was released and loaded again listens as one page, not two.
TEST_F(CorePlayPageTest, AReloadedPageRebuildsTheBoardOncePerChange) {
    game::ColorModule& colours = game::ModuleRegistry::color();
    auto rebuildsOfOneChange = [&] {
        const std::uint64_t before = Play().Bottle(0)->Generation();
        colours.Select(colours.GetCurrentId() == 1 ? 2 : 1);
        return Play().Bottle(0)->Generation() - before;
    };
    // The number of rebuilds for one change is measured, not assumed to be one. Later rounds are
    // compared with this figure.
    const std::uint64_t once = rebuildsOfOneChange();
    ASSERT_GT(once, 0u);
    // Two reloads, so that a listener left behind each time would show as a growing count. If the
    // released page still listened, each change would rebuild the board once more than before.
    for (int reload = 0; reload < 2; ++reload) {
        page_->ReleaseView();
        Frames(1);
        page_->LoadView(nullptr);
        // The template loads on a worker thread: the wait is bounded by time, not frames.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!page_->Content() && std::chrono::steady_clock::now() < until)
            Frames(1);
        ASSERT_NE(page_->Content(), nullptr);
        // The new view has no board of its own yet. The running game is started on it again, so
        // that Bottle(0) exists and its generation can be read.
        page_->StartGame(Game(), false);
        EXPECT_EQ(rebuildsOfOneChange(), once) << "after reload " << reload + 1;
    }
}

}  // namespace
