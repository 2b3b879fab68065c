// The game started from its stored settings the way a player meets it: a saved level whose
// progress or level data went bad, and a win followed by a kill.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/input.h"
#include "engine/json.h"
#include "engine/settings.h"
#include "framework/save_tool.h"
#include "meta/module_registry.h"
#include "meta/user_progress_module.h"
#include "play/ctr_water_bottle.h"
#include "play/page_core_play.h"
#include "play/water_game_play.h"
#include "puzzle/water_game_module.h"
#include "support/captured_log.h"
#include "support/child_process.h"
#include "support/core_play_session.h"
#include "support/game_harness.h"
#include "support/package_dir.h"
#include "support/screen_tests.h"
#include "support/temp_dir.h"


namespace {

namespace fs = std::filesystem;
using Board = std::vector<std::vector<int>>;

// The keys come from the modules that own them, so these tests read and write the very entries the
// game uses.
constexpr std::string_view kSaveKey = game::WaterGameModule::kSaveKey;
constexpr std::string_view kAsideKey = game::WaterGameModule::kUnreadableKey;
constexpr std::string_view kProgressKey = game::UserProgressModule::kSaveKey;

// Changes only the settings object in memory; the record reaches the disk when EditSettings saves
// after its edit returns.
void StoreLevel(engine::StoredSettings& s, int level) {
    s.set_string(kProgressKey, testing_support::ProgressRecord(level));
}

// Edits the stored settings of a data folder while no game runs on it.
void EditSettings(const fs::path& data, const std::function<void(engine::StoredSettings&)>& edit) {
    fs::create_directories(data);
    engine::StoredSettings settings(data / "settings.db");
    edit(settings);
    // A failed assertion here leaves only this helper. The calling test is marked as failed but
    // runs on.
    ASSERT_TRUE(settings.save());
}

// Opens the settings file afresh, so it sees what is on disk and not what a running game still
// holds in memory. Call it once the game on that folder has ended or been killed.
std::string StoredText(const fs::path& data, std::string_view key) {
    return engine::StoredSettings(data / "settings.db").get_string(key);
}

// Keeps only the colour lists. Two boards compare equal when their bottles hold the same units in
// the same order, whatever else differs in the bottle data.
Board BoardOf(const std::vector<game::BottleData>& bottles) {
    Board board;
    for (const auto& bottle : bottles)
        board.push_back(bottle.colorList);
    return board;
}

// Reads the board out of a stored save without starting a game. Text that does not parse, is no
// object or has no "datalist" gives an empty board, and a bottle without "colorList" counts as an
// empty bottle: {"datalist":[{"colorList":[1,1]},{}]} becomes {{1,1},{}}.
Board BoardOfSave(const std::string& text) {
    Board board;
    const auto json = engine::parse_json(text);
    if (json && json->is_object() && json->contains("datalist"))
        for (const auto& bottle : (*json)["datalist"])
            board.push_back(bottle.value("colorList", std::vector<int>()));
    return board;
}

// A level-2 game left after one pour, as the game stored it.
struct LevelTwoSave {
    // Kept exactly as stored, so a test can plant it in another data folder and later compare it
    // whole.
    std::string text;
    Board board;
    // Stays 0 when the save names no mode.
    int playMode = 0;
};

// Gets a genuine save by running the game itself: stores level 2, starts, makes one pour on the
// model, shuts down and reads the file back. Returns nothing when there is no window, level 2 did
// not open, no pour was possible or no board was stored; SetUp turns that into a skip.
std::optional<LevelTwoSave> MakeLevelTwoSave(const fs::path& package, const fs::path& data) {
    EditSettings(data, [](engine::StoredSettings& s) { StoreLevel(s, 2); });
    {
        // The inner scope matters: the harness must be destroyed before the stored text is read
        // below, because the shutdown writes the save.
        testing_support::GameHarness harness(package, data);
        if (!harness.game())
            return std::nullopt;
        game::PageCorePlay* page = testing_support::WaitForCorePlayPage(harness);
        if (!page || page->Game()->ExtraInfo.main_level != 2)
            return std::nullopt;
        game::WaterGame& g = *page->Game();
        std::vector<game::PackData> packs;
        const int n = static_cast<int>(g.Bottles.size());
        bool poured = false;
        // TryPour both checks a pour and carries it out, so the loops must stop at the first
        // success. A second pour would break the later check that exactly one operation is on the
        // stack.
        for (int s = 0; s < n && !poured; ++s)
            for (int t = 0; t < n && !poured; ++t)
                poured = s != t && g.TryPour(s, t, packs).has_value();
        // A pour that wins would leave no level 2 board in progress to come back to.
        if (!poured || g.IsWin)
            return std::nullopt;
        harness.advance(2);
    }  // the game shuts down and saves
    LevelTwoSave save;
    save.text = StoredText(data, kSaveKey);
    save.board = BoardOfSave(save.text);
    if (const auto json = engine::parse_json(save.text))
        save.playMode = json->value("gamePlayMode", 0);
    if (save.board.empty())
        return std::nullopt;
    return save;
}

// Gives each test a private copy of the package, which it may damage, and a real level 2 save to
// plant. The game that makes the save runs on that copy too, before anything in it is damaged.
class PlayStartTest : public testing::Test {
protected:
    void SetUp() override {
        fs::copy(testing_support::PackageDir(), package_, fs::copy_options::recursive);
        auto made = MakeLevelTwoSave(package_, dir_ / "made");
        if (!made)
            GAME_SKIP_WITHOUT_SCREEN("no offscreen window here, or level 2 did not start");
        save_ = std::move(*made);
    }

    // Must stay declared before package_, whose initializer uses it; members are initialized in
    // declaration order.
    testing_support::TempDir dir_;
    fs::path package_ = dir_ / "package";
    LevelTwoSave save_;
};

TEST_F(PlayStartTest, ABadStoredLevelKeepsTheSaveAsideAndIsMended) {
    struct Case {
        const char* name;
        std::function<void(engine::StoredSettings&)> store;
    };
    // The returned closure holds its own copy of the text, since the parameter is gone by the time
    // the case is run.
    auto text = [](std::string value) {
        return [value](engine::StoredSettings& s) { s.set_string(kProgressKey, value); };
    };
    // Puts the value into the record unquoted, so the caller decides its JSON type: "0" gives
    // {"curMainLevel":0}, while a value with its own quotes gives a string.
    auto level = [](const char* value) {
        return [value](engine::StoredSettings& s) {
            s.set_string(kProgressKey, std::string(R"({"curMainLevel":)") + value + "}");
        };
    };
    // The cases go from text that is no JSON, through a wrong shape and a wrong type, to numbers
    // out of range. 2147483648 is one more than a 32-bit int can hold. The last case stores the
    // entry itself as an integer setting instead of text.
    const std::vector<Case> cases = {
        {"letters", text("abc")},
        {"no record", text("[2]")},
        {"letters as the level", level(R"("abc")")},
        {"zero", level("0")},
        {"negative", level("-3")},
        {"past an int", level("2147483648")},
        {"past the last level", level("1000001")},
        {"an integer, not text", [](engine::StoredSettings& s) { s.set_int(kProgressKey, 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case, so progress mended in one does not reach the next.
        const fs::path data = dir_ / c.name;
        // The board save is a good one; only the progress beside it is bad. The test shows that
        // the good half is not lost with the bad one.
        EditSettings(data, [&](engine::StoredSettings& s) {
            s.set_string(kSaveKey, save_.text);
            c.store(s);
        });
        // Capturing starts before the harness, because the message checked below is logged while
        // the game starts.
        testing_support::CapturedLog log;
        testing_support::GameHarness harness(package_, data);
        ASSERT_NE(harness.game(), nullptr);
        game::PageCorePlay* page = testing_support::WaitForCorePlayPage(harness);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->Game()->ExtraInfo.main_level, 1);
        // Compared inside EXPECT_TRUE, so a mismatch prints the short message and not two whole
        // saves.
        EXPECT_TRUE(game::SaveTool::GetString(kAsideKey) == save_.text) << "not kept aside";
        EXPECT_EQ(game::ModuleRegistry::userProgress().GetMainLevel(), 1);
        EXPECT_TRUE(log.has(engine::LogKind::Error, "Game save kept aside"));
    }
}

TEST_F(PlayStartTest, DamagedLevelDataNeverReplacesTheSavedBoard) {
    // The level's own library holds its layout and puzzles; level 2 must be one that needs it.
    ASSERT_GE(save_.playMode, 18) << "level 2 is no special layout level any more";
    // Built from the mode in the save: mode 18 would give a file ending in mode_18.u3d.
    const std::string library =
        "bundles/remote/pathlevellibrary/mode_" + std::to_string(save_.playMode) + ".u3d";
    auto cut = [](const fs::path& file) { fs::resize_file(file, fs::file_size(file) / 2); };
    // Bytes flipped all through the file: whatever the game reads of it is damaged.
    auto flip = [](const fs::path& file) {
        // Opened for both reading and writing, which keeps the contents; an output-only stream
        // would empty the file first.
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        const auto size = static_cast<std::streamoff>(fs::file_size(file));
        // Touches one byte in 97: a file of 1000 bytes is changed at 0, 97, 194 and so on to 970,
        // eleven places. The exclusive or with a non-zero value changes every byte it meets, and
        // the length stays the same.
        for (std::streamoff at = 0; at < size; at += 97) {
            f.seekg(at);
            const char byte = static_cast<char>(f.get());
            // The position has to be set again: the read moved it on, and a file stream needs a
            // seek between reading and writing.
            f.seekp(at);
            f.put(static_cast<char>(byte ^ 0x5a));
        }
    };
    auto write = [](const char* content) {
        return [content](const fs::path& file) { std::ofstream(file) << content; };
    };
    struct Case {
        const char* name;
        std::string file;
        std::function<void(const fs::path&)> damage;
    };
    const std::vector<Case> cases = {
        {"library deleted", library, [](const fs::path& file) { fs::remove(file); }},
        {"library cut", library, cut},
        {"library flipped", library, flip},
        {"key damaged", "resources/Encrypt/Key.txt", write("bm90IGEga2V5")},
        {"short iv", "resources/Encrypt/IV.txt", write("AAAA")},
        {"sequence cut", "bundles/remote/pathlevel/specialshape.u3d", cut},
        {"sequence flipped", "bundles/remote/pathlevel/specialshape.u3d", flip},
    };
    // The saved board comes back, and is what the game leaves stored at its end.
    auto resumes = [&](const fs::path& data) {
        {
            // Scoped so that the game has shut down, and saved, before the stored board is read
            // after the block.
            testing_support::GameHarness harness(package_, data);
            ASSERT_NE(harness.game(), nullptr);
            game::PageCorePlay* page = testing_support::WaitForCorePlayPage(harness);
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->Game()->ExtraInfo.main_level, 2);
            EXPECT_EQ(BoardOf(page->Game()->Bottles), save_.board);
            // The one pour made in MakeLevelTwoSave is still on the stack, so the game was resumed
            // and not merely dealt the same board.
            EXPECT_EQ(page->Game()->OpStack.Count(), 1);
            harness.advance(2);
        }
        EXPECT_EQ(BoardOfSave(StoredText(data, kSaveKey)), save_.board);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path data = dir_ / c.name;
        EditSettings(data, [&](engine::StoredSettings& s) {
            s.set_string(kSaveKey, save_.text);
            StoreLevel(s, 2);
        });
        const fs::path file = package_ / c.file;
        const fs::path original = dir_ / "original";
        // Overwrites the copy left by the case before. The file is put back after the run, so no
        // case sees more than one damaged file.
        fs::copy_file(file, original, fs::copy_options::overwrite_existing);
        c.damage(file);
        resumes(data);
        fs::copy_file(original, file, fs::copy_options::overwrite_existing);
        // Only the first case, the deleted library, starts once more on the same data with the
        // file back in place. This shows that the run without the library left a save which a
        // whole package still resumes.
        if (&c == &cases.front()) {
            SCOPED_TRACE("repaired");
            resumes(data);
        }
    }
}

// The child of the test below: wins level 2 by taps, says so, then plays on until killed.
TEST(WinThenKill, DISABLED_Child) {
    // The DISABLED_ prefix keeps this out of ordinary runs. The parent test names it and passes
    // the folder and the marker path through the environment.
    const char* data = std::getenv("PLAY_START_TEST_DATA");
    const char* marker = std::getenv("PLAY_START_TEST_MARKER");
    if (!data || !marker)
        GTEST_SKIP() << "runs only as the child of WinThenKill.AWinReachesTheDiskAtOnce";
    testing_support::GameHarness harness(testing_support::PackageDir(), data);
    ASSERT_NE(harness.game(), nullptr);
    game::PageCorePlay* page = testing_support::WaitForCorePlayPage(harness);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->Game()->ExtraInfo.main_level, 2);
    harness.advance(60);  // the opening slide
    // One pour from the win: bottle 2's unit completes bottle 1.
    testing_support::SetBoard(*page, {{0, 0, 0, 0}, {1, 1, 1}, {1}});
    harness.advance(2);
    // The source is tapped first and the target second, as a player pours.
    for (const int bottle : {2, 1}) {
        game::CtrWaterBottle* view = page->Controller().Bottle(bottle);
        ASSERT_NE(view, nullptr);
        const auto point = engine::Input::screen_point_of(view->clickAera->object());
        ASSERT_TRUE(point.has_value());
        harness.input().tap(*point);
        harness.advance(6);
    }
    for (int i = 0; i < 600 && !page->Game()->IsWin; ++i)
        harness.advance(1);
    ASSERT_TRUE(page->Game()->IsWin);
    // Written only once the win is certain, while the harness is still alive. The kill therefore
    // comes without the orderly shutdown that would save anyway.
    std::ofstream(marker) << "won";
    // Bounded, so a child whose parent went away ends too.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until)
        harness.advance(1);
}

TEST(WinThenKill, AWinReachesTheDiskAtOnce) {
    testing_support::TempDir dir;
    const fs::path data = dir / "data";
    const fs::path marker = dir / "won";
    EditSettings(data, [](engine::StoredSettings& s) { StoreLevel(s, 2); });

    const auto killed = testing_support::kill_self_test_when_marked(
        "WinThenKill.DISABLED_Child",
        {{"PLAY_START_TEST_DATA", data.string()}, {"PLAY_START_TEST_MARKER", marker.string()}},
        marker, std::chrono::seconds(1));
    // The child ended by itself instead of being killed: a clean end means it skipped, anything
    // else is a failure.
    if (killed.ended) {
        // A child that skipped (no window here) ends well without a win.
        ASSERT_TRUE(killed.ended_cleanly) << "the child failed";
        GAME_SKIP_WITHOUT_SCREEN("no offscreen window here");
    }
    ASSERT_TRUE(killed.said.has_value()) << "no win within a minute";

    // Read before a new game starts on the folder, so it shows what the killed child wrote and not
    // what a restart might have mended.
    EXPECT_EQ(StoredText(data, kProgressKey), testing_support::ProgressRecord(3));
    testing_support::GameHarness harness(testing_support::PackageDir(), data);
    ASSERT_NE(harness.game(), nullptr);
    game::PageCorePlay* page = testing_support::WaitForCorePlayPage(harness);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Game()->ExtraInfo.main_level, 3);
    // An empty stack means level 3 starts fresh, with nothing carried over from the board that was
    // won.
    EXPECT_EQ(page->Game()->OpStack.Count(), 0);
}

}  // namespace
