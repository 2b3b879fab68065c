// The menu the way a player meets it: opened from the core-play page's menu button, every
// switch tapped (and kept across a restart), the notification permission asked for, the
// language switched from the language pop-up, and the feedback and user-rights forms
// typed into and sent to the test server, with the network off and back.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio.h"
#include "engine/input.h"
#include "engine/input_field.h"
#include "engine/json.h"
#include "engine/label.h"
#include "engine/settings.h"
#include "engine/url_opener.h"
#include "framework/app_pause_info.h"
#include "framework/event_bus.h"
#include "framework/game_config.h"
#include "framework/localization_manager.h"
#include "framework/package_identity.h"
#include "framework/save_tool.h"
#include "meta/audio_manager.h"
#include "meta/module_registry.h"
#include "meta/pop_feedback.h"
#include "meta/pop_language.h"
#include "meta/pop_menu.h"
#include "meta/pop_user_right.h"
#include "meta/user_feedback_module.h"
#include "meta/user_progress_module.h"
#include "meta/user_settings_module.h"
#include "play/page_core_play.h"
#include "play/water_game_play.h"
#include "sdk/notifications/system_notifications.h"
#include "support/captured_log.h"
#include "support/core_play_session.h"
#include "support/game_harness.h"
#include "support/game_server_data.h"
#include "support/loopback_server.h"
#include "support/package_dir.h"
#include "support/screen_tests.h"
#include "support/server_services.h"
#include "support/temp_dir.h"
#include "tools/test_server/game_test_server.h"
#include "ui/ui_manager.h"

namespace {

using testing_support::TestKeys;

namespace fs = std::filesystem;
using game::UIManager;
using sdk::notifications::SystemNotifications;
using testing_support::GameHarness;

// Game time moves in fixed steps of a sixtieth of a second, whatever the real clock says. Waits in
// this file are therefore counted in frames, except where the network threads need real time.
constexpr double kFrame = 1.0 / 60.0;

void Frames(GameHarness& h, int n) {
    h.engine().advance_frames(n, kFrame);
}

// Converts seconds of game time to frames. The cast drops any fraction, so one frame is added to
// keep the wait from falling short: 0.5 s is about 30 steps and runs 31 frames. Little real time
// may pass meanwhile, so a network answer is awaited with PumpUntil instead.
void Wait(GameHarness& h, double seconds) {
    Frames(h, static_cast<int>(seconds / kFrame) + 1);
}

// A player on main level 2 (no first-level guide over the page), with the game server at
// `server` when one is named.
void PrepareData(const fs::path& data, const std::string& server = {}) {
    fs::create_directories(data);
    // The record has to be on disk before a GameRun is built on the same directory, because the
    // game loads its save from there.
    engine::StoredSettings settings(data / "settings.db");
    settings.set_string(game::UserProgressModule::kSaveKey, testing_support::ProgressRecord(2));
    // A fatal assertion returns from this helper alone. The calling test is marked as failed but
    // carries on with its next line.
    ASSERT_TRUE(settings.save());
    if (!server.empty())
        testing_support::ConfigureServer(data, server);
}

// Taps the centre of `object` the way a finger does.
bool Tap(GameHarness& h, const engine::Object* object) {
    if (!object)
        return false;
    // An object may have no point on the screen. That counts as a failed tap, so callers wrap Tap
    // in ASSERT_TRUE to stop at a button that is missing or cannot be reached.
    const auto point = engine::Input::screen_point_of(*object);
    if (!point)
        return false;
    h.input().tap(*point);
    // Two frames run before returning, so callers can check the effect of the tap straight away.
    // Effects that take longer, such as a pop-up opening, need a Wait on top.
    Frames(h, 2);
    return true;
}

// Looks at the current pop-up alone and gives null when it is of another type. A menu lying under
// the language pop-up is therefore not found this way; GameRun::menu keeps that pointer.
template <typename T>
T* Shown() {
    return dynamic_cast<T*>(UIManager::CurPop());
}

// Null counts as inactive, so a false result does not tell a hidden object from a missing one.
bool Active(const engine::Object* object) {
    return object && object->active_in_hierarchy();
}

// The game started on `data`, on its core-play page.
struct GameRun {
    // Without a game the constructor leaves `page` null and returns, because a constructor cannot
    // skip a test. START_RUN looks at both conditions afterwards and must come before OpenMenu,
    // which uses `page` unchecked.
    explicit GameRun(const fs::path& data) : h(testing_support::PackageDir(), data) {
        if (!h.game())
            return;
        page = testing_support::WaitForCorePlayPage(h);
    }
    bool Ready() const { return page != nullptr; }

    game::PopMenu* OpenMenu() {
        if (!Tap(h, page->Content()->menuBtn))
            return nullptr;
        Wait(h, 0.5);
        // Kept in the field as well as returned, so a test can still reach the menu once another
        // pop-up covers it. It is null if the tap brought up something else.
        menu = Shown<game::PopMenu>();
        return menu;
    }
    // The pointer to member names a button of the menu's content before any menu exists; it is
    // applied once OpenMenu has produced one. On success two pop-ups are open, the menu and T
    // above it. Null means the menu did not open, the button could not be tapped or the pop-up on
    // top is not a T.
    template <typename T>
    T* OpenFromMenu(engine::Object* game::PopMenuContent::*button) {
        game::PopMenu* menu = OpenMenu();
        if (!menu || !Tap(h, menu->Content()->*button))
            return nullptr;
        Wait(h, 0.5);
        return Shown<T>();
    }

    // The harness belongs to the run, so leaving the scope of a GameRun ends that game. Tests
    // restart the game by closing one block and building another GameRun on the same data
    // directory. `page` and `menu` point into this game and must not be used after it.
    GameHarness h;
    game::PageCorePlay* page = nullptr;
    game::PopMenu* menu = nullptr;
};

// A macro and not a function, because both the skip and ASSERT_TRUE work by returning from the
// function they stand in, which has to be the test body. No game at all skips the test; a game
// that never reached its page fails it.
#define START_RUN(run)                                        \
    if (!(run).h.game())                                      \
        GAME_SKIP_WITHOUT_SCREEN("no offscreen window here"); \
    ASSERT_TRUE((run).Ready()) << "no core-play page"

// Asks the registry each time, so no reference is carried over from one run of the game to the
// next.
game::UserSettingsModule& Settings() {
    return game::ModuleRegistry::userSettings();
}

// --- The switches

struct SwitchCase {
    const char* name;
    engine::Object* game::PopMenuContent::*button;
    // The picture laid over the button while the setting is off, so its visibility is the opposite
    // of isOn.
    engine::Object* game::PopMenuContent::*overlay;
    bool (game::UserSettingsModule::*isOn)() const;
};

// Members and not objects are listed, so the same table serves the menu of each run, whose content
// is a new object after a restart.
const SwitchCase kSwitches[] = {
    {"music", &game::PopMenuContent::musicBtn, &game::PopMenuContent::musicBtnOffImg,
     &game::UserSettingsModule::IsMusicOn},
    {"sound", &game::PopMenuContent::soundBtn, &game::PopMenuContent::soundBtnOffImg,
     &game::UserSettingsModule::IsSoundOn},
    {"vibrate", &game::PopMenuContent::vibrateBtn, &game::PopMenuContent::vibrateBtnOffImg,
     &game::UserSettingsModule::IsVibrateOn},
    {"notifications", &game::PopMenuContent::notifyBtn, &game::PopMenuContent::notifyBtnOffImg,
     &game::UserSettingsModule::IsNotifOn},
};

// Three runs share one data directory. The first turns the switches off, the second finds them off
// and turns them on, and the third finds them on. Both values are thus read back from a save, and
// neither can pass just by being the default.
TEST(Menu, EachSwitchFlipsItsSettingAndOverlayAndTheyOutliveARestart) {
    testing_support::TempDir dir;
    const fs::path data = dir / "data";
    PrepareData(data);
    {
        GameRun run(data);
        START_RUN(run);
        game::PopMenu* menu = run.OpenMenu();
        ASSERT_NE(menu, nullptr) << "the menu button opened no menu";
        game::PopMenuContent& content = *menu->Content();
        EXPECT_EQ(content.versionText->text(), game::PopMenu::GetVersionText());
        for (const SwitchCase& c : kSwitches) {
            SCOPED_TRACE(c.name);
            // On a new save all four settings start on, so the tap below must turn each one off.
            ASSERT_TRUE((Settings().*c.isOn)());
            EXPECT_FALSE(Active(content.*c.overlay));
            ASSERT_TRUE(Tap(run.h, content.*c.button));
            EXPECT_FALSE((Settings().*c.isOn)());
            EXPECT_TRUE(Active(content.*c.overlay));
        }
        // The privacy page opens in the browser, and the game knows why it leaves.
        std::vector<std::string> opened;
        // Takes the place of the browser: it records the address and reports success, so the test
        // can compare the exact list of pages opened.
        engine::set_url_opener([&opened](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        ASSERT_TRUE(Tap(run.h, content.privacyBtn));
        engine::set_url_opener({});
        EXPECT_EQ(opened, std::vector<std::string>{game::GameConfig::Get().privacy_policy_url});
        EXPECT_EQ(game::AppPauseInfo::hotQuitReason, game::HotQuitReason::Link);
        // The reason is static state that outlives this check, so it is cleared before the test
        // goes on.
        game::AppPauseInfo::Reset();
        // Closed and opened again, the overlays still show the settings.
        ASSERT_TRUE(Tap(run.h, content.btnClose));
        Wait(run.h, 0.5);
        EXPECT_EQ(UIManager::ActivePopCount(), 0);
    }
    {
        GameRun run(data);
        START_RUN(run);
        game::PopMenu* menu = run.OpenMenu();
        ASSERT_NE(menu, nullptr);
        for (const SwitchCase& c : kSwitches) {
            SCOPED_TRACE(c.name);
            EXPECT_FALSE((Settings().*c.isOn)()) << "not kept across the restart";
            EXPECT_TRUE(Active(menu->Content()->*c.overlay));
        }
        // Back on, the way the player turns them on.
        for (const SwitchCase& c : kSwitches)
            ASSERT_TRUE(Tap(run.h, menu->Content()->*c.button));
        // Turning notifications on can go through the permission request, which may need more
        // frames than the two that Tap runs. The settings are therefore read in a second loop
        // after this wait.
        Wait(run.h, 0.2);
        for (const SwitchCase& c : kSwitches)
            EXPECT_TRUE((Settings().*c.isOn)()) << c.name;
        // The first run closed the menu with its button; this one covers the back key.
        run.h.input().press_back();
        Wait(run.h, 0.5);
        EXPECT_EQ(UIManager::ActivePopCount(), 0) << "the back key left the menu open";
    }
    GameRun run(data);
    START_RUN(run);
    for (const SwitchCase& c : kSwitches)
        EXPECT_TRUE((Settings().*c.isOn)()) << c.name;
}

// Taps `object` and returns the most sources playing at once over the next half second.
int SoundsOfATap(GameHarness& h, const engine::Object& object) {
    // Taps directly instead of through Tap, which would run two frames before the counting starts
    // and could miss the beginning of a sound. The object must be on the screen, as its point is
    // used unchecked.
    h.input().tap(*engine::Input::screen_point_of(object));
    // The peak is kept and not the last value, since a short click may be over before the 30
    // frames, half a second of game time, have passed.
    int most = 0;
    for (int i = 0; i < 30; ++i) {
        Frames(h, 1);
        most = std::max(most, engine::Audio::current().playing_count());
    }
    return most;
}

TEST(Menu, SoundTurnedOnClicksAndTurnedOffIsSilent) {
    testing_support::TempDir dir;
    PrepareData(dir / "data");
    GameRun run(dir / "data");
    START_RUN(run);
    game::PopMenu* menu = run.OpenMenu();
    ASSERT_NE(menu, nullptr);
    // The music first, so only one-shot sounds are left to hear.
    ASSERT_TRUE(Tap(run.h, menu->Content()->musicBtn));
    // Waits for the sources to stop, for at most 600 frames, which is ten seconds of game time. If
    // something still plays by then, the assertion below ends the test, because the counts after
    // it would mean nothing.
    for (int i = 0; i < 600 && engine::Audio::current().playing_count() > 0; ++i)
        Frames(run.h, 1);
    ASSERT_EQ(engine::Audio::current().playing_count(), 0);

    EXPECT_EQ(SoundsOfATap(run.h, *menu->Content()->soundBtn), 0)
        << "turning sound off made a sound";
    ASSERT_FALSE(Settings().IsSoundOn());
    Wait(run.h, 1);
    // Exactly one source is expected. Zero would mean the setting took effect too late for its own
    // click, and two would mean overlapping sounds.
    EXPECT_EQ(SoundsOfATap(run.h, *menu->Content()->soundBtn), 1)
        << "turning sound on plays the click once";
    ASSERT_TRUE(Settings().IsSoundOn());
}

// --- The notification switch against the system's permission

struct NotifCase {
    const char* name;
    // What the system answers when the game asks for the permission.
    bool requestGranted;
    // What the player picks in the system's settings page; nullopt stands for leaving the page
    // without a change.
    std::optional<bool> settingsChoice;
    bool endsOn;
    // How many times the game should have sent the player to that page: none when the request is
    // granted, once when it is refused.
    int settingsOpened;
};

class NotifSwitch : public testing::TestWithParam<NotifCase> {};

// Builds the expected log text from the same NativeArgs the game offers, so a change to the
// strength's numbers needs no change here. The text is searched for inside each message, and each
// match adds one.
int MediumVibrations(const testing_support::CapturedLog& log) {
    const auto [first, second] = game::VibratePlayer::NativeArgs(game::VibrateStrength::Medium);
    const std::string line =
        "[Native] vibrate " + std::to_string(first) + " " + std::to_string(second);
    int count = 0;
    for (const auto& entry : log.entries())
        count += entry.message.find(line) != std::string::npos;
    return count;
}

TEST_P(NotifSwitch, ThePermissionDecides) {
    testing_support::TempDir dir;
    const fs::path data = dir / "data";
    PrepareData(data);
    // The system refuses notifications until the player allows them.
    std::ofstream(data / sdk::notifications::kFileName) << "0\n";
    // The stream above is a temporary, closed at the end of its own statement, so the whole file
    // is on disk before the game starts and can read it.
    GameRun run(data);
    START_RUN(run);
    EXPECT_FALSE(Settings().IsNotifOn()) << "a first start takes the system's answer";
    game::PopMenu* menu = run.OpenMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(Active(menu->Content()->notifyBtnOffImg));

    // Both answers are set before the tap, since the switch may ask for them as soon as it is
    // pressed.
    SystemNotifications::SetRequestAnswer(GetParam().requestGranted);
    SystemNotifications::SetSettingsChoice(GetParam().settingsChoice);
    // Opened right before the tap, so the vibrations counted below are those of this switch and
    // not of opening the menu.
    testing_support::CapturedLog log;
    ASSERT_TRUE(Tap(run.h, menu->Content()->notifyBtn));
    // After a refusal the game opens the settings page and checks the permission again, which
    // takes more frames than the tap itself.
    Frames(run.h, 10);
    EXPECT_EQ(SystemNotifications::SettingsOpenedCount(), GetParam().settingsOpened);
    EXPECT_EQ(Settings().IsNotifOn(), GetParam().endsOn);
    EXPECT_EQ(Active(menu->Content()->notifyBtnOffImg), !GetParam().endsOn);
    // The medium vibration confirms that notifications came on. In the case that stays off there
    // must be none.
    EXPECT_EQ(MediumVibrations(log), GetParam().endsOn ? 1 : 0);
    EXPECT_FALSE(game::InputManger::IsBlocked()) << "the re-check left input blocked";
    EXPECT_EQ(Shown<game::PopMenu>(), menu);

    // Off again is a plain switch.
    if (GetParam().endsOn) {
        // Going off involves no permission, so the setting is checked right after the tap, without
        // the extra frames used above.
        ASSERT_TRUE(Tap(run.h, menu->Content()->notifyBtn));
        EXPECT_FALSE(Settings().IsNotifOn());
    }
}

// With a granted request the settings page stays closed. After a refusal it opens once, and the
// choice made there decides: allowed ends on, left alone ends off. The lambda turns each case's
// name into the last part of the test's name, so names must be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(
    Answers, NotifSwitch,
    testing::Values(NotifCase{"Granted", true, std::nullopt, true, 0},
                    NotifCase{"RefusedThenAllowedInSettings", false, true, true, 1},
                    NotifCase{"RefusedAndLeftOffInSettings", false, std::nullopt, false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The language pop-up

engine::Label* TitleOf(game::PopUI& pop) {
    // The pop-ups keep their title in one of two places, directly under the popup node or inside
    // its Panel. The first path is tried, then the second; null means neither exists or the node
    // found has no Label.
    engine::Object* title = pop.GetViewObject()->find("PopRoot/popup/title");
    if (!title)
        title = pop.GetViewObject()->find("PopRoot/popup/Panel/title");
    return title ? title->get_component<engine::Label>() : nullptr;
}

TEST(Menu, TheLanguagePopUpSwitchesEveryLanguageAtOnce) {
    testing_support::TempDir dir;
    PrepareData(dir / "data");
    GameRun run(dir / "data");
    START_RUN(run);
    auto* languages = run.OpenFromMenu<game::PopLanguage>(&game::PopMenuContent::languageBtn);
    ASSERT_NE(languages, nullptr);
    ASSERT_EQ(UIManager::ActivePopCount(), 2);
    const std::vector<game::GameLanguage> all = game::LocalizationManager::GetLanguages();
    ASSERT_EQ(all.size(), 17u);
    ASSERT_EQ(languages->Items().size(), all.size());
    // Fetched once and read again after each switch, so the text has to change on the label
    // already shown, without the pop-up being reopened.
    engine::Label* ownTitle = TitleOf(*languages);
    ASSERT_NE(ownTitle, nullptr);
    std::vector<game::CtrLangItem*> items = languages->Items();
    // The last first, so every tap is a change; English last of all.
    std::rotate(items.begin(), items.begin() + 1, items.end());
    // The rotation above moved the first item to the end, so A, B, C is tapped as B, C, A. The
    // first item is English, the language the game starts in; tapping it first would change
    // nothing, while tapping it last is a real change back.
    for (game::CtrLangItem* item : items) {
        SCOPED_TRACE(game::LocalizationManager::GetLanguageName(item->langKey));
        ASSERT_TRUE(Tap(run.h, &item->object()));
        EXPECT_EQ(game::LocalizationManager::CurLanguage(), item->langKey);
        // Translate looks the key up in the language just chosen, so these two checks hold only if
        // both open pop-ups have followed the switch.
        EXPECT_EQ(ownTitle->text(), game::LocalizationManager::Translate("Language"));
        EXPECT_EQ(TitleOf(*run.menu)->text(), game::LocalizationManager::Translate("Settings"));
        EXPECT_EQ(languages->Selected(), item);
        // Goes through all items and not just the tapped one, so a mark left on the previous
        // language fails too.
        for (game::CtrLangItem* other : languages->Items())
            EXPECT_EQ(Active(other->selectView), other == item);
    }
    EXPECT_EQ(game::LocalizationManager::CurLanguage(), game::GameLanguage::English);

    // The current language again changes nothing.
    int changes = 0;
    // A named object, because the same delegate is passed to the removal below. It captures
    // `changes` by reference and must not stay registered after this test.
    const game::Delegate<game::GameLanguage> count([&changes](game::GameLanguage) { ++changes; });
    game::LocalizationManager::AddLanguageChanged(count);
    ASSERT_TRUE(Tap(run.h, &items.back()->object()));
    game::LocalizationManager::RemoveLanguageChanged(count);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(languages->Selected(), items.back());
    EXPECT_TRUE(Active(items.back()->selectView));
}

struct CloseCase {
    const char* name;
    bool backKey;
};

class LanguageClose : public testing::TestWithParam<CloseCase> {};

// The pop-ups go from two to none with a single close, whether by button or back key: leaving the
// language pop-up also takes down the menu beneath it.
TEST_P(LanguageClose, ClosesTheMenuToo) {
    testing_support::TempDir dir;
    PrepareData(dir / "data");
    GameRun run(dir / "data");
    START_RUN(run);
    auto* languages = run.OpenFromMenu<game::PopLanguage>(&game::PopMenuContent::languageBtn);
    ASSERT_NE(languages, nullptr);
    ASSERT_EQ(UIManager::ActivePopCount(), 2);
    // A change of language first: the menu under it follows at once.
    game::CtrLangItem* french = nullptr;
    for (game::CtrLangItem* item : languages->Items())
        if (item->langKey == game::GameLanguage::French)
            french = item;
    ASSERT_NE(french, nullptr);
    ASSERT_TRUE(Tap(run.h, &french->object()));
    // Compared with the French word itself and not with Translate, so this also fails if the
    // translation table gives back the wrong text.
    EXPECT_EQ(TitleOf(*run.menu)->text(), "Paramètres") << "the menu under it kept its texts";
    if (GetParam().backKey) {
        run.h.input().press_back();
    } else {
        // If the path finds no button, Tap returns false on the null and the test stops here.
        engine::Object* close = languages->GetViewObject()->find("PopRoot/popup/Panel/closeBtn");
        ASSERT_TRUE(Tap(run.h, close));
    }
    Wait(run.h, 0.6);
    EXPECT_EQ(UIManager::ActivePopCount(), 0);
    EXPECT_FALSE(game::InputManger::IsBlocked());
}

INSTANTIATE_TEST_SUITE_P(Ways, LanguageClose,
                         testing::Values(CloseCase{"CloseButton", false},
                                         CloseCase{"BackKey", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The feedback and user-rights forms against the test server

// Frames (with the network threads given the processor) until `done`, for at most
// `seconds` of real time: a loaded machine answers the loopback later, not never.
bool PumpUntil(GameHarness& h, const std::function<bool()>& done, double seconds = 10) {
    // The limit is real time on a steady clock, since the answers come from threads that do not
    // follow game time. The cast is needed because a duration in double seconds does not convert
    // by itself to the clock's whole ticks.
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                           std::chrono::duration<double>(seconds));
    // The condition is tested before the clock, so one that already holds returns true without
    // running a frame.
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        Frames(h, 1);
        // Game time can run well ahead of real time here. With at least 2 ms per frame, ten real
        // seconds allow up to 5000 frames, about 83 seconds in the game, so timers such as a
        // toast's may run out during the wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

engine::InputField& FieldOf(engine::InputField* field) {
    EXPECT_NE(field, nullptr);
    return *field;
}

// Taps the field and types into it the way the keyboard does.
void TypeInto(GameHarness& h, engine::InputField& field, const std::string& text) {
    // type_text names no field, so the focus decides where the text lands. A field that already
    // has it is not tapped again, and a second call carries on typing in it.
    if (!field.focused())
        Tap(h, &field.object());
    h.input().type_text(text);
    Frames(h, 1);
}

// True only when the tip is visible, has a label and shows exactly this text, so a tip of the
// right type with the wrong words also fails.
bool TipShown(game::FeedBackToastCtr& toast, game::FeedBackToastType type, const char* text) {
    const engine::Object* tip = toast.Tip(type);
    const engine::Label* label = toast.TipText(type);
    return Active(tip) && label && label->text() == text;
}

// A copy of what has arrived so far, so each poll has to call it again. Posts of both forms come
// in at this path, refused ones included; `accepted` tells them apart.
std::vector<tools::ReceivedPost> Feedbacks(const tools::GameTestServer& server) {
    return server.ReceivedAt(tools::kFeedbackPath);
}

enum class Return { ToTheHomePage, AfterARestart };

struct DeliveryCase {
    const char* name;
    Return back;
};

class FeedbackDelivery : public testing::TestWithParam<DeliveryCase> {};

// The feedback is sent while the port refuses connections, then the server starts on that same
// port. Delivery is set off either by returning to the home page or by restarting the game. A last
// run, common to both cases, gives the game a chance to send it again, and the server must still
// have a single post.
TEST_P(FeedbackDelivery, SentOfflineArrivesOnceWhenTheServerIsBack) {
    testing_support::TempDir dir;
    const fs::path data = dir / "data";
    auto closed = std::make_unique<testing_support::RefusingPort>();
    // The address is written into the save before the server exists, so the port number is taken
    // now and used again when the server starts.
    const int port = closed->port();
    PrepareData(data, "http://127.0.0.1:" + std::to_string(port));
    const std::string text = "More colours, please";
    // Built here but not yet started. It stands outside the blocks so that the posts it collects
    // last across all runs of the game.
    tools::GameTestServer server(TestKeys());
    {
        GameRun run(data);
        START_RUN(run);
        auto* form = run.OpenFromMenu<game::PopFeedback>(&game::PopMenuContent::feedbackBtn);
        ASSERT_NE(form, nullptr);
        engine::InputField& field = FieldOf(form->Content()->tmpInputField);
        EXPECT_EQ(field.GetText(), "");
        TypeInto(run.h, field, text);
        ASSERT_EQ(field.GetText(), text);
        ASSERT_TRUE(Tap(run.h, form->Content()->btnSubmit));
        // The form reports success although the server cannot be reached: the toast confirms that
        // the feedback was taken, not that it was delivered.
        EXPECT_TRUE(TipShown(*form->Content()->feedBackToastCtr, game::FeedBackToastType::Success,
                             "Submission successful!"));
        auto& module = game::ModuleRegistry::userFeedback();
        ASSERT_EQ(module.FeedbackEntries().size(), 1u);
        // Waits for the attempt to end before looking at isSent, which would otherwise be false
        // just because the sending is still going on.
        ASSERT_TRUE(PumpUntil(run.h, [&] { return !module.FeedbackEntries()[0]->isSending; }));
        EXPECT_FALSE(module.FeedbackEntries()[0]->isSent);
        // The toast ends, the form closes and takes the menu with it.
        Wait(run.h, 2);
        EXPECT_EQ(UIManager::ActivePopCount(), 0);
        // The text has to be among the pending data, since that is what a later start can send
        // from.
        EXPECT_EQ(module.PendingData().feedbackContentList, std::vector<std::string>{text});

        // Lets go of the port first; the server could not listen on it while the refusing socket
        // holds it.
        closed.reset();
        ASSERT_TRUE(server.Start("127.0.0.1", port));
        if (GetParam().back == Return::ToTheHomePage) {
            // Held in flight across a save point: what was sent must still leave the save.
            server.SetFault(tools::kFeedbackPath, {tools::FaultKind::Stall});
            game::EventManager::GetInstance().Invoke(game::GEventType::OnEnterHomePage);
            // The post counts as received while its answer is still held back, so from here the
            // server has the feedback but the game does not know it.
            ASSERT_TRUE(PumpUntil(run.h, [&] { return Feedbacks(server).size() == 1; }));
            ASSERT_NE(run.OpenMenu(), nullptr);
            // The held answer is let go and the fault removed, so later posts are answered
            // normally. Then the entry can become sent.
            server.ReleaseStalls();
            server.ClearFaults();
            ASSERT_TRUE(PumpUntil(run.h, [&] { return module.FeedbackEntries()[0]->isSent; }));
        }
    }
    // Here the first run ended with the feedback unsent, so it can reach the server only from the
    // save.
    if (GetParam().back == Return::AfterARestart) {
        GameRun run(data);
        START_RUN(run);
        EXPECT_TRUE(PumpUntil(run.h, [&] { return Feedbacks(server).size() == 1; }))
            << "the saved feedback was not sent at the start";
    }
    {
        GameRun run(data);
        START_RUN(run);
        Wait(run.h, 2);
        // The wait above is game time and may pass in a moment. This real pause gives the network
        // threads time to deliver a repeated post, and the frames after it let the game handle the
        // answer.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        Frames(run.h, 10);
        EXPECT_TRUE(game::ModuleRegistry::userFeedback().FeedbackEntries().empty());
    }
    const auto posts = Feedbacks(server);
    // Counted over all the runs, so a second copy sent at any point shows up here.
    ASSERT_EQ(posts.size(), 1u) << "delivered feedback was sent again";
    ASSERT_TRUE(posts[0].accepted) << posts[0].verdict;
    ASSERT_TRUE(posts[0].body.has_value());
    EXPECT_EQ((*posts[0].body)["QT"], text);
    EXPECT_FALSE(posts[0].body->contains("PV"));
}

INSTANTIATE_TEST_SUITE_P(Returns, FeedbackDelivery,
                         testing::Values(DeliveryCase{"ToTheHomePage", Return::ToTheHomePage},
                                         DeliveryCase{"AfterARestart", Return::AfterARestart}),
                         [](const auto& info) { return std::string(info.param.name); });

class FormsWithServer : public testing::Test {
protected:
    void SetUp() override {
        // The server starts first because its address, written into the save next, includes the
        // port it got. If it fails to start, the test body is not run.
        ASSERT_TRUE(server_.Start());
        PrepareData(dir_ / "data", server_.base_url());
    }
    // Members are destroyed in reverse order, so the server goes before the directory. The GameRun
    // is local to each test and is gone before both.
    testing_support::TempDir dir_;
    tools::GameTestServer server_{TestKeys()};
};

TEST_F(FormsWithServer, AnEmptySuggestionAsksForTextAndSendsNothing) {
    GameRun run(dir_ / "data");
    START_RUN(run);
    auto* form = run.OpenFromMenu<game::PopFeedback>(&game::PopMenuContent::feedbackBtn);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(Tap(run.h, form->Content()->btnSubmit));
    EXPECT_TRUE(TipShown(*form->Content()->feedBackToastCtr, game::FeedBackToastType::Fail,
                         "Please input suggestion!"));
    EXPECT_TRUE(game::ModuleRegistry::userFeedback().FeedbackEntries().empty());
    // Long enough for the toast to end. Unlike after a success, the form must then still be open,
    // with input free for another try.
    Wait(run.h, 2);
    EXPECT_EQ(Shown<game::PopFeedback>(), form) << "the form closed";
    EXPECT_FALSE(Active(&form->Content()->feedBackToastCtr->object()));
    EXPECT_FALSE(game::InputManger::IsBlocked());
    EXPECT_TRUE(Feedbacks(server_).empty());
}

TEST_F(FormsWithServer, EveryChangeAtTheCharacterLimitShowsTheWordLimit) {
    GameRun run(dir_ / "data");
    START_RUN(run);
    auto* form = run.OpenFromMenu<game::PopFeedback>(&game::PopMenuContent::feedbackBtn);
    ASSERT_NE(form, nullptr);
    engine::InputField& field = FieldOf(form->Content()->tmpInputField);
    game::FeedBackToastCtr& toast = *form->Content()->feedBackToastCtr;
    // Read from the field, so the test follows the limit set in the template. It has to be above 1
    // so that one character less is still some text.
    const int limit = field.character_limit();
    ASSERT_GT(limit, 1) << "the template sets the limit";
    auto limitShown = [&] {
        return TipShown(toast, game::FeedBackToastType::WordLimit, "Words Limit!");
    };

    TypeInto(run.h, field, std::string(static_cast<std::size_t>(limit - 1), 'a'));
    EXPECT_FALSE(limitShown()) << "below the limit";
    // This character takes two bytes in UTF-8 but counts as one. With a limit of 10, nine letters
    // and this one make 10 characters; counting bytes would give 11.
    TypeInto(run.h, field, "é");
    EXPECT_EQ(field.character_count(), limit);
    EXPECT_TRUE(limitShown()) << "at the limit";
    // The toast must be gone before the next step, or the check after the backspace would see the
    // old one.
    Wait(run.h, 2);
    ASSERT_FALSE(Active(&toast.object()));

    run.h.input().press_key(engine::TextKey::Backspace);
    Frames(run.h, 1);
    EXPECT_FALSE(limitShown()) << "below the limit again";
    // Reaching the limit a second time must show the tip again, so it is tied to each change that
    // ends at the limit and not to the first one.
    TypeInto(run.h, field, "b");
    EXPECT_TRUE(limitShown()) << "at the limit again";
    Wait(run.h, 2);
    EXPECT_FALSE(game::InputManger::IsBlocked());
    EXPECT_EQ(Shown<game::PopFeedback>(), form);
}

// Unlike the suggestion form, this one accepts an empty text: the request itself is the message.
TEST_F(FormsWithServer, AnEmptyUserRightsRequestIsPostedAndSwitchesSharingOff) {
    GameRun run(dir_ / "data");
    START_RUN(run);
    ASSERT_FALSE(game::PrivacyFlag::IsSecondFlagSet());
    auto* form = run.OpenFromMenu<game::PopUserRight>(&game::PopMenuContent::userRightBtn);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(Tap(run.h, form->Content()->btnSubmit));
    EXPECT_TRUE(TipShown(*form->Content()->feedBackToastCtr, game::FeedBackToastType::Success,
                         "Submission successful!"));
    // Checked before waiting for the server, so the flag and its saved value must change on
    // submitting and not on the answer.
    EXPECT_TRUE(game::PrivacyFlag::IsSecondFlagSet());
    EXPECT_EQ(game::SaveTool::GetString(GameHarness::kPrivacyKey), "1,1");
    ASSERT_TRUE(PumpUntil(run.h, [&] { return Feedbacks(server_).size() == 1; }));
    const auto post = Feedbacks(server_)[0];
    ASSERT_TRUE(post.accepted) << post.verdict;
    EXPECT_EQ((*post.body)["QT"], "");
    EXPECT_EQ((*post.body)["PV"], 1);
    Wait(run.h, 2);
    EXPECT_EQ(UIManager::ActivePopCount(), 0) << "the form and the menu stay open";
}

}  // namespace
