/*
 * Checks the install record that the global data module keeps in the settings store. Init reads
 * the stored JSON, or starts a new record, counts the start, adds the running build if it is newer
 * and writes the result back. The start-up tests therefore put text in the store where they need
 * it, run Init on a new module and parse the store again to see what was saved. Expected times are
 * worked out from the same clock that the module uses.
 */
#include "meta/game_global_data_module.h"

#include <gtest/gtest.h>

#include "framework/device_param.h"
#include "framework/json_util.h"
#include "meta_fixture.h"

namespace {

using game::GameGlobalDataModule;
using game::GameGlobalSaveData;
using game::SaveTool;

class GameGlobalDataTest : public meta_test::MetaTest {
protected:
    // Local now (UTC+2) in seconds since 2023-01-01.
    static int LocalNowSeconds() {
        return game::DateTimeTool::ToSeconds(game::DateTimeTool::Now());
    }
    static int Build() { return game::GameVersionSettings::GetBuildNumber(); }

    // Dereferences the parse result without a check, so it may only be called once a readable
    // record is stored, which here means after Init.
    GameGlobalSaveData Stored() {
        return *game::JsonUtil::FromJson<GameGlobalSaveData>(
            SaveTool::GetString(GameGlobalDataModule::kSaveKey));
    }
};

TEST_F(GameGlobalDataTest, TheRecordIsWrittenInDeclarationOrder) {
    GameGlobalSaveData record;
    record.active_versions = {3, 5};
    record.active_time = {10, 20};
    record.RegisterVersion = 3;
    record.install_datetime = 10;
    record.coldBootTimes = 2;
    // Compares the exact text, so reordering or renaming a field of the struct shows up here as a
    // change of the saved format.
    EXPECT_EQ(game::JsonUtil::ToJson(record),
              R"({"active_versions":[3,5],"active_time":[10,20],"RegisterVersion":3,)"
              R"("install_datetime":10,"coldBootTimes":2})");
}

TEST_F(GameGlobalDataTest, TheFirstRunRecordsTheInstall) {
    GameGlobalDataModule module;
    module.Init();
    const int now = LocalNowSeconds();
    const GameGlobalSaveData stored = Stored();
    EXPECT_EQ(stored.coldBootTimes, 1);
    EXPECT_TRUE(module.IsFirstColdBoot());
    EXPECT_EQ(stored.active_versions, std::vector<int>{Build()});
    // An exact match is possible only because the clock does not move between Init and the reading
    // of now.
    EXPECT_EQ(stored.active_time, std::vector<int>{now});
    EXPECT_EQ(stored.install_datetime, now);
    EXPECT_EQ(stored.RegisterVersion, Build());
    EXPECT_EQ(module.RegisterVersion(), Build());
    // Installed at 11:30 local time (09:30 UTC in a zone 2 hours east), 17:30 in UTC+8.
    EXPECT_EQ(module.FirstStartDateText, "2024-03-10-11-30-00");
    EXPECT_EQ(module.FirstStartDateUtc8 - module.FirstStartDate, std::chrono::hours(6));
}

TEST_F(GameGlobalDataTest, LaterStartsCountColdBootsAndAddOnlyNewerBuilds) {
    struct Case {
        int lastBuild;  // of the stored record
        bool added;
    };
    // Only a build above the last stored one is added: {1, Build() - 1} grows to three entries,
    // while an equal build, or a stored one 7 higher as after a downgrade, leaves two.
    for (const Case c : {Case{Build() - 1, true}, Case{Build(), false}, Case{Build() + 7, false}}) {
        SCOPED_TRACE(c.lastBuild);
        GameGlobalSaveData before;
        before.active_versions = {1, c.lastBuild};
        // The two lists run in parallel, one time for each build, so they have to grow together.
        before.active_time = {100, 200};
        before.RegisterVersion = 1;
        before.install_datetime = 100;
        before.coldBootTimes = 4;
        SaveTool::SetString(GameGlobalDataModule::kSaveKey, game::JsonUtil::ToJson(before));
        GameGlobalDataModule module;
        module.Init();
        const GameGlobalSaveData after = Stored();
        EXPECT_EQ(after.coldBootTimes, 5);
        EXPECT_FALSE(module.IsFirstColdBoot());
        EXPECT_EQ(after.RegisterVersion, 1);
        EXPECT_EQ(after.install_datetime, 100);
        EXPECT_EQ(after.active_versions.size(), c.added ? 3u : 2u);
        EXPECT_EQ(after.active_time.size(), c.added ? 3u : 2u);
        // The first start comes from the stored install time, not from this run: 100 s after the
        // epoch.
        EXPECT_EQ(module.FirstStartDate, game::DateTimeTool::Epoch + std::chrono::seconds(100));
    }
}

TEST_F(GameGlobalDataTest, ADamagedRecordStartsAfreshAndIsKeptAside) {
    SaveTool::SetString(GameGlobalDataModule::kSaveKey, "{\"coldBootTimes\":");
    GameGlobalDataModule module;
    module.Init();
    EXPECT_TRUE(log_.has(engine::LogKind::Error, "GameGlobalSaveDataParseSaveData:"));
    // The count is 1 because the damaged text contributes nothing: a new record starts at 0 and
    // this start is added.
    EXPECT_EQ(Stored().coldBootTimes, 1);
    // The unreadable text is kept word for word under a second key, since the new record has taken
    // its place under the first.
    EXPECT_EQ(SaveTool::GetString(game::BaseModule::UnreadableKey(GameGlobalDataModule::kSaveKey)),
              "{\"coldBootTimes\":");
}

}  // namespace
