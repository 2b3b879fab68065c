// The whole game run the way a player meets it: a first start through the launch screen, a
// second start on the same folder, kills at save points, in the middle of a pour and after a
// win, and the sound, music and vibration switches across a restart.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio.h"
#include "engine/input.h"
#include "engine/json.h"
#include "engine/settings.h"
#include "framework/package_identity.h"
#include "framework/save_tool.h"
#include "meta/app_manager.h"
#include "meta/audio_manager.h"
#include "meta/module_registry.h"
#include "meta/user_progress_module.h"
#include "meta/user_property_module.h"
#include "meta/user_settings_module.h"
#include "play/ctr_water_bottle.h"
#include "play/page_core_play.h"
#include "play/water_game_play.h"
#include "puzzle/water_game.h"
#include "puzzle/water_game_module.h"
#include "sdk/analytics/analytics_sdk.h"
#include "sdk/attribution/attribution_sdk.h"
#include "sdk/social/app_events.h"
#include "support/captured_log.h"
#include "support/child_process.h"
#include "support/core_play_session.h"
#include "support/frame_wait.h"
#include "support/game_harness.h"
#include "support/game_server_data.h"
#include "support/loopback_server.h"
#include "support/package_dir.h"
#include "support/screen_tests.h"
#include "support/server_services.h"
#include "support/temp_dir.h"
#include "tools/test_server/game_test_server.h"

namespace {

using testing_support::ConfigureServer;
using testing_support::TestKeys;

namespace fs = std::filesystem;
using testing_support::Consent;
using testing_support::GameHarness;
using Board = std::vector<std::vector<int>>;

constexpr double kFrame = 1.0 / 60.0;
constexpr const char* kLaunch = "RootCanvas/RootPage/LaunchScreen/";

game::AppManager& Root() {
    return *game::AppManager::Instance();
}

// A board one pour (bottle 0 onto bottle 1) from a completed bottle but not from a win.
const Board kBeforePour = {{0, 0, 1, 1}, {1, 1}, {0, 0}, {}};

// A player on main level 2, which opens without the first level's hand guide.
void StoreLevelTwo(const fs::path& data) {
    fs::create_directories(data);
    engine::StoredSettings settings(data / "settings.db");
    settings.set_string(game::UserProgressModule::kSaveKey, testing_support::ProgressRecord(2));
    ASSERT_TRUE(settings.save());
}

// Fixed-step frames until the first level takes input, with the loading threads given the
// processor between frames; the game seconds it took, or nothing within `limit` of them.
std::optional<double> PlayWithin(GameHarness& h, double limit) {
    for (int frame = 0; frame * kFrame < limit; ++frame) {
        if (Root().LaunchFinished())
            return frame * kFrame;
        h.engine().advance_frames(1, kFrame);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::nullopt;
}

bool Shown(GameHarness& h, const std::string& path) {
    const engine::Object* object = h.engine().scene().find(kLaunch + path);
    return object && object->active_in_hierarchy();
}

int Lines(const fs::path& file) {
    std::ifstream in(file);
    int lines = 0;
    for (std::string line; std::getline(in, line);)
        lines += !line.empty();
    return lines;
}

// The analytics channels' files of a data folder.
int ChannelLines(const fs::path& data) {
    return Lines(data / sdk::analytics::kFileName) + Lines(data / sdk::social::kFileName) +
           Lines(data / sdk::attribution::kFileName);
}

Board BoardOf(const game::WaterGame& g) {
    Board board;
    for (const auto& bottle : g.Bottles)
        board.push_back(bottle.colorList);
    return board;
}

// The held amounts that must outlive a run.
struct Holdings {
    int coins = 0;
    int undo = 0;
    int addBottle = 0;
    bool operator==(const Holdings&) const = default;
};

Holdings HeldNow() {
    auto& p = game::ModuleRegistry::userProperty();
    return {p.coinData.Count, p.undoData.Count, p.addBottleData.Count};
}

std::ostream& operator<<(std::ostream& out, const Holdings& h) {
    return out << h.coins << " coins, " << h.undo << " undo, " << h.addBottle << " bottles";
}

// A legal pour that does not win, and the board it leaves, tried on a copy of the game.
struct Pour {
    int from = 0;
    int to = 0;
    Board after;
};

std::optional<Pour> NextPour(const game::WaterGame& g) {
    const int n = static_cast<int>(g.Bottles.size());
    for (int s = 0; s < n; ++s)
        for (int t = 0; t < n; ++t) {
            if (s == t)
                continue;
            game::WaterGame probe = g;
            std::vector<game::PackData> packs;
            if (probe.TryPour(s, t, packs).has_value() && !probe.IsWin)
                return Pour{s, t, BoardOf(probe)};
        }
    return std::nullopt;
}

// Makes that pour on the model; false when the level has none.
bool PourOnce(game::WaterGame& g) {
    const std::optional<Pour> pour = NextPour(g);
    std::vector<game::PackData> packs;
    return pour && g.TryPour(pour->from, pour->to, packs).has_value();
}

// Taps bottle `from` then `to` the way a player pours.
void TapPour(GameHarness& h, game::PageCorePlay& page, int from, int to) {
    for (const int bottle : {from, to}) {
        game::CtrWaterBottle* view = page.Controller().Bottle(bottle);
        ASSERT_NE(view, nullptr);
        const auto point = engine::Input::screen_point_of(view->clickAera->object());
        ASSERT_TRUE(point.has_value());
        h.input().tap(*point);
        h.engine().advance_frames(6, kFrame);
    }
}

// --- The first start and the second, against each kind of server.

enum class ServerKind { Closed, Answering, Stalling };

struct ServerCase {
    const char* name;
    ServerKind kind;
};

class FirstAndSecondRun : public testing::TestWithParam<ServerCase> {};

TEST_P(FirstAndSecondRun, ConsentThenPlayAndTheSecondRunResumes) {
    testing_support::TempDir dir;
    const fs::path data = dir / "data";
    testing_support::RefusingPort closed;
    std::unique_ptr<tools::GameTestServer> server;
    if (GetParam().kind == ServerKind::Closed) {
        ConfigureServer(data, "http://127.0.0.1:" + std::to_string(closed.port()));
    } else {
        server = std::make_unique<tools::GameTestServer>(TestKeys());
        if (GetParam().kind == ServerKind::Stalling)
            for (const std::string_view path :
                 {tools::kCrashNotePath, tools::kNetworkTimePath, tools::kFeedbackPath,
                  tools::kLogEventsPath, tools::kGlobalConfigPath, std::string_view("/games/akr")})
                server->SetFault(path, {tools::FaultKind::Stall});
        ASSERT_TRUE(server->Start());
        ConfigureServer(data, server->base_url());
    }

    Board board;
    Holdings held;
    {
        GameHarness h(testing_support::PackageDir(), data, Consent::AsStored);
        if (!h.game())
            GAME_SKIP_WITHOUT_SCREEN("no offscreen window here");
        for (int i = 0; i < 600 && !Shown(h, "NotAgreedState/playBtn"); ++i)
            h.engine().advance_frames(1, kFrame);
        ASSERT_TRUE(Shown(h, "NotAgreedState"));
        EXPECT_FALSE(Shown(h, "AgreedState"));

        ASSERT_TRUE(h.tap(std::string(kLaunch) + "NotAgreedState/playBtn"));
        h.engine().advance_frames(120, kFrame);
        EXPECT_TRUE(Shown(h, "NotAgreedState/warning"));
        EXPECT_TRUE(Shown(h, "NotAgreedState"));
        EXPECT_FALSE(Root().LaunchFinished());
        EXPECT_EQ(game::CurrentCorePlayPage(), nullptr);
        EXPECT_FALSE(game::PrivacyFlag::IsConsentGiven());
        EXPECT_EQ(ChannelLines(data), 0) << "events written before consent";
        if (server) {
            // A stalled server holds its transfers open; an answering one lets them land.
            if (GetParam().kind == ServerKind::Answering) {
                EXPECT_TRUE(testing_support::RunFramesUntilWebIdle(h.engine()));
            }
            EXPECT_TRUE(server->ReceivedAt(tools::kLogEventsPath).empty())
                << "posted before consent";
        }

        ASSERT_TRUE(h.tap(std::string(kLaunch) + "NotAgreedState/privacy/toggle"));
        ASSERT_TRUE(h.tap(std::string(kLaunch) + "NotAgreedState/playBtn"));
        EXPECT_EQ(game::SaveTool::GetString(GameHarness::kPrivacyKey), "1,0");
        const std::optional<double> took = PlayWithin(h, 8);
        ASSERT_TRUE(took.has_value()) << "no play within 8 s of game time";
        std::cout << "[ first run ] play after " << *took << " s of game time\n";

        game::PageCorePlay* page = testing_support::WaitForCorePlayPage(h);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->Game()->ExtraInfo.main_level, 1);
        ASSERT_TRUE(PourOnce(*page->Game()));
        board = BoardOf(*page->Game());
        auto& property = game::ModuleRegistry::userProperty();
        property.coinData.Add(25);
        property.undoData.Add(4);
        property.addBottleData.Add(2);
        held = HeldNow();
        h.engine().advance_frames(2, kFrame);

    }  // the game shuts down and saves

    GameHarness h(testing_support::PackageDir(), data, Consent::AsStored);
    ASSERT_NE(h.game(), nullptr);
    bool notAgreedSeen = false;
    std::optional<double> took;
    for (int frame = 0; frame * kFrame < 8 && !took; ++frame) {
        notAgreedSeen = notAgreedSeen || Shown(h, "NotAgreedState");
        if (Root().LaunchFinished())
            took = frame * kFrame;
        h.engine().advance_frames(1, kFrame);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(notAgreedSeen);
    ASSERT_TRUE(took.has_value()) << "no play within 8 s of game time on the second run";
    std::cout << "[ second run ] play after " << *took << " s of game time\n";
    game::PageCorePlay* page = testing_support::WaitForCorePlayPage(h);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Game()->ExtraInfo.main_level, 1);
    EXPECT_EQ(BoardOf(*page->Game()), board);
    EXPECT_EQ(page->Game()->OpStack.Count(), 1);
    EXPECT_EQ(HeldNow(), held);
}

INSTANTIATE_TEST_SUITE_P(Servers, FirstAndSecondRun,
                         testing::Values(ServerCase{"NoServerReachable", ServerKind::Closed},
                                         ServerCase{"LoopbackServer", ServerKind::Answering},
                                         ServerCase{"EveryAnswerStalls", ServerKind::Stalling}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Kills: the child plays to a moment, writes what must survive and is killed.

std::string HeldText(const Holdings& h) {
    return std::to_string(h.coins) + " " + std::to_string(h.undo) + " " +
           std::to_string(h.addBottle);
}

// Runs in the child; `marker` gets what the parent checks after the kill.
void PlayToTheKill(const std::string& mode, const fs::path& marker) {
    GameHarness h(testing_support::PackageDir(), fs::path(std::getenv("RUNS_TEST_DATA")));
    ASSERT_NE(h.game(), nullptr);
    game::PageCorePlay* page = testing_support::WaitForCorePlayPage(h);
    ASSERT_NE(page, nullptr);
    h.engine().advance_frames(60, kFrame);  // the opening slide
    auto& property = game::ModuleRegistry::userProperty();
    std::string said;
    if (mode == "pause") {
        game::ModuleRegistry::userSettings().SetSound(false);
        game::ModuleRegistry::userSettings().SetVibrate(false);
        property.coinData.Add(13);
        property.undoData.Add(2);
        property.addBottleData.Add(1);
        Root().OnApplicationPause(true);
        Root().OnApplicationPause(false);
        said = HeldText(HeldNow());
    } else if (mode == "win") {
        property.undoData.Add(2);
        property.addBottleData.Add(1);
        Holdings before = HeldNow();
        before.coins += 10;  // the main level's win reward
        said = HeldText(before);
        // One pour from the win: bottle 2's unit completes bottle 1.
        testing_support::SetBoard(*page, {{0, 0, 0, 0}, {1, 1, 1}, {1}});
        h.engine().advance_frames(2, kFrame);
        TapPour(h, *page, 2, 1);
        for (int i = 0; i < 600 && !page->Game()->IsWin; ++i)
            h.engine().advance_frames(1, kFrame);
        ASSERT_TRUE(page->Game()->IsWin);
    } else if (mode == "pour") {
        // A pour that reached a save point, then one that is still running at the kill.
        game::WaterGame& g = *page->Game();
        const auto first = NextPour(g);
        ASSERT_TRUE(first.has_value());
        TapPour(h, *page, first->from, first->to);
        for (int i = 0; i < 300 && (page->Controller().GetCurMovingCount() > 0 || i < 30); ++i)
            h.engine().advance_frames(1, kFrame);
        ASSERT_EQ(BoardOf(g), first->after) << "the first pour did not land";
        Root().OnApplicationPause(true);
        Root().OnApplicationPause(false);
        const auto second = NextPour(g);
        ASSERT_TRUE(second.has_value());
        TapPour(h, *page, second->from, second->to);
        ASSERT_GT(page->Controller().GetCurMovingCount(), 0) << "the second pour never started";
        said = engine::Json{{"saved", first->after}, {"poured", second->after}}.dump();
    }
    // Renamed into place, so the parent never reads it half written.
    const fs::path written = marker.string() + ".part";
    std::ofstream(written) << said;
    fs::rename(written, marker);
    // Bounded, so a child whose parent went away ends too.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until)
        h.engine().advance_frames(1, kFrame);
}

TEST(KillChild, DISABLED_Run) {
    const char* mode = std::getenv("RUNS_TEST_MODE");
    const char* marker = std::getenv("RUNS_TEST_MARKER");
    if (!mode || !marker || !std::getenv("RUNS_TEST_DATA"))
        GTEST_SKIP() << "runs only as the child of the Kill tests";
    PlayToTheKill(mode, marker);
}

// Starts this test binary as the child in `mode` on `data`; SIGKILLs it `after` the child
// wrote its marker. The marker's text, or nothing when the child ended first (no window:
// the test skips) or never got there.
struct KillResult {
    bool skipped = false;
    std::optional<std::string> said;
};

KillResult KillAfter(const std::string& mode, const fs::path& data,
                     std::chrono::milliseconds after) {
    const fs::path marker = data.parent_path() / ("said_" + mode);
    const auto killed =
        testing_support::kill_self_test_when_marked("KillChild.DISABLED_Run",
                                                    {{"RUNS_TEST_MODE", mode},
                                                     {"RUNS_TEST_DATA", data.string()},
                                                     {"RUNS_TEST_MARKER", marker.string()}},
                                                    marker, after);
    return {killed.ended && killed.ended_cleanly, killed.said};
}

struct Killed {
    std::unique_ptr<testing_support::TempDir> dir;
    fs::path data;
    std::string said;
};

// Kills a child in `mode` on a data folder of a player who gave consent.
std::optional<Killed> KillInMode(const std::string& mode, std::chrono::milliseconds after) {
    Killed k{std::make_unique<testing_support::TempDir>(), {}, {}};
    k.data = *k.dir / "data";
    GameHarness::GiveConsent(k.data);
    StoreLevelTwo(k.data);
    const KillResult result = KillAfter(mode, k.data, after);
    if (result.skipped)
        return std::nullopt;
    EXPECT_TRUE(result.said.has_value()) << "the child never reached the moment (" << mode << ")";
    if (!result.said)
        return std::nullopt;
    k.said = *result.said;
    return k;
}

TEST(Kill, RightAfterAPauseTheSettingsAndCountersSurvive) {
    auto killed = KillInMode("pause", std::chrono::milliseconds(0));
    if (!killed)
        GAME_SKIP_WITHOUT_SCREEN("no offscreen window here, or the child failed");
    GameHarness h(testing_support::PackageDir(), killed->data);
    ASSERT_NE(h.game(), nullptr);
    ASSERT_TRUE(Root().LaunchFinished());
    EXPECT_FALSE(game::ModuleRegistry::userSettings().IsSoundOn());
    EXPECT_FALSE(game::ModuleRegistry::userSettings().IsVibrateOn());
    EXPECT_TRUE(game::ModuleRegistry::userSettings().IsMusicOn());
    EXPECT_EQ(HeldText(HeldNow()), killed->said);
}

TEST(Kill, ASecondAfterAWinTheNextLevelCoinsAndItemsSurvive) {
    auto killed = KillInMode("win", std::chrono::seconds(1));
    if (!killed)
        GAME_SKIP_WITHOUT_SCREEN("no offscreen window here, or the child failed");
    GameHarness h(testing_support::PackageDir(), killed->data);
    ASSERT_NE(h.game(), nullptr);
    game::PageCorePlay* page = testing_support::WaitForCorePlayPage(h);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Game()->ExtraInfo.main_level, 3);
    EXPECT_EQ(page->Game()->OpStack.Count(), 0);
    EXPECT_EQ(HeldText(HeldNow()), killed->said);
}

TEST(Kill, MidPourTheBoardIsTheLastSavedOne) {
    auto killed = KillInMode("pour", std::chrono::milliseconds(0));
    if (!killed)
        GAME_SKIP_WITHOUT_SCREEN("no offscreen window here, or the child failed");
    GameHarness h(testing_support::PackageDir(), killed->data);
    ASSERT_NE(h.game(), nullptr);
    game::PageCorePlay* page = testing_support::WaitForCorePlayPage(h);
    ASSERT_NE(page, nullptr);
    const auto said = engine::parse_json(killed->said);
    ASSERT_TRUE(said.has_value());
    const Board saved = (*said)["saved"].get<Board>();
    const Board poured = (*said)["poured"].get<Board>();
    const Board board = BoardOf(*page->Game());
    EXPECT_TRUE(board == saved || board == poured)
        << "half a pour came back: " << testing::PrintToString(board);
}

// --- The switches, followed by the game and kept across a restart.

struct Heard {
    int sounds = 0;  // the most one-shot sources playing at once
    bool music = false;
    int vibrations = 0;
};

bool MusicPlaying() {
    const engine::AudioSource* source = game::BgMusicManager::Instance().MusicSource();
    return source && source->is_playing();
}

// Pours onto a bottle that completes and listens for 3 s of game time.
Heard ListenToAPour(GameHarness& h, game::PageCorePlay& page) {
    testing_support::CapturedLog log;
    testing_support::SetBoard(page, kBeforePour);
    h.engine().advance_frames(2, kFrame);
    TapPour(h, page, 0, 1);
    Heard heard;
    for (int i = 0; i < 180; ++i) {
        h.engine().advance_frames(1, kFrame);
        const int music = MusicPlaying() ? 1 : 0;
        heard.sounds = std::max(heard.sounds, engine::Audio::current().playing_count() - music);
    }
    heard.music = MusicPlaying();
    for (const auto& entry : log.entries())
        heard.vibrations += entry.message.find("[Native] vibrate") != std::string::npos;
    return heard;
}

TEST(Switches, TheGameFollowsSoundMusicAndVibrationAndKeepsThem) {
    testing_support::TempDir dir;
    const fs::path data = dir / "data";
    StoreLevelTwo(data);
    auto settings = []() -> game::UserSettingsModule& {
        return game::ModuleRegistry::userSettings();
    };
    {
        GameHarness h(testing_support::PackageDir(), data);
        if (!h.game())
            GAME_SKIP_WITHOUT_SCREEN("no offscreen window here");
        game::PageCorePlay* page = testing_support::WaitForCorePlayPage(h);
        ASSERT_NE(page, nullptr);
        h.engine().advance_frames(180, kFrame);  // the music starts 2 s after the page
        Heard on = ListenToAPour(h, *page);
        EXPECT_GT(on.sounds, 0);
        EXPECT_TRUE(on.music);
        EXPECT_GT(on.vibrations, 0);

        settings().SetSound(false);
        settings().SetMusic(false);
        settings().SetVibrate(false);
        // Sounds started while sound was on may play to their end; the next pour is heard
        // once they have.
        for (int i = 0; i < 600 && engine::Audio::current().playing_count() > 0; ++i)
            h.engine().advance_frames(1, kFrame);
        ASSERT_EQ(engine::Audio::current().playing_count(), 0) << "a sound plays on for 10 s";
        Heard off = ListenToAPour(h, *page);
        EXPECT_EQ(off.sounds, 0);
        EXPECT_FALSE(off.music) << "the music did not stop";
        EXPECT_EQ(off.vibrations, 0);
    }
    {
        GameHarness h(testing_support::PackageDir(), data);
        ASSERT_NE(h.game(), nullptr);
        game::PageCorePlay* page = testing_support::WaitForCorePlayPage(h);
        ASSERT_NE(page, nullptr);
        EXPECT_FALSE(settings().IsSoundOn());
        EXPECT_FALSE(settings().IsMusicOn());
        EXPECT_FALSE(settings().IsVibrateOn());
        h.engine().advance_frames(180, kFrame);
        Heard off = ListenToAPour(h, *page);
        EXPECT_EQ(off.sounds, 0);
        EXPECT_FALSE(off.music) << "the music started";
        EXPECT_EQ(off.vibrations, 0);

        settings().SetSound(true);
        settings().SetMusic(true);
        settings().SetVibrate(true);
        Heard on = ListenToAPour(h, *page);
        EXPECT_GT(on.sounds, 0);
        EXPECT_TRUE(on.music) << "the music did not come back";
        EXPECT_GT(on.vibrations, 0);
    }
    GameHarness h(testing_support::PackageDir(), data);
    ASSERT_NE(h.game(), nullptr);
    EXPECT_TRUE(settings().IsSoundOn());
    EXPECT_TRUE(settings().IsMusicOn());
    EXPECT_TRUE(settings().IsVibrateOn());
}

}  // namespace
