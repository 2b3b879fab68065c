/*
 * Checks how the model's records are written to JSON and read back. Text and Read convert in the
 * two directions, and expected texts are mostly compared whole, so key names, key order and number
 * format all count. Other tests feed in missing, mistyped or broken values and expect defaults,
 * with the good parts kept. Full saves go through WaterGame itself, out by ToSaveJson and in by
 * LoadFromSave. These are plain tests without PuzzleTest, so its fake hooks are not installed.
 */
#include <gtest/gtest.h>

#include "puzzle/custom_levels.h"
#include "puzzle/level_records.h"
#include "puzzle/water_game.h"
#include "puzzle_fixture.h"

namespace {

using engine::Json;

// The comparisons depend on Json keeping keys in the order they were added; a type that sorted
// them would break nearly every expected text here.
template <typename T>
std::string Text(const T& record) {
    return engine::dump_json(Json(record));
}

template <typename T>
T Read(std::string_view text) {
    auto parsed = engine::parse_json(text);
    // GoogleTest's ASSERT macros cannot be used in a function that returns a value. A text that
    // does not parse marks the test as failed and yields a default record instead.
    EXPECT_TRUE(parsed) << text;
    return parsed ? parsed->get<T>() : T();
}

TEST(RecordsJson, BottleData) {
    // isLimitUnlockColor is not passed in, yet the text below expects true: it follows from the
    // unlock colour 4. A bottle with colour -1 is written with false, as the game save test shows.
    game::BottleData b(2, 5, 4, 3, {1, 1, 7}, true, {9}, 4, true);
    b.uncoverRemainingCount = 2;
    b.uncoverTargetColor = 7;
    b.isPacked = true;
    const std::string text =
        R"({"index":2,"maskBit":5,"max_capacity":4,"capacity":3,"colorList":[1,1,7],)"
        R"("isLimitMoveable":true,"isRequireNeighborFinish":true,"unlockColorId":4,)"
        R"("isLimitUnlockColor":true,"skippedColors":[9],"uncoverRemainingCount":2,)"
        R"("uncoverTargetColor":7,"isPacked":true})";
    EXPECT_EQ(Text(b), text);
    const auto back = Read<game::BottleData>(text);
    EXPECT_EQ(Text(back), text);
    // The counts are not part of the text, so reading has to rebuild them from colorList: two
    // units of 1 and one of 7.
    EXPECT_EQ(back.colorCountDic, (std::map<int, int>{{1, 2}, {7, 1}}));
}

TEST(RecordsJson, BottleDataReadsDefaultsForMissingOrDamagedFields) {
    // A value of the wrong type counts as missing: the string index and the fractional mask become
    // 0, and the number 1 is not taken for true. Inside colorList the bad entries are skipped one
    // by one, so 2 and 3 remain.
    const auto b = Read<game::BottleData>(
        R"({"index":"x","maskBit":1.5,"colorList":[2,"a",3,true],"isPacked":1})");
    EXPECT_EQ(b.index, 0);
    EXPECT_EQ(b.maskBit, 0);
    EXPECT_EQ(b.colorList, (std::vector<int>{2, 3}));
    // For colour ids the default is -1 and not 0.
    EXPECT_EQ(b.unlockColorId, -1);
    EXPECT_EQ(b.uncoverTargetColor, -1);
    EXPECT_FALSE(b.isPacked);
    EXPECT_EQ(b.ColorSortCount(), 2);
    // An array where an object belongs gives an empty record, not an error.
    EXPECT_EQ(Read<game::BottleData>("[1,2]").colorList.size(), 0u);
}

TEST(RecordsJson, UndoRecordAndStack) {
    const game::WaterOperate op(game::WaterOperateType::Pour, 3, 1, 2, 5);
    const std::string text =
        R"({"type":0,"bottle_idx_minus":3,"bottle_idx_add":1,"change_count":2,"color_code":5})";
    EXPECT_EQ(Text(op), text);
    EXPECT_EQ(Read<game::WaterOperate>(text), op);
    EXPECT_EQ(Read<game::WaterOperate>("{}"), game::WaterOperate());

    game::WaterPlayOpStack stack;
    stack.Push(op);
    stack.Push(game::WaterOperate(game::WaterOperateType::Pour, 0, 2, 1, 1));
    EXPECT_EQ(stack.opSaveStrList.front(), text);  // the stack writes what the JSON writer writes
    // The stack is saved as a list of strings, each holding a record's own JSON, which is why the
    // inner quotes are escaped.
    EXPECT_EQ(Text(stack), R"({"opSaveStrList":[")" +
                               std::string(R"({\"type\":0,\"bottle_idx_minus\":3,)") +
                               R"(\"bottle_idx_add\":1,\"change_count\":2,\"color_code\":5}",)" +
                               R"("{\"type\":0,\"bottle_idx_minus\":0,\"bottle_idx_add\":2,)" +
                               R"(\"change_count\":1,\"color_code\":1}"]})");
    const auto back = Read<game::WaterPlayOpStack>(Text(stack));
    ASSERT_EQ(back.Count(), 2);
    // Records are rebuilt from the saved strings in the order they were pushed, so the oldest
    // comes first.
    EXPECT_EQ(back.Records()[0], op);
}

TEST(RecordsJson, ADamagedUndoTextIsDroppedAndTheRestKept) {
    testing_support::CapturedLog log;
    game::WaterPlayOpStack stack;
    // One good record, one text that does not parse, and one that parses but is an array where an
    // object is needed.
    stack.opSaveStrList = {
        R"({"type":0,"bottle_idx_minus":1,"bottle_idx_add":0,"change_count":1,"color_code":2})",
        "{broken", "[]"};
    // The list was assigned directly, past Push, so the records must be rebuilt by hand. The
    // rebuild also removes the bad texts from the list, and a later save no longer carries them.
    stack.RebuildFromSaved();
    EXPECT_EQ(stack.Count(), 1);
    EXPECT_EQ(stack.opSaveStrList.size(), 1u);
    EXPECT_TRUE(log.has(engine::LogKind::Error, "RebuildFromSaved: bad record {broken"));
}

TEST(RecordsJson, BagsAndModeDetails) {
    EXPECT_EQ(Text(game::BagData(3, -1, false)), R"({"index":3,"color":-1,"isValid":false})");
    EXPECT_EQ(Read<game::BagData>(R"({"index":1,"color":4,"isValid":true})"),
              game::BagData(1, 4, true));
    game::ModeExtraInfo info{12, 2024, 5, 17, 2, 8};
    const std::string text =
        R"({"main_level":12,"year":2024,"month":5,"day":17,"level_type":2,"special_level":8})";
    EXPECT_EQ(Text(info), text);
    EXPECT_EQ(Read<game::ModeExtraInfo>(text), info);
}

TEST(RecordsJson, Statistics) {
    game::AnalyseStats s;
    s.time_limit = true;
    // Sets both the limit and the limit in use, so both appear as 90 below.
    s.SetTimeLimit(90);
    // Advances both clocks. The operation log keeps time in milliseconds, so the entries that
    // follow are stamped 1250.
    s.AddTime(1.25f);
    s.restart_times = 1;
    // The pour, the undo and the added capacity of 4 log "0_2", "un" and "add_4", which makes
    // moveWaterStep_md_log 3. Adding a capacity of 0 logs nothing.
    s.RecordPour(0, 2);
    s.RecordCompletion();
    s.RecordUndo();
    s.AddExtraCapacity(4);
    s.AddExtraCapacity(0);
    // RecordPour does not touch this counter; the test sets it by hand, separately from the logged
    // steps.
    s.moveWaterStep = 1;
    s.undoOpUsedCount = 1;
    s.noacts_times = 2;
    s.start_type = "win_next";
    s.used_items = {"undo", "bottle"};
    const std::string text =
        R"({"time_limit":true,"time_sec_limit":90,"time_sec_limit_use":90,)"
        R"("game_secs_dont_reset":1.25,"game_secs":1.25,"restart_times":1,"win_stars":0,)"
        R"("extra_capcity":4,"moveWaterStep":1,"moveWaterStep_md_log":3,"undoOpUsedCount":1,)"
        R"("reveal":0,"over_time_limit_count":0,"noacts_times":2,"start_type":"win_next",)"
        R"("used_items":["undo","bottle"],"completeRate":[1],"pop_oplist":["0_2","un","add_4"],)"
        R"("pop_tslist":[1250,1250,1250]})";
    EXPECT_EQ(Text(s), text);
    EXPECT_EQ(Text(Read<game::AnalyseStats>(text)), text);
}

TEST(RecordsJson, StatisticsResets) {
    game::AnalyseStats s;
    s.SetTimeLimit(60);
    s.time_sec_limit_use = 10;
    s.AddTime(3);
    // Written directly, not through AddExtraCapacity, so no log entry exists for it until the
    // replay reset adds one.
    s.extra_capcity = 4;
    s.RecordPour(1, 0);
    s.RecordCompletion();
    s.moveWaterStep = 1;
    s.start_type = "main_enter";
    // A replay restores the limit in use from 10 to 60 and zeroes game_secs, while
    // game_secs_dont_reset keeps its 3 seconds. Extra capacity survives, so the fresh log opens
    // with "add_4" at time 0 and the logged step count is 1, not 0.
    s.ResetForReplay();
    EXPECT_EQ(s.restart_times, 1);
    EXPECT_EQ(s.time_sec_limit_use, 60);
    EXPECT_EQ(s.start_type, "level_replay");
    EXPECT_EQ(s.game_secs, 0);
    EXPECT_FLOAT_EQ(s.game_secs_dont_reset, 3);
    EXPECT_EQ(s.moveWaterStep, 0);
    EXPECT_EQ(s.pop_oplist, std::vector<std::string>{"add_4"});
    EXPECT_EQ(s.pop_tslist, std::vector<int>{0});
    EXPECT_EQ(s.moveWaterStep_md_log, 1);
    EXPECT_TRUE(s.completeRate.empty());

    // Starting a level also clears what a replay keeps: restart count, extra capacity and total
    // time. With no extra capacity left, the log starts empty.
    s.ResetForLevel();
    EXPECT_EQ(s.restart_times, 0);
    EXPECT_EQ(s.extra_capcity, 0);
    EXPECT_EQ(s.game_secs_dont_reset, 0);
    EXPECT_TRUE(s.pop_oplist.empty());
    EXPECT_EQ(s.start_type, "level_replay");  // kept, as are the limits
    EXPECT_EQ(s.time_sec_limit, 60);
}

TEST(RecordsJson, LevelRecord) {
    game::WaterLevelData l =
        game::WaterLevelData::SingleHigh(31, -9, 8, 1, 2, 4, 1, 0.85f, {1}, 0, 0, {3}, 2);
    l.game_start_version = 120;
    l.level_index = 44;
    // The number after P is read as hexadecimal, so 21 becomes 33. I1-2 gives the list [1,2], and
    // the absent N gives an empty list.
    l.specialRule = game::SpecialRule::Parse("_P21_C0_I1-2");
    // win_rate is a float and must be written as 0.85, not with the digits it gains when widened
    // to double.
    const std::string text =
        R"({"level_id":31,"randSeed":-9,"bottle_capacity":8,"mask_count":0,)"
        R"("total_colors":[0,0,0,0],"maskBits":[3],"empty_bottle_count":1,)"
        R"("empty_bottle_capacity":4,"win_rate":0.85,"maskLayoutId":2,"game_start_version":120,)"
        R"("exp_group":0,"level_index":44,"colorCount":0,"adBottleCount":1,)"
        R"("specialRule":{"P":33,"C":[0],"I":[1,2],"N":[]},"isHighImmovableGame":true,)"
        R"("high_begin":2,"high_bottle_count":1,"specialSkippedColor":0,"isSpecialShapeGame":true,)"
        R"("isMultiSpecialShapeGame":false,"multy_high_begin":[],"multy_high_bottle_capacity":[],)"
        R"("multy_high_target_color":[],"multy_high_target_index":[],"targetIndex":0,)"
        R"("isDeliverGame":false,"deliver_bottle_data":"","deliver_bag_data":"",)"
        R"("playModeLayoutBottleCount":0})";
    EXPECT_EQ(Text(l), text);
    EXPECT_EQ(Text(Read<game::WaterLevelData>(text)), text);
    // The default is 1 here, so an absent key must not be read as 0.
    EXPECT_EQ(Read<game::WaterLevelData>("{}").adBottleCount, 1);
}

TEST(RecordsJson, GameSave) {
    game::WaterGame g;
    g.SetupMainLevel(game::GameStartEntrance::PopWinNextLevel, game::GamePlayMode::Normal, 3,
                     "win_next");
    // Two bottles of capacity 2 with one unit of colour 1 each. The pour below empties bottle 0
    // and completes bottle 1, which puts one record on the undo stack.
    ASSERT_TRUE(
        g.SetupLevel(game::WaterLevelData::Custom(5, 2, 0, 0, false, false, {"1", "1"}), true));
    std::vector<game::PackData> packs;
    ASSERT_TRUE(g.TryPour(0, 1, packs));
    // Set by hand after the pour to a value this level would not produce, so the text shows that
    // the field itself is saved.
    g.MaskCount = 7;
    const std::string text = g.ToSaveJson();
    const std::string head =
        R"({"mode":0,"gamePlayMode":0,"maskCount":7,"entrance":1,)"
        R"("extraInfo":{"main_level":3,"year":0,"month":0,"day":0,"level_type":0,"special_level":0},)"
        R"("analyseStats":{"time_limit":false,)";
    EXPECT_EQ(text.substr(0, head.size()), head);
    const std::string bottles =
        R"("datalist":[{"index":0,"maskBit":0,"max_capacity":2,"capacity":2,"colorList":[],)"
        R"("isLimitMoveable":false,"isRequireNeighborFinish":false,"unlockColorId":-1,)"
        R"("isLimitUnlockColor":false,"skippedColors":[],"uncoverRemainingCount":0,)"
        R"("uncoverTargetColor":-1,"isPacked":false},)";
    EXPECT_NE(text.find(bottles), std::string::npos);
    const std::string tail =
        R"("opStack":{"opSaveStrList":["{\"type\":0,\"bottle_idx_minus\":0,\"bottle_idx_add\":1,)"
        R"(\"change_count\":1,\"color_code\":1}"]},"bagDataList":[],"bags_remaining":[],)"
        R"("hasPacked":false,"validBagCount":0})";
    // Without this check, a text shorter than the tail would make the subtraction wrap around and
    // substr throw.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    const auto parsed = engine::parse_json(text);
    ASSERT_TRUE(parsed);
    std::vector<std::string> order;
    for (const auto& item : parsed->items())
        order.push_back(item.key());
    EXPECT_EQ(order, (std::vector<std::string>{"mode", "gamePlayMode", "maskCount", "entrance",
                                               "extraInfo", "analyseStats", "datalist", "levelData",
                                               "opStack", "bagDataList", "bags_remaining",
                                               "hasPacked", "validBagCount"}));
}

TEST(RecordsJson, AnalyticsAndSettingsRecords) {
    EXPECT_EQ(Text(game::LevelInfo(12, 4711, game::GameMode::Special, 24, 1, 0.85f)),
              R"({"level":12,"levelId":4711,"type":1,"sort":24,"unkown":1,"winRate":0.85})");
    EXPECT_EQ(Text(game::LevelStateInfo(61, 2, 3, 4)),
              R"({"Time":61,"Restart":2,"Undo":3,"AddTube":4})");
    EXPECT_EQ(Text(game::RestartInfo(3, 17)), R"({"RestartNum":3,"Step":17})");
    EXPECT_EQ(Text(game::GameSettingsSaveData()),
              R"({"sound":true,"vibrate":true,"notif":true,"music":true})");
    EXPECT_EQ(Text(game::GameWinSaveData()), R"({"reward_gained_count":0})");
    EXPECT_EQ(Text(game::Pair{80, 12}), R"({"key":80,"value":12})");
    EXPECT_EQ(Text(game::WaterPuzzleInfoDIY{2, 1, {"0,1", "1,0"}}),
              R"({"emptyCount":2,"maskCount":1,"bottleColors":["0,1","1,0"]})");

    // A new settings record and an unreadable one both have every switch on.
    EXPECT_EQ(Read<game::GameSettingsSaveData>(R"({"sound":false,"music":"no"})"),
              (game::GameSettingsSaveData{false, true, true, true}));
    // The mode is stored as its number: 3 reads back as DailyChallenge_2, just as Special was
    // written as 1 above.
    EXPECT_EQ(Read<game::LevelInfo>(
                  R"({"level":1,"levelId":2,"type":3,"sort":4,"unkown":0,"winRate":0.5})"),
              game::LevelInfo(1, 2, game::GameMode::DailyChallenge_2, 4, 0, 0.5f));
    EXPECT_EQ(Read<game::LevelStateInfo>(R"({"Time":1,"Restart":2,"Undo":3,"AddTube":4})"),
              game::LevelStateInfo(1, 2, 3, 4));
    EXPECT_EQ(Read<game::RestartInfo>(R"({"RestartNum":3})"), game::RestartInfo(3, 0));
    EXPECT_EQ(Read<game::GameWinSaveData>(R"({"reward_gained_count":5})").reward_gained_count, 5);
    EXPECT_EQ(Read<game::Pair>(R"({"key":1,"value":2})"), (game::Pair{1, 2}));
    // The number 2 is skipped and not turned into a string.
    EXPECT_EQ(Read<game::WaterPuzzleInfoDIY>(R"({"bottleColors":["1",2]})").bottleColors,
              std::vector<std::string>{"1"});
}

TEST(RecordsJson, ADamagedSaveResumesWithDefaults) {
    game::WaterGame g;
    // The entry 7 is not an object but still takes its place as an empty default bottle, so the
    // list keeps its length of two. The undo record lacks most fields and is kept with defaults.
    g.LoadFromSave(Read<game::WaterGameSave>(
        R"({"mode":"x","datalist":[{"index":5,"max_capacity":4,"capacity":4,"colorList":[1,1,1,1]},7],)"
        R"("opStack":{"opSaveStrList":["{\"type\":0,\"bottle_idx_minus\":9}"]},"validBagCount":-3})"));
    ASSERT_EQ(g.Bottles.size(), 2u);
    EXPECT_EQ(g.Bottles[0].index, 0);  // kept equal to the position
    EXPECT_EQ(g.Bottles[1].index, 1);
    // The save has no key for a win, so loading has to work it out from the bottles.
    EXPECT_TRUE(g.IsWin);  // one complete bottle and one empty one
    EXPECT_EQ(g.OpStack.Count(), 1);
    // Bottle 9 does not exist on a board of two, and the undo must report failure without using it
    // as a position.
    EXPECT_FALSE(g.Undo());  // the record names a bottle that is not there
    // A negative count in the save is raised to 0.
    EXPECT_EQ(g.ValidBagCount, 0);
}

}  // namespace
