// The modules the rest of the meta game reads all the time: progress, settings, statistics
// and the win reward.

#include <gtest/gtest.h>

#include "framework/json_util.h"
#include "meta/debug_options.h"
#include "meta/game_win_module.h"
#include "meta/statistics_module.h"
#include "meta/user_progress_module.h"
#include "meta/user_property_module.h"
#include "meta/user_settings_module.h"
#include "meta_fixture.h"

namespace {

using game::GameMode;
using game::ModuleRegistry;
using game::SaveTool;

// Tests here put a saved record in place, start the game and read the modules back through the
// registry. StartGame, WinLevel, log_ and events_ are inherited from MetaTest.
class ProgressModulesTest : public meta_test::MetaTest {
protected:
    // Writes the record as raw JSON rather than through the module, so a test can pair a main
    // level with a special index that does not belong to it, such as 20 with 5. Call it before
    // StartGame, because the record is read at start.
    void StoreProgress(int main, int special = 1) {
        SaveTool::SetString(game::UserProgressModule::kSaveKey,
                            R"({"curMainLevel":)" + std::to_string(main) +
                                R"(,"curSpecialLevel":)" + std::to_string(special) + "}");
    }
    game::UserProgressModule& progress() { return ModuleRegistry::userProgress(); }
    game::StatisticsModule& statistics() { return ModuleRegistry::statistics(); }
};

// The strings pin field names, field order and default values together. A last_challenge_save_key
// that was never set is written as null, not as an empty string.
TEST_F(ProgressModulesTest, RecordsAreWrittenInDeclarationOrder) {
    EXPECT_EQ(game::JsonUtil::ToJson(game::UserProgressSaveData{3, 2}),
              R"({"curMainLevel":3,"curSpecialLevel":2})");
    EXPECT_EQ(game::JsonUtil::ToJson(game::GameSettingsSaveData{true, false, true, false}),
              R"({"sound":true,"vibrate":false,"notif":true,"music":false})");
    EXPECT_EQ(game::JsonUtil::ToJson(game::StatisticsSaveData()),
              R"({"main_win_count":0,"dc_win_count":0,"special_win_count":0,)"
              R"("last_challenge_save_key":null})");
    EXPECT_EQ(game::JsonUtil::ToJson(game::GameWinSaveData()), R"({"reward_gained_count":0})");
}

TEST_F(ProgressModulesTest, AFreshInstallStartsAtMainLevelOneAndSpecialOne) {
    StartGame();
    EXPECT_EQ(progress().GetMainLevel(), 1);
    EXPECT_EQ(progress().GetSpecialLevel(), 1);
    EXPECT_EQ(game::UserProgressHook().GetCurrentMainLevel(), 1);
}

// After a win the special index is (main - 13) / 6 + 1 in whole numbers, taken from the new main
// level. Winning 18 leads to 19 and (19 - 13) / 6 + 1 = 2; winning 24 leads to 25 and index 3. At
// level 2 the formula alone would give 0, but the table expects 1.
TEST_F(ProgressModulesTest, AWinMovesTheLevelOnOnceAndTheSpecialIndexFollowsIt) {
    struct Case {
        GameMode mode;
        int storedMain;
        int storedSpecial;
        int main;
        int special;
    };
    constexpr int kLast = game::IUserProgress::kMaxMainLevel;
    // In the Special row the stored index 5 does not fit level 20, and the win replaces it with 2,
    // since (20 - 13) / 6 + 1 = 2. The stored index is therefore not an input to the result.
    const Case cases[] = {
        {GameMode::MainLevel, 1, 1, 2, 1},
        {GameMode::MainLevel, 12, 1, 13, 1},
        {GameMode::MainLevel, 18, 1, 19, 2},
        {GameMode::MainLevel, 24, 2, 25, 3},
        // Other modes move no level; the index is worked out from the main level again.
        {GameMode::Special, 20, 5, 20, 2},
        {GameMode::DailyChallenge_1, 7, 1, 7, 1},
        // The last level is played again.
        {GameMode::MainLevel, kLast, 1, kLast, (kLast - 13) / 6 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(c.mode) << " at " << c.storedMain);
        // Modules are reset and the record is written before StartGame, so each case loads its own
        // levels and not those the previous case left in memory.
        ResetModules();
        StoreProgress(c.storedMain, c.storedSpecial);
        StartGame();
        WinLevel(c.mode, c.storedMain);
        EXPECT_EQ(progress().GetMainLevel(), c.main);
        EXPECT_EQ(progress().GetSpecialLevel(), c.special);
        EXPECT_EQ(game::UserProgressHook().GetCurrentMainLevel(), c.main);
        // The dirty flag is expected even when neither number changes, as in the DailyChallenge_1
        // row.
        EXPECT_TRUE(progress().IsDirty());
    }
}

// A level outside the allowed range is replaced by 1 and not moved to the nearest limit: 1000001
// becomes 1, just as 0 does. The last record has text where a number belongs and no special level
// at all, and both still read as 1.
TEST_F(ProgressModulesTest, AStoredLevelThatIsNoLevelStartsAtOne) {
    for (const char* stored :
         {R"({"curMainLevel":0,"curSpecialLevel":-2})",
          R"({"curMainLevel":1000001,"curSpecialLevel":0})", R"({"curMainLevel":"x"})"}) {
        SCOPED_TRACE(stored);
        ResetModules();
        SaveTool::SetString(game::UserProgressModule::kSaveKey, stored);
        StartGame();
        EXPECT_EQ(progress().GetMainLevel(), 1);
        EXPECT_EQ(progress().GetSpecialLevel(), 1);
    }
}

TEST_F(ProgressModulesTest, SettingsReadOffUntilLoadedThenFollowTheRecord) {
    // The reference is taken before StartGame and used after it, so the test also relies on
    // loading filling the existing module object instead of replacing it.
    game::UserSettingsModule& settings = ModuleRegistry::userSettings();
    EXPECT_FALSE(settings.IsSoundOn());
    EXPECT_FALSE(settings.IsMusicOn());
    EXPECT_FALSE(settings.IsVibrateOn());
    EXPECT_FALSE(settings.IsNotifOn());
    SaveTool::SetString(game::UserSettingsModule::kSaveKey,
                        R"({"sound":true,"vibrate":false,"notif":true,"music":false})");
    StartGame();
    EXPECT_TRUE(settings.IsSoundOn());
    EXPECT_FALSE(settings.IsMusicOn());
    EXPECT_FALSE(settings.IsVibrateOn());
    // Loading a record is not a change, so nothing is due to be written back.
    EXPECT_FALSE(settings.IsDirty());
}

TEST_F(ProgressModulesTest, SoundAndMusicSwitchesRaiseTheirEventsAndAreWritten) {
    StartGame();
    game::UserSettingsModule& settings = ModuleRegistry::userSettings();
    // Writes out whatever start-up left dirty, so that the IsDirty check further down can only be
    // answered by the setters.
    game::BaseModule::SaveAllDirty();
    std::vector<std::string> raised;
    // The listeners are kept in named variables because removal is given the same object that was
    // added.
    const game::UserSettingsModule::Listener sound = [&](bool on) {
        raised.push_back(std::string("sound ") + (on ? "on" : "off"));
    };
    const game::UserSettingsModule::Listener music = [&](bool on) {
        raised.push_back(std::string("music ") + (on ? "on" : "off"));
    };
    settings.AddSoundChanged(sound);
    settings.AddMusicChanged(music);
    settings.SetSound(false);
    settings.SetMusic(false);
    settings.SetVibrate(false);
    settings.RemoveSoundChanged(sound);
    // The sound listener is gone by now, so this change adds nothing to the raised list, yet the
    // new value must still reach the saved record. That is why the list ends at "music off" while
    // the record says sound is true.
    settings.SetSound(true);
    EXPECT_EQ(raised, (std::vector<std::string>{"sound off", "music off"}));
    EXPECT_TRUE(settings.IsDirty());
    game::BaseModule::SaveAllDirty();
    EXPECT_EQ(SaveTool::GetString(game::UserSettingsModule::kSaveKey),
              R"({"sound":true,"vibrate":false,"notif":true,"music":false})");
    EXPECT_EQ(settings.ToJson(), SaveTool::GetString(game::UserSettingsModule::kSaveKey));
}

// DailyChallenge_1 raises no counter but still marks the record dirty. GetTotalWins includes daily
// challenge wins and GetMainAndSpecialWins leaves them out, so the DailyChallenge_2 row gives 1
// and 0.
TEST_F(ProgressModulesTest, WinsAreCountedPerModeAndEveryWinMarksTheStatistics) {
    struct Case {
        GameMode mode;
        int main, dc, special;
    };
    const Case cases[] = {
        {GameMode::MainLevel, 1, 0, 0},
        {GameMode::Special, 0, 0, 1},
        {GameMode::DailyChallenge_2, 0, 1, 0},
        {GameMode::DailyChallenge_1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        ResetModules();
        // Without this, a count saved by an earlier case could be loaded again and the expected
        // values of 0 and 1 would no longer hold.
        SaveTool::DeleteKey(game::StatisticsModule::kSaveKey);
        StartGame();
        game::BaseModule::SaveAllDirty();
        // Guards the check after the win: a flag already set here would make that check pass
        // whatever the win does.
        ASSERT_FALSE(statistics().IsDirty());
        WinLevel(c.mode, 3);
        EXPECT_TRUE(statistics().IsDirty());
        EXPECT_EQ(statistics().SaveData().main_win_count, c.main);
        EXPECT_EQ(statistics().SaveData().dc_win_count, c.dc);
        EXPECT_EQ(statistics().SaveData().special_win_count, c.special);
        EXPECT_EQ(statistics().GetTotalWins(), c.main + c.dc + c.special);
        EXPECT_EQ(statistics().GetMainAndSpecialWins(), c.main + c.special);
    }
}

TEST_F(ProgressModulesTest, AnUnknownModeIsLoggedAndStillMarksTheStatistics) {
    StartGame();
    game::BaseModule::SaveAllDirty();
    game::WaterGame g;
    // A cast from a number outside the modes in use reaches the branch for unknown types.
    // OnGameWon is called directly, so only the statistics module sees this game.
    g.Mode = static_cast<GameMode>(9);
    statistics().OnGameWon(g);
    EXPECT_TRUE(log_.has(engine::LogKind::Error, "[Statistics] Statistics unkown type:"));
    EXPECT_TRUE(statistics().IsDirty());
    EXPECT_EQ(statistics().GetTotalWins(), 0);
}

// Coins are added to Count at once but also to Cache, and the shown number is what remains without
// the cached part: 20 - 20 = 0. The Special win adds nothing, so two main wins make 2 x 10 = 20.
TEST_F(ProgressModulesTest, EachMainWinCreditsTenCoinsHeldForTheFlyingEffect) {
    StartGame();
    game::UserPropertyModule& property = ModuleRegistry::userProperty();
    WinLevel(GameMode::MainLevel, 3);
    WinLevel(GameMode::MainLevel, 4);
    WinLevel(GameMode::Special, 4);
    EXPECT_EQ(property.coinData.Count, 20);
    EXPECT_EQ(property.coinData.Cache, 20);
    EXPECT_EQ(property.coinData.GetShownCount(), 0);
    EXPECT_TRUE(ModuleRegistry::gameWin().IsDirty());
    int received = 0;
    for (const auto& e : events_) {
        if (e.name != "coins_receive")
            continue;
        ++received;
        // Parameters are read by position, index 2 for the amount and index 3 for the source.
        // Reordering them, or sending the amount as another type, makes std::get throw and fails
        // the test.
        EXPECT_EQ(std::get<int>(e.params.at(2).Value()), 10);
        EXPECT_EQ(std::get<std::string>(e.params.at(3).Value()), "level_reward");
    }
    EXPECT_EQ(received, 2);
}

// The cheat goes into the same main win counter that real wins use, so the statistics getter sees
// the 5 and the record becomes dirty.
TEST_F(ProgressModulesTest, TheDebugOptionsAddMainWins) {
    StartGame();
    game::DebugOptions options;
    options.win_add_count = 5;
    options.SetCheatNotifCount();
    EXPECT_EQ(options.AllLevel_WinCount(), 5);
    EXPECT_EQ(statistics().GetMainAndSpecialWins(), 5);
    EXPECT_TRUE(statistics().IsDirty());
}

// The getter returns an empty string both for a key that was never set and for a cleared one. Only
// the saved JSON tells them apart: null before the first set, "" after a clear.
TEST_F(ProgressModulesTest, TheChallengeKeyIsNullUntilSetAndEmptyOnceCleared) {
    StartGame();
    EXPECT_EQ(statistics().GetLastChallengeSaveKey(), "");
    statistics().SetLastChallengeSaveKey("dc_2024_3_10");
    EXPECT_EQ(statistics().GetLastChallengeSaveKey(), "dc_2024_3_10");
    statistics().ClearLastChallengeSaveKey();
    game::BaseModule::SaveAllDirty();
    EXPECT_EQ(SaveTool::GetString(game::StatisticsModule::kSaveKey),
              R"({"main_win_count":0,"dc_win_count":0,"special_win_count":0,)"
              R"("last_challenge_save_key":""})");
}

}  // namespace
