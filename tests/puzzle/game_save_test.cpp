/*
 * Runs the game module through simulated process restarts and checks what the stored save brings
 * back. A test plays or plants a save, RestartProcess drops the modules and reopens the same
 * settings file, and StartLevelFromSave then either resumes the board or starts the current level
 * afresh. A save behind the player's progress is dropped, while one that cannot be read or does
 * not fit is moved to a second key. Callbacks given to the module are lost at a restart and have
 * to be set again before the resume.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/base_module.h"
#include "framework/event_bus.h"
#include "framework/save_tool.h"
#include "puzzle/level_config.h"
#include "puzzle/model_hooks.h"
#include "puzzle/puzzle_modules.h"
#include "puzzle/water_game_module.h"
#include "puzzle/water_special_level_save_module.h"
#include "puzzle_fixture.h"
#include "support/temp_dir.h"

namespace {

using game::GamePlayMode;
using game::GameStartEntrance;
using game::PuzzleModules;
using game::SaveTool;
using game::WaterGame;
using game::WaterGameModule;
using game::WaterLevelData;
using game::WaterLevelsConfigManager;
using puzzle_test::Units;

constexpr std::string_view kKey = WaterGameModule::kSaveKey;

// Has no level for any number but reports every mode as ready, so starting a level neither depends
// on level files nor waits for a download.
class NoLevelData : public game::ISpecialLevelSource {
public:
    std::optional<game::SpecialLevel> CreateLevel(int) override { return std::nullopt; }
    bool IsResourceReady(GamePlayMode, int, int) override { return true; }
    void PrepareModes(int, int) override {}
};

class GameSaveTest : public puzzle_test::PuzzleTest {
protected:
    void SetUp() override {
        PuzzleTest::SetUp();
        // Earlier tests may have left modules, dirty marks, listeners or a level source behind, so
        // these are cleared before the settings file is opened and the modules are set up.
        ResetModules();
        SaveTool::Open(file_);
        StartProcess();
    }
    void TearDown() override {
        ResetModules();
        SaveTool::Detach();
        PuzzleTest::TearDown();
    }
    // Modules, pending dirty marks, event listeners and the level source are process-wide.
    // Clearing them together stands in for the end of a process: state that was not yet written to
    // the store is lost here.
    static void ResetModules() {
        PuzzleModules::Reset();
        game::BaseModule::ResetDirtySet();
        game::EventManager::ResetInstance();
        game::WaterLevelsConfigManager::Reset();
    }
    void StartProcess() {
        // No level data, and every mode counts as downloaded: levels are built-in ones.
        game::WaterLevelsConfigManager::SetSpecialLevelSource(std::make_unique<NoLevelData>());
        module().Setup();
        PuzzleModules::SpecialLevelSave().Setup();
        // Counts page openings and start announcements, so a test can tell a resumed game from a
        // new one: a resume opens the page without announcing a start.
        module().SetPageOpener([this](WaterGame&, bool) { ++opened; });
        module().AddGameStartListener([this](WaterGame&) { ++notified; });
    }
    // Main level 7 of a special mode whose bottle 2 is the immovable one, one pour played
    // (1,1 from bottle 0 into the empty bottle) and saved.
    void SaveSpecialBoardWithOnePour() {
        // The board is set up by hand rather than through StartMainLevel, so the save key must be
        // given here; without one SaveGame writes nothing.
        module().SetSaveKey(std::string(kKey));
        game().SetupMainLevel(GameStartEntrance::ColdStart, GamePlayMode::Special_piggy, 7, "x");
        ASSERT_TRUE(game().SetupLevel(
            WaterLevelData::Custom(9, 4, 1, 0, false, false, {"0,0,1,1", "1,1,0,0", "2,2,2"}),
            false));
        // Set by hand after the setup, before the save is written, so the mark is part of the
        // saved board.
        game().Bottles[2].isLimitMoveable = true;
        std::vector<game::PackData> packs;
        ASSERT_TRUE(game().TryPour(0, 3, packs));
        module().SaveGame();
    }
    // The app is paused (exit event, flush) and killed; a new process starts.
    void RestartProcess() {
        // The order matters. The exit event makes the module write its save, the flush puts it in
        // the file, and only then may the modules go. Reopening the same file gives the new
        // process what the old one left.
        game::EventManager::GetInstance().Invoke(game::GEventType::OnExitGame);
        SaveTool::Save();
        ResetModules();
        SaveTool::Detach();
        SaveTool::Open(file_);
        // Zeroed before StartProcess, so the counters cover the new process alone.
        opened = notified = 0;
        StartProcess();
    }
    // Looked up on each call instead of being kept, because RestartProcess replaces the module and
    // with it the game; a reference taken earlier would not be the new one.
    WaterGameModule& module() { return PuzzleModules::WaterGame(); }
    WaterGame& game() { return *module().Game(); }
    // Makes `count` pours that do not win; every pour is a real move of the model.
    void PlayPours(int count) {
        std::vector<game::PackData> packs;
        for (int made = 0; made < count;) {
            bool poured = false;
            const int n = static_cast<int>(game().Bottles.size());
            // The first pass looks for a pour into an empty bottle, and the loops stop as soon as
            // one succeeds.
            for (int s = 0; s < n && !poured; ++s)
                for (int t = 0; t < n && !poured; ++t)
                    if (s != t && !game().Bottles[s].IsEmpty() && game().Bottles[t].IsEmpty())
                        poured = game().TryPour(s, t, packs).has_value();
            // With no such pour, any legal pour will do.
            for (int s = 0; s < n && !poured; ++s)
                for (int t = 0; t < n && !poured; ++t)
                    poured = s != t && game().TryPour(s, t, packs).has_value();
            // Also ends the loop when the board has no legal move left; made would otherwise never
            // reach count.
            ASSERT_TRUE(poured);
            ++made;
        }
        // A won level does not leave a save to resume, so the callers need a board that is still
        // in play.
        ASSERT_FALSE(game().IsWin);
    }
    // The board a fresh start of main level `level` builds.
    static std::vector<std::vector<int>> FreshBoard(int level) {
        // A game of its own, outside the module, so working out the expected board touches neither
        // the module's game nor the stored save.
        WaterGame fresh;
        GamePlayMode mode = GamePlayMode::Normal;
        fresh.SetupMainLevel(GameStartEntrance::ColdStart, GamePlayMode::Normal, level, "");
        fresh.SetupLevel(game::WaterLevelsConfigManager::GetMainLevel(level, mode), level != 1);
        return Units(fresh.Bottles);
    }

    testing_support::TempDir dir_;
    // Initialised from dir_, so it must stay declared after it.
    std::filesystem::path file_ = dir_ / "settings.db";
    int opened = 0;
    int notified = 0;
};

TEST_F(GameSaveTest, ALevelLeftMidwayResumesWithBoardUndoAndStatistics) {
    calls.mainLevel = 3;
    module().StartMainLevel(GameStartEntrance::ColdStart, "main_enter");
    EXPECT_EQ(notified, 1);
    PlayPours(2);
    game().AddPlayTime(12.5f);
    // Copies are taken now because game() refers to another object after the restart.
    const auto board = Units(game().Bottles);
    const auto undo = game().OpStack.Records();
    const auto stats = game::JsonUtil::ToJson(game().Stats);

    // No SaveGame call comes before this: the save that is resumed is the one written on the exit
    // event.
    RestartProcess();
    module().StartLevelFromSave(GameStartEntrance::ColdStart, true);
    EXPECT_EQ(Units(game().Bottles), board);
    EXPECT_EQ(game().OpStack.Records(), undo);
    EXPECT_EQ(game().OpStack.Count(), 2);
    EXPECT_EQ(game::JsonUtil::ToJson(game().Stats), stats);
    EXPECT_EQ(game().ExtraInfo.main_level, 3);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(notified, 0);  // the game continues; no start is announced
    // Two undos back to the starting board show that the restored records fit the restored
    // bottles, not merely that their number is right.
    EXPECT_TRUE(game().Undo());
    EXPECT_TRUE(game().Undo());
    EXPECT_EQ(Units(game().Bottles), FreshBoard(3));
}

TEST_F(GameSaveTest, AWonLevelDeletesTheSaveAndTheNextStartIsFresh) {
    calls.mainLevel = 1;
    module().SetSaveKey(std::string(kKey));
    game().SetupMainLevel(GameStartEntrance::ColdStart, GamePlayMode::Normal, 1, "main_enter");
    ASSERT_TRUE(
        game().SetupLevel(WaterLevelData::Custom(1, 2, 1, 0, false, false, {"0,1", "1,0"}), true));
    std::vector<game::PackData> packs;
    // Leaves {0}, {1,0}, {1}. The save made here exists so that the win has something to delete.
    ASSERT_TRUE(game().TryPour(0, 2, packs));
    module().SaveGame();
    ASSERT_TRUE(SaveTool::HasKey(kKey));
    // The last two pours give {0,0} and then {1,1}, which wins the level.
    ASSERT_TRUE(game().TryPour(1, 0, packs));
    ASSERT_TRUE(game().TryPour(1, 2, packs));
    ASSERT_TRUE(game().IsWin);
    // The progress is the fixture's own value, so the test advances it as a win would.
    calls.mainLevel = 2;

    RestartProcess();
    // The exit event also ran on the won game and did not write the save again.
    EXPECT_FALSE(SaveTool::HasKey(kKey));
    module().StartLevelFromSave(GameStartEntrance::ColdStart, true);
    EXPECT_EQ(game().ExtraInfo.main_level, 2);
    EXPECT_EQ(Units(game().Bottles), FreshBoard(2));
    EXPECT_EQ(game().OpStack.Count(), 0);
    EXPECT_EQ(notified, 1);
}

TEST_F(GameSaveTest, ACrashAfterAWinDoesNotBringTheWonLevelBackAsTheNextOne) {
    calls.mainLevel = 3;
    module().StartMainLevel(GameStartEntrance::ColdStart, "main_enter");
    PlayPours(1);
    module().SaveGame();
    SaveTool::Save();
    // The win advanced the progress and flushed it; the process died before the
    // key was deleted.
    calls.mainLevel = 4;
    RestartProcess();
    module().StartLevelFromSave(GameStartEntrance::ColdStart, true);
    // The save is for level 3 and the progress says 4. A save behind the progress is explained by
    // a win, so it is dropped with a warning and not kept aside as unreadable.
    EXPECT_EQ(game().ExtraInfo.main_level, 4);
    EXPECT_EQ(Units(game().Bottles), FreshBoard(4));
    EXPECT_EQ(game().OpStack.Count(), 0);
    EXPECT_TRUE(log.has(engine::LogKind::Warning, "Game save of level 3 dropped"));
}

TEST_F(GameSaveTest, AnUnreadableOrInconsistentSaveStartsFreshAndIsKeptAside) {
    calls.mainLevel = 3;
    module().StartMainLevel(GameStartEntrance::ColdStart, "main_enter");
    PlayPours(2);
    const std::string good = game().ToSaveJson();
    // Parses the good save anew for each edit, so a case differs from a valid save by its own
    // change alone.
    auto edit = [&](auto change) {
        engine::Json j = *engine::parse_json(good);
        change(j);
        return engine::dump_json(j);
    };
    struct Case {
        const char* name;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"not json", "{\"mode\":0,"},
        {"not a record", "[1,2,3]"},
        {"a bottle too many",
         edit([](engine::Json& j) { j["datalist"].push_back(j["datalist"][0]); })},
        {"a bottle missing", edit([](engine::Json& j) { j["datalist"].erase(0); })},
        {"a unit recoloured", edit([](engine::Json& j) {
             // Takes the first bottle that has units, since the pours may have emptied bottle 0.
             for (auto& b : j["datalist"])
                 if (!b["colorList"].empty()) {
                     b["colorList"][0] = 40;
                     break;
                 }
         })},
        {"overfull bottle", edit([](engine::Json& j) {
             for (auto& b : j["datalist"])
                 if (!b["colorList"].empty()) {
                     b["capacity"] = 1;
                     break;
                 }
         })},
        {"another level's cells", edit([](engine::Json& j) {
             auto& cells = j["levelData"]["total_colors"];
             // Writes 1 over a 0 and 0 over anything else, so the cell differs from the good save
             // whatever colour it had.
             cells[0] = cells[0].get<int>() == 0 ? 1 : 0;
         })},
        {"a level that does not build",
         edit([](engine::Json& j) { j["levelData"]["bottle_capacity"] = 99; })},
        {"undo beyond the board", edit([](engine::Json& j) {
             // Undo records are stored as JSON text inside the JSON, hence the string. Entry 0
             // exists because two pours were played, and bottle 40 is not on the board.
             j["opStack"]["opSaveStrList"][0] =
                 R"({"type":0,"bottle_idx_minus":0,"bottle_idx_add":40,"change_count":1,"color_code":0})";
         })},
        {"a number for the record", "42"},
        {"a number for its level", edit([](engine::Json& j) { j["levelData"] = 5; })},
        {"a number for its bottles", edit([](engine::Json& j) { j["datalist"] = 5; })},
        {"unknown play mode", edit([](engine::Json& j) { j["gamePlayMode"] = -1; })},
        {"unknown game mode", edit([](engine::Json& j) { j["mode"] = 9; })},
        // No win moves the progress back, so nothing explains a save ahead of it.
        {"a level ahead of the current one",
         edit([](engine::Json& j) { j["extraInfo"]["main_level"] = 4; })},
        {"the biggest int as its level",
         edit([](engine::Json& j) { j["extraInfo"]["main_level"] = 2147483647; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The restart comes first because its exit event saves the running game and would
        // overwrite the broken text.
        RestartProcess();
        SaveTool::SetString(kKey, c.text);
        // Cleared so that the check below cannot pass on text kept aside by an earlier case.
        SaveTool::DeleteKey(WaterGameModule::kUnreadableKey);
        module().StartLevelFromSave(GameStartEntrance::ColdStart, true);
        EXPECT_EQ(game().ExtraInfo.main_level, 3);
        EXPECT_EQ(Units(game().Bottles), FreshBoard(3));
        EXPECT_EQ(game().OpStack.Count(), 0);
        EXPECT_EQ(SaveTool::GetString(WaterGameModule::kUnreadableKey), c.text);
        // Unlike a resume, the fresh start is announced, once.
        EXPECT_EQ(notified, 1);
    }
    EXPECT_TRUE(log.has(engine::LogKind::Error, "TryLoadSave:"));
}

TEST_F(GameSaveTest, ANumberStoredUnderTheSaveKeyIsKeptAside) {
    calls.mainLevel = 3;
    struct Case {
        const char* name;
        std::function<void(engine::StoredSettings&)> store;
        std::string aside;
    };
    // The values are written straight to the store with their own types, and each is expected
    // aside as text. 0.5 is exact in binary, so its text has no rounding digits.
    const std::vector<Case> cases = {
        {"integer", [](engine::StoredSettings& s) { s.set_int(kKey, 42); }, "42"},
        {"float", [](engine::StoredSettings& s) { s.set_float(kKey, 0.5f); }, "0.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestartProcess();
        SaveTool::DeleteKey(WaterGameModule::kUnreadableKey);
        c.store(*SaveTool::Store());
        module().StartLevelFromSave(GameStartEntrance::ColdStart, true);
        EXPECT_EQ(Units(game().Bottles), FreshBoard(3));
        EXPECT_EQ(SaveTool::GetString(WaterGameModule::kUnreadableKey), c.aside);
        EXPECT_TRUE(log.has(engine::LogKind::Error, "Game save kept aside"));
    }
}

TEST_F(GameSaveTest, ASaveOfALevelPastTheLastIsRefusedEvenWhenTheProgressAgrees) {
    // A progress that does not bound its number: the save check still does, so the
    // level after it (main_level + 1) stays inside an int.
    const int level = game::IUserProgress::kMaxMainLevel + 1;
    calls.mainLevel = level;
    module().SetSaveKey(std::string(kKey));
    game().SetupMainLevel(GameStartEntrance::ColdStart, GamePlayMode::Normal, level, "x");
    // The board is that of built-in level 3, a valid one, so the level number is what the save is
    // refused for.
    ASSERT_TRUE(game().SetupLevel(WaterLevelsConfigManager::BuiltInLevel(3), true));
    PlayPours(1);
    module().SaveGame();
    // Read before the restart. The exit event saves once more, but nothing has changed in the
    // game, so the text kept aside must equal this one.
    const std::string text = SaveTool::GetString(kKey);

    RestartProcess();
    module().StartLevelFromSave(GameStartEntrance::ColdStart, true);
    EXPECT_EQ(game().OpStack.Count(), 0);
    EXPECT_EQ(SaveTool::GetString(WaterGameModule::kUnreadableKey), text);
    EXPECT_TRUE(log.has(engine::LogKind::Error, "out of range"));
}

TEST_F(GameSaveTest, ASwapAfterResumeKeepsUndoOnTheSameBottles) {
    // Bottle 2 is the immovable special bottle; the layout wants it at index 0.
    calls.mainLevel = 7;
    module().SetTargetIndexSource([](GamePlayMode) { return std::optional<int>(0); });
    SaveSpecialBoardWithOnePour();
    // An ASSERT inside the helper ends the helper and not the test, so the test has to stop
    // itself.
    if (HasFatalFailure())
        return;

    RestartProcess();
    // The restart created a new module, which no longer has the source set above.
    module().SetTargetIndexSource([](GamePlayMode) { return std::optional<int>(0); });
    module().StartLevelFromSave(GameStartEntrance::ColdStart, true);
    ASSERT_TRUE(game().Bottles[0].isLimitMoveable);
    // Before the swap the board began {0,0}, {1,1,0,0}, {2,2,2}, {1,1}. Bottles 0 and 2 have
    // changed places, so the saved pour from 0 to 3 must now be undone from 3 to 2.
    EXPECT_EQ(Units(game().Bottles),
              (std::vector<std::vector<int>>{{2, 2, 2}, {1, 1, 0, 0}, {0, 0}, {1, 1}, {}}));
    ASSERT_TRUE(game().Undo());
    // The units go back to the bottle they came from, wherever it stands now.
    EXPECT_EQ(Units(game().Bottles),
              (std::vector<std::vector<int>>{{2, 2, 2}, {1, 1, 0, 0}, {0, 0, 1, 1}, {}, {}}));

    // Already in place: a second resume changes nothing.
    module().SaveGame();
    RestartProcess();
    module().SetTargetIndexSource([](GamePlayMode) { return std::optional<int>(0); });
    module().StartLevelFromSave(GameStartEntrance::ColdStart, true);
    EXPECT_EQ(Units(game().Bottles),
              (std::vector<std::vector<int>>{{2, 2, 2}, {1, 1, 0, 0}, {0, 0, 1, 1}, {}, {}}));
}

TEST_F(GameSaveTest, AResumedBoardKeepsItsPlacesWhileItsLayoutCannotBeRead) {
    calls.mainLevel = 7;
    SaveSpecialBoardWithOnePour();
    if (HasFatalFailure())
        return;
    const auto board = Units(game().Bottles);

    RestartProcess();
    // An empty result means no target index is known, unlike index 0 in the test above, so no
    // bottles are exchanged.
    module().SetTargetIndexSource([](GamePlayMode) { return std::optional<int>(); });
    module().StartLevelFromSave(GameStartEntrance::ColdStart, true);
    EXPECT_EQ(Units(game().Bottles), board);
    EXPECT_TRUE(game().Bottles[2].isLimitMoveable);
}

TEST_F(GameSaveTest, ResumingLevelOneResetsThePlayCounts) {
    PuzzleModules::SpecialLevelSave().AddPlayCount(348180, 4);
    calls.mainLevel = 1;
    module().SetSaveKey(std::string(kKey));
    game().SetupMainLevel(GameStartEntrance::ColdStart, GamePlayMode::Normal, 1, "x");
    ASSERT_TRUE(
        game().SetupLevel(WaterLevelData::Custom(1, 2, 1, 0, false, false, {"0,1", "1,0"}), true));
    std::vector<game::PackData> packs;
    ASSERT_TRUE(game().TryPour(0, 2, packs));
    // Writes the play count to the store. Marks that are still pending are cleared by the restart,
    // and the count would go with them.
    game::BaseModule::SaveAllDirty();
    RestartProcess();
    // Shows that the count survived the restart, so the 0 further down comes from resuming level
    // 1.
    ASSERT_EQ(PuzzleModules::SpecialLevelSave().GetPlayCount(348180), 4);
    module().StartLevelFromSave(GameStartEntrance::ColdStart, true);
    EXPECT_EQ(PuzzleModules::SpecialLevelSave().GetPlayCount(348180), 0);
    // The one pour is still on the stack, so the level was resumed and not started again.
    EXPECT_EQ(game().OpStack.Count(), 1);
}

TEST_F(GameSaveTest, SavingWithoutAKeyOrALevelWritesNothing) {
    module().SaveGame();  // no key yet
    EXPECT_FALSE(SaveTool::HasKey(kKey));
    // Text planted by hand, so the second SaveGame has something it could wrongly overwrite.
    SaveTool::SetString(kKey, "earlier");
    module().SetSaveKey(std::string(kKey));
    module().SaveGame();  // the game has no level: the earlier text stays
    EXPECT_EQ(SaveTool::GetString(kKey), "earlier");
}

}  // namespace
