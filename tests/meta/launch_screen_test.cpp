// The launch screen of the content, driven by real taps offscreen: consent, the progress
// bar, the launch and preload routines, the first level and the fade-out.

#include "meta/launch_screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bundles/bundle_platform.h"
#include "bundles/res_manager.h"
#include "engine/canvas.h"
#include "engine/engine.h"
#include "engine/font_registry.h"
#include "engine/image.h"
#include "engine/input.h"
#include "engine/screen.h"
#include "engine/template.h"
#include "engine/tween.h"
#include "engine/url_opener.h"
#include "framework/app_pause_info.h"
#include "framework/base_module.h"
#include "framework/event_bus.h"
#include "framework/game_config.h"
#include "framework/input_manager.h"
#include "framework/localization_manager.h"
#include "framework/save_tool.h"
#include "framework/ui_fade_manager.h"
#include "meta/module_registry.h"
#include "puzzle/model_hooks.h"
#include "puzzle/water_game_module.h"
#include "support/captured_log.h"
#include "support/offscreen.h"
#include "support/package_dir.h"
#include "support/package_sprites.h"
#include "support/screen_tests.h"
#include "support/shipped_texts.h"
#include "support/temp_dir.h"
#include "ui/start_scene.h"
#include "ui/ui_manager.h"

namespace {

namespace fs = std::filesystem;
using game::LaunchScreen;
using game::PrivacyFlag;
using game::SaveTool;

// Most tests read the authored template from here. The bundle test near the end goes through the
// package folder instead.
const fs::path kContent = testing_support::ContentSourceDir();

// Writes each funnel step into the log the routines also use, so one vector shows the order of
// both. Step 1 appears as "funnel 1". It keeps a reference, so the log must outlive the recorder.
class RecordingFunnel : public game::INewPlayerFunnel {
public:
    explicit RecordingFunnel(std::vector<std::string>& log) : log_(log) {}
    void LogStep(game::NewPlayerFunnelStep step) override {
        log_.push_back("funnel " + std::to_string(static_cast<int>(step)));
    }

private:
    std::vector<std::string>& log_;
};

// A routine of the app root: notes its start, takes a few frames, notes its end.
engine::Routine Step(std::vector<std::string>* log, std::string name, int frames) {
    // The name is taken by value, so the coroutine keeps its own copy across the wait. The log is
    // a bare pointer and has to outlive the routine.
    log->push_back(name + " start");
    co_await engine::wait_frames(frames);
    log->push_back(name + " end");
}

class LaunchScreenTest : public ::testing::Test {
protected:
    // Global state is dropped before anything is set up, so a test can't inherit consent, blocks
    // or modules from the one before. The settings file is new in each test, which is why a test
    // that sets no flag is a first run. The text tables have to be in place before the
    // localization manager starts, and the start scene before anything asks for the splash.
    void SetUp() override {
        ResetAll();
        SaveTool::Open(dir_ / "settings.db");
        testing_support::UseShippedTextTables();
        game::LocalizationManager::Init();
        game::BuildStartScene(engine_.scene());
        game::UIManager::Init(10);
        game::InputManger::Init();
        sprites_.Install();
        LaunchScreen::Register();
        game::ModelHooks::SetNewPlayerFunnel(std::make_unique<RecordingFunnel>(log_));
        game::GameConfigValues config;
        config.privacy_policy_url = "https://policy.example/privacy.html";
        game::GameConfig::Set(config);
        // No browser starts: the address is noted and reported as opened. The lambda holds this
        // fixture, so TearDown has to replace it before the fixture goes.
        engine::set_url_opener([this](const std::string& url) {
            opened_.push_back(url);
            return true;
        });
    }
    // Runs while the members are still alive, so the settings are detached before the temporary
    // folder is destroyed with the fixture.
    void TearDown() override {
        engine::set_url_opener({});
        ResetAll();
        SaveTool::Detach();
        engine::reset_screen();
    }
    // Called both before and after each test. It clears what is held in memory, not the settings
    // file: consent stored earlier in a test survives PrivacyFlag::Reset.
    static void ResetAll() {
        PrivacyFlag::Reset();
        game::InputManger::Reset();
        game::AppPauseInfo::Reset();
        game::ModuleRegistry::Reset();
        game::BaseModule::ResetDirtySet();
        game::EventManager::ResetInstance();
        game::ModelHooks::Reset();
        game::GameConfig::Reset();
        game::UIManager::Reset();
        game::LocalizationManager::Reset();
    }

    engine::Object* Splash() { return engine_.scene().find("RootCanvas/RootPage/SplashBg"); }

    // The screen as the app root makes it: the shipped template under the page layer.
    LaunchScreen* Open() {
        engine::Object* made = engine::instantiate_template_file(
            engine_.scene(),
            kContent / "bundles/local/prefab_launchscreen_launchscreen_prefab/LaunchScreen.json",
            &game::UIManager::RootPage()->object());
        // The ASSERT macros need a function returning void, so failures are recorded with EXPECT
        // and reported to the caller as null. Callers assert on the result before using it.
        EXPECT_NE(made, nullptr);
        auto* screen = made ? made->get_component<LaunchScreen>() : nullptr;
        EXPECT_NE(screen, nullptr);
        if (!screen)
            return nullptr;
        // The first level opens on the core-play page; here it is only noted.
        game::ModuleRegistry::waterGame().SetPageOpener(
            [this](game::WaterGame&, bool) { log_.push_back("level opened"); });
        // With consent already stored, Init starts the progress at once, so the page opener has to
        // be set before this call. The two routines last a different number of frames and log
        // under different names, which makes their order visible.
        screen->Init(
            Splash(), [this] { return Step(&log_, "launch", 3); },
            [this] { return Step(&log_, "preload", 2); });
        return screen;
    }
    // The path is relative to the launch screen. The extra frame lets the effects of the tap
    // settle before the test looks. A failed assertion leaves just this helper, and the test body
    // goes on with the failure recorded.
    void Tap(const char* path) {
        ASSERT_TRUE(input_.tap(std::string("RootCanvas/RootPage/LaunchScreen/") + path)) << path;
        engine_.advance_frames(1);
    }
    // Checks the whole parent chain, so a child of a hidden state counts as hidden even if its own
    // flag is on. An object that doesn't exist gives false as well.
    bool Shown(LaunchScreen& screen, const char* path) {
        engine::Object* found = screen.object().find(path);
        return found && found->active_in_hierarchy();
    }

    testing_support::TempDir dir_;
    testing_support::CapturedLog capturedLog_;
    // Members are built top down and destroyed bottom up. The engine therefore has to stand above
    // the tweens and the input that are constructed from it, and below the folder and the captured
    // log, which outlive it.
    engine::Engine engine_;
    engine::Tweens tweens_{engine_};
    engine::Input input_{engine_};
    testing_support::PackageSprites sprites_;
    std::vector<std::string> log_;
    std::vector<std::string> opened_;
};

TEST_F(LaunchScreenTest, TheFirstRunShowsTheNotAgreedStateWithTheLinkAndNoWarning) {
    LaunchScreen* screen = Open();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(Shown(*screen, "NotAgreedState"));
    EXPECT_FALSE(Shown(*screen, "AgreedState"));
    EXPECT_FALSE(Shown(*screen, "NotAgreedState/warning"));
    EXPECT_FALSE(screen->privacyToggle->is_on());
    EXPECT_EQ(screen->hyperLinkTxt->text(),
              "Accept the <color=#73f227><u>Privacy Policy</color></u>");
    EXPECT_EQ(screen->playBtnText->text(), "Play");
    EXPECT_EQ(screen->warningText->text(), "Please accept the Privacy Policy to continue.");
    // The start scene's splash stays under it until the fade.
    engine::Object* splash = Splash();
    ASSERT_NE(splash, nullptr);
    EXPECT_NE(splash->get_component<engine::CanvasGroup>(), nullptr);
    EXPECT_NE(splash->get_component<engine::Image>(), nullptr);
    EXPECT_EQ(screen->SplashBg(), splash);
    // Far longer than the 0.8 s of the bar, so a progress that started without consent would have
    // shown up in the log by now.
    engine_.advance_seconds(3);
    EXPECT_FALSE(screen->Progressing());
    EXPECT_TRUE(log_.empty());
}

// Set by code, the texts still follow the language; the link is raw text, as set.
TEST_F(LaunchScreenTest, TheWarningAndTheButtonFollowTheLanguage) {
    LaunchScreen* screen = Open();
    ASSERT_NE(screen, nullptr);
    // The language changes after Init has set the texts, so they pass only if they are looked up
    // again and not kept as finished strings.
    game::LocalizationManager::SetLanguage(game::GameLanguage::German);
    EXPECT_EQ(screen->playBtnText->text(), "Spielen");
    EXPECT_EQ(screen->warningText->text(),
              "Bitte akzeptiere die Datenschutzerklärung, um fortzufahren.");
}

TEST_F(LaunchScreenTest, PlayWithTheSwitchOffWarnsAndWaitsThenPlayWithItOnGoesOn) {
    LaunchScreen* screen = Open();
    ASSERT_NE(screen, nullptr);
    Tap("NotAgreedState/playBtn");
    EXPECT_TRUE(Shown(*screen, "NotAgreedState/warning"));
    EXPECT_TRUE(Shown(*screen, "NotAgreedState"));
    EXPECT_FALSE(PrivacyFlag::IsConsentGiven());
    // The same two seconds are enough for the whole run once consent is given, as the end of this
    // test shows. An empty log here means that the warning really holds the start back.
    engine_.advance_seconds(2);
    EXPECT_TRUE(log_.empty());

    Tap("NotAgreedState/privacy/toggle");
    EXPECT_TRUE(screen->privacyToggle->is_on());
    Tap("NotAgreedState/playBtn");
    EXPECT_EQ(SaveTool::GetString("PrivacyFlag_Key"), "1,0");
    EXPECT_FALSE(Shown(*screen, "NotAgreedState"));
    EXPECT_TRUE(Shown(*screen, "AgreedState"));
    // The tap has advanced one frame: the funnel step is already logged, but the launch routine
    // has not started yet.
    EXPECT_EQ(log_, (std::vector<std::string>{"funnel 1"}));

    engine_.advance_seconds(2);
    // The exact sequence matters: the preload starts after the launch has ended, and the level
    // opens after both.
    EXPECT_EQ(log_, (std::vector<std::string>{"funnel 1", "launch start", "launch end",
                                              "preload start", "preload end", "level opened"}));
}

TEST_F(LaunchScreenTest, GivenConsentStartsTheProgressByItselfAndTheBarFollowsItsTimes) {
    // The first call stores the consent and the second forgets the value in memory, so Init can
    // find it only by reading the settings.
    PrivacyFlag::SetFirstFlag();
    PrivacyFlag::Reset();  // as a new run reads it
    // The launch routine holds on until the test lets it end.
    bool launchDone = false;
    // Built by hand and not with Open(), because this test needs a launch routine whose end it
    // controls.
    engine::Object* made = engine::instantiate_template_file(
        engine_.scene(),
        kContent / "bundles/local/prefab_launchscreen_launchscreen_prefab/LaunchScreen.json",
        &game::UIManager::RootPage()->object());
    ASSERT_NE(made, nullptr);
    auto* screen = made->get_component<LaunchScreen>();
    game::ModuleRegistry::waterGame().SetPageOpener(
        [this](game::WaterGame&, bool) { log_.push_back("level opened"); });
    screen->Init(
        Splash(),
        [&launchDone]() -> engine::Routine {
            // Polls the flag through a reference to the test's local variable, which must stay
            // alive as long as the routine can run.
            co_await engine::wait_until([&launchDone] { return launchDone; });
        },
        [this] { return Step(&log_, "preload", 1); });
    EXPECT_TRUE(screen->Progressing());
    EXPECT_TRUE(Shown(*screen, "AgreedState"));
    EXPECT_FALSE(Shown(*screen, "NotAgreedState"));

    // One frame, then the bar moves: half way through its 0.8 s it is three quarters
    // there (the default ease), and at 0.8 s it is at 0.95.
    engine_.advance_frames(1);
    EXPECT_FLOAT_EQ(screen->sliderRect->anchor_max().x, 0.05f);
    engine_.advance_seconds(0.4);
    // The bar runs from 0.05 to 0.95, a way of 0.9. At 0.4 s the ease has covered 0.75 of it, so
    // the anchor is near 0.05 + 0.675 = 0.725. The tolerance leaves room for the frame steps.
    EXPECT_NEAR(screen->sliderRect->anchor_max().x, 0.05f + 0.9f * 0.75f, 0.03f);
    engine_.advance_seconds(0.4);
    EXPECT_NEAR(screen->sliderRect->anchor_max().x, LaunchScreen::kLoadingAnchor, 1e-4);
    EXPECT_FLOAT_EQ(screen->sliderCanvas->alpha(), 1);
    engine_.advance_seconds(2);  // the bar waits with the launch
    EXPECT_NEAR(screen->sliderRect->anchor_max().x, LaunchScreen::kLoadingAnchor, 1e-4);
    // The preload has not started either, so it waits for the end of the launch routine and not
    // for the bar.
    EXPECT_TRUE(log_.empty());

    launchDone = true;
    // A few frames are enough for the wait to notice the flag and for the one-frame preload to run
    // to its end.
    engine_.advance_frames(6);
    EXPECT_EQ(log_, (std::vector<std::string>{"preload start", "preload end"}));
    // Covers the last stretch of the bar, from 0.95 to 1, after which the level opens.
    engine_.advance_seconds(0.25);
    EXPECT_FLOAT_EQ(screen->sliderRect->anchor_max().x, 1);
    EXPECT_EQ(log_.back(), "level opened");
}

TEST_F(LaunchScreenTest, TheFadeLeavesNoBlockAndTakesTheScreenAndTheSplashAway) {
    PrivacyFlag::SetFirstFlag();
    LaunchScreen* screen = Open();
    ASSERT_NE(screen, nullptr);
    // Handles turn false when their object is destroyed. A plain pointer could not be tested after
    // the fade.
    engine::Handle<engine::Object> screenObject(screen->object());
    engine::Handle<engine::Object> splash(Splash());
    ASSERT_TRUE(splash);
    // Goes frame by frame to stop right where the level opens. A jump in seconds could run past
    // the fade, and the block checked next would already be gone.
    while (log_.empty() || log_.back() != "level opened")
        engine_.advance_frames(1);
    EXPECT_TRUE(game::InputManger::IsBlocked());  // while it fades
    engine_.advance_seconds(0.5);
    EXPECT_FALSE(game::InputManger::IsBlocked());
    EXPECT_FALSE(screenObject);
    EXPECT_FALSE(splash);
}

// Through the screen fade of the start scene, as the game runs it.
TEST_F(LaunchScreenTest, TheScreenFadeAlsoEndsWithoutABlock) {
    // The other tests leave the fade manager out, so this one covers the path where it exists. It
    // has to be ready before the screen reaches its fade.
    ASSERT_TRUE(game::UIFadeManger::Init(20.0f / 960));
    PrivacyFlag::SetFirstFlag();
    LaunchScreen* screen = Open();
    ASSERT_NE(screen, nullptr);
    engine::Handle<engine::Object> screenObject(screen->object());
    engine_.advance_seconds(3);
    EXPECT_EQ(log_.back(), "level opened");
    EXPECT_FALSE(game::InputManger::IsBlocked());
    EXPECT_FALSE(screenObject);
    EXPECT_EQ(game::UIFadeManger::Instance()->ActiveFades(), 0);
}

// Taken away by something else while it fades: its block goes with it.
TEST_F(LaunchScreenTest, AScreenDestroyedDuringItsFadeLeavesNoBlock) {
    PrivacyFlag::SetFirstFlag();
    LaunchScreen* screen = Open();
    ASSERT_NE(screen, nullptr);
    while (log_.empty() || log_.back() != "level opened")
        engine_.advance_frames(1);
    ASSERT_TRUE(game::InputManger::IsBlocked());
    // The fade can no longer reach its own end from here, so the block has to be released by the
    // destruction of the screen.
    screen->object().destroy();
    engine_.advance_seconds(1);
    EXPECT_FALSE(game::InputManger::IsBlocked());
}

engine::Routine Failing(std::vector<std::string>* log) {
    log->push_back("launch start");
    // Suspends first, so the exception comes out of a later frame and not out of the call that
    // starts the routine.
    co_await engine::next_frame();
    throw std::runtime_error("no manifest");
}

TEST_F(LaunchScreenTest, AFailingLaunchRoutineIsLoggedAndTheGameStillOpens) {
    PrivacyFlag::SetFirstFlag();
    engine::Object* made = engine::instantiate_template_file(
        engine_.scene(),
        kContent / "bundles/local/prefab_launchscreen_launchscreen_prefab/LaunchScreen.json",
        &game::UIManager::RootPage()->object());
    ASSERT_NE(made, nullptr);
    game::ModuleRegistry::waterGame().SetPageOpener(
        [this](game::WaterGame&, bool) { log_.push_back("level opened"); });
    made->get_component<LaunchScreen>()->Init(
        Splash(), [this] { return Failing(&log_); }, [this] { return Step(&log_, "preload", 1); });
    engine_.advance_seconds(2);
    // There is no "launch end", yet the preload and the level follow: a failed launch counts as a
    // finished one for the steps after it.
    EXPECT_EQ(log_, (std::vector<std::string>{"launch start", "preload start", "preload end",
                                              "level opened"}));
    EXPECT_TRUE(capturedLog_.has(engine::LogKind::Error,
                                 "LaunchScreen: the launch routine failed: no manifest"));
    EXPECT_FALSE(game::InputManger::IsBlocked());
}

// The app root's way: the template from the package's bundle, then released with it.
TEST_F(LaunchScreenTest, CreateMakesItFromThePackageBundle) {
    // Create loads through the bundle platform, so the folders have to be set before it.
    game::BundlePlatform::SetFolders(testing_support::PackageDir(), dir_.path());
    LaunchScreen* screen = LaunchScreen::Create(game::UIManager::RootPage()->object());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->object().parent(), &game::UIManager::RootPage()->object());
    EXPECT_NE(screen->privacyToggle, nullptr);
    EXPECT_NE(screen->sliderRect, nullptr);
    game::ModuleRegistry::waterGame().SetPageOpener(
        [this](game::WaterGame&, bool) { log_.push_back("level opened"); });
    PrivacyFlag::SetFirstFlag();
    // Consent was stored after Create and before this call, so it is Init that reads it. Both
    // routines may be null: their steps are skipped and the level opening is all that gets logged.
    screen->Init(Splash(), nullptr, nullptr);
    engine_.advance_seconds(2);
    EXPECT_EQ(log_, (std::vector<std::string>{"level opened"}));
    EXPECT_FALSE(capturedLog_.has(engine::LogKind::Error, "never loaded"));
    // ResetAll doesn't cover these two, so the test that set them up clears them itself.
    game::ResManager::Reset();
    game::BundlePlatform::Reset();
}

TEST_F(LaunchScreenTest, ThePolicyTapRecordsTheReasonAndOpensTheConfiguredPage) {
    LaunchScreen* screen = Open();
    ASSERT_NE(screen, nullptr);
    Tap("NotAgreedState/privacy/link");
    EXPECT_EQ(opened_, (std::vector<std::string>{"https://policy.example/privacy.html"}));
    EXPECT_EQ(game::AppPauseInfo::hotQuitReason, game::HotQuitReason::Link);
    // Reading the policy is not consent: the screen stays where it was.
    EXPECT_FALSE(screen->Progressing());
}

// Nothing opens, and no reason is left behind to swallow the next real hot start.
TEST_F(LaunchScreenTest, AnEmptyOrNonWebAddressOpensNothing) {
    LaunchScreen* screen = Open();
    ASSERT_NE(screen, nullptr);
    for (const char* address : {"", "file:///etc/passwd", "javascript:alert(1)"}) {
        game::GameConfigValues config;
        config.privacy_policy_url = address;
        game::GameConfig::Set(config);
        // Called directly, without a tap. The configuration is replaced after the screen was
        // opened, so the address must be read at each click and not kept from Init.
        screen->OnPolicyClicked();
        EXPECT_TRUE(opened_.empty()) << address;
        EXPECT_EQ(game::AppPauseInfo::hotQuitReason, game::HotQuitReason::None) << address;
    }
    EXPECT_TRUE(capturedLog_.has(engine::LogKind::Error, "no privacy-policy address"));
}

struct RatioCase {
    engine::Vec2 reference;
    float ratio;
};

class LaunchScreenRatio : public ::testing::TestWithParam<RatioCase> {};

TEST_P(LaunchScreenRatio, CoversTheReferenceAndNeverShrinks) {
    EXPECT_NEAR(LaunchScreen::GetAdaptRatio(GetParam().reference), GetParam().ratio, 1e-4);
}

// The values follow the larger of width / 1080 and height / 2560, with 1 as the lower limit. For
// 1080 x 3200 that is max(1, 1.25) = 1.25, for 1440 x 1920 it is max(1.333, 0.75), and for 900 x
// 1600 both are under 1, so the result is 1.
INSTANTIATE_TEST_SUITE_P(
    Sizes, LaunchScreenRatio,
    ::testing::Values(RatioCase{{1080, 1920}, 1},           // 16:9
                      RatioCase{{1080, 2400}, 1},           // taller, still within the picture
                      RatioCase{{1080, 2560}, 1},           // the picture's own shape
                      RatioCase{{1080, 3200}, 1.25f},       // taller than the picture: by height
                      RatioCase{{1440, 1920}, 1.3333333f},  // wider: by width
                      RatioCase{{900, 1600}, 1}));          // smaller: never below 1

// The template's reference for a tablet screen, through the screen facts.
TEST(LaunchScreenRatioScreen, UsesTheScreensReferenceResolution) {
    // 1536 x 2048 is 3:4. At a reference height of 1920 the width becomes 1440, and 1440 / 1080
    // gives the expected ratio. Without a fixture, the test has to reset the screen itself.
    engine::screen().set_size(1536, 2048);
    EXPECT_NEAR(LaunchScreen::GetAdaptRatio(), 1440.0f / 1080.0f, 1e-4);
    engine::reset_screen();
}

// The first frame a new player sees, in English, drawn with the shipped fonts and art.
// To redraw it after a deliberate change:
//   GAME_UPDATE_REFERENCES=1 build/<dir>/tests/meta_tests --gtest_filter='LaunchScreenPicture*'
// then look at the PNG before keeping it.
class LaunchScreenPicture : public LaunchScreenTest {
protected:
    void SetUp() override {
        // Asked for first, so a machine without a screen skips before any global state is touched.
        offscreen_ = testing_support::Offscreen::get(270, 480);
        if (!offscreen_)
            GAME_SKIP_WITHOUT_SCREEN("no OpenGL ES here");
        engine::reset_fonts();
        ASSERT_EQ(engine::fonts().use_font_folder(testing_support::PackageDir() / "fonts"),
                  engine::kScriptCount);
        LaunchScreenTest::SetUp();
    }
    void TearDown() override {
        // GoogleTest calls TearDown even after a skip in SetUp. The base fixture was not set up in
        // that case, so there is nothing to undo.
        if (!offscreen_)
            return;
        LaunchScreenTest::TearDown();
        engine::reset_fonts();
    }
    testing_support::Offscreen* offscreen_ = nullptr;
};

TEST_F(LaunchScreenPicture, TheFirstFrameInEnglish) {
    ASSERT_NE(Open(), nullptr);
    engine_.advance_frames(1);
    // The reference folder is found from the path of this source file at compile time: two levels
    // up, then "reference".
    EXPECT_TRUE(testing_support::matches_reference(
        offscreen_->draw(engine_.scene()),
        fs::path(__FILE__).parent_path().parent_path() / "reference" / "launch_screen_en.png", 8,
        40));
}

}  // namespace
